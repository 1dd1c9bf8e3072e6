// The ad client in its host: the root view controller GameGLView makes the
// ad view through the shell's service factory and places it; the fake ad
// server answers requests, pictures and clicks; time is the test's.
#include "../adnet/AdNetRig.h"

#include "AdNetController.h"
#include "AdNetOpener.h"
#include "AdNetSingleAdView.h"
#include "AdNetURLDownload.h"
#include "AdNetModalHelper.h"
#include "AdNetSearchAdView.h"
#include "AdNetSearchBar.h"
#include "AdNetSearchViewController.h"
#include "UIActivityIndicatorView.h"
#include "AdNetVideoInfo.h"
#include "AdNetVideoViewController.h"
#include "AdNetView.h"
#include "MPMoviePlayerController.h"
#include "GameGLView.h"
#include "UIApplication.h"
#include "UIWindow.h"
#include "ZQXLogCapture.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace ad_net_host_test {

using namespace adnetrig;

// Records which landing page a click asked for.
class PageRecorder : public AdNetLandingPages {
public:
    std::vector<std::string> shown;
    void DisplayBrowser(AdNetOpener& o) override { shown.push_back("browser " + o.GetFirstUrl().value_or("")); }
    void Call(AdNetOpener& o) override { shown.push_back("call " + o.GetFirstUrl().value_or("")); }
};

class AdNetHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        server.Route("/banner.png", {200, PngBytes(320, 48), "", false});
        server.Route("/cpm", {200, "", "", false});
        AdNetLandingPages::SetCurrent(&pages);
        view.viewDidLoad();
        view.SetAdFactory(&factory);
    }
    void TearDown() override {
        AdNetLandingPages::SetCurrent(nullptr);
        Settle();
    }

    // A text ad with its banner and the "search" icon (nothing more to fetch).
    std::string TextAd(const std::string& extra = "") {
        return "{\"jsonp_url\":\"" + server.URL("/click/abc123") + "\",\"banner\":\"" + server.URL("/banner.png") +
               "\",\"text\":\"Hello\",\"6\":\"url\",\"18\":\"search\",\"8\":\"Visit\",\"cpm_url\":\"" +
               server.URL("/cpm") + "\"" + extra + "}";
    }
    void Answer(const std::string& body) { server.Route("/ad_source.php", {200, body, "", false}); }
    size_t Asked() { return server.RequestsTo("/ad_source.php").size(); }
    AdNetView* Banner() { return static_cast<const AdNetHostedView*>(view.AdNetView())->View(); }
    AdNetController* Controller() { return Banner()->Controller(); }
    // Starts the banner and lets its first ad load (or fail).
    bool Start() {
        view.InitADSystem();
        clock.Advance(10);
        return PumpUntil([&] { return view.AdNetLoaded || Controller()->CurrentlyDisplayedAd() == nullptr; });
    }
    // Lets the loop run until the ad server was asked n times in all and
    // the answer was handled.
    // The clock moves a millisecond a cycle, so the ad's short delays pass.
    bool AskedUntil(size_t n) {
        return PumpUntil([&] {
            clock.Advance(1);
            AdNetAd* loading = Controller()->LoadingAd();
            AdNetAd* current = Controller()->CurrentlyDisplayedAd();
            return Asked() >= n && !loading && (!current || current->ReadyForDisplay());
        });
    }

    // Lets the loop run until the click is answered and the banner's click
    // feedback has ended on its timers (the clock moves 10 ms a cycle once
    // the answer is in); returns the milliseconds it moved.
    int64_t FeedbackEnds(AdNetSingleAdView* shown, AdNetAd* ad) {
        int64_t moved = 0;
        PumpUntil([&] {
            if (ad->GetState() != AdNetAd::kClicked && !shown->UserInteractionEnabled()) {
                clock.Advance(10);
                moved += 10;
            }
            return shown->UserInteractionEnabled();
        });
        return moved;
    }

    // The search screen once it is on screen with its bar taking the keys
    // (null when it never gets there).
    AdNetSearchViewController* SearchScreenOnScreen() {
        AdNetSearchViewController* page = nullptr;
        PumpUntil([&] {
            clock.Advance(10);
            page = dynamic_cast<AdNetSearchViewController*>(AdNetModalHelper::OnScreenModalViewController());
            return page && page->SearchBar() && page->SearchBar()->IsFirstResponder();
        });
        return page && page->SearchBar() && page->SearchBar()->IsFirstResponder() ? page : nullptr;
    }

    FakeAdServer server;
    Clock clock;
    ZQXShellServiceFactory factory;
    GameGLView view;
    PageRecorder pages;
};

TEST_F(AdNetHostTest, TheFirstAdLoadsAndTheHostPlacesIt) {
    Answer(TextAd());
    ASSERT_TRUE(Start());
    EXPECT_EQ(1, view.AdNetLoaded);
    EXPECT_EQ(1u, server.RequestsTo("/banner.png").size());
    AdNetAd* ad = Controller()->CurrentlyDisplayedAd();
    ASSERT_NE(nullptr, ad);
    EXPECT_EQ(AdNetAd::kLoaded, ad->GetState());
    EXPECT_EQ(AdNetAd::kImage, ad->GetMedium());
    ASSERT_TRUE(ad->UserImage());
    EXPECT_EQ(320, ad->UserImage()->width);
    EXPECT_FALSE(ad->ActionImage()); // "search" is never fetched
    UIView* shown = Banner()->ViewWithTag(1);
    ASSERT_NE(nullptr, dynamic_cast<AdNetSingleAdView*>(shown));

    const std::pair<int, int> placements[] = {{0, 1}, {1, 272}, {-1, -100}, {7, -100}};
    for (const auto& p : placements) {
        view.ShowAD(p.first);
        EXPECT_EQ(p.second, view.iAdNetFrame.y) << p.first;
        EXPECT_EQ(p.second, Banner()->Frame().origin.y) << p.first;
        EXPECT_EQ(80, Banner()->Frame().origin.x);
    }
}

// The banner the engine thread draws over the frame: published only while
// the view is placed on the screen with a ready ad, as the ad's picture at
// the view's placement.
TEST_F(AdNetHostTest, TheBannerIsPublishedForTheFrameOnlyWhilePlacedAndReady) {
    ZQXGLRecorder rec;
    view.PublishBanner(); // no ad view yet
    EXPECT_FALSE(view.Banner().Draw(1, 480, 320));
    view.InitADSystem();
    view.ShowAD(1);
    view.PublishBanner(); // no ad yet
    EXPECT_FALSE(view.Banner().Draw(1, 480, 320));
    EXPECT_EQ("", rec.Text());

    Answer(TextAd());
    ASSERT_TRUE(PumpUntil([&] {
        clock.Advance(1);
        return view.AdNetLoaded == 1;
    }));
    ASSERT_EQ(272, view.iAdNetFrame.y);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(const_cast<ZQXAdView*>(view.AdNetView())->DrawPicture(rgba, w, h));
    EXPECT_EQ(320, w);
    EXPECT_EQ(48, h);
    // The banner picture's grey 200 at alpha 200 keeps its alpha
    // (premultiplied): the game shows through it.
    EXPECT_NEAR(156, rgba[0], 1);
    EXPECT_EQ(rgba[0], rgba[1]);
    EXPECT_EQ(rgba[0], rgba[2]);
    EXPECT_NEAR(200, rgba[3], 1);
    view.PublishBanner();
    EXPECT_TRUE(view.Banner().Draw(1, 480, 320));
    ASSERT_EQ(1u, rec.Draws().size());
    EXPECT_EQ(80 * 65536, rec.Draws()[0].V(0, 0));
    EXPECT_EQ(48 * 65536, rec.Draws()[0].V(0, 1));

    view.HideAD();
    view.PublishBanner();
    EXPECT_FALSE(view.Banner().Draw(1, 480, 320));
    view.ShowAD(1);
    view.PublishBanner();
    EXPECT_TRUE(view.Banner().Draw(1, 480, 320));
    EXPECT_EQ(1u, rec.Named("glTexImage2D").size()); // the same picture
    view.Banner().ReleaseTexture();
}

TEST_F(AdNetHostTest, RefreshesAreThrottledUnlessTheServerSetsThePace) {
    Answer(TextAd());
    ASSERT_TRUE(Start());
    EXPECT_EQ(-1.0, Controller()->CurrentlyDisplayedAd()->NextRefresh());
    EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(Controller())); // no server pace: nothing scheduled

    LogCapture log;
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(2));
    EXPECT_EQ(1, int(view.AdNetLoaded));
    clock.Advance(5000);
    view.refreshAdNet();
    EXPECT_EQ(1u, log.Count("<AdNet> Ad requests must be 12.000000 seconds apart.  Ignoring this request."));
    clock.Advance(7000);
    Answer(TextAd(",\"refreshInterval\":30"));
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(3));
    EXPECT_EQ(30.0, Controller()->RefreshInterval());

    // The server's pace: the host's requests are ignored, the schedule runs.
    clock.Advance(29000);
    view.refreshAdNet();
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_EQ(3u, Asked());
    clock.Advance(1000);
    ASSERT_TRUE(AskedUntil(4));
    EXPECT_EQ(1u, log.Count("seconds apart")); // the schedule is never throttled
}

TEST_F(AdNetHostTest, ARefreshDuringLoadingStartsNothingAndAFailedOneKeepsTheOldAd) {
    Answer(TextAd());
    ASSERT_TRUE(Start());
    std::shared_ptr<AdNetAd> first = Controller()->CurrentlyDisplayedAd()->shared_from_this();
    UIView* firstView = Banner()->ViewWithTag(1);

    server.Route("/ad_source.php", {200, "", "", true}); // the replacement hangs
    view.refreshAdNet();
    clock.Advance(10);
    ASSERT_TRUE(PumpUntil([&] { return Asked() == 2; }));
    AdNetAd* loading = Controller()->LoadingAd();
    ASSERT_NE(nullptr, loading);
    clock.Advance(13000);
    Controller()->RequestFreshAd(); // the throttle passes, but one replacement is loading
    EXPECT_EQ(loading, Controller()->LoadingAd());
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_EQ(2u, Asked());

    // A replacement that fails leaves the old ad where it was (the host
    // hides the banner until the next ad all the same).
    Controller()->AdDidFailToLoad(loading);
    EXPECT_EQ(first.get(), Controller()->CurrentlyDisplayedAd());
    EXPECT_EQ(firstView, Banner()->ViewWithTag(1));
    EXPECT_EQ(nullptr, Controller()->LoadingAd());

    // A replacement that loads takes the old one's place with a flip.
    Answer(TextAd());
    clock.Advance(13000);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(3));
    EXPECT_NE(first.get(), Controller()->CurrentlyDisplayedAd());
    UIView* fresh = Banner()->ViewWithTag(1);
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(firstView, fresh);
    EXPECT_EQ(1u, Banner()->Subviews().size());
    EXPECT_FALSE(fresh->UserInteractionEnabled());
    clock.Advance(700);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_TRUE(fresh->UserInteractionEnabled());
}

TEST_F(AdNetHostTest, AFailedFirstAdLeavesTheHostAbleToAskAgain) {
    LogCapture log;
    Answer("{}");
    ASSERT_TRUE(Start());
    EXPECT_EQ(0, view.AdNetLoaded);
    EXPECT_EQ(nullptr, Controller()->CurrentlyDisplayedAd());
    EXPECT_TRUE(log.Has("<AdNet> Unable to fill ad request.  This is a common situation."));
    EXPECT_EQ(-100, Banner()->Frame().origin.y);

    Answer(TextAd());
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(2));
    // The new first ad is ready on its download thread before the main
    // loop hears of it.
    ASSERT_TRUE(PumpUntil([&] { return view.AdNetLoaded == 1; }));
    ASSERT_NE(nullptr, Banner()->ViewWithTag(1));
}

TEST_F(AdNetHostTest, TooSmallAViewHidesTheAdAndLogsOnce) {
    Answer(TextAd());
    ASSERT_TRUE(Start());
    LogCapture log;
    UIView* shown = Banner()->ViewWithTag(1);
    Banner()->SetFrame(CGRectMake(80, 1, 300, 48));
    EXPECT_TRUE(shown->Hidden());
    Banner()->SetFrame(CGRectMake(80, 1, 310, 40));
    EXPECT_EQ(1u, log.Count("<AdNet> Ad must be at least 320x48 (it is 300x48 pixels)."));
    EXPECT_EQ(1u, log.Count("Ad must be at least"));
    Banner()->SetFrame(CGRectMake(80, 1, 320, 48));
    EXPECT_FALSE(shown->Hidden());
    EXPECT_EQ(1u, log.Count("Ad must be at least"));
}

TEST_F(AdNetHostTest, AClickPostsItsTouchesOpensTheAnswerAndIsReplayed) {
    Answer(TextAd());
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"https://example.com/landing\"}", "", false});
    ASSERT_TRUE(Start());
    auto* shown = dynamic_cast<AdNetSingleAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, shown);
    SNValue data = SNValue::Dict();
    SNValue touches = SNValue::Array();
    touches.Append(SNValue::Text("0,10,21,1.500000"));
    data.Set("interactions", touches);
    Controller()->Click(shown, &data);
    ASSERT_TRUE(PumpUntil([&] { return !pages.shown.empty(); }));
    EXPECT_EQ("browser https://example.com/landing", pages.shown[0]);
    std::vector<std::string> posts = server.RequestsTo("/click/abc123");
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("POST", FakeAdServer::Method(posts[0]));
    EXPECT_EQ("{\"interactions\":[\"0,10,21,1.500000\"]}", FakeAdServer::Body(posts[0]));
    EXPECT_EQ("application/json", FakeAdServer::Header(posts[0], "CONTENT-TYPE"));
    const int64_t feedback = FeedbackEnds(shown, shown->Ad()); // the click is over
    EXPECT_TRUE(shown->UserInteractionEnabled());

    // A second click replays the stored answer.
    Controller()->Click(shown);
    UIRunLoop::Main()->RunOnce(0);
    ASSERT_EQ(2u, pages.shown.size());
    EXPECT_EQ(pages.shown[0], pages.shown[1]);
    EXPECT_EQ(1u, server.RequestsTo("/click/abc123").size());

    // The next request reports the click.
    clock.Advance(3500 - feedback);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(2));
    const std::string target = FakeAdServer::Target(server.RequestsTo("/ad_source.php").back());
    const SNValue query = AdNetURLDownload::DictionaryFromQueryString(target.substr(target.find('?') + 1));
    ASSERT_NE(nullptr, query.Get("pub_data[sc]"));
    const std::string sc = query.Get("pub_data[sc]")->GetText(); // the request left a few ms later
    EXPECT_EQ(0u, sc.rfind("abc123,3.5", 0)) << sc;
    EXPECT_EQ(11u, sc.size()) << "no engagement time yet: " << sc;
}

TEST_F(AdNetHostTest, ClickAnswersThatOpenNothing) {
    struct Case {
        const char* name;
        FakeAdServer::Answer answer;
        size_t posts; // after two clicks
    };
    const Case cases[] = {
        // An answer without a redirect is kept: the second click replays it.
        {"no redirect", {200, "{\"nothing\":1}", "", false}, 1},
        {"redirect not a URL", {200, "{\"redirect_url\":\"not a url\"}", "", false}, 1},
        // An empty, broken or failed answer makes the ad ask afresh.
        {"empty answer", {200, "", "", false}, 2},
        {"not JSON", {200, "<html>", "", false}, 2},
        {"server error", {500, "", "", false}, 2},
    };
    Answer(TextAd());
    ASSERT_TRUE(Start());
    auto* shown = dynamic_cast<AdNetSingleAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, shown);
    AdNetAd* ad = shown->Ad();
    for (const Case& c : cases) {
        server.Route("/click/abc123", c.answer);
        const size_t before = server.RequestsTo("/click/abc123").size();
        for (int click = 0; click < 2; ++click) {
            Controller()->Click(shown);
            FeedbackEnds(shown, ad);
            ASSERT_TRUE(shown->UserInteractionEnabled()) << c.name;
            EXPECT_EQ(AdNetAd::kLoaded, ad->GetState()) << c.name;
        }
        EXPECT_EQ(before + c.posts, server.RequestsTo("/click/abc123").size()) << c.name;
        EXPECT_TRUE(pages.shown.empty()) << c.name;
        // The next case starts with an ad that was never clicked.
        Answer(TextAd());
        clock.Advance(13000);
        view.refreshAdNet();
        ASSERT_TRUE(AskedUntil(server.RequestsTo("/ad_source.php").size() + 1));
        clock.Advance(700); // the flip is over
        UIRunLoop::Main()->RunOnce(0);
        shown = dynamic_cast<AdNetSingleAdView*>(Banner()->ViewWithTag(1));
        ASSERT_NE(nullptr, shown);
        ad = shown->Ad();
    }
}

// Records what the controller hands a search screen.
class SearchRecorder : public AdNetSearchScreen {
public:
    static std::vector<std::string>* sLog;
    static std::shared_ptr<AdNetSearchScreen> Make() { return std::make_shared<SearchRecorder>(); }
    void SetSearchBarHeight(double h) override { Note("height " + std::to_string(int(h))); }
    void SetTileImage(const std::optional<AdNetImage>& image) override {
        Note("tile " + std::to_string(image ? image->width : 0));
    }
    void SetSuggestionUrl(const std::optional<std::string>& url) override { Note("suggest " + url.value_or("-")); }
    void SetPlaceholderText(const std::string& text) override { Note("placeholder " + text); }
    void SetWebpageURL(const std::string& url) override { Note("page " + url); }
    void PresentFromView(AdNetView* view, AdNetAd*, AdNetDelegateWrapper* wrapper) override {
        Note(view && wrapper ? "present" : "present without view");
    }
    void RelinquishScreen() override { Note("relinquish"); }

private:
    void Note(const std::string& what) { sLog->push_back(what); }
};
std::vector<std::string>* SearchRecorder::sLog = nullptr;

TEST_F(AdNetHostTest, ASearchGetsTheAdsTextsAndAFailedClickGivesTheScreenBack) {
    Answer(TextAd(",\"20\":1,\"suggestion_url\":\"https://s.test/suggest\""));
    ASSERT_TRUE(Start());
    AdNetAd* ad = Controller()->CurrentlyDisplayedAd();
    ASSERT_NE(nullptr, ad);
    EXPECT_EQ(AdNetAd::kSearch, ad->GetMedium());
    std::vector<std::string> seen;
    SearchRecorder::sLog = &seen;
    AdNetSearchScreen::SetMaker(&SearchRecorder::Make);
    Controller()->DisplaySearchWithAd(ad, "Search", "https://s.test/");
    Controller()->ClickDidFail(ad);
    AdNetSearchScreen::SetMaker(nullptr);
    EXPECT_EQ((std::vector<std::string>{"height 48", "tile 320", "suggest https://s.test/suggest",
                                        "placeholder Search", "page https://s.test/", "present", "relinquish"}),
              seen);
}

TEST_F(AdNetHostTest, AccountingPixelsFireOnceWhenTheAdIsShown) {
    server.Route("/track", {200, "", "", false});
    Answer(TextAd(",\"tracking_pixel\":\"" + server.URL("/track") + "\""));
    ASSERT_TRUE(Start());
    AdNetAd* ad = Controller()->CurrentlyDisplayedAd();
    ASSERT_NE(nullptr, ad);
    ad->LoadAccountingPixel();
    ad->LoadAccountingPixel();
    ASSERT_TRUE(PumpUntil([&] { return AdNetOpener::ActiveDownloadCount() == 0; }));
    EXPECT_EQ(1u, server.RequestsTo("/cpm").size());
    EXPECT_EQ(1u, server.RequestsTo("/track").size());
    EXPECT_EQ("GET", FakeAdServer::Method(server.RequestsTo("/cpm")[0]));
}

// A movie ad's click plays its video over the host: the page the shell's
// opener shows for the click's answer, the movie for its fixture's length,
// and the page gone at its end (no replay, no buttons).
TEST_F(AdNetHostTest, AMovieAdPlaysItsVideoOverTheHostAndLeavesAtItsEnd) {
    const std::string movie = "http://movies.test/trailer.mp4";
    MPMoviePlayerController::SetFixture(movie, {2.0, false, 0});
    // The screen the shell's view host keeps.
    auto screen = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    screen->MakeKeyAndVisible();
    std::string ad = TextAd();
    ad.replace(ad.find("\"6\":\"url\""), std::string("\"6\":\"url\"").size(), "\"6\":\"movie\"");
    Answer(ad);
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"" + movie + "\"}", "", false});
    ASSERT_TRUE(Start());
    auto* shown = dynamic_cast<AdNetSingleAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, shown);
    Controller()->Click(shown);
    AdNetVideoViewController* page = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        clock.Advance(10);
        page = dynamic_cast<AdNetVideoViewController*>(AdNetModalHelper::OnScreenModalViewController());
        return page && page->MoviePlayer() &&
               page->MoviePlayer()->PlaybackState() == MPMoviePlayerController::kPlaying;
    }));
    EXPECT_EQ(page, AdNetVideoViewController::LastPlayerOrNil());
    EXPECT_EQ(movie, page->Info().VideoURL().value_or(""));
    EXPECT_TRUE(page->View()->Window()) << "on screen";
    ASSERT_TRUE(PumpUntil([&] {
        clock.Advance(10);
        return AdNetModalHelper::OnScreenModalViewController() == nullptr;
    }));
    EXPECT_TRUE(pages.shown.empty());
    MPMoviePlayerController::ClearFixtures();
}

// A tap on a search ad opens the search screen over the host; typing asks
// the ad's suggestion service, and picking a suggestion sends it as the
// click's "query" (written as JSON, its control character escaped); the
// click's landing page then opens.
TEST_F(AdNetHostTest, TheSearchScreenSuggestsAndSendsTheQueryWithTheClick) {
    auto screen = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    screen->MakeKeyAndVisible();
    Answer(TextAd(",\"20\":1,\"21\":\"Find it\",\"suggestion_url\":\"" + server.URL("/suggest?src=ad") + "\""));
    server.Route("/suggest", {200, "{\"data\":[\"red shoes\",\"red \\\"hat\\\"\\u0001\"]}", "", false});
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"https://example.com/landing\"}", "", false});
    ASSERT_TRUE(Start());
    auto* banner = dynamic_cast<AdNetSearchAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, banner);
    banner->ClickDidHappen();
    AdNetSearchViewController* page = SearchScreenOnScreen();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("Find it", page->SearchBar()->Placeholder());
    EXPECT_EQ(48, page->SearchBarHeight());
    page->SearchBar()->SearchBar()->InsertText("red");
    ASSERT_TRUE(PumpUntil([&] { return page->SuggestionList().size() == 2; }));
    EXPECT_EQ("/suggest?src=ad&query=red", FakeAdServer::Target(server.RequestsTo("/suggest").at(0)));
    page->DidSelectRowAtIndexPath(*page->SuggestionTable(), 1);
    EXPECT_EQ("red \"hat\"\x01", page->SearchBar()->Text());
    EXPECT_FALSE(page->SearchBar()->UserInteractionEnabled());
    ASSERT_NE(nullptr, page->Spinner());
    EXPECT_TRUE(page->Spinner()->IsAnimating());
    ASSERT_TRUE(PumpUntil([&] {
        clock.Advance(10);
        return !pages.shown.empty();
    }));
    EXPECT_EQ("browser https://example.com/landing", pages.shown[0]);
    std::vector<std::string> posts = server.RequestsTo("/click/abc123");
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("{\"query\":\"red \\\"hat\\\"\\u0001\"}", FakeAdServer::Body(posts[0]));
    page->RelinquishScreen();
    PumpUntil([&] {
        clock.Advance(10);
        return AdNetModalHelper::OnScreenModalViewController() == nullptr;
    });
}

// The host's refresh replaces the ad while its click waits for the
// server's answer: the answer still reaches the controller and opens its
// page, and the replaced ad goes once it has.
TEST_F(AdNetHostTest, ARefreshDuringAPendingClickKeepsTheClick) {
    Answer(TextAd());
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"https://example.com/landing\"}", "", false, 1});
    ASSERT_TRUE(Start());
    auto* shown = dynamic_cast<AdNetSingleAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, shown);
    std::weak_ptr<AdNetAd> clicked = shown->Ad()->shared_from_this();
    Controller()->Click(shown);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/click/abc123").size() == 1; }));

    clock.Advance(13000);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(2));
    ASSERT_FALSE(clicked.expired());
    EXPECT_NE(clicked.lock().get(), Controller()->CurrentlyDisplayedAd());
    EXPECT_EQ(1u, Controller()->RetiredCount());

    server.Server().OpenGate(1);
    ASSERT_TRUE(PumpUntil([&] { return !pages.shown.empty(); }));
    EXPECT_EQ("browser https://example.com/landing", pages.shown[0]);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_EQ(0u, Controller()->RetiredCount());
    EXPECT_TRUE(clicked.expired());
}

// The refresh comes while the search screen is up, and again while the
// search it sent waits for the click's answer: the answer opens the results
// page over the screen; the screen is not left on its spinner.
TEST_F(AdNetHostTest, RefreshesDuringTheSearchScreenKeepItsClick) {
    auto screen = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    screen->MakeKeyAndVisible();
    Answer(TextAd(",\"20\":1,\"21\":\"Find it\""));
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"https://example.com/results\"}", "", false, 1});
    ASSERT_TRUE(Start());
    auto* banner = dynamic_cast<AdNetSearchAdView*>(Banner()->ViewWithTag(1));
    ASSERT_NE(nullptr, banner);
    std::weak_ptr<AdNetAd> searched = banner->Ad()->shared_from_this();
    banner->ClickDidHappen();
    AdNetSearchViewController* page = SearchScreenOnScreen();
    ASSERT_NE(nullptr, page);

    // The screen waits for the user.
    clock.Advance(13000);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(2));
    EXPECT_NE(searched.lock().get(), Controller()->CurrentlyDisplayedAd());
    EXPECT_EQ(1u, Controller()->RetiredCount());

    // The screen waits for the click's answer.
    page->SearchBar()->SearchBar()->InsertText("shoes");
    page->SearchBarSearchButtonClicked(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/click/abc123").size() == 1; }));
    clock.Advance(13000);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(3));
    EXPECT_EQ(1u, Controller()->RetiredCount());

    server.Server().OpenGate(1);
    ASSERT_TRUE(PumpUntil([&] { return !pages.shown.empty(); }));
    EXPECT_EQ("browser https://example.com/results", pages.shown[0]);
    EXPECT_EQ("{\"query\":\"shoes\"}", FakeAdServer::Body(server.RequestsTo("/click/abc123")[0]));
    EXPECT_EQ(0u, Controller()->RetiredCount());
    page->RelinquishScreen();
    PumpUntil([&] {
        clock.Advance(10);
        return AdNetModalHelper::OnScreenModalViewController() == nullptr;
    });
}

// Failures of an ad that the host only sees as "no ad": each is logged
// once, with what failed, where, and why (the URL without its query).
TEST_F(AdNetHostTest, AFailedAdIsLoggedOnceWithItsReason) {
    TempDir dir;
    TestCertificates untrusted(dir.Path(), "stranger", "IP:127.0.0.1");
    ScriptedServer stranger(untrusted.certFile, untrusted.keyFile);
    const std::string banner = server.URL("/banner.png");
    struct Case {
        const char* name;
        std::string answer;                 // of the ad request
        FakeAdServer::Answer bannerAnswer;  // of the banner
        std::string line;
    };
    std::string noBanner = TextAd();
    noBanner.replace(noBanner.find("\"banner\""), std::string("\"banner\"").size(), "\"not_banner\"");
    std::string refusedBanner = TextAd();
    refusedBanner.replace(refusedBanner.find(banner), banner.size(), stranger.URL("/banner.png"));
    const Case cases[] = {
        {"HTTP error", TextAd(), {404, "", "", false},
         "<AdNet> Ad failed: the banner (" + banner + "): the server answered with status 404."},
        {"not a picture", TextAd(), {200, "<html>moved</html>", "", false},
         "<AdNet> Ad failed: the banner (" + banner + ") is no picture."},
        {"empty picture", TextAd(), {200, "", "", false},
         "<AdNet> Ad failed: the banner (" + banner + ") came empty."},
        {"no banner named", noBanner, {200, "", "", false}, "<AdNet> Ad failed: the ad server's answer names no banner."},
        {"TLS refusal", refusedBanner, {200, "", "", false},
         "<AdNet> Ad failed: the banner (" + stranger.URL("/banner.png") +
             "): the secure connection was refused."},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Answer(c.answer);
        server.Route("/banner.png", c.bannerAnswer);
        if (first) {
            ASSERT_TRUE(Start());
            first = false;
        } else {
            clock.Advance(13000);
            view.refreshAdNet();
            ASSERT_TRUE(AskedUntil(Asked() + 1));
        }
        ASSERT_TRUE(PumpUntil([&] { return log.Has("<AdNet> Ad failed:"); }));
        Settle();
        EXPECT_EQ(nullptr, Controller()->CurrentlyDisplayedAd());
        EXPECT_EQ(1u, log.Count("<AdNet> Ad failed:"));
        EXPECT_EQ(1u, log.Count(c.line)) << log.Joined();
        EXPECT_FALSE(log.Has("isu=")) << "no query in the log";
    }
    // The ad server's own error.
    LogCapture log;
    server.Route("/ad_source.php", {500, "<html>down</html>", "", false});
    clock.Advance(13000);
    view.refreshAdNet();
    ASSERT_TRUE(AskedUntil(Asked() + 1));
    ASSERT_TRUE(PumpUntil([&] { return log.Has("<AdNet> Ad failed:"); }));
    EXPECT_EQ(1u, log.Count("<AdNet> Ad failed: the ad request (" + server.URL("/ad_source.php") +
                            "): the server answered with status 500."));
}

// A rich ad's element turned in 3D with perspective shows in the banner's
// picture as a trapezoid: its near edge taller, its far edge shorter than
// the element (60 degrees about its vertical axis, seen from 200 points).
TEST_F(AdNetHostTest, ARichAdsPerspectiveIsDrawnInTheBanner) {
    const double c = 0.5, s = std::sqrt(3.0) / 2, d = 200;
    char matrix[256];
    std::snprintf(matrix, sizeof matrix, "[%.9f,0,%.9f,%.9f,0,1,0,0,%.9f,0,%.9f,%.9f,0,0,0,1]", c, -s, s / d, s, c, -c / d);
    Answer("{\"jsonp_url\":\"" + server.URL("/click/abc123") + "\",\"6\":\"url\",\"markup\":{\"v\":[" +
           "{\"t\":\"P\",\"f\":[110,4,100,40],\"bgc\":[1,0,0,1],\"a\":[{\"t\":\"B\",\"kp\":\"transform\"," +
           "\"vt\":\"T3\",\"fv\":" + matrix + ",\"tv\":" + matrix + ",\"d\":100}]}]}}");
    view.InitADSystem();
    ASSERT_TRUE(PumpUntil([&] {
        clock.Advance(5);
        return view.AdNetLoaded == 1;
    }));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(const_cast<ZQXAdView*>(view.AdNetView())->DrawPicture(rgba, w, h));
    ASSERT_EQ(320, w);
    auto redHeight = [&](int x) {
        int n = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            n += p[0] > 200 && p[1] < 50 && p[3] > 200;
        }
        return n;
    };
    int first = w, last = -1;
    for (int x = 0; x < w; ++x)
        if (redHeight(x) > 0) first = std::min(first, x), last = std::max(last, x);
    const double wNear = 1 - 50 * s / d, wFar = 1 + 50 * s / d;
    EXPECT_NEAR(160 - 25 / wNear, first, 1.5);
    EXPECT_NEAR(160 + 25 / wFar, last, 1.5);
    EXPECT_GT(redHeight(first + 1), 44) << "taller than the element's 40";
    EXPECT_NEAR(40 / wFar, redHeight(last - 1), 3);
    EXPECT_EQ(0, rgba[(size_t(24) * size_t(w) + 20) * 4 + 3]) << "bare parts stay transparent";
}

} // namespace ad_net_host_test
