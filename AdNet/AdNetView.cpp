#include "AdNetView.h"

#include "AdNetController.h"
#include "ZQXDebug.h"

const char* const AdNetView::kVersion = "20100908";

std::shared_ptr<AdNetView> AdNetView::RequestAdWithDelegate(ZQXAdDelegate* delegate) {
    return RequestAdOfSize(CGSizeMake(320, 48), delegate);
}

std::shared_ptr<AdNetView> AdNetView::RequestAdOfSize(const CGSize& size, ZQXAdDelegate* delegate) {
    const int format = size.width == 320 && size.height == 48 ? AdNetAd::kBanner : AdNetAd::kOtherSize;
    auto view = std::make_shared<AdNetViewInternal>(CGRectMake(0, 0, size.width, size.height));
    view->SetAutoresizingMask(view->AutoresizingMask() & ~(kFlexibleWidth | kFlexibleHeight));
    view->SetBackgroundColor(0);
    std::shared_ptr<AdNetController> controller = AdNetController::Create(delegate, view.get());
    controller->SetFormat(format);
    view->SetController(controller);
    controller->StartFirstAdRequest();
    return view;
}

AdNetViewInternal::AdNetViewInternal(const CGRect& frame) : AdNetView(frame) {}

AdNetViewInternal::~AdNetViewInternal() {
    if (lpController) {
        if (lpController->View() == this) lpController->SetView(nullptr);
        lpController->CancelRefreshes();
    }
}

void AdNetViewInternal::RequestFreshAd() {
    if (lpController && !lpController->HasServerSuppliedRefreshRate()) lpController->RequestFreshAd();
}

ZQXAdDelegate* AdNetViewInternal::Delegate() const {
    return lpController ? lpController->Delegate() : nullptr;
}

void AdNetViewInternal::SetDelegate(ZQXAdDelegate* delegate) {
    if (lpController) lpController->SetDelegate(delegate);
}

void AdNetViewInternal::SetFrame(const CGRect& frame) {
    if (lpController) lpController->CheckNewBounds(frame);
    AdNetView::SetFrame(frame);
}

void AdNetViewInternal::SetBounds(const CGRect& bounds) {
    if (lpController) lpController->CheckNewBounds(bounds);
    AdNetView::SetBounds(bounds);
}

void AdNetViewInternal::LayoutSubviews() {
    if (lpController) lpController->CenterSubview();
}

AdNetHostedView::AdNetHostedView(ZQXAdDelegate* delegate) : lpView(AdNetView::RequestAdWithDelegate(delegate)) {
    if (AdNetController* c = lpView->Controller()) c->SetAdViewHandle(this);
}

AdNetHostedView::~AdNetHostedView() {
    // The host is going: nothing reaches it any more.
    lpView->SetDelegate(nullptr);
    if (AdNetController* c = lpView->Controller()) c->SetAdViewHandle(nullptr);
    lpView->RemoveFromSuperview();
}

void AdNetHostedView::RequestFreshAd() {
    lpView->RequestFreshAd();
}

namespace {

// A screen point in the bounds of view, which is top or inside it (top's
// frame is in screen points; a view inside it counts from top's bounds).
CGPoint Local(const UIView& top, const UIView& view, const CGPoint& p) {
    const CGPoint inTop = top.ToSuperview().Inverted().Apply(p);
    return &view == &top ? inTop : view.ConvertFromWindow(inTop);
}

} // namespace

// The banner lies in no window: the host hands it the touches on it.
bool AdNetHostedView::Touch(int phase, int x, int y) {
    const CGPoint p = CGPointMake(x, y);
    if (phase == 0) {
        if (lpView->Hidden() || !lpView->Frame().Contains(p)) return false;
        UIView* hit = lpView->HitTest(Local(*lpView, *lpView, p));
        if (!hit) {
            lpTouched.reset();
            return true;
        }
        lpTouched = hit->shared_from_this();
        hit->TouchesBegan(Local(*lpView, *hit, p));
        return true;
    }
    std::shared_ptr<UIView> touched = lpTouched.lock();
    if (!touched) return false;
    if (phase == 1) {
        touched->TouchesMoved(Local(*lpView, *touched, p));
    } else {
        lpTouched.reset();
        touched->TouchesEnded(Local(*lpView, *touched, p));
    }
    return true;
}

void AdNetHostedView::PlaceAt(int x, int y, int width, int height) {
    ZQX_DPF(4, "<AdNet> ad view placed at %d,%d (%dx%d)", x, y, width, height);
    lpView->SetFrame(CGRectMake(x, y, width, height));
}
