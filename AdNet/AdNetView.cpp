#include "AdNetView.h"

#include <algorithm>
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

void AdNetHostedView::PlaceAt(int x, int y, int width, int height) {
    ZQX_DPF(4, "<AdNet> ad view placed at %d,%d (%dx%d)", x, y, width, height);
    lpView->SetFrame(CGRectMake(x, y, width, height));
}

bool AdNetHostedView::Touch(int phase, double x, double y) {
    const CGPoint p = CGPointMake(x, y);
    if (phase == 0) {
        if (std::shared_ptr<UIView> old = iTouched.lock()) old->TouchesCancelled();
        UIView* hit = lpView->HitTest(p);
        iTouched = hit ? hit->weak_from_this() : std::weak_ptr<UIView>();
        if (!hit) return false;
        hit->TouchesBegan(hit->ConvertFromWindow(p));
        return true;
    }
    // The touched view may have gone with its ad since the press.
    std::shared_ptr<UIView> view = iTouched.lock();
    if (phase == 2) iTouched.reset();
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
    if (!ad || !ad->ReadyForDisplay() || lpView->Hidden() || lpView->Alpha() <= 0) return false;
    lpView->LayoutIfNeeded();
    const int w = int(std::lround(lpView->Bounds().size.width)), h = int(std::lround(lpView->Bounds().size.height));
    // The software canvas draws opaque pictures: the views are drawn over
    // black and over white, and the two tell each pixel's coverage.
    ZQXRawImage* over[2] = {ZQXRawImage::Create(), ZQXRawImage::Create()};
    bool made = true;
    for (int i = 0; i < 2; ++i) {
        if (over[i]->Reset(w, h, ZQXImage::XRGB8888, 0) != 0) {
            made = false;
            continue;
        }
        UIGraphics g(over[i]);
        g.Clear(i == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        if (lpView->BackgroundColor() >> 24) g.FillRect(lpView->Bounds(), lpView->BackgroundColor());
        // The subviews' frames are in the view's bounds, which start at 0, 0.
        const std::vector<std::shared_ptr<UIView>> views = lpView->Subviews();
        for (const std::shared_ptr<UIView>& v : views)
            v->Render(g);
    }
    if (made) {
        rgba.resize(size_t(w) * size_t(h) * 4);
        uint8_t* out = rgba.data();
        int pitchBlack = 0, pitchWhite = 0;
        const uint8_t* black = static_cast<const uint8_t*>(over[0]->LockData(0, 0, &pitchBlack));
        const uint8_t* white = static_cast<const uint8_t*>(over[1]->LockData(0, 0, &pitchWhite));
        for (int y = 0; y < h; ++y) {
            const uint32_t* b = reinterpret_cast<const uint32_t*>(black + ptrdiff_t(y) * pitchBlack);
            const uint32_t* wh = reinterpret_cast<const uint32_t*>(white + ptrdiff_t(y) * pitchWhite);
            for (int x = 0; x < w; ++x, out += 4) {
                // Over black a pixel is its colour times its coverage (the
                // premultiplied colour); over white the background adds
                // 255 times what it leaves uncovered.
                int alpha = 0;
                for (int shift : {16, 8, 0}) {
                    const int k = int((b[x] >> shift) & 0xFF), l = int((wh[x] >> shift) & 0xFF);
                    alpha = std::max(alpha, 255 - std::max(0, l - k));
                }
                out[0] = uint8_t(std::min(alpha, int((b[x] >> 16) & 0xFF)));
                out[1] = uint8_t(std::min(alpha, int((b[x] >> 8) & 0xFF)));
                out[2] = uint8_t(std::min(alpha, int(b[x] & 0xFF)));
                out[3] = uint8_t(alpha);
            }
        }
        over[0]->UnlockData();
        over[1]->UnlockData();
        width = w, height = h;
    }
    over[0]->Release();
    over[1]->Release();
    return made;
}
