#include "UIView.h"

#include <gtest/gtest.h>

#include "UIButton.h"
#include "UIGraphics.h"
#include "UIWindow.h"
#include "ZQXImage.h"

namespace {

bool Same(const CGRect& a, const CGRect& b) {
    return std::fabs(a.MinX() - b.MinX()) < 1e-9 && std::fabs(a.MinY() - b.MinY()) < 1e-9 &&
           std::fabs(a.size.width - b.size.width) < 1e-9 && std::fabs(a.size.height - b.size.height) < 1e-9;
}

} // namespace

// The frame follows centre, bounds and transform; a quarter turn swaps the
// frame's sides; points convert through the whole chain.
TEST(UIView, FrameCentreBoundsAndTransform) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto panel = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
    window->AddSubview(panel);
    EXPECT_TRUE(Same(panel->Frame(), CGRectMake(10, 20, 100, 50)));
    EXPECT_EQ(panel->Center().x, 60);
    panel->SetTransform(CGAffineTransform::Rotation(M_PI / 2));
    EXPECT_TRUE(Same(panel->Frame(), CGRectMake(35, -5, 50, 100)));
    const CGPoint corner = panel->ToWindow().Apply(CGPointMake(0, 0)); // top left turns to top right
    EXPECT_NEAR(corner.x, 85, 1e-9);
    EXPECT_NEAR(corner.y, -5, 1e-9);
    const CGPoint back = panel->ConvertFromWindow(corner);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

// A superview's new size goes to its subviews' flexible parts.
TEST(UIView, AutoresizingShareTheChange) {
    UIView parent(CGRectMake(0, 0, 200, 100));
    auto fill = std::make_shared<UIView>(CGRectMake(10, 10, 180, 80));
    fill->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    auto corner = std::make_shared<UIView>(CGRectMake(170, 0, 30, 30));
    corner->SetAutoresizingMask(UIView::kFlexibleLeftMargin);
    auto fixed = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    parent.AddSubview(fill);
    parent.AddSubview(corner);
    parent.AddSubview(fixed);
    parent.SetFrame(CGRectMake(0, 0, 300, 150));
    EXPECT_TRUE(Same(fill->Frame(), CGRectMake(10, 10, 280, 130)));
    EXPECT_TRUE(Same(corner->Frame(), CGRectMake(270, 0, 30, 30)));
    EXPECT_TRUE(Same(fixed->Frame(), CGRectMake(0, 0, 20, 20)));
}

// Touches go to the topmost visible, interactive view under the press and
// stay with it; a control acts on a release inside; keys go to the view
// pressed last, up its responder chain.
TEST(UIView, HitTestingTouchesAndKeys) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto back = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    auto button = std::make_shared<UIButton>(CGRectMake(100, 100, 50, 30));
    auto hidden = std::make_shared<UIButton>(CGRectMake(100, 100, 50, 30));
    hidden->SetHidden(true);
    window->AddSubview(back);
    back->AddSubview(button);
    back->AddSubview(hidden);
    int pressed = 0;
    button->AddTouchUpInside([&] { ++pressed; });
    hidden->AddTouchUpInside([&] { pressed += 100; });

    EXPECT_EQ(window->HitTest(CGPointMake(120, 110)), button.get());
    EXPECT_EQ(window->HitTest(CGPointMake(5, 5)), back.get());
    EXPECT_TRUE(window->SendTouch(0, CGPointMake(120, 110)));
    EXPECT_TRUE(button->Highlighted());
    window->SendTouch(1, CGPointMake(300, 300)); // dragged off: not highlighted
    EXPECT_FALSE(button->Highlighted());
    window->SendTouch(2, CGPointMake(300, 300));
    EXPECT_EQ(pressed, 0);
    window->SendTouch(0, CGPointMake(120, 110));
    window->SendTouch(2, CGPointMake(121, 111));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(window->SendKey(13)); // Enter presses the control pressed last
    EXPECT_EQ(pressed, 2);
    EXPECT_FALSE(window->SendKey(65));
    button->SetUserInteractionEnabled(false);
    EXPECT_EQ(window->HitTest(CGPointMake(120, 110)), back.get());
}

// Views draw with the software canvas: backgrounds, see-through fills
// blended over them, alpha multiplied down the tree, clipping.
TEST(UIView, DrawsBackgroundsBlendsAndClips) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 40, 40));
    auto red = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    red->SetBackgroundColor(0xFFFF0000u);
    auto veil = std::make_shared<UIView>(CGRectMake(10, 10, 30, 30));
    veil->SetBackgroundColor(0x800000FFu);
    auto clipper = std::make_shared<UIView>(CGRectMake(30, 0, 10, 10));
    clipper->SetClipsToBounds(true);
    auto wide = std::make_shared<UIView>(CGRectMake(-30, 0, 100, 5));
    wide->SetBackgroundColor(0xFF00FF00u);
    window->AddSubview(red);
    window->AddSubview(veil);
    window->AddSubview(clipper);
    clipper->AddSubview(wide);
    ZQXRawImage* image = window->Draw(0xFF000000u);
    ASSERT_NE(image, nullptr);
    auto at = [&](int x, int y) { return image->GetPixelColor(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    const uint32_t mixed = at(15, 15); // half blue over red
    EXPECT_NEAR(int(mixed >> 16), 127, 3);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 3);
    EXPECT_EQ(at(35, 2), 0x00FF00u);
    EXPECT_EQ(at(25, 2), 0x000000u) << "the wide view is cut at its clipping superview";
    EXPECT_EQ(at(35, 7), 0x000000u);
    image->Release();
}
