/*
 * Serves movies from a fake server, builds flex ads that hold one movie element, and checks the
 * player, the ad's reports and the movie events while a fixed clock is moved by hand. Build makes
 * the ad and adds a listening element to its container, At sets the time and gives the main loop a
 * pass, and PumpUntil covers the waits that depend on downloads. The first test needs no ad and
 * reads lengths straight from movie bytes, and the last one sends a whole ad request.
 */
#include "AdNetDelegateWrapper.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetFlexRig.h"
#include "AdNetMovieView.h"
#include "AdNetRig.h"

#include <gtest/gtest.h>

namespace ad_net_movie_view_test {

using namespace adnetrig;
using flexrig::Markup;

// Origin of the test clock in milliseconds. Times given to At are offsets from it, so At(2500)
// sets 7002500.
const int64_t kStart = 7000000;
typedef std::vector<std::string> Events;

class AdNetMovieViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        ZQXMainThread::Static()->BindCurrentThread();
        // MovieBytes takes the units per second, then the length in those units: 2500 / 1000 is
        // 2.5 s, and 600 * 3600 / 600 is 3600 s.
        server.Route("/clip.mp4", {200, flexrig::MovieBytes(1000, 2500), "", false});
        server.Route("/long.mov", {200, flexrig::MovieBytes(600, 600 * 3600, 1), "", false});
        // Answered with status 200, so a failure on this path comes from the content and not from
        // the transfer.
        server.Route("/broken.mp4", {200, "no movie in here", "", false});
    }
    void TearDown() override {
        // The fixture lets go of the ad before settling, while the server, the reports and the
        // clock it was built with still exist.
        ad.reset();
        Settle();
    }

    // Builds a flex ad of one movie element (more: its other keys) with an
    // element that hears the movie events.
    AdNetMovieView* Build(const std::string& path, const std::string& more = "") {
        // The extra keys are pasted right after the quote that closes "u", so they must be empty
        // or begin with a comma. Assigning ad drops the one from an earlier call, so a movie
        // pointer taken from that one must not be used afterwards.
        ad = AdNetFlexAd::Create(Markup(R"({"v":[{"t":"m","f":[0,0,320,48],"u":")" + server.URL(path) + "\"" +
                                        more + "}]})"),
                                 &reports, nullptr, CGRectMake(0, 0, 320, 48));
        // Each build gets a new sink, so events of an earlier movie do not mix with those of this
        // one.
        sink = std::make_shared<flexrig::EventSink>();
        ad->ContainerView()->AddSubview(sink);
        return ad->MovieView();
    }
    // The time is absolute from kStart, not a step from the last call: At(3500) after At(2500)
    // moves the clock by one second. The single pass of the loop then runs what has fallen due,
    // without waiting.
    void At(int64_t ms) {
        ZQXDate::SetFixedTime(kStart + ms);
        UIRunLoop::Main()->RunOnce(0);
    }

    ZQXScopedClock clock{kStart};
    FakeAdServer server;
    flexrig::Reports reports;
    std::shared_ptr<AdNetFlexAd> ad;
    std::shared_ptr<flexrig::EventSink> sink;
};

TEST(AdNetMovieHeaderTest, TheLengthComesFromTheMovieHeader) {
    EXPECT_EQ(2.5, MPMoviePlayerController::DurationOfMovie(flexrig::MovieBytes(1000, 2500)).value_or(-1));
    EXPECT_EQ(3600, MPMoviePlayerController::DurationOfMovie(flexrig::MovieBytes(600, 600 * 3600, 1)).value_or(-1));
    const std::string whole = flexrig::MovieBytes(1000, 2500);
    // Input that is empty, cut short or without a usable time scale gives no length. With a scale
    // of 0 there is nothing to divide the 5 units by. The explicit 16 is needed because the last
    // string begins with zero bytes, where a plain C string would end.
    for (const std::string& bad : {std::string(), std::string("moov"), whole.substr(0, 40), flexrig::MovieBytes(0, 5),
                                   std::string("\0\0\0\x01moov\xff\xff\xff\xff\xff\xff\xff\xff", 16)})
        EXPECT_FALSE(MPMoviePlayerController::DurationOfMovie(bad)) << bad.size();
}

// Only the exact load state counts; "mrs" 0 does not wait, and the markup's
// codes map as the player takes them.
TEST_F(AdNetMovieViewTest, TheAdWaitsForTheReadyState) {
    struct Case {
        const char* more;
        int readyState;
        int scaling;
        bool loads;
    };
    // Without keys the ready state is 1 and the scaling 2. Values out of range (5 and 7) fall back
    // to these, while 0 is kept as a real value for both.
    const Case cases[] = {
        {"", 1, 2, true},
        {R"(,"mrs":5,"msm":7)", 1, 2, true},
        {R"(,"mrs":0,"msm":3)", 0, 3, true},
        {R"(,"mrs":2,"msm":0)", 2, 0, false},
    };
    int64_t t0 = 0;
    for (const Case& c : cases) {
        reports = flexrig::Reports();
        At(t0 += 1000);
        AdNetMovieView* movie = Build("/clip.mp4", c.more);
        ASSERT_NE(nullptr, movie) << c.more;
        EXPECT_EQ(c.readyState, movie->ReadyState()) << c.more;
        EXPECT_EQ(c.scaling, movie->ScalingMode()) << c.more;
        // A ready state other than 0 makes the movie count as one pending download of the ad; with
        // 0 the ad has nothing to wait for.
        EXPECT_EQ(c.readyState ? 1 : 0, ad->DownloadCount()) << c.more;
        // Each row reaches load state 3, the last one too. Its ready state of 2 is not met by 3,
        // although a bit test would find 2 in it.
        EXPECT_TRUE(PumpUntil([&] { return movie->Player().LoadState() == 3; })) << c.more;
        At(t0 + 100);
        if (c.loads) PumpUntil([&] { return reports.loaded > 0; });
        // Draining before the counts are compared lets a late or second report show up.
        flexrig::Drain();
        EXPECT_EQ(c.loads ? 1 : 0, reports.loaded) << c.more;
        EXPECT_EQ(0, reports.failed) << c.more;
        EXPECT_EQ(0, movie->Alpha()) << c.more; // invisible until it plays
    }
}

TEST_F(AdNetMovieViewTest, PlaybackEventsRunOnTheClock) {
    AdNetMovieView* movie = Build("/clip.mp4");
    ASSERT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    // The first render is what starts the movie here; no call to Play is made.
    ad->ContainerView()->RecordFirstRenderIfNecessary();
    EXPECT_EQ((Events{"movie.started", "movie.playing"}), sink->events);
    EXPECT_EQ(1.0, movie->Alpha());
    // The movie began at 0 and lasts 2500 ms, so one millisecond earlier nothing has been added.
    At(2499);
    EXPECT_EQ(2u, sink->events.size());
    At(2500);
    EXPECT_EQ((Events{"movie.started", "movie.playing", "movie.stopped", "movie.finished"}), sink->events);

    // A replay starts from the beginning and is started again.
    sink->events.clear();
    movie->Replay();
    EXPECT_EQ((Events{"movie.started", "movie.playing"}), sink->events);
    // The replay began at 2500, so the pause comes 1000 ms into the movie. The time up to 9000
    // does not count: playback resumes at 1.0 s with 1500 ms left, which puts the natural end at
    // 10500.
    At(3500);
    movie->Pause();
    At(9000);
    movie->Play();
    EXPECT_EQ(1.0, movie->Player().CurrentPlaybackTime());
    // One millisecond before that end, so the closing events come from Stop.
    At(10499);
    // Stopping sends "stopped", then "finished" once.
    movie->Stop();
    EXPECT_TRUE(movie->StopCalled());
    EXPECT_EQ((Events{"movie.started", "movie.playing", "movie.paused", "movie.started", "movie.playing",
                      "movie.stopped", "movie.finished"}),
              sink->events);
    // Well past 10500: the end that was due must not send "movie.finished" again.
    At(20000);
    EXPECT_EQ(7u, sink->events.size());
}

TEST_F(AdNetMovieViewTest, RepeatAndRemoveOnCompletion) {
    AdNetMovieView* movie = Build("/clip.mp4", R"(,"mr":true)");
    ASSERT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    movie->Play();
    // Three lengths of the movie later it still plays, and the repeats have sent no events of
    // their own.
    At(2500 * 3);
    EXPECT_EQ(MPMoviePlayerController::kPlaying, movie->Player().PlaybackState());
    EXPECT_EQ((Events{"movie.started", "movie.playing"}), sink->events);

    // A new movie that goes away at its end: it fades out in 0.4 s and
    // takes no touches after.
    movie->SetRepeat(false);
    movie->PlayNewMovieAt(server.URL("/long.mov"), true);
    ASSERT_TRUE(PumpUntil([&] { return movie->Player().LoadState() == 3; }));
    EXPECT_EQ(3600, movie->Player().Duration());
    // The clock still read 7500 when the new movie was given, so its 3600 s are counted from
    // there.
    At(7500 + 3600 * 1000);
    EXPECT_EQ("movie.finished", sink->events.back());
    // The alpha is already 0 when the fade begins; touches are refused only once its 400 ms have
    // passed.
    EXPECT_EQ(0, movie->Alpha());
    ASSERT_FALSE(movie->Animations().empty());
    EXPECT_EQ(AdNetMovieView::kFadeSeconds, movie->Animations().back().duration);
    EXPECT_TRUE(movie->UserInteractionEnabled());
    At(7500 + 3600 * 1000 + 400);
    EXPECT_FALSE(movie->UserInteractionEnabled());
    // The second movie does not report the ad as loaded again.
    EXPECT_EQ(1, reports.loaded);
}

// A movie that fails fails the ad once and never sends "movie.finished".
TEST_F(AdNetMovieViewTest, APlaybackErrorFailsTheAdOnce) {
    for (const char* path : {"/broken.mp4", "/missing.mp4"}) {
        reports = flexrig::Reports();
        AdNetMovieView* movie = Build(path);
        movie->Play();
        EXPECT_TRUE(PumpUntil([&] { return reports.failed > 0; })) << path;
        // A minute later there must still be one failure and no further event.
        At(60000);
        flexrig::Drain();
        EXPECT_EQ(1, reports.failed) << path;
        EXPECT_FALSE(reports.error) << path;
        EXPECT_EQ(0, reports.loaded) << path;
        // Play was called before the movie could load, so "movie.playing" is sent without a
        // "movie.started".
        EXPECT_EQ((Events{"movie.playing", "movie.stopped"}), sink->events) << path;
    }
}

// Nothing times a rich ad out: a movie whose load state never equals its
// ready state leaves the ad building (state 6), and the controller's
// refreshes wait for it.
TEST_F(AdNetMovieViewTest, AMovieNeverReadyLeavesTheAdBuilding) {
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/x") + "\",\"6\":\"url\",\"markup\":{\"v\":[{\"t\":\"m\",\"u\":\"" +
                      server.URL("/clip.mp4") + "\",\"mrs\":2}]}}",
                  "", false});
    ZQXDate::RestoreClock(); // the request's own steps run on the real clock
    // These are declared before the ad because it is handed their addresses; locals are destroyed
    // in reverse order, so the test's hold on the ad goes first.
    Reports adReports;
    Host host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    std::shared_ptr<AdNetAd> rich = AdNetAd::Create(AdNetAd::kBanner);
    rich->SetSize(CGSizeMake(320, 48));
    rich->SetDelegate(&wrapper);
    rich->SetAdDelegate(&adReports);
    rich->Request();
    // The flex ad and its movie view appear only as the request proceeds, so each is checked
    // before the next is used.
    ASSERT_TRUE(PumpUntil([&] { return rich->FlexAd() && rich->FlexAd()->MovieView() &&
                                       rich->FlexAd()->MovieView()->Player().LoadState() == 3; }));
    // An hour is skipped and the loop drained, so that a timeout, if one were set, would have come
    // due.
    ZQXDate::SetFixedTime(ZQXDate::NowTime() + 3600 * 1000);
    flexrig::Drain();
    EXPECT_EQ(AdNetAd::kBuildingFlexAd, rich->GetState());
    EXPECT_EQ(0, adReports.Ends());
    EXPECT_FALSE(rich->HasTimedOut());
}

} // namespace ad_net_movie_view_test
