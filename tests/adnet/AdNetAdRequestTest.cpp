/*
 * Runs ad requests against an in-process fake server and checks what goes out and how the ad's
 * state moves. The fixture points the ad code at its server, Start builds an ad and sends its
 * request, and PumpUntil drives the main thread until the expected state or request shows up,
 * after which LastQuery and Value take the query apart. Tests of the parameters alone call
 * BuildParams and need no server answer. The image cache, the stored defaults and the count of
 * parameter sets outlive a single ad, so the tests prepare them or measure against a value taken
 * at their start.
 */
#include "AdNetDelegateWrapper.h"
#include "AdNetRig.h"
#include "AdNetURLDownload.h"
#include "AdNetUserDefaults.h"
#include "UIApplication.h"
#include "ZQXDebug.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ad_net_ad_request_test {

using namespace adnetrig;

class AdNetAdRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        RouteIcons(server);
    }
    void TearDown() override { Settle(); }

    // Sets size and both delegates before Request, because the request is built from them. The ad
    // gets plain pointers to the wrapper and the reports, so a Reports passed as `to` has to
    // outlive the ad; the tests declare it first for that reason.
    std::shared_ptr<AdNetAd> Start(int format, CGSize size = CGSizeMake(320, 48), Reports* to = nullptr) {
        std::shared_ptr<AdNetAd> ad = AdNetAd::Create(format);
        ad->SetSize(size);
        ad->SetDelegate(&wrapper);
        ad->SetAdDelegate(to ? to : &reports);
        ad->Request();
        return ad;
    }
    // The query of the last request to the ad source.
    SNValue LastQuery() {
        // Gives an empty value when nothing has been asked yet. In a target without a question
        // mark, find gives npos and npos + 1 wraps to 0, so the whole target would be parsed as
        // the query.
        std::vector<std::string> asked = server.RequestsTo("/ad_source.php");
        if (asked.empty()) return SNValue();
        const std::string target = FakeAdServer::Target(asked.back());
        return AdNetURLDownload::DictionaryFromQueryString(target.substr(target.find('?') + 1));
    }
    // A missing key reads as "<absent>", so the expectation tables can demand absence in the same
    // column as a value, and a key sent with empty text still counts as present.
    static std::string Value(const SNValue& query, const std::string& key) {
        const SNValue* v = query.Get(key);
        return v ? v->GetText() : "<absent>";
    }

    FakeAdServer server;
    Host host;
    // Stays below host, whose address it takes: members are destroyed in reverse order, so the
    // wrapper goes before the host it points to.
    AdNetDelegateWrapper wrapper{&host, nullptr};
    Reports reports;
};

TEST_F(AdNetAdRequestTest, TheGetCarriesEveryKeyOfTheHostAndDevice) {
    // The list must hold the identifier of the device under test for "m" and "test_action" to be
    // expected below; the other entry shows that the match need not be the first.
    host.devices = std::vector<std::string>{"other", "device-under-test"};
    host.answers = {{"test_action", "video"}, {"search", "pizza"}, {"keywords", "food fast"}, {"gender", "f"},
                    {"pc", "10115"},          {"ac", "030"}};
    // Times are given in milliseconds and sent in other forms: 1500000000250 becomes
    // "1500000000.250000" seconds, and 315532800000 is midnight UTC of 1 January 1980, sent as
    // "19800101".
    host.latitude = 52.5, host.longitude = 13.4, host.stamp = 1500000000250, host.dob = 315532800000;
    // The last field holds the answer back, so the ad is still in kWaitingForServer when its state
    // is checked. A finished answer would move it on.
    server.Route("/ad_source.php", {200, "{}", "", true});
    std::shared_ptr<AdNetAd> ad = Start(AdNetAd::kBanner);
    ASSERT_TRUE(PumpUntil([&] { return !server.RequestsTo("/ad_source.php").empty(); }));
    EXPECT_EQ(AdNetAd::kWaitingForServer, ad->GetState());
    const SNValue q = LastQuery();
    const std::pair<const char*, std::string> expected[] = {
        {"s", "a15c7e20b94d3f8"},
        {"f", "jsonp"},
        {"v", "72266420-sDHX-7213rd189vkmyz12"},
        {"ex", "1"},
        {"client_sdk", "1"},
        {"ad_type", "bar"},
        {"event", "<absent>"},
        {"dim", "<absent>"},
        {"audio", "0"},
        {"so", "l"}, // the host is fixed to landscape left
        {"pub_data[ar]", "<absent>"},
        {"pub_data[tj]", "<absent>"},
        {"isu", AdNetURLDownload::HashedISU("device-under-test")},
        {"m", "test"},
        {"test_action", "video"},
        {"d[coord]", "52.500000,13.400000"},
        {"d[coord_timestamp]", "1500000000.250000"},
        {"d[pc]", "10115"},
        {"d[ac]", "030"},
        {"d[gender]", "f"},
        {"d[dob]", "19800101"},
        {"l", "en"},
        {"search", "pizza"},
        {"k", "food fast"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.second, Value(q, e.first)) << e.first;
    const std::string request = server.RequestsTo("/ad_source.php").back();
    EXPECT_EQ("GET", FakeAdServer::Method(request));
    EXPECT_EQ(AdNetURLDownload::UserAgent(), FakeAdServer::Header(request, "USER-AGENT"));
}

// Every case sets a size, but only kOtherSize sends it: 300 by 250 becomes "300x250", while the
// banner and the full screen ad leave "dim" out. BuildParams is called directly, so no request is
// sent.
TEST_F(AdNetAdRequestTest, FormatDecidesTypeEventAndDimension) {
    struct Case {
        int format;
        CGSize size;
        const char* type;
        const char* event;
        const char* dim;
    };
    const Case cases[] = {
        {AdNetAd::kBanner, CGSizeMake(320, 48), "bar", "<absent>", "<absent>"},
        {AdNetAd::kOtherSize, CGSizeMake(300, 250), "view", "<absent>", "300x250"},
        {AdNetAd::kOtherSize, CGSizeMake(320, 50), "view", "<absent>", "320x50"},
        {AdNetAd::kFullScreen, CGSizeMake(320, 480), "full_screen", "4", "<absent>"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AdNetAd> ad = AdNetAd::Create(c.format);
        ad->SetSize(c.size);
        ad->SetDelegate(&wrapper);
        const SNValue q = ad->BuildParams();
        EXPECT_EQ(c.type, Value(q, "ad_type")) << c.type;
        EXPECT_EQ(c.event, Value(q, "event")) << c.type;
        EXPECT_EQ(c.dim, Value(q, "dim")) << c.type;
    }
}

TEST_F(AdNetAdRequestTest, StatsKeysComeFromTheSecondParameterSetOn) {
    Clock clock;
    std::shared_ptr<AdNetAd> ad = AdNetAd::Create(AdNetAd::kBanner);
    // The count belongs to the process, not to the ad, so earlier tests may have raised it. The
    // stats keys are missing only from the very first set, hence that check runs only when the
    // count is still 0.
    const int before = AdNetAd::NumberOfAdRequests();
    const SNValue first = ad->BuildParams();
    if (before == 0) {
        EXPECT_EQ(nullptr, first.Get("stats[reqs]"));
        EXPECT_EQ(nullptr, first.Get("stats[time]"));
    }
    clock.Advance(1500);
    const SNValue second = ad->BuildParamsWithLastClickInfo(true);
    // Both ways of building a set count: one from BuildParams and one here make before + 2. The
    // time is only a lower bound, 1500 ms being 1.5 seconds, since the first set may have been
    // built by an earlier test.
    EXPECT_EQ(std::to_string(before + 2), Value(second, "stats[reqs]"));
    EXPECT_GE(std::stod(Value(second, "stats[time]")), 1.5);
}

// Icon downloads that answer on their own threads build parameter sets
// there: the count stays exact.
TEST_F(AdNetAdRequestTest, ParameterSetsCountedFromManyThreads) {
    const int before = AdNetAd::NumberOfAdRequests();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Each thread has its own ad, so the counter is what they share. 4 threads of 50 sets
            // must add exactly 200; an increment that is not atomic could lose some. The joins
            // come before the count is read.
            std::shared_ptr<AdNetAd> ad = AdNetAd::Create(AdNetAd::kBanner);
            for (int i = 0; i < 50; ++i)
                ad->BuildParams();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(before + 200, AdNetAd::NumberOfAdRequests());
}

TEST_F(AdNetAdRequestTest, TargetingAnswersAndTheirThresholds) {
    struct Case {
        std::optional<double> lat, lon;
        const char* coord;
    };
    // One coordinate beyond the threshold is enough, and its sign does not matter: 0.002 with 0 is
    // sent, and so is 0 with -0.5, but 0.0005 with 0 is not.
    const Case cases[] = {
        {0.0005, 0.0, "<absent>"},
        {0.002, 0.0, "0.002000,0.000000"},
        {0.0, -0.5, "0.000000,-0.500000"},
        {0.5, std::nullopt, "<absent>"}, // both are needed
    };
    for (const Case& c : cases) {
        host.latitude = c.lat, host.longitude = c.lon, host.stamp = 1000;
        const SNValue info = wrapper.UserDemographicInfo();
        EXPECT_EQ(c.coord, Value(info, "d[coord]"));
        // The time stamp goes only with a location.
        EXPECT_EQ(info.Get("d[coord]") != nullptr, info.Get("d[coord_timestamp]") != nullptr);
    }
    // A device that is not in the test list gets no test mode.
    host.devices = std::vector<std::string>{"someone-else"};
    host.answers["test_action"] = "url";
    const SNValue q = AdNetAd::Create(0)->BuildParams();
    EXPECT_EQ("<absent>", Value(q, "m"));
    EXPECT_EQ("<absent>", Value(q, "test_action"));
}

TEST_F(AdNetAdRequestTest, IconsAreFetchedOnceThenTheAdGoesStraightToTheServer) {
    server.Route("/ad_source.php", {200, "{}", "", true});
    std::shared_ptr<AdNetAd> first = Start(AdNetAd::kBanner);
    // An ad reaches this state only after its icons are in, so the request counts and the cache
    // can be checked right away.
    ASSERT_TRUE(PumpUntil([&] { return first->GetState() == AdNetAd::kWaitingForServer; }));
    const std::pair<const char*, const char*> icons[] = {
        {"back", "/static/iphone/browser/back.png"},
        {"back_disable", "/static/iphone/browser/back_disable.png"},
        {"forward", "/static/iphone/browser/forward.png"},
        {"forward_disable", "/static/iphone/browser/forward_disable.png"},
        {"close", "/static/iphone/img/close.png"},
    };
    for (const auto& icon : icons) {
        EXPECT_EQ(1u, server.RequestsTo(icon.second).size()) << icon.first;
        EXPECT_TRUE(AdNetImageCache::SharedCache().ImageIsInCache(icon.first)) << icon.first;
    }
    std::shared_ptr<AdNetAd> second = Start(AdNetAd::kBanner);
    second->Request(); // a second request does nothing
    // Two requests in total means one for each ad, although Request was called twice on the
    // second.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/ad_source.php").size() == 2; }));
    EXPECT_EQ(AdNetAd::kWaitingForServer, second->GetState());
    // Every icon was cached: the GET is the only download of the ad.
    for (const auto& icon : icons)
        EXPECT_EQ(1u, server.RequestsTo(icon.second).size()) << icon.first;
}

TEST_F(AdNetAdRequestTest, ABrokenIconOrViewControllerFailsTheAd) {
    struct Case {
        const char* name;
        bool brokenIcon;
        bool validController;
        const char* version;
        int state;
    };
    const Case cases[] = {
        {"icon is no picture", true, true, "3.2", AdNetAd::kFailed},
        {"no view controller", false, false, "3.2", AdNetAd::kFailed},
        {"no view controller below 3.0", false, false, "2.2.1", AdNetAd::kWaitingForServer},
    };
    server.Route("/ad_source.php", {200, "{}", "", true});
    for (const Case& c : cases) {
        // Server, icons, profile and host are set anew for each case, as all of them outlast the
        // loop body and would carry over from the case before.
        UseServer(server);
        RouteIcons(server, c.brokenIcon);
        AdNetProfile::Shared().systemVersion = c.version;
        host.validController = c.validController;
        // Fresh for each case so that its failure count starts at 0, and declared before the ad so
        // that it is destroyed after it.
        Reports seen;
        LogCapture log;
        std::shared_ptr<AdNetAd> ad = Start(AdNetAd::kBanner, CGSizeMake(320, 48), &seen);
        // A failing download sets the state before it reports on its own thread.
        const int reports = c.state == AdNetAd::kFailed ? 1 : 0;
        ASSERT_TRUE(PumpUntil([&] { return ad->GetState() == c.state && seen.failed == reports; })) << c.name;
        EXPECT_EQ(c.state == AdNetAd::kFailed ? 1 : 0, int(seen.failed)) << c.name;
        // The message is expected in the middle case alone: a broken icon fails for another
        // reason, and system 2.2.1 goes on without a view controller.
        EXPECT_EQ(!c.validController && c.state == AdNetAd::kFailed,
                  log.Has("requires a valid view controller to be returned from currentViewController"))
            << c.name;
    }
}

// A failing icon is handled on its transfer's thread. The ad's last
// reference, dropped on the main thread while that handling is half done
// (held here at its log line), must not free the ad under it.
TEST_F(AdNetAdRequestTest, AnAdDroppedWhileItsFailedIconIsHandledOutlivesTheHandling) {
    // Every icon answers 500, so several transfers may fail, yet the ad must report a single
    // failure.
    server.RouteIcons({500, "", "", false});
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false, dropped = false;
    } gate;
    ZQXDebug::SetCapture(
        [](void* context, int, const char* text, size_t length) {
            // Only the failure line written off the main thread is held. The main thread has to
            // pass, since it is the one that drops the ad and opens the gate.
            if (std::string(text, length).find("<AdNet> Ad failed:") == std::string::npos ||
                ZQXMainThread::Static()->IsCurrent())
                return;
            Gate* g = static_cast<Gate*>(context);
            std::unique_lock<std::mutex> hold(g->lock);
            g->held = true;
            g->changed.notify_all();
            // Waiting releases the lock, which lets the main thread read `held` and set `dropped`.
            // The 30 second limit keeps a transfer's thread from hanging for good if the gate is
            // never opened.
            g->changed.wait_for(hold, std::chrono::seconds(30), [g] { return g->dropped; });
        },
        &gate);
    Reports seen;
    std::shared_ptr<AdNetAd> ad = Start(AdNetAd::kBanner, CGSizeMake(320, 48), &seen);
    const bool held = PumpUntil([&] {
        std::lock_guard<std::mutex> hold(gate.lock);
        return gate.held;
    });
    // The test's reference goes while the handler is still stopped inside its log call, so the
    // handling has to keep the ad alive by itself.
    ad.reset();
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.dropped = true;
        gate.changed.notify_all();
    }
    // Checked only after the gate is open, and without ending the test, so that the capture is
    // still removed below. It points to `gate`, which lives on this stack.
    EXPECT_TRUE(held) << "no icon's failure was handled on its own thread";
    // The failure is still told, by the ad it belongs to.
    EXPECT_TRUE(PumpUntil([&] { return seen.failed == 1; }));
    ZQXDebug::SetCapture(nullptr, nullptr);
}

TEST_F(AdNetAdRequestTest, FullScreenTimeOutDefaultsToFiveSecondsAndIsKept) {
    // With the icons cached, no icon download comes between Start and the request to the ad
    // source.
    CacheIcons();
    server.Route("/ad_source.php", {200, "{}", "", true}); // the answer never comes
    Clock clock;
    std::shared_ptr<AdNetAd> ad = Start(AdNetAd::kFullScreen, CGSizeMake(320, 480));
    clock.Advance(10);
    ASSERT_TRUE(PumpUntil([&] { return ad->GetState() == AdNetAd::kWaitingForServer; }));
    EXPECT_EQ(5.0, ad->TimeoutInterval());
    // The default is also written to the stored settings. A missing value would read as 0 and fail
    // here.
    EXPECT_EQ(5.0f, AdNetUserDefaults::FloatForKey(AdNetAd::kTimeoutDefault).value_or(0));

    LogCapture log;
    // 10 + 4900 = 4910 ms after Start is short of the five seconds, and 200 more make 5110. The
    // run loop is turned once after each step so that a timer that is due can fire.
    clock.Advance(4900);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_FALSE(ad->HasTimedOut());
    clock.Advance(200);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_TRUE(ad->HasTimedOut());
    EXPECT_TRUE(ad->NeedsToFinishLoading());
    EXPECT_TRUE(log.Has("<AdNet> Ad request has timed out."));
    // The time-out is reported to the delegate as a failure, even though the state does not become
    // kFailed.
    EXPECT_EQ(1, int(reports.failed));
    EXPECT_EQ(AdNetAd::kWaitingForServer, ad->GetState()); // the request goes on

    // A stored value wins.
    AdNetUserDefaults::SetFloat(AdNetAd::kTimeoutDefault, 7.5f);
    std::shared_ptr<AdNetAd> next = Start(AdNetAd::kFullScreen, CGSizeMake(320, 480));
    clock.Advance(10);
    ASSERT_TRUE(PumpUntil([&] { return next->GetState() == AdNetAd::kWaitingForServer; }));
    EXPECT_EQ(7.5, next->TimeoutInterval());
}

} // namespace ad_net_ad_request_test
