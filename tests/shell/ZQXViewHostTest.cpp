// The shell's host of the view system, headless: the key window, pointer
// mapping for the presented orientation, and panels that take input only
// once they have settled.
#include "ZQXViewHost.h"

#include <gtest/gtest.h>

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

    // Landscape left: the screen's top edge is the picture's right edge.
    host.Cycle(2);
    EXPECT_EQ(UIApplication::SharedApplication()->StatusBarOrientation(), UIApplication::kLandscapeLeft);
    const CGPoint p = host.ScreenPoint(2, 470, 10, 480, 320);
    EXPECT_NEAR(p.x, 310, 1e-9);
    EXPECT_NEAR(p.y, 470, 1e-9);
    host.Pointer(0, 470, 20, 480, 320); // screen (300, 470): not the panel
    host.Pointer(2, 470, 20, 480, 320);
    EXPECT_EQ(pressed, 1);
    host.Pointer(0, 20, 300, 480, 320); // screen (20, 20)
    host.Pointer(2, 20, 300, 480, 320);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(host.Key(13)); // Enter presses the control pressed last
    EXPECT_EQ(pressed, 3);
    host.Cycle(1);

    host.Drop();
    EXPECT_FALSE(host.Modal());
    UIRunLoop::Main()->RunOnce();
}
