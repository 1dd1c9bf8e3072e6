/*
 * Drives a view in process, with no engine behind it, through its input box, ad banner and refresh
 * timer, and checks the device tables beside it. The box tests show a box, press its buttons or
 * let scripted answers do so through a main-thread queue, and read the outcome from the result
 * object the view writes to. The banner tests install a service factory before InitADSystem, which
 * needs one to make a banner, and then read the frame the view computed. They play the ad
 * network's part by calling the delegate methods on the view.
 */
#include "GameGLView.h"
#include "PlatformDialogAnswers.h"
#include "UIDeviceHW.h"
#include "ZQXAsyncBox.h"
#include "ZQXMainThread.h"
#include "ZQXServiceFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

bool SameRect(const ZQXRect& r, int x, int y, int w, int h) {
    return r.x == x && r.y == y && r.width == w && r.height == h;
}

class GameGLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.viewDidLoad();
        // Box outcomes land in this result unless a test names another target, as the button test
        // does for each of its cases.
        view.SetResultTarget(&result);
    }
    GameGLView view;
    ZQXAsyncBoxResult result;
};

class CountingBanner : public ZQXAdView {
public:
    void RequestFreshAd() override { ++requests; }
    int requests = 0;
};

class BannerFactory : public ZQXServiceFactory {
public:
    // The delegate is dropped, so this banner reports nothing by itself: a test has to call
    // DidReceiveAd or DidFailToReceiveAd on the view.
    ZQXAdView* CreateAdView(ZQXAdDelegate*) override { return new CountingBanner(); }
};

} // namespace

TEST_F(GameGLViewTest, ControllerIsReachableAndOnlyLandscapeLeftRotates) {
    EXPECT_EQ(GameGLView::GetGameViewControler(), &view);
    // UIKit numbers the four orientations 1 to 4, with 4 as landscape left; 0 and 5 lie just
    // outside them and must be refused too.
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(view.shouldAutorotateToInterfaceOrientation(orientation), orientation == 4) << orientation;
    EXPECT_FALSE(view.textFieldShouldReturn());
}

TEST_F(GameGLViewTest, InputBoxFillsOneRowAndKeepsAShownBox) {
    ZQXString text("initial"), b1("OK"), b2("Cancel");
    view.ShowInputBox(&text, &b1, &b2);
    ASSERT_TRUE(view.BoxShown());
    // The three parts share the row at y 128 without gaps: 0 to 320, 320 to 400 and 400 to 480,
    // the full width of a 480-point screen.
    EXPECT_TRUE(SameRect(view.TextBox()->iFrame, 0, 128, 320, 30));
    EXPECT_TRUE(SameRect(view.TextBoxBtn()->iFrame, 320, 128, 80, 30));
    EXPECT_TRUE(SameRect(view.TextBoxBtn2()->iFrame, 400, 128, 80, 30));
    EXPECT_EQ(view.TextBox()->sText, ZQXString("initial"));

    ZQXString other("other");
    // A second show while a box is open changes neither the text nor the button, so the first
    // caller's box keeps its contents.
    view.ShowInputBox(&other, &other, &other);
    EXPECT_EQ(view.TextBox()->sText, ZQXString("initial"));
    EXPECT_EQ(view.TextBoxBtn()->sText, ZQXString("OK"));
}

TEST_F(GameGLViewTest, ButtonsWriteTheResultAndHideWritesNoCompletion) {
    struct Case {
        int action; // 1 first button, 2 second button, 3 hide
        const char* typed;
        int code;
        int done;
        const char* text;
    };
    // Cancel and hide both leave code 0 and an empty text, so only the done flag tells them apart.
    // Confirming an empty text still counts as a confirmation, with code 1.
    const Case cases[] = {
        {1, "typed", 1, 1, "typed"},
        {1, "", 1, 1, ""},
        {2, "ignored", 0, 1, ""},
        {3, "ignored", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // A new result for each case, so that the hide case reads untouched defaults and not the
        // values of the case before.
        ZQXAsyncBoxResult fresh;
        view.SetResultTarget(&fresh);
        ZQXString text("t");
        view.ShowInputBox(&text, &text, &text);
        if (c.action == 1) view.onAsyncDlgBtn1(ZQXString(c.typed));
        if (c.action == 2) view.onAsyncDlgBtn2();
        if (c.action == 3) view.HideAsyncBox();
        EXPECT_FALSE(view.BoxShown());
        EXPECT_EQ(fresh.Done(), c.done != 0) << c.action;
        EXPECT_EQ(fresh.iDlgBoxDoneCode.load(), c.code);
        EXPECT_EQ(fresh.sInputBoxText, ZQXString(c.text));
        // With no box shown the three do nothing.
        view.onAsyncDlgBtn1(ZQXString("late"));
        view.onAsyncDlgBtn2();
        view.HideAsyncBox();
        // In the first case the text must still be "typed": a late first button would have made it
        // "late", a late second one empty.
        EXPECT_EQ(fresh.sInputBoxText, ZQXString(c.text));
    }
}

TEST_F(GameGLViewTest, AnswerFileConfirmsCancelsOrLeavesTheBoxOpen) {
    ZQXMainThread queue;
    PlatformDialogAnswers answers;
    // One line answers one box, in order. The file counts buttons from 0 while the result code is
    // 1 for confirm, so "0 from file" gives code 1 with that text and "1" gives code 0.
    ASSERT_EQ(answers.Parse("0 from file\n1\ndismiss\n", "answers"), 0);
    view.SetMainThread(&queue);
    view.SetBoxAnswers(&answers);
    ZQXString text("t");

    view.ShowInputBox(&text, &text, &text);
    // Runs the queue until a pass reports nothing done, so tasks posted by other tasks have also
    // run before the checks.
    while (queue.RunPending(0) > 0) {
    }
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(result.iDlgBoxDoneCode.load(), 1);
    EXPECT_EQ(result.sInputBoxText, ZQXString("from file"));

    result.Write(ZQXString(), 0, 0);
    view.ShowInputBox(&text, &text, &text);
    while (queue.RunPending(0) > 0) {
    }
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(result.iDlgBoxDoneCode.load(), 0);

    // Clears the done flag left by the cancelled box; otherwise the check that the dismissed box
    // reports nothing would see the old completion.
    result.Write(ZQXString(), 0, 0);
    view.ShowInputBox(&text, &text, &text);
    while (queue.RunPending(0) > 0) {
    }
    EXPECT_FALSE(result.Done());
    EXPECT_TRUE(view.BoxShown());
}

TEST_F(GameGLViewTest, BannerPlacement) {
    view.ShowAD(0); // no banner yet: only the position is kept
    EXPECT_EQ(view.iADPos, 0);
    EXPECT_EQ(view.AdNetView(), nullptr);

    view.InitADSystem(); // no ad network linked in: no banner
    EXPECT_EQ(view.AdNetView(), nullptr);
    BannerFactory factory;
    // The earlier InitADSystem without a factory does not block a later one: the second call makes
    // the banner, at first off screen at y -100.
    view.SetAdFactory(&factory);
    view.InitADSystem();
    ASSERT_NE(view.AdNetView(), nullptr);
    EXPECT_TRUE(SameRect(view.iAdNetFrame, 80, -100, 320, 48));

    struct Case {
        int iad, adnet, position, y;
    };
    // Position 0 is the top edge at y 1, and 1 the bottom, 320 - 48 = 272. The banner stays at
    // -100 for position -1, while iADLoaded is set, or while its own ad has not loaded.
    const Case cases[] = {
        {0, 1, 0, 1}, {0, 1, 1, 272}, {0, 1, -1, -100}, {1, 1, 0, -100}, {1, 1, 1, -100}, {0, 0, 0, -100},
    };
    for (const Case& c : cases) {
        view.iADLoaded = c.iad;
        view.AdNetLoaded = c.adnet;
        view.ShowAD(c.position);
        EXPECT_EQ(view.iAdNetFrame.y, c.y) << c.iad << c.adnet << c.position;
    }
    view.HideAD();
    EXPECT_EQ(view.iAdNetFrame.y, -100);
    EXPECT_EQ(view.iADPos, -1);
}

// The banner on the page's screen: centred on its top or bottom edge and
// whole, portrait or landscape, scaled down where the screen is smaller
// than the banner; off screen for any other position.
TEST(GameGLViewBanner, TheFrameKeepsToTheScreensEdgeWhole) {
    // Inputs first, then the expected frame. Width and height shrink by one common factor, never
    // below 1, and the spare width is halved with the fraction dropped: on 321 points x is (321 -
    // 320) / 2 = 0.
    struct Case {
        int position, w, h;
        int x, y, width, height;
    } cases[] = {
        {1, 320, 480, 0, 432, 320, 48},     {1, 480, 320, 80, 272, 320, 48},   {0, 320, 480, 0, 1, 320, 48},
        {0, 480, 320, 80, 1, 320, 48},      {1, 768, 1024, 224, 976, 320, 48}, {1, 1024, 768, 352, 720, 320, 48},
        {1, 321, 480, 0, 432, 320, 48},     {1, 160, 240, 0, 216, 160, 24},    {1, 320, 24, 80, 0, 160, 24},
        {1, 1, 1, 0, 0, 1, 1},              {0, 320, 24, 80, 0, 160, 24},      {-1, 320, 480, 0, -100, 320, 48},
        {7, 480, 320, 80, -100, 320, 48},
    };
    for (const Case& c : cases) {
        // On 160 x 240 the factor is 160 / 320, giving 160 x 24 at y 240 - 24 = 216. On 320 x 24
        // the height decides, 24 / 48, so x is (320 - 160) / 2 = 80; there the top position gives
        // y 0, as the usual 1 would push the last row off the screen.
        const ZQXRect r = GameGLView::BannerFrame(c.position, c.w, c.h);
        EXPECT_TRUE(SameRect(r, c.x, c.y, c.width, c.height))
            << c.position << " on " << c.w << "x" << c.h << ": " << r.x << "," << r.y << " " << r.width << "x"
            << r.height;
    }
}

// The shown banner follows the page's screen, and a touch on it reaches the
// ad in the banner's own points, also where it is drawn scaled down.
TEST_F(GameGLViewTest, TheBannerFollowsTheScreenAndTakesTouchesInItsOwnPoints) {
    struct TouchingBanner : CountingBanner {
        bool Touch(int phase, double x, double y) override {
            touches.push_back({double(phase), x, y});
            return true;
        }
        std::vector<std::array<double, 3>> touches;
    };
    struct Factory : ZQXServiceFactory {
        ZQXAdView* CreateAdView(ZQXAdDelegate*) override { return new TouchingBanner(); }
    } factory;
    view.SetAdFactory(&factory);
    view.InitADSystem();
    // Stands for the network's answer; a banner without a loaded ad would stay off screen when
    // shown.
    view.DidReceiveAd(nullptr);
    view.ShowAD(1);
    EXPECT_TRUE(SameRect(view.iAdNetFrame, 80, 272, 320, 48)) << "until told, a 480 x 320 screen";
    // The new size moves the shown banner at once, with no second ShowAD: 480 - 48 = 432.
    view.SetScreenSize(320, 480);
    EXPECT_TRUE(SameRect(view.iAdNetFrame, 0, 432, 320, 48));
    view.SetScreenSize(0, 480); // not a screen: nothing changes
    EXPECT_TRUE(SameRect(view.iAdNetFrame, 0, 432, 320, 48));
    view.SetScreenSize(160, 240);
    EXPECT_TRUE(SameRect(view.iAdNetFrame, 0, 216, 160, 24));
    const auto* banner = static_cast<const TouchingBanner*>(view.AdNetView());
    EXPECT_FALSE(view.AdPen(0, 80, 215)); // above it: the game's
    // The banner is drawn at half size from (0, 216), so the point becomes (80 * 2, (228 - 216) *
    // 2) = (160, 24). The refused press above is not among the recorded touches.
    EXPECT_TRUE(view.AdPen(0, 80, 228));
    EXPECT_TRUE(view.AdPen(2, 159, 239));
    ASSERT_EQ(2u, banner->touches.size());
    EXPECT_EQ((std::array<double, 3>{0, 160, 24}), banner->touches[0]);
    EXPECT_EQ((std::array<double, 3>{2, 318, 46}), banner->touches[1]);
}

TEST_F(GameGLViewTest, FailedAdRestartsTheRefreshTimerOnTheNextShow) {
    BannerFactory factory;
    view.SetAdFactory(&factory);
    view.InitADSystem();
    // Zero means that no refresh is pending.
    EXPECT_EQ(view.RefreshDue(), 0);
    view.DidReceiveAd(nullptr);
    view.ShowAD(0);
    EXPECT_EQ(view.iAdNetFrame.y, 1);
    view.DidFailToReceiveAd(nullptr);
    EXPECT_EQ(view.iAdNetFrame.y, -100);
    int64_t due = view.RefreshDue();
    ASSERT_GT(due, 0);

    const CountingBanner* banner = static_cast<const CountingBanner*>(view.AdNetView());
    // The test passes the time in, so nothing waits: one millisecond early asks for no ad, the due
    // time itself asks for one and sets the next a full period later.
    view.RunTimers(due - 1);
    EXPECT_EQ(banner->requests, 0);
    view.RunTimers(due);
    EXPECT_EQ(banner->requests, 1);
    EXPECT_EQ(view.RefreshDue(), due + GameGLView::kRefreshMs);
}

TEST(UIDeviceHW, SpeedAndNameTables) {
    struct Case {
        const char* machine;
        int speed;
        const char* name;
    };
    // A machine without an entry in the name table comes back unchanged, as "iPod3,1", "x86_64"
    // and the empty string do; the empty string also gets speed 2.
    const Case cases[] = {
        {"iPhone1,1", 0, "iPhone 1G"},   {"iPhone1,2", 0, "iPhone 3G"},   {"iPhone2,1", 2, "iPhone 3GS"},
        {"iPod1,1", 0, "iPod Touch 1G"}, {"iPod2,1", 0, "iPod Touch 2G"}, {"iPod3,1", 1, "iPod3,1"},
        {"i386", 2, "iPhone Simulator"}, {"x86_64", 2, "x86_64"},         {"", 2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIDeviceHW::platformSpeed(ZQXString(c.machine)), c.speed) << c.machine;
        EXPECT_EQ(UIDeviceHW::platformString(ZQXString(c.machine)), ZQXString(c.name)) << c.machine;
    }
    // The machine's own name differs from host to host, so only its presence is checked.
    EXPECT_GT(UIDeviceHW::platform().Len(), 0);
    EXPECT_EQ(UIDeviceHW::platformSpeed(), 2); // no phone runs this build
}
