// The video overlay: its bars' layout, showing and hiding on the main run
// loop's clock (the 3 s default, the 0.2 s polls, the 0.5 s fade), taps by
// the alwaysShow rule through a window's touch dispatch, the skip button,
// the overlay buttons (highlight, press inside and outside), the glossy
// bar's pixels, and the video description's derived answers.
#include "AdNetDelegateWrapper.h"
#include "AdNetOpener.h"
#include "AdNetRig.h"
#include "AdNetShineView.h"
#include "AdNetVideoInfo.h"
#include "AdNetVideoPlayer.h"
#include "AdNetVideoPlayerButton.h"
#include "AdNetVideoPlayerOverlayView.h"
#include "UIButton.h"
#include "UIFont.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UILabel.h"
#include "UIWindow.h"
#include "ZQXImage.h"

#include <gtest/gtest.h>

namespace ad_net_video_controls_test {

using namespace adnetrig;

// Stands in for the player and writes down what it is asked to do instead of doing it. The page
// recorder appends to the same list, so the order of calls across the two can be checked.
class PlayerRecorder : public AdNetVideoPlayer {
public:
    std::vector<std::string> events;
    void RecordButtonPress(const std::optional<std::string>& name) override {
        // A press without a page name is written as "(none)", which keeps it apart from one with
        // an empty name.
        events.push_back("press " + name.value_or("(none)"));
    }
    void Stop() override { events.push_back("stop"); }
};

class PageRecorder : public AdNetLandingPages {
public:
    // Set by the fixture to the player's list before use; DisplayBrowser does not check it for
    // null.
    std::vector<std::string>* events = nullptr;
    void DisplayBrowser(AdNetOpener& o) override { events->push_back("browser " + o.GetFirstUrl().value_or("")); }
};

std::shared_ptr<UIImage> Square(int side, uint32_t argb = 0xFF2080C0u) {
    // Widening side before multiplying keeps the pixel count out of int arithmetic. The picture
    // has one colour throughout; its side is what the layout checks use.
    std::vector<uint32_t> pixels(size_t(side) * side, argb);
    return UIImage::ImageWithPixels("square", side, side, pixels.data());
}

std::shared_ptr<AdNetOpener> BrowserOpener(const std::string& url) {
    // The smallest description that gives an opener: the action "url" and its target under "u".
    // When performed it ends in PageRecorder, so no browser opens.
    SNValue dict = SNValue::Dict();
    dict.Set("a", SNValue::Text("url"));
    dict.Set("u", SNValue::Text(url));
    return AdNetOpener::CreateWithDictionary(dict, nullptr);
}

CGRect Rect(double x, double y, double w, double h) {
    return CGRectMake(x, y, w, h);
}

::testing::AssertionResult Same(const CGRect& want, const CGRect& got) {
    // Frames come from divisions and differences of doubles, so they are compared within 1e-9 and
    // not bit by bit. On failure both rectangles are printed.
    if (std::fabs(want.MinX() - got.MinX()) < 1e-9 && std::fabs(want.MinY() - got.MinY()) < 1e-9 &&
        std::fabs(want.size.width - got.size.width) < 1e-9 && std::fabs(want.size.height - got.size.height) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "want (" << want.MinX() << "," << want.MinY() << "," << want.size.width
                                         << "," << want.size.height << ") got (" << got.MinX() << "," << got.MinY()
                                         << "," << got.size.width << "," << got.size.height << ")";
}

class AdNetVideoControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXMainThread::Static()->BindCurrentThread();
        // Both recorders write to the player's list from here on.
        pages.events = &player.events;
        AdNetLandingPages::SetCurrent(&pages);
    }
    void TearDown() override {
        // The current landing pages are a process-wide pointer to a member of this fixture, so it
        // has to be cleared before the fixture is destroyed.
        AdNetLandingPages::SetCurrent(nullptr);
        Settle();
    }
    // Moves the clock by ms in 10 ms steps, running the loop at each.
    void Pass(int64_t ms) {
        // Small steps matter because a timer that fires may set the next one; a single jump would
        // run the loop just once and skip the polls between. A time that is not a multiple of 10
        // is rounded up, so Pass(25) moves 30 ms.
        for (int64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            UIRunLoop::Main()->RunOnce(0);
        }
    }
    std::shared_ptr<AdNetVideoPlayerOverlayView> Overlay(const CGRect& frame, int buttons = 2) {
        std::vector<std::shared_ptr<AdNetVideoPlayerButton>> list;
        for (int i = 0; i < buttons; ++i) {
            // Each button gets a 24-point icon, a 40-point highlight picture, and a label, URL and
            // page name that carry its index, so a press can be traced to its button.
            auto b = std::make_shared<AdNetVideoPlayerButton>(Square(24), "Go " + std::to_string(i), Square(40),
                                                              BrowserOpener("http://example.com/" + std::to_string(i)));
            b->SetAnalyticsPageName("page" + std::to_string(i));
            b->SetPlayer(&player);
            list.push_back(b);
        }
        // The description is filled in before the overlay is made, because the overlay builds its
        // bars and buttons from it when constructed.
        info.SetOverlayButtons(list);
        info.SetTitle("Trailer");
        return std::make_shared<AdNetVideoPlayerOverlayView>(frame, info, &player);
    }
    bool AllVisible(const UIView& view, double alpha) {
        // Looks at the direct subviews alone. The values are compared exactly, since the tests
        // expect just 0 or 1.
        for (const auto& v : view.Subviews())
            if (v->Alpha() != alpha) return false;
        return true;
    }

    // The tests compare dates with this clock to the millisecond, which works because it moves
    // when Pass advances it and not with real time.
    Clock clock;
    // Declared before pages, which points into its list, so the list is destroyed after its user.
    PlayerRecorder player;
    PageRecorder pages;
    AdNetVideoInfo info;
};

TEST_F(AdNetVideoControlsTest, BarsAreLaidOutByTheScreenShape) {
    struct Case {
        CGRect frame;
        // For 480 x 320 the side label is 100 x 480 / 320 = 150 wide. The upright screen keeps a
        // plain 100 and has the taller bar of 44.
        double bar, side;
    };
    // Landscape (height 320 or less): a 30-point bar, the side label 100 x W / H wide.
    const Case cases[] = {{Rect(0, 0, 480, 320), 30, 150}, {Rect(0, 0, 320, 480), 44, 100}};
    for (const Case& c : cases) {
        std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(c.frame);
        const double W = c.frame.size.width, H = c.frame.size.height;
        ASSERT_EQ(4u, overlay->Subviews().size()); // title bar, two buttons, bottom bar
        EXPECT_TRUE(AllVisible(*overlay, 0)) << "added invisible";
        UIView& title = *overlay->Subviews()[0];
        EXPECT_TRUE(Same(Rect(0, 0, W, c.bar), title.Frame()));
        ASSERT_EQ(2u, title.Subviews().size());
        // In landscape this label runs from 4 to 322 (480 - 12 - 150 = 318 wide). The side label
        // starts at 326 and ends at 476, so there are 4 points between them and at either edge.
        EXPECT_TRUE(Same(Rect(4, 4, W - 12 - c.side, c.bar - 8), title.Subviews()[0]->Frame()));
        EXPECT_TRUE(Same(Rect(W - 8 - c.side + 4, 4, c.side, c.bar - 8), title.Subviews()[1]->Frame()));
        EXPECT_EQ("Trailer", overlay->TitleLabel()->Text());
        EXPECT_EQ("Ads by AdNet", static_cast<UILabel&>(*title.Subviews()[1]).Text());
        EXPECT_EQ(2, static_cast<UILabel&>(*title.Subviews()[1]).TextAlignment());
        EXPECT_TRUE(Same(Rect(0, H - 50, 64, 50), overlay->Subviews()[1]->Frame()));
        EXPECT_TRUE(Same(Rect(64, H - 50, 64, 50), overlay->Subviews()[2]->Frame()));
        UIView& bottom = *overlay->Subviews()[3];
        // The bottom bar takes what the two 64-point buttons leave: from 128 on, 352 wide in
        // landscape.
        EXPECT_TRUE(Same(Rect(128, H - 50, W - 128, 50), bottom.Frame()));
        // The frame is in the bottom bar's coordinates: 352 - 55 = 297 in landscape, which ends 5
        // points short of the right edge. A height of 30 at 10 is centred in the 50-point bar.
        EXPECT_TRUE(Same(Rect(W - 128 - 55, 10, 50, 30), overlay->SkipButton()->Frame()));
        // The skip button itself stays opaque; it is the bar around it that is faded in and out.
        EXPECT_EQ(1, overlay->SkipButton()->Alpha());
        EXPECT_EQ(UIView::kFlexibleLeftMargin, overlay->SkipButton()->AutoresizingMask());
    }
    // Only the overlay mode has a bottom bar.
    info.SetControlMode(0);
    EXPECT_EQ(1u, Overlay(Rect(0, 0, 480, 320))->Subviews().size());
}

TEST_F(AdNetVideoControlsTest, ShowForZeroShowsThreeSecondsThenFadesInHalfASecond) {
    std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(Rect(0, 0, 480, 320));
    // Set to 1 first so that the check below proves ShowFor puts it back to 0.
    overlay->SetAlwaysShow(1);
    // Zero does not mean "hide now" here; it asks for the default time of 3 s.
    overlay->ShowFor(0);
    EXPECT_EQ(0, overlay->AlwaysShow());
    EXPECT_TRUE(overlay->Showing());
    EXPECT_TRUE(AllVisible(*overlay, 1));
    // The date is optional and is read through on the next line, so its absence has to end the
    // test here.
    ASSERT_TRUE(overlay->ShowUntil());
    EXPECT_EQ(clock.Now() + 3000, *overlay->ShowUntil());
    // One 10 ms step before the end the bars must still be there; the next step reaches 3000 ms
    // exactly.
    Pass(2990);
    EXPECT_TRUE(overlay->Showing());
    Pass(10);
    EXPECT_FALSE(overlay->Showing());
    EXPECT_FALSE(overlay->HideCheckPending());
    EXPECT_FALSE(overlay->ShowUntil());
    for (const auto& v : overlay->Subviews()) {
        // Guards the back() calls below, which need a list that is not empty. The last animation
        // is the one that matters, since showing may have added earlier ones.
        ASSERT_FALSE(v->Animations().empty());
        EXPECT_EQ(0.5, v->Animations().back().duration);
        EXPECT_EQ(0, v->Animations().back().alpha);
    }
}

TEST_F(AdNetVideoControlsTest, ASecondShowForOnlyMovesTheDateAndTheCheckPollsEveryFifthOfASecond) {
    std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(Rect(0, 0, 480, 320));
    overlay->ShowFor(3);
    Pass(1000);
    // At 1 s the end moves from 3 s to 5 s. The check already set for 3 s is kept and no second
    // one is added.
    overlay->ShowFor(4); // until 5 s from the start
    EXPECT_EQ(1, UIRunLoop::Main()->PendingTimers(overlay.get())) << "one hide check";
    Pass(2000);
    EXPECT_TRUE(overlay->Showing()) << "the check at 3 s found time left";
    EXPECT_EQ(1, UIRunLoop::Main()->PendingTimers(overlay.get()));
    // The check at 3 s found 2 s left and set itself again 200 ms on, rather than for the new end.
    // The polls then go on to 4.8 s, where the bars still show, and the one at 5 s hides them.
    EXPECT_EQ(200, UIRunLoop::Main()->NextDueIn());
    Pass(1800);
    EXPECT_TRUE(overlay->Showing());
    Pass(200);
    EXPECT_FALSE(overlay->Showing());
    EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(overlay.get()));
}

TEST_F(AdNetVideoControlsTest, TapsFollowTheAlwaysShowRule) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 480, 320));
    // Without overlay buttons no button can take a tap meant for the overlay itself.
    std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(Rect(0, 0, 480, 320), 0);
    window->AddSubview(overlay);
    const CGPoint middle = CGPointMake(240, 160);
    auto tap = [&](const CGPoint& p) {
        // Phase 0 is the finger going down and 2 its lifting; 1, used further on, is a move.
        window->SendTouch(0, p);
        window->SendTouch(2, p);
    };
    tap(middle); // hidden, 0: shows for 3 s
    EXPECT_TRUE(overlay->Showing());
    // A missing date becomes 0 and fails the comparison, where reading an empty optional would be
    // undefined.
    EXPECT_EQ(clock.Now() + 3000, overlay->ShowUntil().value_or(0));
    // At y = 10 the point lies inside the 30-point title bar, so this shows that touches on a bar
    // also reach the overlay's rule.
    tap(CGPointMake(240, 10)); // on the visible title bar: hides at once with a fade
    EXPECT_FALSE(overlay->Showing());
    EXPECT_EQ(0.5, overlay->Subviews()[0]->Animations().back().duration);
    // Lets the 3 s of the first tap run out before the mode changes, so a leftover hide check
    // cannot disturb the next steps.
    Pass(3000);
    overlay->SetAlwaysShow(1);
    tap(middle);
    EXPECT_TRUE(overlay->Showing());
    EXPECT_FALSE(overlay->ShowUntil()) << "shown without a time limit";
    overlay->SetAlwaysShow(2);
    tap(middle);
    EXPECT_TRUE(overlay->Showing()) << "taps are ignored";
    // A direct Hide still works in mode 2. The tap after it shows that taps are ignored in the
    // other direction too and do not bring the bars back.
    overlay->Hide();
    tap(middle);
    EXPECT_FALSE(overlay->Showing());
}

TEST_F(AdNetVideoControlsTest, TheSkipButtonStopsThePlayerAndReadsDoneOrSkip) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 480, 320));
    std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(Rect(0, 0, 480, 320), 0);
    window->AddSubview(overlay);
    // The skip button sits in a bar that was added with alpha 0, so the overlay has to be shown
    // before it is touched.
    overlay->Show();
    UIButton* skip = overlay->SkipButton();
    EXPECT_EQ("Done", skip->TitleLabel()->Text());
    EXPECT_EQ(13, skip->TitleLabel()->Font()->PointSize());
    EXPECT_TRUE(skip->TitleLabel()->Font()->Bold());
    EXPECT_EQ(UIColorRGBA(1, 0, 0, 1), skip->TitleColor(false));
    EXPECT_EQ(UIColorRGBA(1, 0.5, 0, 1), skip->TitleColor(true));
    // The middle of the 50 x 30 button, turned into window coordinates because SendTouch expects
    // those.
    const CGPoint at = skip->ToWindow().Apply(CGPointMake(25, 15));
    window->SendTouch(0, at);
    EXPECT_EQ(UIColorRGBA(1, 0.5, 0, 1), skip->TitleLabel()->TextColor());
    window->SendTouch(2, at);
    // The whole list is compared, so a second stop or a stray press would fail as well.
    EXPECT_EQ(std::vector<std::string>{"stop"}, player.events);

    info.SetDoneButtonSaysSkip(true);
    // The custom look needs both pictures. With just the up picture the button keeps its coloured
    // titles; with both the titles turn white and the pictures follow the highlight.
    info.SetDoneButtonUpState(Square(4));
    std::shared_ptr<UIButton> pictured = AdNetVideoPlayerOverlayView::CreateSkipButton(info);
    EXPECT_EQ("Skip", pictured->TitleLabel()->Text());
    EXPECT_EQ(UIColorRGBA(1, 0.5, 0, 1), pictured->TitleColor(true)) << "one picture is not enough";
    info.SetDoneButtonDownState(Square(5));
    pictured = AdNetVideoPlayerOverlayView::CreateSkipButton(info);
    EXPECT_EQ(0xFFFFFFFFu, pictured->TitleColor(false));
    EXPECT_EQ(0xFFFFFFFFu, pictured->TitleColor(true));
    // The pointers are compared: the button must show the description's own picture, not one that
    // merely looks the same.
    EXPECT_EQ(info.DoneButtonUpState(), pictured->CurrentBackgroundImage());
    pictured->SetHighlighted(true);
    EXPECT_EQ(info.DoneButtonDownState(), pictured->CurrentBackgroundImage());
}

TEST_F(AdNetVideoControlsTest, AButtonPressesOnlyWhenTheFingerLiftsInside) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 480, 320));
    std::shared_ptr<AdNetVideoPlayerOverlayView> overlay = Overlay(Rect(0, 0, 480, 320));
    window->AddSubview(overlay);
    overlay->Show();
    auto& button = static_cast<AdNetVideoPlayerButton&>(*overlay->Subviews()[1]);
    // The icon (24) over the label's line, centred as one block; the
    // highlight on the largest centred square.
    const double line = button.ButtonLabel()->Frame().size.height;
    EXPECT_GT(line, 0);
    // The top is cut down to a whole point: with a line height of 15 it would be (50 - 24 - 15) x
    // 0.5 = 5.5, so 5.
    const double top = std::trunc((50 - 24 - line) * 0.5);
    // The icon is centred across the button, (64 - 24) / 2 = 20, while the label below has a
    // margin of 1 on both sides.
    EXPECT_TRUE(Same(Rect(20, top, 24, 24), button.IconView()->Frame()));
    EXPECT_TRUE(Same(Rect(1, top + 24, 62, line), button.ButtonLabel()->Frame()));
    // The largest square in 64 x 50 has a side of 50, and centring it gives x = (64 - 50) / 2 = 7.
    // It is not sized by the 40-point picture.
    EXPECT_TRUE(Same(Rect(7, 0, 50, 50), button.HighlightView()->Frame()));
    EXPECT_EQ(3u, button.Subviews().size());
    // Being the first subview it is drawn behind the icon and the label.
    EXPECT_EQ(button.HighlightView(), button.Subviews()[0].get());
    button.SetFrame(Rect(0, 270, 64, 50)); // a later layout places nothing again
    EXPECT_EQ(3u, button.Subviews().size());

    EXPECT_FALSE(button.Highlight());
    // The button covers x from 0 to 64 and y from 270 to 320, so this point is inside and the one
    // at (200, 100) is well outside.
    window->SendTouch(0, CGPointMake(30, 290));
    EXPECT_TRUE(button.Highlight());
    window->SendTouch(1, CGPointMake(200, 100));
    EXPECT_FALSE(button.Highlight()) << "outside";
    window->SendTouch(2, CGPointMake(200, 100));
    EXPECT_FALSE(button.Highlight());
    EXPECT_TRUE(player.events.empty()) << "lifted outside: nothing";

    window->SendTouch(0, CGPointMake(30, 290));
    window->SendTouch(2, CGPointMake(31, 291));
    EXPECT_FALSE(button.Highlight());
    // The press is recorded under the analytics name before the button's opener runs, and a single
    // tap gives exactly these two events.
    EXPECT_EQ((std::vector<std::string>{"press page0", "browser http://example.com/0"}), player.events);
}

TEST_F(AdNetVideoControlsTest, TheGlossyBarIsLightOnTopAndEdgedWhereItDoesNotReachTheSides) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 200, 60));
    auto bar = std::make_shared<AdNetShineView>(Rect(10, 5, 100, 50));
    window->AddSubview(bar);
    // The caller owns the drawn picture and has to release it, as is done below before the next
    // one is drawn.
    ZQXRawImage* image = window->Draw(0xFF000000u);
    // Reads the lowest byte, which is enough for a grey since its channels are equal.
    auto grey = [&](int x, int y) { return int(image->GetPixelColor(x, y) & 0xFF); };
    // Black at 0.4 over black stays black; the sheen over it is white at
    // 0.4 (top) falling to 0.16 at half the height; below that, nothing.
    EXPECT_EQ(0, grey(50, 2));
    // The second row of the bar is used because the first also carries the edge line. 0.4 x 255 is
    // 102.
    EXPECT_NEAR(0.4 * 255, grey(50, 5 + 1), 8);
    EXPECT_NEAR(0.17 * 255, grey(50, 5 + 24), 8);
    EXPECT_EQ(0, grey(50, 5 + 30));
    // The edge lines cover half a pixel: white 0.5 at half gives 0.25 more.
    EXPECT_GT(grey(50, 5), grey(50, 6));
    // Row 54 is the last one of a bar that goes from 5 to 55. It lies below the sheen, so the edge
    // line alone gives the grey of about 64.
    EXPECT_NEAR(0.25 * 255, grey(50, 54), 3);
    EXPECT_NEAR(0.25 * 255, grey(10, 40), 3) << "left line: the bar starts right of 0";
    // Column 109 is the last one inside the bar, which ends at 110.
    EXPECT_EQ(0, grey(109, 40)) << "right line dark";
    image->Release();

    auto white = std::make_shared<UIWindow>(Rect(0, 0, 100, 50));
    auto full = std::make_shared<AdNetShineView>(Rect(0, 0, 100, 50));
    white->AddSubview(full);
    image = white->Draw(0xFFFFFFFFu);
    // Spanning the superview: no side lines. Black 0.4 over white is 153.
    EXPECT_NEAR(153, int(image->GetPixelColor(0, 40) & 0xFF), 2);
    // Both end columns must show the plain bar, 0.6 x 255 = 153. Row 40 is below the sheen, which
    // ends at 25, so a side line would be the one thing to change the value.
    EXPECT_NEAR(153, int(image->GetPixelColor(99, 40) & 0xFF), 2);
    image->Release();
}

TEST_F(AdNetVideoControlsTest, TheDescriptionKnowsItsReplayAndInteractionButtons) {
    // A fresh description is used so that the defaults are checked, not what the fixture has set.
    AdNetVideoInfo plain;
    EXPECT_EQ(1, plain.ScalingMode());
    EXPECT_EQ(2, plain.ControlMode());
    EXPECT_EQ(1.5, plain.SplashDuration());
    EXPECT_FALSE(plain.HasReplayButton());
    EXPECT_FALSE(plain.HasInteractionButtons());
    plain.SetReplayButtonUpState(Square(2));
    EXPECT_FALSE(plain.HasReplayButton()) << "only the up picture";
    plain.SetReplayButtonDownState(Square(2));
    EXPECT_TRUE(plain.HasReplayButton());
    std::shared_ptr<AdNetOpener> opener = BrowserOpener("http://example.com/x");
    plain.SetOverlayButtons({std::make_shared<AdNetVideoPlayerButton>(Square(2), "x", nullptr, opener)});
    EXPECT_TRUE(plain.HasInteractionButtons());
    // Mode 0 switches both answers off although the pictures and the button are still set, so the
    // answers are worked out when asked.
    plain.SetControlMode(0);
    EXPECT_FALSE(plain.HasReplayButton());
    EXPECT_FALSE(plain.HasInteractionButtons());

    Host host;
    AdNetDelegateWrapper wrapper(&host, nullptr);
    // The wrapper is passed on through the overlay buttons to their openers, which is why it shows
    // up in an opener the test made itself.
    plain.SetPubDelegate(&wrapper);
    EXPECT_EQ(&wrapper, opener->PublisherDelegate());
    // The wrapper is declared last and so destroyed first. Emptying the list takes its pointer out
    // of the opener, which the test still holds, before that happens.
    plain.SetOverlayButtons({});
    EXPECT_EQ(nullptr, opener->PublisherDelegate()) << "a button that goes takes its action's wrapper away";
}

} // namespace ad_net_video_controls_test
