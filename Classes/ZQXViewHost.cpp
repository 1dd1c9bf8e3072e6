#include "ZQXViewHost.h"

#include <algorithm>
#include <vector>

#include "PlatformViewWindow.h"
#include "UIApplication.h"
#include "UIImage.h"
#include "ZQXBundleInfo.h"
#include "ZQXShellText.h"
#include "UIWindow.h"
#include "ZQXImage.h"

ZQXViewHost::ZQXViewHost(PlatformWindow* window, int bw, int bh)
    : lpKeyWindow(std::make_shared<UIWindow>(CGRectMake(0, 0, bw, bh))), iWidth(bw), iHeight(bh) {
    UIApplication* app = UIApplication::SharedApplication();
    app->SetScreenBounds(CGRectMake(0, 0, bw, bh));
    app->SetStatusBarHidden(true, 0);
    app->SetHeadless(window == nullptr);
    app->SetStatusBarOrientation(UIApplication::kPortrait);
    lpKeyWindow->MakeKeyAndVisible();
    UIImage::SetBundleFolder(ZQXToUtf8(ZQXBundleInfo::BundlePath()));
    if (window) {
        lpViewWindow.reset(new PlatformViewWindow(window));
        PlatformViewWindow::Listener listener;
        listener.pointer = [this](int phase, int x, int y) {
            const bool landscape = iMode == 2;
            Pointer(phase, x, y, landscape ? iHeight : iWidth, landscape ? iWidth : iHeight);
        };
        listener.key = [this](int key) { Key(key); };
        lpViewWindow->SetListener(listener);
    }
}

ZQXViewHost::~ZQXViewHost() {
    Drop();
}

void ZQXViewHost::Drop() {
    if (lpViewWindow) lpViewWindow->Close();
    // Panels go with their window; what they hold (page scripts, calls in
    // flight) goes with them.
    std::vector<std::shared_ptr<UIView>> panels = lpKeyWindow->Subviews();
    for (auto& p : panels)
        p->RemoveFromSuperview();
}

bool ZQXViewHost::Modal() const {
    return lpKeyWindow->ShowsContent();
}

bool ZQXViewHost::Settled() const {
    return Modal() && !lpKeyWindow->Animating();
}

CGPoint ZQXViewHost::ScreenPoint(int mode, int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0) return CGPoint();
    if (mode == 2) // landscape left: the screen's top edge on the picture's right
        return CGPointMake(iWidth - double(y) * iWidth / h, double(x) * iHeight / w);
    return CGPointMake(double(x) * iWidth / w, double(y) * iHeight / h);
}

bool ZQXViewHost::Pointer(int phase, int x, int y, int w, int h) {
    if (!Modal()) return false;
    lpKeyWindow->SendTouch(phase, ScreenPoint(iMode, x, y, w, h));
    return true;
}

bool ZQXViewHost::Key(int key) {
    if (!Modal()) return false;
    lpKeyWindow->SendKey(key);
    return true;
}

bool ZQXViewHost::TakeEvent(const SDL_Event& e) {
    return lpViewWindow && lpViewWindow->TakeEvent(e);
}

void ZQXViewHost::Cycle(int presentedMode) {
    iMode = presentedMode == 2 ? 2 : 1;
    UIApplication::SharedApplication()->SetStatusBarOrientation(iMode == 2 ? UIApplication::kLandscapeLeft
                                                                           : UIApplication::kPortrait);
    if (!lpViewWindow) return;
    if (!Modal()) {
        if (lpViewWindow->IsOpen()) lpViewWindow->Close();
        return;
    }
    if (!lpViewWindow->IsOpen() || lpKeyWindow->Dirty()) Present();
}

void ZQXViewHost::Present() {
    ZQXRawImage* image = lpKeyWindow->Draw(0xFF000000u);
    if (!image) return;
    const bool landscape = iMode == 2;
    const int w = landscape ? iHeight : iWidth, h = landscape ? iWidth : iHeight;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CGPoint p = ScreenPoint(iMode, x, y, w, h);
            const int sx = std::min(iWidth - 1, std::max(0, int(p.x))), sy = std::min(iHeight - 1, std::max(0, int(p.y)));
            pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(image->GetPixelColor(sx, sy)) & 0xFFFFFFu;
        }
    image->Release();
    lpViewWindow->Show("Dialog", w, h, pixels);
}
