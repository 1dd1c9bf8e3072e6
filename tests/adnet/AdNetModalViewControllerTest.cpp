// Landing pages take the screen over and give it back: controller mode
// over a host that is a view controller, a window of their own over the
// screen otherwise; the host's notices once per stack; the orientation
// rules with orientation changes injected; resign-active; the formulas.
#include "AdNetPageRig.h"

#include "UINotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ad_net_modal_view_controller_test {

using namespace adnetpages;

// A page that records its hooks.
class HookPage : public AdNetModalViewController {
public:
    // Each hook adds its name and a trailing space, so one string comparison checks which hooks
    // ran, how often and in what order.
    std::string hooks;
    // Off by default, so a page under another stays when its child goes. A test turns it on to
    // make the page leave too.
    bool dismissWithChild = false;
    CGRect laidOut;
    // The bounds are kept as well as logged, so a test can tell that the layout got the content
    // view's real size and not just that it took place.
    void LoadViewWithBounds(const CGRect& b) override { laidOut = b, hooks += "layout "; }
    void WillTakeAwayControl() override { hooks += "takeAway "; }
    void WillGiveBackControl() override { hooks += "giveBack "; }
    bool ShouldDismissWhenChildIsDismissed() override { return dismissWithChild; }
    void LandingPageWillAppear() override { hooks += "willAppear "; }
    void LandingPageDidAppear() override { hooks += "didAppear "; }
    void LandingPageWillDisappear() override { hooks += "willDisappear "; }
    void LandingPageDidDisappear() override { hooks += "didDisappear "; }
};

// Each test gets a new fixture and so a new Screen, but the application and profile objects are
// shared. Tests that change those set them by hand before they end.
class AdNetModalTest : public ::testing::Test {
protected:
    Screen screen;
};

TEST_F(AdNetModalTest, ControllerModeAndWindowMode) {
    struct Case {
        const char* name;
        bool controller;
        int animation;
    };
    // Animation 0 is a fade, 1 a zoom and 2 a slide. Both modes must give the same hooks and
    // notices, whatever the animation.
    for (const Case c : {Case{"controller, slide", true, 2}, Case{"controller, zoom", true, 1},
                         Case{"window, slide", false, 2}, Case{"window, zoom", false, 1},
                         Case{"window, fade", false, 0}}) {
        SCOPED_TRACE(c.name);
        screen.host.validController = c.controller;
        // One host serves all the cases and its notices pile up in a string, so it is emptied
        // before each case.
        screen.host.notices.clear();
        auto page = std::make_shared<HookPage>();
        // Watches the page's lifetime without prolonging it. The last check of the loop needs this
        // once the test's own reference is gone.
        std::weak_ptr<HookPage> gone = page;
        page->CommandeerScreenFromAdView(nullptr, c.animation, &screen.wrapper);
        AdNetModalHelper* helper = page->ModalHelper();
        ASSERT_NE(nullptr, helper);
        EXPECT_EQ(c.controller, helper->HasValidViewController());
        EXPECT_EQ(!c.controller, helper->ModalWindow() != nullptr);
        EXPECT_EQ(c.controller ? page.get() : nullptr, screen.host.ModalViewController());
        // The content view fills the page and was laid out with its bounds.
        EXPECT_EQ(page->View()->Bounds(), page->ModalContentView()->Bounds());
        // Nothing has been run yet, so the layout must happen inside the commandeer call itself.
        EXPECT_EQ(page->ModalContentView()->Bounds(), page->laidOut);
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent ", screen.host.notices);
        EXPECT_EQ("layout willAppear didAppear ", page->hooks);
        EXPECT_EQ(page.get(), AdNetModalHelper::OnScreenModalViewController());
        // True in both modes, which is why an empty subview list on this window later shows that
        // nothing was left behind.
        EXPECT_TRUE(page->View()->IsDescendantOf(screen.window.get()));
        EXPECT_TRUE(page->View()->UserInteractionEnabled());
        // Turned to the interface's landscape left, over the whole screen.
        EXPECT_EQ(CGRectMake(0, 0, 480, 320), page->View()->Bounds());
        // Three quarter turns stand for landscape left. The view's bounds are 480 by 320 in its
        // own turned coordinates, though the screen is 320 by 480.
        EXPECT_EQ(3, page->View()->Transform().QuarterTurns());

        page->RelinquishScreen();
        page->RelinquishScreen(); // a second request finds it leaving
        // Controller mode leaves through the platform's own animation.
        EXPECT_EQ(c.controller ? "willPresent didPresent willDismiss didDismiss " : "willPresent didPresent willDismiss ",
                  screen.host.notices);
        // The test lets go while the page may still be animating out. The page has to keep itself
        // alive until didDismiss is sent, and the run below shows that it does.
        page.reset();
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
        EXPECT_TRUE(screen.window->Subviews().empty());
        EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
        EXPECT_EQ(nullptr, screen.host.ModalViewController());
        EXPECT_TRUE(gone.expired()) << "the page lets itself go once it has left";
    }
}

// Before 3.0 the host's controller is not used: the page gets a window.
TEST_F(AdNetModalTest, OldSystemsAndNonControllersGetAWindow) {
    // The two versions stand on either side of the limit, and 3.0 itself already counts as new.
    // The host's validController is not set here, so the 3.0 case relies on the rig's default.
    for (const char* version : {"2.2.1", "3.0"}) {
        AdNetProfile::Shared().systemVersion = version;
        auto page = std::make_shared<HookPage>();
        page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        EXPECT_EQ(std::string(version) == "3.0", page->ModalHelper()->HasValidViewController()) << version;
        screen.Run(1000);
        page->RelinquishScreen();
        screen.Run(1000);
    }
    // With a version that allows controller mode, only the kind of host can be the reason for the
    // window below. The value also stays in the shared profile after this test.
    AdNetProfile::Shared().systemVersion = "3.2";
    adnetrig::Host plain; // an object that is no view controller
    // Declared after the host it points to, so it is destroyed first and never outlasts it.
    AdNetDelegateWrapper wrapper(&plain, nullptr);
    auto page = std::make_shared<HookPage>();
    page->CommandeerScreenFromAdView(nullptr, 2, &wrapper);
    EXPECT_FALSE(page->ModalHelper()->HasValidViewController());
    EXPECT_NE(nullptr, page->ModalHelper()->ModalWindow());
    page->RelinquishScreen();
    screen.Run(1000); // while the wrapper lives
}

TEST_F(AdNetModalTest, AStackedPageIsPresentedFromThePageBelow) {
    for (bool controller : {true, false}) {
        SCOPED_TRACE(controller ? "controller mode" : "window mode");
        screen.host.validController = controller;
        screen.host.notices.clear();
        auto first = std::make_shared<HookPage>();
        first->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        // The first page is on screen before the second asks for it, so the second has a page to
        // find below itself.
        screen.Run(1000);
        auto canvas = std::make_shared<HookPage>();
        canvas->CommandeerScreenFromAdView(nullptr, 1, &screen.wrapper);
        screen.Run(1000);
        EXPECT_EQ(first.get(), canvas->ModalHelper()->PreviousAdNetModalViewController());
        // The link is checked from both ends, and in window mode too, where the host's own
        // controller takes no part.
        EXPECT_EQ(canvas.get(), first->ModalViewController());
        EXPECT_EQ(canvas.get(), AdNetModalHelper::OnScreenModalViewController());
        EXPECT_EQ("willPresent didPresent ", screen.host.notices) << "told once per stack";
        // Searched for rather than compared whole, because the string already holds the first
        // page's layout and appearance hooks.
        EXPECT_NE(std::string::npos, first->hooks.find("takeAway"));

        canvas->RelinquishScreen();
        screen.Run(1000);
        // The first page still covers the host, so the host must not yet hear that its screen is
        // coming back.
        EXPECT_EQ("willPresent didPresent ", screen.host.notices);
        EXPECT_NE(std::string::npos, first->hooks.find("giveBack"));
        EXPECT_EQ(first.get(), AdNetModalHelper::OnScreenModalViewController());
        EXPECT_EQ(nullptr, first->ModalViewController());
        first->RelinquishScreen();
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
        EXPECT_TRUE(screen.window->Subviews().empty());
    }
}

// A page below that leaves with its child goes when the child goes.
TEST_F(AdNetModalTest, APageThatLeavesWithItsChild) {
    auto below = std::make_shared<HookPage>();
    below->dismissWithChild = true;
    below->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    screen.Run(1000);
    auto child = std::make_shared<HookPage>();
    child->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    screen.Run(1000);
    // Only the child is asked to leave. The page below must follow through its
    // ShouldDismissWhenChildIsDismissed answer.
    child->RelinquishScreen();
    // Twice the usual run, to leave room for two departures one after the other.
    screen.Run(2000);
    // Two pages left, yet the host gets one willDismiss and one didDismiss, as for any stack.
    EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
    EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
    EXPECT_TRUE(screen.window->Subviews().empty());
}

TEST_F(AdNetModalTest, AllowedOrientations) {
    // allowed: 0 portrait only, 1 landscape only, 2 any.
    const bool expected[3][4] = {{true, true, false, false}, {false, false, true, true}, {true, true, true, true}};
    // Rows are the rule and columns the orientation less one: rule 1 with orientation 3 reads
    // expected[1][2], which is true.
    for (int allowed = 0; allowed < 3; ++allowed)
        for (int o = 1; o <= 4; ++o) {
            // Never presented, so a plain local is enough. The answer depends on the rule alone.
            HookPage page;
            page.SetAllowedOrientations(allowed);
            EXPECT_EQ(expected[allowed][o - 1], page.ShouldAutorotateToInterfaceOrientation(o))
                << "allowed " << allowed << " orientation " << o;
        }
}

// The orientation is injected: the page turns with it where its rule
// allows, and stays as it was where it does not.
TEST_F(AdNetModalTest, OrientationChangesTurnThePageItsRuleAllows) {
    screen.host.validController = false;
    auto page = std::make_shared<HookPage>();
    page->SetAllowedOrientations(AdNetModalViewController::kLandscapeOnly);
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    screen.Run(1000);
    UIApplication* app = UIApplication::SharedApplication();
    app->SetStatusBarOrientation(UIApplication::kLandscapeRight);
    // There is no run between the change and this check, so the page must turn within the call.
    // One quarter turn is landscape right, against three for landscape left.
    EXPECT_EQ(1, page->View()->Transform().QuarterTurns());
    // Both landscapes have the same shape, so only the transform changes and the bounds stay 480
    // by 320.
    EXPECT_EQ(CGRectMake(0, 0, 480, 320), page->View()->Bounds());
    app->SetStatusBarOrientation(UIApplication::kPortrait); // refused: stays turned
    EXPECT_EQ(1, page->View()->Transform().QuarterTurns());
    EXPECT_EQ(CGRectMake(0, 0, 480, 320), page->View()->Bounds());
    // The device agreed with the interface in landscape right only.
    app->SetDeviceOrientation(UIApplication::kLandscapeRight);
    app->SetStatusBarOrientation(UIApplication::kLandscapeLeft);
    // The interface stood at portrait when the device went to landscape right, and then moved to
    // landscape left. Neither step brings the two together, so portrait remains.
    EXPECT_EQ(UIApplication::kPortrait, page->LastAccelerometerBasedOrientation())
        << "device and interface differ: the last agreement is kept";
    // A page on screen holds itself, so it has to leave here or it would stay behind as the
    // on-screen page for later tests.
    page->RelinquishScreen();
    screen.Run(1000);
}

TEST_F(AdNetModalTest, GoingToTheBackgroundClosesThePage) {
    for (bool controller : {true, false}) {
        screen.host.validController = controller;
        screen.host.notices.clear();
        auto page = std::make_shared<HookPage>();
        page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        screen.Run(1000);
        // Nobody calls RelinquishScreen here: losing the active state alone must bring the full
        // dismissal, in either mode.
        UIApplication::SharedApplication()->SetActive(false);
        screen.Run(1000);
        // The application is shared, so it is made active again before the next case presents its
        // page.
        UIApplication::SharedApplication()->SetActive(true);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices) << controller;
        EXPECT_TRUE(screen.window->Subviews().empty());
    }
}

TEST_F(AdNetModalTest, EscapeClosesThePage) {
    for (bool controller : {true, false}) {
        screen.host.validController = controller;
        screen.host.notices.clear();
        auto page = std::make_shared<HookPage>();
        page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        screen.Run(1000);
        // The result tells whether the key was taken. An ordinary key is not, and the dismissal
        // below must come from Escape alone.
        EXPECT_FALSE(screen.window->SendKey('a'));
        // 27 is the ASCII code of Escape. It goes to the screen's window even when the page has a
        // window of its own.
        EXPECT_TRUE(screen.window->SendKey(27));
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices) << controller;
    }
}

TEST_F(AdNetModalTest, TheStatusBarIsHiddenWhileThePageShows) {
    UIApplication* app = UIApplication::SharedApplication();
    app->SetStatusBarHidden(false, 0);
    auto page = std::make_shared<HookPage>();
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    // Checked before any run: the bar goes as the page starts to come, not once it has arrived.
    EXPECT_TRUE(app->StatusBarHidden());
    screen.Run(1000);
    page->RelinquishScreen();
    screen.Run(1000);
    EXPECT_FALSE(app->StatusBarHidden());
    // Leaves the shared application with the bar hidden for the tests that follow.
    app->SetStatusBarHidden(true, 0);
}

TEST(AdNetModalFormulas, ConvertApplicationFrame) {
    // There is no fixture here, so the test sets the screen bounds that the conversion is worked
    // out against.
    UIApplication::SharedApplication()->SetScreenBounds(CGRectMake(0, 0, 320, 480));
    const CGRect f = CGRectMake(0, 20, 320, 460);
    // Upright, the frame leaves 20 free at the top. In orientation 3 that gap is on the left, so x
    // is 20 and width and height swap.
    EXPECT_EQ(CGRectMake(20, 0, 460, 320), AdNetModalViewController::ConvertApplicationFrame(f, 3));
    // In orientation 4 the gap lies at the far end: 0 + 460 leaves 20 of the 480, so the origin is
    // zero.
    EXPECT_EQ(CGRectMake(0, 0, 460, 320), AdNetModalViewController::ConvertApplicationFrame(f, 4));
    // Upside down nothing swaps, but the gap moves to the bottom: 480 - 20 - 460 gives a y of 0.
    EXPECT_EQ(CGRectMake(0, 0, 320, 460), AdNetModalViewController::ConvertApplicationFrame(f, 2));
    EXPECT_EQ(f, AdNetModalViewController::ConvertApplicationFrame(f, 1));
    // A value that is no interface orientation gives the frame back unchanged.
    EXPECT_EQ(f, AdNetModalViewController::ConvertApplicationFrame(f, 7));
}

TEST(AdNetModalFormulas, ExitFramesAndNames) {
    const CGRect b = CGRectMake(0, 0, 320, 480);
    // The frame keeps its size and moves by one whole height or width, just clear of the screen: 1
    // goes down by 480, 2 up, 3 left by 320 and 4 right. Any other edge, like 5 below, leaves it
    // in place.
    EXPECT_EQ(CGRectMake(0, 480, 320, 480), AdNetModalViewController::GetExitFrame(1, b));
    EXPECT_EQ(CGRectMake(0, -480, 320, 480), AdNetModalViewController::GetExitFrame(2, b));
    EXPECT_EQ(CGRectMake(-320, 0, 320, 480), AdNetModalViewController::GetExitFrame(3, b));
    EXPECT_EQ(CGRectMake(320, 0, 320, 480), AdNetModalViewController::GetExitFrame(4, b));
    EXPECT_EQ(b, AdNetModalViewController::GetExitFrame(5, b));
    const char* names[] = {"Portrait", "PortraitUpsideDown", "LandscapeRight", "LandscapeLeft", "FaceUp", "FaceDown"};
    for (int o = 1; o <= 6; ++o)
        EXPECT_STREQ(names[o - 1], AdNetModalViewController::StringFromUIInterfaceOrientation(o));
    // Both ends just outside 1 to 6 give null, not an empty string, so callers must check before
    // using the name.
    EXPECT_EQ(nullptr, AdNetModalViewController::StringFromUIInterfaceOrientation(0));
    EXPECT_EQ(nullptr, AdNetModalViewController::StringFromUIInterfaceOrientation(7));
}

// Tablets only: a form sheet is forced to its size, centred in its parent.
TEST_F(AdNetModalTest, FormSheetResize) {
    AdNetProfile::Shared().idiom = 1;
    auto page = std::make_shared<HookPage>();
    page->SetModalPresentationStyle(2);
    page->SetResizeFormSheetSize(CGSizeMake(200, 100));
    auto outer = std::make_shared<UIView>(CGRectMake(0, 0, 768, 1024));
    // The page's view sits in the sheet and the sheet in the outer view. The resize changes the
    // sheet, the view's parent, and centres it in the outer one.
    auto sheet = std::make_shared<UIView>(CGRectMake(0, 0, 540, 620));
    outer->AddSubview(sheet);
    sheet->AddSubview(page->View());
    page->ResizeFormSheetIfNeeded();
    // Centred by halving what is left over: (768 - 200) / 2 is 284 and (1024 - 100) / 2 is 462.
    EXPECT_EQ(CGRectMake(284, 462, 200, 100), sheet->Frame());
    AdNetProfile::Shared().idiom = 0;
    // Put back to its first size, so that an unchanged frame afterwards shows the phone case did
    // nothing.
    sheet->SetFrame(CGRectMake(0, 0, 540, 620));
    page->ResizeFormSheetIfNeeded();
    EXPECT_EQ(CGRectMake(0, 0, 540, 620), sheet->Frame()) << "a phone leaves it";
}

// The zoom backdrop grows from the ad's frame to the screen and back.
TEST_F(AdNetModalTest, TheZoomBackdropGrowsFromTheAd) {
    screen.host.validController = false;
    // A banner at the bottom centre of the 480 by 320 landscape: (480 - 320) / 2 is 80, and 272 +
    // 48 reaches 320.
    auto ad = std::make_shared<AdNetViewInternal>(CGRectMake(80, 272, 320, 48));
    screen.window->AddSubview(ad);
    auto page = std::make_shared<HookPage>();
    page->CommandeerScreenFromAdView(ad.get(), 1, &screen.wrapper);
    EXPECT_EQ(CGRectMake(80, 272, 320, 48), page->OriginalAdViewFrame());
    ASSERT_NE(nullptr, page->Background());
    // The frame is the animation's end value, already set before any run. It is in the screen's
    // upright 320 by 480, not the page's turned coordinates.
    EXPECT_EQ(CGRectMake(0, 0, 320, 480), page->Background()->Frame());
    EXPECT_EQ(0.4, page->Background()->Animations().back().duration);
    screen.Run(1000);
    page->RelinquishScreen();
    screen.Run(1000);
    // The test still holds the page, so the page itself must drop its backdrop on leaving.
    EXPECT_EQ(nullptr, page->Background());
    ad->RemoveFromSuperview();
}

// At exit a page still shown goes, so its web view and script context do
// not live on through the exit handlers.
TEST_F(AdNetModalTest, PagesStillShownAtExitAreLetGo) {
    screen.host.validController = false;
    auto ad = std::make_shared<AdNetViewInternal>(CGRectMake(80, 272, 320, 48));
    screen.window->AddSubview(ad);
    auto page = std::make_shared<HookPage>();
    std::weak_ptr<HookPage> gone = page;
    page->CommandeerScreenFromAdView(ad.get(), 2, &screen.wrapper);
    screen.Run(1000);
    // The ad and both of the test's references go first, so that only the page's hold on itself
    // can keep it alive.
    ad->RemoveFromSuperview();
    ad.reset();
    page.reset();
    ASSERT_FALSE(gone.expired()) << "a page on screen holds itself";
    EXPECT_EQ(1, AdNetModalViewController::DropPresentedPages());
    // Checked without a run, because at exit no further turns of the loop can be counted on to
    // finish a dismissal.
    EXPECT_TRUE(gone.expired());
    // The on-screen pointer must be cleared along with the page, or it would point at a destroyed
    // object.
    EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
    // The count is of pages let go by this call, so a second call finds none and does nothing.
    EXPECT_EQ(0, AdNetModalViewController::DropPresentedPages());
}

} // namespace ad_net_modal_view_controller_test
