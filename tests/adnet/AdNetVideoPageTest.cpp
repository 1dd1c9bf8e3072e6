// The video landing page on the test's clock: the splash, playing under
// the overlay, the end screen with Replay, and the analytics visits each
// step posts to the fake ad server ("video", a button's name, "done",
// "skip"); closing during the splash, leaving in the middle, a playback
// error, a video without replay or buttons, a second video stopping the
// first; and the opener's pictures, cached or downloaded.
#include "AdNetPageRig.h"

#include "AdNetAnalyticsData.h"
#include "AdNetImageCache.h"
#include "AdNetOpener.h"
#include "AdNetVideoInfo.h"
#include "AdNetVideoPlayerButton.h"
#include "AdNetVideoPlayerOverlayView.h"
#include "AdNetVideoViewController.h"
#include "MPMoviePlayerController.h"
#include "UIButton.h"
#include "UIImage.h"
#include "UILabel.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ad_net_video_page_test {

using namespace adnetpages;
using namespace adnetrig;

// The address doubles as the key of the movie's fixture. SetUp registers a movie of 3 s under it,
// and a test that needs a longer or a failing movie calls SetFixture again with the same address
// before it opens the page.
const char* const kMovie = "http://movies.test/trailer.mp4";

// A one-coloured picture of side by side pixels. The cast makes the product a size_t before it
// sizes the vector, and ImageWithPixels needs exactly that many pixels: Square(40) hands over
// 1600.
std::shared_ptr<UIImage> Square(int side) {
    std::vector<uint32_t> pixels(size_t(side) * side, 0xFF3060A0u);
    return UIImage::ImageWithPixels("square", side, side, pixels.data());
}

// What a visit's form body says: its page (without the host) and its other pairs.
struct Visit {
    // Empty when the body has no "p" pair, and the full address when it does not start with the
    // advertiser's host.
    std::string page;
    // The whole decoded body, "p" included, so Pair can look up any key of the visit.
    SNValue pairs;
};

// Two kinds of time meet here. The page's own steps (splash, movie, fades) move only with the
// test's clock, through screen.Run in milliseconds, while posts and downloads travel to a real
// local server and are waited for with PumpUntil. A test that checks visits therefore runs the
// clock first and then calls Visits.
class AdNetVideoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        // The visits are posted to this host. It has to be set before the recorder below is made
        // and used, or the posts would not arrive at the server that Visits reads.
        AdNetProfile::Shared().analyticsHost = server.Host();
        server.Route("/ad_source.php", {200, "", "", false});
        // The fixture's values are the movie's length in seconds, whether it fails, and when it
        // fails, counted in seconds from the start of playing. The last one has no effect while
        // the second is false.
        MPMoviePlayerController::SetFixture(kMovie, {3.0, false, 0});
        // The third value is the host that stands before each page name in the posted "p" pair,
        // and Visits cuts exactly this text off again.
        analytics = std::make_shared<AdNetAnalyticsData>("site7", "a15c7e20b94d3f8", "http://advertiser.test");
    }
    void TearDown() override {
        // No page outlives its test (the next one would stack on it).
        for (int i = 0; i < 5 && AdNetModalHelper::OnScreenModalViewController(); ++i) {
            // The loop takes the topmost page down and gives it a second to leave, then looks
            // again, because another page may lie below it, as with the two videos. The limit of
            // five keeps a page that will not close from hanging the run.
            AdNetModalHelper::OnScreenModalViewController()->RelinquishScreen();
            screen.Run(1000);
        }
        screen.Run(2000);
        MPMoviePlayerController::ClearFixtures();
        // Two of the tests install a recorder that is a local variable of their body. Its pointer
        // must not carry over to the next test.
        AdNetLandingPages::SetCurrent(nullptr);
        Settle();
    }

    // A description: control mode 2, the splash, and as asked buttons
    // (each opening a page that records itself) and the replay pictures.
    std::shared_ptr<AdNetVideoInfo> Info(int buttons, bool replay) {
        auto info = std::make_shared<AdNetVideoInfo>();
        info->SetVideoURL(std::string(kMovie));
        info->SetTitle("Trailer");
        info->SetSplash(Square(40));
        // Gives the splash its own "Done" button, which the tests reach as the page's SkipButton.
        // The overlay has a separate one.
        info->SetDoneButtonOnSplash(true);
        std::vector<std::shared_ptr<AdNetVideoPlayerButton>> list;
        for (int i = 0; i < buttons; ++i) {
            SNValue o = SNValue::Dict();
            o.Set("a", SNValue::Text("url"));
            // The button's index is in its address and in its page name, so the address opened and
            // the visit posted both tell which button was tapped.
            o.Set("u", SNValue::Text("http://example.com/" + std::to_string(i)));
            auto b = std::make_shared<AdNetVideoPlayerButton>(Square(24), "Go", nullptr,
                                                              AdNetOpener::CreateWithDictionary(o, nullptr));
            b->SetAnalyticsPageName("button" + std::to_string(i));
            list.push_back(b);
        }
        info->SetOverlayButtons(list);
        // These pictures decide how the movie ends. With them the page stays on an end screen with
        // a Replay button; without them, and without overlay buttons, it closes by itself.
        if (replay) {
            info->SetReplayButtonUpState(Square(60));
            info->SetReplayButtonDownState(Square(60));
        }
        return info;
    }
    // The recorder is set before the page takes the screen, so that even the first visit finds it.
    // The caller keeps the returned pointer, which lets a test look into the page after it has
    // left the screen.
    std::shared_ptr<AdNetVideoViewController> Open(const std::shared_ptr<AdNetVideoInfo>& info) {
        std::shared_ptr<AdNetVideoViewController> page = AdNetVideoViewController::Create(info);
        page->SetAnalytics(analytics);
        page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        return page;
    }
    // The visits the server has received, once n of them are in.
    std::vector<Visit> Visits(size_t n) {
        // The result of the wait is not looked at. If it gives up, the list is simply shorter than
        // n, which is why callers assert the size before they rely on the entries. The requests
        // are read again below, so the list can also be longer than n.
        PumpUntil([&] { return server.RequestsTo("/ad_source.php").size() >= n; });
        std::vector<Visit> out;
        for (const std::string& r : server.RequestsTo("/ad_source.php")) {
            SNValue pairs = AdNetURLDownload::DictionaryFromQueryString(FakeAdServer::Body(r));
            const SNValue* p = pairs.Get("p");
            std::string page = p ? p->GetText() : "";
            if (page.rfind("http://advertiser.test/", 0) == 0) page = page.substr(23);
            out.push_back({page, pairs});
        }
        return out;
    }
    // The visits arrive over several connections: found by page.
    static const Visit& Find(const std::vector<Visit>& visits, const std::string& page) {
        // Static because a reference to it is returned, and a local object would be gone by then.
        static const Visit kNone{"<none>", SNValue()};
        for (const Visit& v : visits)
            if (v.page == page) return v;
        return kNone;
    }
    // A missing key gives a marker text instead of an empty one, so a test can tell a pair that
    // was not sent from one sent without a value.
    static std::string Pair(const Visit& v, const std::string& key) {
        const SNValue* value = v.pairs.Get(key);
        return value ? value->GetText() : "<absent>";
    }
    bool OnScreen(AdNetVideoViewController* page) { return AdNetModalHelper::OnScreenModalViewController() == page; }
    // Touches the middle of the view as a finger would, through the window, so the tap arrives
    // only if the view can really be hit there. For the 60 by 60 Replay button the point is (30,
    // 30) in the button, converted to window coordinates. A failed ASSERT leaves this helper only,
    // and the test goes on.
    void Tap(UIView* view) {
        const CGPoint at = view->ToWindow().Apply(CGPointMake(view->Bounds().size.width / 2, view->Bounds().size.height / 2));
        UIWindow* window = view->Window();
        ASSERT_NE(nullptr, window);
        window->SendTouch(0, at);
        window->SendTouch(2, at);
    }

    FakeAdServer server;
    Screen screen;
    // One recorder serves all pages that Open makes within a test, so the "startvisit" mark goes
    // to the first visit of the test and not to the first one of each page.
    std::shared_ptr<AdNetAnalyticsData> analytics;
};

// Walks the whole course on the clock: the splash until about 1500 ms, the movie until about 4500
// ms, then the end screen until "Done" is tapped. The checks are made at 1000, 1700 and 4700 ms,
// well away from the changes.
TEST_F(AdNetVideoPageTest, SplashPlayingEndScreenAndDone) {
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(1, true));
    screen.Run(1000); // on screen, in the splash
    ASSERT_TRUE(OnScreen(page.get()));
    ASSERT_NE(nullptr, page->MoviePlayer());
    // The player already exists during the splash but has not been started.
    EXPECT_EQ(MPMoviePlayerController::kStopped, page->MoviePlayer()->PlaybackState());
    ASSERT_NE(nullptr, page->SkipButton());
    EXPECT_TRUE(page->SkipButton()->IsDescendantOf(page->ModalContentView()));
    EXPECT_TRUE(page->LogoView()->IsDescendantOf(page->ModalContentView()));
    // The overlay is made only when the movie starts. ClosingDuringTheSplashPostsSkipAndNeverPlays
    // relies on this to show that nothing was started.
    EXPECT_EQ(nullptr, page->Overlay());

    screen.Run(700); // the splash's 1.5 s are over
    ASSERT_NE(nullptr, page->MoviePlayer());
    EXPECT_EQ(MPMoviePlayerController::kPlaying, page->MoviePlayer()->PlaybackState());
    EXPECT_EQ(page.get(), AdNetVideoViewController::LastPlayerOrNil());
    // The splash's button is faded out but not destroyed, so the pointer can still be used here.
    EXPECT_EQ(0, page->SkipButton()->Alpha());
    EXPECT_EQ(0, page->LogoView()->Alpha()) << "the splash gives way to the movie";
    ASSERT_NE(nullptr, page->Overlay());
    EXPECT_TRUE(page->Overlay()->Showing()) << "landscape: shown for 5 s";
    EXPECT_EQ(0, page->Overlay()->AlwaysShow());

    // The clock now stands at 4700 ms, 200 ms past the 1500 of the splash and the 3000 of the
    // movie.
    screen.Run(3000); // the movie's 3 s
    EXPECT_EQ(nullptr, page->MoviePlayer());
    EXPECT_TRUE(page->MovieRanUntilEnd());
    ASSERT_TRUE(OnScreen(page.get())) << "the end screen stays";
    // The value went from 0 during the movie to 2 on the end screen, where the overlay no longer
    // hides after its 5 s. Other tests use 2 as the sign that the end screen is up.
    EXPECT_EQ(2, page->Overlay()->AlwaysShow());
    EXPECT_TRUE(page->Overlay()->Showing());
    ASSERT_NE(nullptr, page->ReplayButton());
    // The button keeps the picture's 60 by 60 size and is centred: 210 + 30 = 240 and 130 + 30 =
    // 160, the middle of a 480 by 320 screen.
    EXPECT_EQ(CGRectMake(210, 130, 60, 60), page->ReplayButton()->Frame());
    EXPECT_EQ("Replay", page->ReplayButton()->TitleLabel()->Text());
    EXPECT_EQ(page->LogoView(), page->Overlay()->Subviews()[0].get()) << "the splash behind everything";
    EXPECT_EQ(1, page->LogoView()->Alpha());

    Tap(page->Overlay()->SkipButton()); // "Done"
    screen.Run(1000);
    EXPECT_FALSE(OnScreen(page.get()));
    // Two visits are due, "video" when the movie started and "done" when the page closed. The end
    // screen itself posts nothing.
    std::vector<Visit> visits = Visits(2);
    ASSERT_EQ(2u, visits.size());
    EXPECT_EQ("1", Pair(Find(visits, "video"), "startvisit")) << "the recorder's first visit";
    // The movie had reached its end before "Done" was tapped, and that is what adds the event.
    // Leaving earlier posts "done" without it, as LeavingInTheMiddlePostsDoneWithoutExtras checks.
    EXPECT_EQ("completed", Pair(Find(visits, "done"), "event"));
}

// The player's older interface: the player opens a window of its own,
// which the page finds by polling the key window; the overlay goes into
// that window while the movie plays and into the page for the end screen;
// leaving hides and closes the window.
TEST_F(AdNetVideoPageTest, TheOlderPlayerInterfacesWindowIsFoundAndCarriesTheOverlay) {
    // The steps of Open are repeated by hand because the interface has to be chosen between
    // creating the page and letting it take the screen.
    std::shared_ptr<AdNetVideoViewController> page = AdNetVideoViewController::Create(Info(1, true));
    page->SetNewMovieAPI(false);
    page->SetAnalytics(analytics);
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    screen.Run(1000); // the splash
    ASSERT_NE(nullptr, page->MoviePlayer());
    EXPECT_TRUE(page->MoviePlayer()->UsesOwnWindow());
    EXPECT_EQ(2, page->MoviePlayer()->MovieControlMode());
    // The player exists, but its window opens only with playback, so there is nothing to find
    // during the splash.
    EXPECT_EQ(nullptr, page->MovieWindow());

    screen.Run(700); // the movie starts, its window comes up and is found
    ASSERT_NE(nullptr, page->MovieWindow());
    EXPECT_EQ(page->MoviePlayer()->MovieWindow().get(), page->MovieWindow());
    EXPECT_TRUE(page->MovieWindow()->IsDescendantOf(screen.window.get()));
    EXPECT_FALSE(page->MoviePlayer()->View()->IsDescendantOf(page->ModalContentView()));
    ASSERT_NE(nullptr, page->Overlay());
    EXPECT_EQ(page->MovieWindow(), page->Overlay()->Superview());
    EXPECT_TRUE(page->Overlay()->Showing());
    EXPECT_EQ(0, page->LogoView()->Alpha()) << "the splash gives way to the movie";

    // A page opened over the video hides the player's window.
    page->SetHidden(true);
    // The window is not part of the page's view tree, so hiding the page would not cover it. The
    // page has to hide it separately and also stop it from taking touches.
    EXPECT_EQ(0, page->MovieWindow()->Alpha());
    EXPECT_FALSE(page->MovieWindow()->UserInteractionEnabled());
    page->SetHidden(false);
    screen.Run(1300);
    // Either outcome is accepted here: the window has closed already, or it takes touches again
    // after the page came back.
    EXPECT_TRUE(page->MovieWindow() == nullptr || page->MovieWindow()->UserInteractionEnabled());

    // The clock reaches 5000 ms (1000 + 700 + 1300 + 2000), past the end of splash and movie at
    // about 4500.
    screen.Run(2000); // the movie's end: the window closes, the end screen
    EXPECT_EQ(nullptr, page->MoviePlayer());
    EXPECT_EQ(nullptr, page->MovieWindow());
    EXPECT_TRUE(page->MovieRanUntilEnd());
    EXPECT_EQ(1u, screen.window->Subviews().size()) << "only the page is left on the screen";
    ASSERT_TRUE(OnScreen(page.get()));
    EXPECT_TRUE(page->Overlay()->IsDescendantOf(page->ModalContentView()));
    // The overlay was laid out for the player's window, so on its way back into the page it has to
    // be fitted to the page's bounds.
    EXPECT_TRUE(page->Overlay()->Frame() == page->ModalContentView()->Bounds());
    ASSERT_NE(nullptr, page->ReplayButton());
    EXPECT_EQ(2, page->Overlay()->AlwaysShow());

    // Replay: the window again, found again.
    Tap(page->ReplayButton());
    // The window is looked for every 0.1 s, so 200 ms leave room for the first looks to find it.
    screen.Run(200);
    ASSERT_NE(nullptr, page->MovieWindow());
    EXPECT_EQ(page->MovieWindow(), page->Overlay()->Superview());
    page->Stop();
    screen.Run(1000);
    EXPECT_EQ(nullptr, page->MovieWindow());
    EXPECT_EQ(nullptr, page->MoviePlayer());
    std::vector<Visit> visits = Visits(3);
    // Counted rather than checked by position, since the order of arrival is not fixed. The third
    // visit is the "done" of the stop.
    EXPECT_EQ(2, std::count_if(visits.begin(), visits.end(), [](const Visit& v) { return v.page == "video"; }));
}

// Without a key window the older player's window never shows: after its
// 100 looks, 0.1 s apart, the page gives up and closes.
TEST_F(AdNetVideoPageTest, TheOlderPlayerWhoseWindowNeverShowsIsSkipped) {
    MPMoviePlayerController::SetFixture(kMovie, {60.0, false, 0}); // it does not end meanwhile
    std::shared_ptr<AdNetVideoViewController> page = AdNetVideoViewController::Create(Info(0, true));
    page->SetNewMovieAPI(false);
    page->SetAnalytics(analytics);
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    screen.Run(1000);
    ASSERT_TRUE(OnScreen(page.get()));
    ASSERT_NE(nullptr, page->MoviePlayer());
    // This has to come while the splash is still up. The player exists from then on, and it would
    // open its window as soon as it starts at about 1500 ms.
    page->MoviePlayer()->SetUsesOwnWindow(false); // this player opens no window
    // The clock is at 10700 ms. The search began at about 1500 and takes 100 x 0.1 s, so it ends
    // near 11500: the page must still be open here and must be gone after the next 2000 ms.
    screen.Run(700 + 9000);
    EXPECT_TRUE(OnScreen(page.get())) << "still looking";
    screen.Run(2000);
    EXPECT_FALSE(OnScreen(page.get()));
    std::vector<Visit> visits = Visits(1);
    // The "startvisit" mark belongs to the recorder's first visit, so finding it on "skip" also
    // shows that no "video" was posted before it.
    EXPECT_EQ("1", Pair(Find(visits, "skip"), "startvisit"));
}

TEST_F(AdNetVideoPageTest, ReplayPlaysAgainAndPostsVideoAgain) {
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(0, true));
    // Past the movie's end at about 4500 ms. The replay pictures alone keep the page open here, as
    // it has no buttons.
    screen.Run(5000);
    ASSERT_NE(nullptr, page->ReplayButton());
    Tap(page->ReplayButton());
    // The clock has not moved since the tap, so the new player must be made by the tap itself.
    ASSERT_NE(nullptr, page->MoviePlayer());
    screen.Run(100);
    EXPECT_EQ(MPMoviePlayerController::kPlaying, page->MoviePlayer()->PlaybackState());
    EXPECT_NE(2, page->Overlay()->AlwaysShow());
    page->Stop(); // leaving in the middle of the replay
    screen.Run(1000);
    // Two "video" visits and one "done". The first showing ran to its end, but the event depends
    // on the latest one.
    std::vector<Visit> visits = Visits(3);
    ASSERT_EQ(3u, visits.size());
    EXPECT_EQ(2, std::count_if(visits.begin(), visits.end(), [](const Visit& v) { return v.page == "video"; }));
    EXPECT_EQ("<absent>", Pair(Find(visits, "done"), "event")) << "the replay was cut short";
}

TEST_F(AdNetVideoPageTest, ClosingDuringTheSplashPostsSkipAndNeverPlays) {
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(1, true));
    screen.Run(500);
    ASSERT_NE(nullptr, page->SkipButton());
    EXPECT_EQ("Done", page->SkipButton()->TitleLabel()->Text());
    Tap(page->SkipButton());
    // The clock goes on to 3500 ms, far beyond the 1500 at which the movie would have started, so
    // a splash timer left running after the close would show up in the checks below.
    screen.Run(3000);
    EXPECT_FALSE(OnScreen(page.get()));
    EXPECT_EQ(nullptr, page->MoviePlayer());
    EXPECT_EQ(nullptr, page->Overlay()) << "never started";
    std::vector<Visit> visits = Visits(1);
    ASSERT_EQ(1u, visits.size());
    EXPECT_EQ("skip", visits[0].page);
    EXPECT_EQ("1", Pair(visits[0], "startvisit"));
}

TEST_F(AdNetVideoPageTest, LeavingInTheMiddlePostsDoneWithoutExtras) {
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(1, true));
    // One second into the movie, after the 1500 ms of the splash and within the 5 s during which
    // the overlay is shown and can be tapped.
    screen.Run(2500);
    Tap(page->Overlay()->SkipButton());
    screen.Run(1000);
    EXPECT_FALSE(OnScreen(page.get()));
    EXPECT_FALSE(page->MovieRanUntilEnd());
    std::vector<Visit> visits = Visits(2);
    ASSERT_EQ(2u, visits.size());
    EXPECT_EQ("<absent>", Pair(Find(visits, "done"), "event"));
}

TEST_F(AdNetVideoPageTest, EachButtonPostsOnceAndOnlyTheFirstIsAnInteraction) {
    std::vector<std::string> shown;
    struct Pages : AdNetLandingPages {
        // A local class cannot use the variables of the function around it, so it gets a pointer
        // to the list, which must be set before the first tap.
        std::vector<std::string>* shown;
        void DisplayBrowser(AdNetOpener& o) override { shown->push_back(o.GetFirstUrl().value_or("")); }
    } pages;
    pages.shown = &shown;
    AdNetLandingPages::SetCurrent(&pages);
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(2, false));
    screen.Run(2000);
    ASSERT_NE(nullptr, page->Overlay());
    // The buttons follow the overlay's first subview in the order of the description, so button0
    // is at 1 and button1 at 2. The cast is not checked at run time and depends on that order.
    auto* first = static_cast<AdNetVideoPlayerButton*>(page->Overlay()->Subviews()[1].get());
    auto* second = static_cast<AdNetVideoPlayerButton*>(page->Overlay()->Subviews()[2].get());
    Tap(first);
    Tap(first);
    Tap(second);
    // Every tap opens its page, the repeated one too. Only the visits are limited to one for each
    // button, so three taps give two of them, plus the "video" visit.
    EXPECT_EQ((std::vector<std::string>{"http://example.com/0", "http://example.com/0", "http://example.com/1"}), shown);
    std::vector<Visit> visits = Visits(3);
    ASSERT_EQ(3u, visits.size());
    EXPECT_EQ("interaction", Pair(Find(visits, "button0"), "event"));
    EXPECT_EQ("<absent>", Pair(Find(visits, "button1"), "event"));
}

TEST_F(AdNetVideoPageTest, APlaybackErrorShowsTheAlertAndClosesAfterEightTenths) {
    // Replaces the fixture from SetUp under the same address: playing fails one second after it
    // starts.
    MPMoviePlayerController::SetFixture(kMovie, {3.0, true, 1.0});
    LogCapture log;
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(1, true));
    screen.Run(1500 + 1000); // the splash, then a second of playing
    EXPECT_TRUE(log.Has("alert (\"This movie could not be played.\") shown"));
    EXPECT_TRUE(OnScreen(page.get()));
    // The failure came at about 2500 ms and the page closes 800 ms later, near 3300. At 3200 it
    // must still be there, and the next second covers the closing.
    screen.Run(700);
    EXPECT_TRUE(OnScreen(page.get()));
    screen.Run(1000);
    EXPECT_FALSE(OnScreen(page.get()));
}

TEST_F(AdNetVideoPageTest, WithoutReplayOrButtonsThePageClosesAtTheEnd) {
    std::shared_ptr<AdNetVideoViewController> page = Open(Info(0, false));
    // The splash, the movie, and one second for the page to leave without any tap.
    screen.Run(1500 + 3000 + 1000);
    EXPECT_FALSE(OnScreen(page.get()));
    std::vector<Visit> visits = Visits(2);
    ASSERT_EQ(2u, visits.size());
    EXPECT_EQ("completed", Pair(Find(visits, "done"), "event"));
}

TEST_F(AdNetVideoPageTest, ASecondVideoStopsTheFirstWithoutClosingIt) {
    std::shared_ptr<AdNetVideoViewController> first = Open(Info(1, true));
    screen.Run(2000);
    ASSERT_EQ(first.get(), AdNetVideoViewController::LastPlayerOrNil());
    SNValue dict = SNValue::Dict();
    dict.Set("a", SNValue::Text("movie"));
    // A fixture, as for the first: nothing is looked up on the network.
    MPMoviePlayerController::SetFixture("http://movies.test/second.mp4", {3.0, false, 0});
    dict.Set("u", SNValue::Text("http://movies.test/second.mp4"));
    // The second video comes through an opener, the way a click brings it, and not through Open.
    // It therefore has no recorder from this test.
    std::shared_ptr<AdNetOpener> opener = AdNetOpener::CreateWithDictionary(dict, &screen.wrapper);
    ASSERT_TRUE(opener);
    opener->Open();
    // The second page comes once the opener's transfer threads are done:
    // on a loaded machine that takes longer than the loop's first steps.
    PumpUntil([&] { return !opener->Controllers().empty(); });
    screen.Run(100);
    EXPECT_EQ(nullptr, first->MoviePlayer()) << "stopped";
    EXPECT_FALSE(first->StopCalled()) << "not closed";
    EXPECT_EQ(2, first->Overlay()->AlwaysShow()) << "its end screen waits below";
    ASSERT_EQ(1u, opener->Controllers().size());
    // The opener keeps its pages by a base type, so the cast also checks that the click made a
    // video page. The pointer stays good while the opener holds the page.
    auto* second = dynamic_cast<AdNetVideoViewController*>(opener->Controllers()[0].get());
    ASSERT_NE(nullptr, second);
    // Long enough for the second page's splash to end and its movie to start.
    screen.Run(2000);
    EXPECT_EQ(second, AdNetVideoViewController::LastPlayerOrNil());
    ASSERT_NE(nullptr, second->MoviePlayer());
    EXPECT_EQ(MPMoviePlayerController::kPlaying, second->MoviePlayer()->PlaybackState());
    second->Skip();
    screen.Run(1000);
    EXPECT_EQ(first.get(), AdNetModalHelper::OnScreenModalViewController()) << "back to the first one's end screen";
}

TEST_F(AdNetVideoPageTest, ThePicturesAreCachedOrDownloadedAndFailuresCountAsDone) {
    // Only two of the three pictures get a route. The address of "gone" has none, which makes that
    // download the failing one.
    server.Route("/splash.png", {200, PngBytes(8, 6), "", false});
    server.Route("/up.png", {200, PngBytes(10, 10), "", false});
    std::vector<std::shared_ptr<AdNetOpener>> shown;
    struct Pages : AdNetLandingPages {
        std::vector<std::shared_ptr<AdNetOpener>>* shown;
        // Records the opener in place of showing a page. The call comes only when the pictures are
        // settled, so the length of the list tells the test that loading is over.
        void DisplayVideoPlayer(AdNetOpener& o) override { shown->push_back(o.shared_from_this()); }
    } pages;
    pages.shown = &shown;
    AdNetLandingPages::SetCurrent(&pages);
    // The same description is built for two openers, so a difference in requests can come only
    // from the cache. "c" asks for the picture to be kept, and "s" makes it stretchable, which
    // shows in its left cap.
    auto movie = [&] {
        return "{\"a\":\"movie\",\"u\":\"" + std::string(kMovie) + "\",\"$\":{\"splash\":{\"u\":\"" +
               server.URL("/splash.png") + "\",\"c\":1},\"up\":{\"u\":\"" + server.URL("/up.png") +
               "\",\"s\":1},\"gone\":{\"u\":\"" + server.URL("/gone.png") + "\"}},\"splash\":\"splash\"}";
    };
    std::shared_ptr<AdNetOpener> opener = AdNetOpener::CreateWithJSON(movie(), &screen.wrapper);
    ASSERT_TRUE(opener);
    opener->Open();
    EXPECT_TRUE(opener->LoadingAssets());
    ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    EXPECT_FALSE(opener->LoadingAssets());
    // One request for each picture, and the missing one is asked for just once: its failure is not
    // tried again.
    EXPECT_EQ(3u, server.RequestsTo("/splash.png").size() + server.RequestsTo("/up.png").size() +
                      server.RequestsTo("/gone.png").size());
    ASSERT_EQ(2u, opener->Assets().size()) << "the failed one holds nothing";
    EXPECT_EQ(8, opener->Assets().at("splash")->Width());
    EXPECT_EQ(4, opener->Assets().at("up")->LeftCapWidth()) << "10 x 0.5 - 1";
    EXPECT_EQ(0, opener->Assets().at("splash")->LeftCapWidth());
    EXPECT_TRUE(AdNetImageCache::SharedCache().ImageIsInCache("splash")) << "\"c\": kept";
    EXPECT_FALSE(AdNetImageCache::SharedCache().ImageIsInCache("up"));

    // Again: the cached picture is not fetched; with every picture cached
    // the page shows once the worker has decoded them.
    std::shared_ptr<AdNetOpener> again = AdNetOpener::CreateWithJSON(movie(), &screen.wrapper);
    again->Open();
    ASSERT_TRUE(PumpUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(1u, server.RequestsTo("/splash.png").size());
    // "up" has no "c", so it was fetched a second time, while "splash" stays at one request.
    EXPECT_EQ(2u, server.RequestsTo("/up.png").size());
    std::shared_ptr<AdNetOpener> cached = AdNetOpener::CreateWithJSON(
        "{\"a\":\"movie\",\"u\":\"" + std::string(kMovie) + "\",\"$\":{\"splash\":{\"u\":\"" +
            server.URL("/splash.png") + "\",\"c\":1}}}",
        &screen.wrapper);
    cached->Open();
    EXPECT_TRUE(cached->LoadingAssets()) << "decoding off the main thread";
    // Even with nothing to download, the page must not be shown from within Open; it comes through
    // the run loop once the decoding is done.
    EXPECT_EQ(2u, shown.size());
    ASSERT_TRUE(PumpUntil([&] { return shown.size() == 3; }));
    EXPECT_FALSE(cached->LoadingAssets());
    EXPECT_EQ(1u, cached->Assets().size());
    EXPECT_EQ(1u, server.RequestsTo("/splash.png").size());
}

TEST_F(AdNetVideoPageTest, TheOpenersParametersDescribeTheVideo) {
    // Built from the parameters: the control mode, the splash's time, the
    // buttons with their pictures, text, page names and actions.
    SNValue button = SNValue::Dict();
    button.Set("x", SNValue::Text("Buy"));
    button.Set("analytics_page_name", SNValue::Text("buy"));
    SNValue o = SNValue::Dict();
    o.Set("a", SNValue::Text("url"));
    o.Set("u", SNValue::Text("http://shop.test/"));
    button.Set("o", o);
    SNValue buttons = SNValue::Array();
    buttons.Append(button);
    SNValue dict = SNValue::Dict();
    dict.Set("a", SNValue::Text("movie"));
    dict.Set("u", SNValue::Text(kMovie));
    dict.Set("title", SNValue::Text("Trailer"));
    // The numbers may come as text or as real numbers: "2" and "0.5" are read as 2 and 0.5, and
    // the next line passes an integer.
    dict.Set("mc", SNValue::Text("2"));
    dict.Set("msm", SNValue::Integer(0));
    dict.Set("splash_duration", SNValue::Text("0.5"));
    dict.Set("no_splash_skip", SNValue::Text("1"));
    dict.Set("buttons", buttons);
    std::shared_ptr<AdNetOpener> opener = AdNetOpener::CreateWithDictionary(dict, &screen.wrapper);
    ASSERT_TRUE(opener);
    opener->Open();
    screen.Run(100);
    ASSERT_EQ(1u, opener->Controllers().size());
    auto* page = dynamic_cast<AdNetVideoViewController*>(opener->Controllers()[0].get());
    ASSERT_NE(nullptr, page);
    const AdNetVideoInfo& info = page->Info();
    EXPECT_EQ(kMovie, info.VideoURL().value_or(""));
    EXPECT_EQ("Trailer", info.Title().value_or(""));
    EXPECT_EQ(2, info.ControlMode());
    EXPECT_EQ(0, info.ScalingMode());
    EXPECT_EQ(0.5, info.SplashDuration());
    EXPECT_FALSE(info.DoneButtonOnSplash());
    ASSERT_EQ(1u, info.OverlayButtons().size());
    EXPECT_EQ("Buy", info.OverlayButtons()[0]->ButtonLabel()->Text());
    EXPECT_EQ("buy", info.OverlayButtons()[0]->AnalyticsPageName().value_or(""));
    ASSERT_TRUE(info.OverlayButtons()[0]->Opener());
    // The button's own opener gets the publisher's delegate of the opener around it, so a page
    // opened from the overlay reports to the same publisher.
    EXPECT_EQ(&screen.wrapper, info.OverlayButtons()[0]->Opener()->PublisherDelegate());
    // The button also points back to the page that shows it.
    EXPECT_EQ(page, info.OverlayButtons()[0]->Player());
    EXPECT_EQ(nullptr, page->SkipButton()) << "no_splash_skip";
    page->Skip();
}

TEST_F(AdNetVideoPageTest, NoSplashSkipReadsAsAnyPlatformFlag) {
    // With control mode 2 the splash offers its skip button unless
    // "no_splash_skip" reads true by the flag rule the flex markup uses.
    const struct {
        const char* text;
        bool skipOnSplash;
    } cases[] = {{"+Y", false}, {"007", false}, {" t", false}, {"0", true}, {"no", true}, {"", true}};
    for (const auto& c : cases) {
        SNValue dict = SNValue::Dict();
        dict.Set("a", SNValue::Text("movie"));
        dict.Set("u", SNValue::Text(kMovie));
        dict.Set("mc", SNValue::Text("2"));
        dict.Set("no_splash_skip", SNValue::Text(c.text));
        std::shared_ptr<AdNetOpener> opener = AdNetOpener::CreateWithDictionary(dict, &screen.wrapper);
        ASSERT_TRUE(opener);
        opener->Open();
        screen.Run(100);
        ASSERT_EQ(1u, opener->Controllers().size()) << c.text;
        auto* page = dynamic_cast<AdNetVideoViewController*>(opener->Controllers()[0].get());
        ASSERT_NE(nullptr, page) << c.text;
        EXPECT_EQ(c.skipOnSplash, page->Info().DoneButtonOnSplash()) << '"' << c.text << '"';
        // Each case closes its page before the next one opens, so the pages do not stack up.
        page->Skip();
        screen.Run(100);
    }
}

TEST(AdNetVideoRouteTest, TheAudioRouteAndThePlayerInterface) {
    struct Case {
        // Optional because having no route at all is a case of its own, which gives 0.
        std::optional<std::string> route;
        int code;
    };
    AdNetProfile& p = AdNetProfile::Shared();
    // The profile is shared by the whole test program, so the route is put back after the loop.
    // The loop uses EXPECT and not ASSERT, so a failing case cannot jump past that.
    const std::optional<std::string> saved = p.audioRoute;
    // "SpeakerAndMicrophone" gives 4 although it begins with "Speaker", which gives 0, so
    // comparing only the beginning of the name would be wrong.
    for (const Case& c : {Case{std::nullopt, 0}, Case{std::string(""), 2}, Case{std::string("Headphone"), 1},
                          Case{std::string("Headset"), 1}, Case{std::string("Speaker"), 0},
                          Case{std::string("SpeakerAndMicrophone"), 4}}) {
        p.audioRoute = c.route;
        EXPECT_EQ(c.code, AdNetVideoViewController::AudioRoute()) << c.route.value_or("(none)");
    }
    p.audioRoute = saved;
    // The newer interface starts with version 3.2. A name without a version counts as new, and
    // 3.1.3 is the one case here that is too old.
    EXPECT_TRUE(AdNetVideoViewController::NewMovieAPIForSDK(""));
    EXPECT_TRUE(AdNetVideoViewController::NewMovieAPIForSDK("iphoneos"));
    EXPECT_TRUE(AdNetVideoViewController::NewMovieAPIForSDK("iphoneos3.2"));
    EXPECT_TRUE(AdNetVideoViewController::NewMovieAPIForSDK("iphoneos4.0"));
    EXPECT_FALSE(AdNetVideoViewController::NewMovieAPIForSDK("iphoneos3.1.3"));
    EXPECT_TRUE(AdNetVideoViewController::HasNewMovieAPI());
}

} // namespace ad_net_video_page_test
