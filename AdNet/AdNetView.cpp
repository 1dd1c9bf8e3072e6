/*
 * Builds an ad view with its controller, and wraps the pair for a host that knows only
 * coordinates, touch phases and pixel buffers. The view owns the controller, while the controller
 * gets plain pointers back to the view and the wrapper, so both destructors clear those pointers.
 * Size changes pass through the controller before the base view applies them. Touches and drawing
 * work on whatever subviews the ad has put in the view at that moment.
 */
#include "AdNetView.h"

#include <cmath>

#include "AdNetController.h"
#include "UIGraphics.h"
#include "ZQXDebug.h"
#include "ZQXImage.h"

const char* const AdNetView::kVersion = "20100908";

std::shared_ptr<AdNetView> AdNetView::RequestAdWithDelegate(ZQXAdDelegate* delegate) {
    return RequestAdOfSize(CGSizeMake(320, 48), delegate);
}

std::shared_ptr<AdNetView> AdNetView::RequestAdOfSize(const CGSize& size, ZQXAdDelegate* delegate) {
    const int format = size.width == 320 && size.height == 48 ? AdNetAd::kBanner : AdNetAd::kOtherSize;
    auto view = std::make_shared<AdNetViewInternal>(CGRectMake(0, 0, size.width, size.height));
    // Without the flexible flags, a resize of the superview leaves the ad at the size asked for.
    view->SetAutoresizingMask(view->AutoresizingMask() & ~(kFlexibleWidth | kFlexibleHeight));
    view->SetBackgroundColor(0);
    std::shared_ptr<AdNetController> controller = AdNetController::Create(delegate, view.get());
    controller->SetFormat(format);
    view->SetController(controller);
    // Starts last, once the format is set and the view can already answer Controller().
    controller->StartFirstAdRequest();
    return view;
}

AdNetViewInternal::AdNetViewInternal(const CGRect& frame) : AdNetView(frame) {}

AdNetViewInternal::~AdNetViewInternal() {
    if (lpController) {
        // The controller may point at another view by now, and that link must survive.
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
    // The first request has already started here, so whatever it does at once runs without this
    // handle.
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

void AdNetHostedView::PlaceAt(int x, int y, int width, int height) {
    ZQX_DPF(4, "<AdNet> ad view placed at %d,%d (%dx%d)", x, y, width, height);
    lpView->SetFrame(CGRectMake(x, y, width, height));
}

bool AdNetHostedView::Touch(int phase, double x, double y) {
    const CGPoint p = CGPointMake(x, y);
    if (phase == 0) {
        // A press that arrives before the last one ended cancels the old touch, so no view is left
        // waiting for its end.
        if (std::shared_ptr<UIView> old = iTouched.lock()) old->TouchesCancelled();
        UIView* hit = lpView->HitTest(p);
        iTouched = hit ? hit->weak_from_this() : std::weak_ptr<UIView>();
        if (!hit) return false;
        hit->TouchesBegan(hit->ConvertFromWindow(p));
        return true;
    }
    // The touched view may have gone with its ad since the press.
    std::shared_ptr<UIView> view = iTouched.lock();
    // The local shared pointer keeps the view alive for TouchesEnded after the member is cleared.
    if (phase == 2) iTouched.reset();
    // A view that is still alive but no longer under the banner gets no more of the touch.
    if (!view || !view->IsDescendantOf(lpView.get())) return false;
    if (phase == 1)
        view->TouchesMoved(view->ConvertFromWindow(p));
    else
        view->TouchesEnded(view->ConvertFromWindow(p));
    return true;
}

bool AdNetHostedView::DrawPicture(std::vector<uint8_t>& rgba, int& width, int& height) {
    AdNetController* c = lpView->Controller();
    AdNetAd* ad = c ? c->CurrentlyDisplayedAd() : nullptr;
    // Returns before the buffer or the sizes are touched.
    if (!ad || !ad->ReadyForDisplay() || lpView->Hidden() || lpView->Alpha() <= 0) return false;
    lpView->LayoutIfNeeded();
    const int w = int(std::lround(lpView->Bounds().size.width)), h = int(std::lround(lpView->Bounds().size.height));
    // The parts the ad leaves bare stay transparent.
    const bool made = UIGraphics::DrawWithCoverage(w, h, [this](UIGraphics& g) {
        // The top byte is the alpha: 0xFF000000 gives 255 and fills, while the initial colour 0
        // gives 0 and skips the fill.
        if (lpView->BackgroundColor() >> 24) g.FillRect(lpView->Bounds(), lpView->BackgroundColor());
        // The subviews' frames are in the view's bounds, which start at 0, 0.
        const std::vector<std::shared_ptr<UIView>> views = lpView->Subviews();
        for (const std::shared_ptr<UIView>& v : views)
            v->Render(g);
    }, rgba);
    // The caller's sizes change only when there is a picture to go with them.
    if (made) width = w, height = h;
    return made;
}
