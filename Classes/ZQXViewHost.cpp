/*
 * Hosts UIKit-style panels in a key window and, when there is a platform window, shows them in a
 * dialog window of their own. Input goes in through Pointer, Key and Text, which pass it on only
 * while the key window shows content. Cycle takes the game's screen mode, then opens, redraws or
 * closes the dialog window. iMode drives both directions, the mapping of touches and the turning
 * of the picture, so the two stay in step.
 */
#include "ZQXViewHost.h"

#include <algorithm>
#include <vector>

#include "EAGLView.h"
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
            // In landscape the window's size is the backing's with its sides swapped, the same as
            // Picture produces.
            const bool landscape = iMode == 2;
            Pointer(phase, x, y, landscape ? iHeight : iWidth, landscape ? iWidth : iHeight);
        };
        listener.key = [this](int key) { Key(key); };
        listener.text = [this](const std::string& utf8) { Text(utf8); };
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
    // Walks a copy of the list, since each removal changes the window's own. The copy's shared
    // pointers also keep each panel alive until the loop is done.
    for (auto& p : panels)
        p->RemoveFromSuperview();
}

bool ZQXViewHost::Modal() const {
    return lpKeyWindow->ShowsContent();
}

bool ZQXViewHost::Settled() const {
    return Modal() && !lpKeyWindow->Animating() && !lpKeyWindow->Waiting();
}

bool ZQXViewHost::PanelTurnedBack() const {
    // The turn of the first turned view down the topmost branch: a page in
    // a window of its own is turned inside that window.
    const UIView* v = lpKeyWindow.get();
    while (v && !v->Subviews().empty()) {
        v = v->Subviews().back().get();
        // Views with no turn or a half turn don't decide, and the walk goes on to their last
        // child. One quarter turn means turned back, three means not.
        const int turns = v->Transform().QuarterTurns();
        if (turns == 1) return true;
        if (turns == 3) return false;
    }
    return false;
}

CGPoint ZQXViewHost::ScreenPoint(int x, int y, int w, int h) const {
    return ScreenPoint(x, y, w, h, iMode == 2 && PanelTurnedBack());
}

// Takes the turn as an argument so that Picture can work it out once and not walk the views for
// every pixel.
CGPoint ZQXViewHost::ScreenPoint(int x, int y, int w, int h, bool turnedBack) const {
    if (w <= 0 || h <= 0) return CGPoint();
    const UITouch t = EAGLView::MapFromWindow(iMode, x, y, w, h, iWidth, iHeight);
    // A half turn about the screen's centre: on a 320 by 480 screen (10, 20) becomes (310, 460).
    if (turnedBack) return CGPointMake(iWidth - t.x, iHeight - t.y);
    return CGPointMake(t.x, t.y);
}

bool ZQXViewHost::Pointer(int phase, int x, int y, int w, int h) {
    if (!Modal()) return false;
    lpKeyWindow->SendTouch(phase, ScreenPoint(x, y, w, h));
    return true;
}

bool ZQXViewHost::Key(int key) {
    if (!Modal()) return false;
    lpKeyWindow->SendKey(key);
    return true;
}

bool ZQXViewHost::Text(const std::string& utf8) {
    if (!Modal()) return false;
    lpKeyWindow->SendText(utf8);
    return true;
}

bool ZQXViewHost::TakeEvent(const SDL_Event& e) {
    return lpViewWindow && lpViewWindow->TakeEvent(e);
}

uint32_t ZQXViewHost::WindowId() const {
    return lpViewWindow ? lpViewWindow->WindowId() : 0;
}

void ZQXViewHost::Cycle(int presentedMode) {
    // Any mode other than 2 counts as portrait. This and the orientation are set even without a
    // window, as Picture and the touch mapping need them there too.
    iMode = presentedMode == 2 ? 2 : 1;
    UIApplication::SharedApplication()->SetStatusBarOrientation(iMode == 2 ? UIApplication::kLandscapeLeft
                                                                           : UIApplication::kPortrait);
    if (!lpViewWindow) return;
    if (!Modal()) {
        if (lpViewWindow->IsOpen()) lpViewWindow->Close();
        return;
    }
    // Draws only when the window has just to be opened or something in it changed, since Picture
    // maps every pixel singly.
    if (!lpViewWindow->IsOpen() || lpKeyWindow->Dirty()) Present();
}

std::vector<uint32_t> ZQXViewHost::Picture(int& w, int& h) const {
    const bool landscape = iMode == 2;
    w = landscape ? iHeight : iWidth, h = landscape ? iWidth : iHeight;
    std::vector<uint32_t> pixels;
    ZQXRawImage* image = lpKeyWindow->Draw(0xFF000000u);
    if (!image) return pixels;
    // Sized only after Draw gave an image: an empty result tells Present there is nothing to show.
    pixels.resize(size_t(w) * size_t(h));
    const bool back = landscape && PanelTurnedBack();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The screen square under the pixel: its two corners' nearer edges.
            const CGPoint a = ScreenPoint(x, y, w, h, back), b = ScreenPoint(x + 1, y + 1, w, h, back);
            // Taking the smaller corner picks the right square whichever way the axis runs:
            // corners at 320 and 319 give column 319, where the first alone would lie off the
            // edge. The clamp keeps the read inside the image.
            const int sx = std::min(iWidth - 1, std::max(0, int(std::min(a.x, b.x))));
            const int sy = std::min(iHeight - 1, std::max(0, int(std::min(a.y, b.y))));
            pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(image->GetPixelColor(sx, sy)) & 0xFFFFFFu;
        }
    image->Release();
    return pixels;
}

void ZQXViewHost::Present() {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = Picture(w, h);
    if (!pixels.empty()) lpViewWindow->Show("Dialog", w, h, pixels);
}
