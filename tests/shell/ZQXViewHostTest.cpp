// The shell's host of the view system, headless: the key window, pointer
// mapping for the presented orientation, and panels that take input only
// once they have settled.
#include "ZQXViewHost.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../adnet/AdNetPageRig.h"
#include "AdNetWebViewController.h"
#include "SNDialog.h"

#include "UIApplication.h"
#include "UIControl.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXDate.h"
#include "ZQXMainThread.h"

TEST(ZQXViewHost, PanelsTakePointerAndKeysOnceSettledInEitherOrientation) {
    ZQXScopedClock clock(5000);
    ZQXMainThread::Static()->BindCurrentThread();
    ZQXViewHost host(nullptr, 320, 480);
    ASSERT_EQ(UIWindow::KeyWindow(), host.KeyWindow());
    EXPECT_FALSE(host.Modal());
    EXPECT_FALSE(host.Pointer(0, 10, 10, 320, 480)) << "without a panel the game has the pointer";

    auto panel = std::make_shared<UIControl>(CGRectMake(0, 0, 40, 40)); // the screen's top left corner
    int pressed = 0;
    panel->AddTouchUpInside([&] { ++pressed; });
    host.KeyWindow()->AddSubview(panel);
    panel->Animate(0.5, CGAffineTransform::Identity(), 1.0, nullptr);
    EXPECT_TRUE(host.Modal());
    EXPECT_FALSE(host.Settled());
    host.Pointer(0, 20, 20, 320, 480);
    host.Pointer(2, 20, 20, 320, 480);
    EXPECT_EQ(pressed, 0) << "no touches while it animates";
    ZQXDate::AdvanceTime(500);
    UIRunLoop::Main()->RunOnce();
    EXPECT_TRUE(host.Settled());
    host.Pointer(0, 20, 20, 320, 480);
    host.Pointer(2, 20, 20, 320, 480);
    EXPECT_EQ(pressed, 1);

    // Landscape left, as the game's picture shows it: the screen's top edge
    // is the picture's right edge.
    host.Cycle(2);
    EXPECT_EQ(UIApplication::SharedApplication()->StatusBarOrientation(), UIApplication::kLandscapeLeft);
    const CGPoint p = host.ScreenPoint(470, 10, 480, 320);
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    host.Pointer(0, 20, 300, 480, 320); // screen (300, 460): not the panel
    host.Pointer(2, 20, 300, 480, 320);
    EXPECT_EQ(pressed, 1);
    host.Pointer(0, 460, 20, 480, 320); // screen (20, 20)
    host.Pointer(2, 460, 20, 480, 320);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(host.Key(13)); // Enter presses the control pressed last
    EXPECT_EQ(pressed, 3);
    // A panel turned by +pi/2 is shown turned half way round: the screen's
    // top edge on the picture's left.
    panel->SetTransform(CGAffineTransform::Rotation(M_PI / 2));
    const CGPoint q = host.ScreenPoint(470, 10, 480, 320);
    EXPECT_NEAR(q.x, 310, 1e-9);
    EXPECT_NEAR(q.y, 470, 1e-9);
    host.Cycle(1);

    host.Drop();
    EXPECT_FALSE(host.Modal());
    UIRunLoop::Main()->RunOnce();
}

namespace {

// Where the marker's colour lies in a picture: its bounding box.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box Find(const std::vector<uint32_t>& pixels, int w, int h, uint32_t colour) {
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[size_t(y) * size_t(w) + size_t(x)] == colour)
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    return b;
}

// Puts a marker into view's top left corner, lets the loop run, and
// returns where the headless picture shows it.
Box MarkerInPicture(ZQXViewHost& host, UIView& view, int& w, int& h) {
    const uint32_t kMarker = 0xFF00FFu;
    auto marker = std::make_shared<UIView>(CGRectMake(0, 0, 16, 8)); // wider than tall
    marker->SetBackgroundColor(0xFF000000u | kMarker);
    view.AddSubview(marker);
    for (int i = 0; i < 300; ++i) {
        ZQXDate::AdvanceTime(10);
        UIRunLoop::Main()->RunOnce();
    }
    const std::vector<uint32_t> pixels = host.Picture(w, h);
    return Find(pixels, w, h, kMarker);
}

} // namespace

// In landscape left the landing pages (turned by -pi/2, the platform's
// way) and the social dialogs (turned by +pi/2) both stand upright in the
// panel's picture: a marker in a page's top left corner shows in the
// picture's top left corner, still wider than tall.
TEST(ZQXViewHost, LandingPagesAndSocialDialogsStandUprightInTheLandscapePicture) {
    ZQXScopedClock clock(5000);
    ZQXMainThread::Static()->BindCurrentThread();
    ZQXViewHost host(nullptr, 320, 480);
    host.Cycle(2);
    UIApplication::SharedApplication()->SetActive(true);
    adnetpages::PageHost pageHost;
    AdNetDelegateWrapper wrapper(&pageHost, nullptr);
    for (bool controller : {true, false}) {
        SCOPED_TRACE(controller ? "over the host's view controller" : "in a window of its own");
        pageHost.validController = controller;
        auto page = AdNetWebViewController::Create(false);
        page->CommandeerScreenFromAdView(nullptr, AdNetModalViewController::kFade, &wrapper);
        int w = 0, h = 0;
        const Box b = MarkerInPicture(host, *page->View(), w, h);
        EXPECT_EQ(w, 480);
        EXPECT_EQ(h, 320);
        EXPECT_EQ(b.x0, 0);
        EXPECT_EQ(b.y0, 0);
        EXPECT_EQ(b.x1, 15);
        EXPECT_EQ(b.y1, 7);
        page->RelinquishScreen();
        for (int i = 0; i < 200; ++i) {
            ZQXDate::AdvanceTime(10);
            UIRunLoop::Main()->RunOnce();
        }
        EXPECT_FALSE(host.Modal());
    }

    auto dialog = std::make_shared<SNDialog>();
    dialog->Show();
    ASSERT_EQ(dialog->Transform().QuarterTurns(), 1) << "the social dialogs' own turn for landscape left";
    int w = 0, h = 0;
    const Box b = MarkerInPicture(host, *dialog, w, h);
    // The panel fills the screen less 10 points on each side.
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.x1, 25);
    EXPECT_EQ(b.y1, 17);
    host.Drop();
    UIRunLoop::Main()->RunOnce();
}
