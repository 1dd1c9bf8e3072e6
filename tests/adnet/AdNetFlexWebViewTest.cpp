// The web element of rich ads against the fake ad server's pages: the data
// handed to "adnet.init", the "ready" answer and its time-out, the events
// its page hears, the movie commands and the clicks it may not make.
#include "AdNetDelegateWrapper.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetFlexRig.h"
#include "AdNetFlexWebView.h"
#include "AdNetMovieView.h"
#include "AdNetRig.h"
#include "UIApplication.h"

#include <gtest/gtest.h>

namespace ad_net_flex_web_view_test {

using namespace adnetrig;
using flexrig::Markup;

const int64_t kStart = 9000000;

// A page whose "adnet" object records what it hears and answers init
// with reply (script).
std::string Page(const std::string& reply) {
    return "<html><head><title>Ad</title></head><body><script>var events = []; var inited = null;"
           "var adnet = {onEvent: function(n, d) { events.push(n); },"
           "init: function(d, s) { inited = JSON.stringify([d, s]); " +
           reply + " }};</script></body></html>";
}

class AdNetFlexWebViewTest : public ::testing::Test {
protected:
    AdNetFlexWebViewTest() : server(false) {}
    void SetUp() override {
        UseServer(server);
        ZQXMainThread::Static()->BindCurrentThread();
        server.Route("/ready.html", {200, Page("location.href = 'adnet://ready?success=true';"), "", false});
        server.Route("/refuse.html", {200, Page("location.href = 'adnet://ready?success=no';"), "", false});
        server.Route("/silent.html", {200, Page(""), "", false});
        server.Route("/clip.mp4", {200, flexrig::MovieBytes(1000, 2000), "", false});
    }
    void TearDown() override {
        ad.reset();
        Settle();
    }

    AdNetFlexWebView* Build(const std::string& element, const std::string& more = "") {
        ad = AdNetFlexAd::Create(Markup(R"({"v":[)" + more + R"({"t":"wv","f":[0,0,320,48],)" + element + "}]}"),
                                 &reports, &wrapper, CGRectMake(0, 0, 320, 48));
        const auto& views = ad->ContainerView()->Subviews();
        return views.empty() ? nullptr : dynamic_cast<AdNetFlexWebView*>(views.back().get());
    }
    std::string Url(const std::string& path) { return "\"u\":\"" + server.URL(path) + "\""; }
    void At(int64_t ms) {
        ZQXDate::SetFixedTime(kStart + ms);
        UIRunLoop::Main()->RunOnce(0);
    }
    void Bridge(AdNetFlexWebView* web, const std::string& command) {
        web->StringByEvaluatingJavaScript("location.href = '" + command + "'");
        flexrig::Drain();
    }

    ZQXScopedClock clock{kStart};
    FakeAdServer server;
    Host host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    flexrig::Reports reports;
    std::shared_ptr<AdNetFlexAd> ad;
};

TEST_F(AdNetFlexWebViewTest, APageWithDataIsReadyWhenItSaysSo) {
    AdNetFlexWebView* web = Build(Url("/ready.html") + R"(,"d":{"offer":"ten"})");
    ASSERT_NE(nullptr, web);
    EXPECT_EQ(1, ad->DownloadCount());
    ASSERT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    EXPECT_TRUE(web->DataProcessed());
    EXPECT_FALSE(web->AwaitingResponse());
    EXPECT_EQ(R"([{"offer":"ten"},{"ptc":[1,1,1,1],"stc":[1,1,1,1],"bgc":[0.44313725490196076,0.5137254901960784,0)"
              R"(.6313725490196078,1]}])",
              web->StringByEvaluatingJavaScript("inited"));
    EXPECT_EQ("loaded", web->StringByEvaluatingJavaScript("events.join(',')"));
    // "ready" again reports nothing more.
    Bridge(web, "adnet://ready?success=true");
    At(60000);
    flexrig::Drain();
    EXPECT_EQ(1, reports.loaded);
    EXPECT_EQ(0, reports.failed);
    EXPECT_EQ(0, ad->DownloadCount());
}

TEST_F(AdNetFlexWebViewTest, ReadyOtherThanTrueOrNoAnswerFailsTheAd) {
    AdNetFlexWebView* web = Build(Url("/refuse.html") + R"(,"d":{})");
    ASSERT_NE(nullptr, web);
    ASSERT_TRUE(PumpUntil([&] { return reports.failed == 1; }));
    EXPECT_FALSE(web->AwaitingResponse());

    // A page that never answers fails 10 s after its data was handed over.
    reports = flexrig::Reports();
    web = Build(Url("/silent.html") + R"(,"d":{"a":1})");
    ASSERT_TRUE(PumpUntil([&] { return web->WebViewHasLoaded(); }));
    EXPECT_TRUE(web->AwaitingResponse());
    At(9999);
    flexrig::Drain();
    EXPECT_EQ(0, reports.failed);
    At(10000);
    ASSERT_TRUE(PumpUntil([&] { return reports.failed == 1; }));
    EXPECT_EQ(0, reports.loaded);
}

// Without data a page is ready when it has loaded; HTML handed over is
// ready at once; a page that cannot load fails the ad.
TEST_F(AdNetFlexWebViewTest, PagesWithoutDataAndHtmlStrings) {
    AdNetFlexWebView* web = Build(Url("/silent.html"));
    ASSERT_NE(nullptr, web);
    ASSERT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    EXPECT_EQ("null", web->StringByEvaluatingJavaScript("String(inited)"));

    reports = flexrig::Reports();
    web = Build(R"("html":"<html><body><script>var adnet = {init: function() {}};</script></body></html>","base":")" +
                server.URL("/") + "\"");
    ASSERT_NE(nullptr, web);
    EXPECT_EQ(0, ad->DownloadCount());
    At(100);
    flexrig::Drain();
    EXPECT_EQ(1, reports.loaded);

    reports = flexrig::Reports();
    Build(R"("u":"http://127.0.0.1:1/nothing.html")");
    ASSERT_TRUE(PumpUntil([&] { return reports.failed == 1; }));

    // A "u" that is no text, or neither "u" nor "html": no element.
    EXPECT_EQ(nullptr, Build(R"("u":5)"));
    EXPECT_EQ(nullptr, Build(R"("base":"x")"));
}

// The page hears the ad's events, drives its movie, and opens nothing
// while a landing page is up.
TEST_F(AdNetFlexWebViewTest, EventsMovieCommandsAndBlockedClicks) {
    AdNetFlexWebView* web = Build(Url("/silent.html"), "{\"t\":\"m\"," + Url("/clip.mp4") + "},");
    ASSERT_NE(nullptr, web);
    ASSERT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    AdNetMovieView* movie = ad->MovieView();
    ASSERT_NE(nullptr, movie);
    // The movie comes first in the tree, so it starts before the page hears
    // it is on screen.
    ad->ContainerView()->RecordFirstRenderIfNecessary();
    EXPECT_EQ("loaded,movie.started,movie.playing,onScreen", web->StringByEvaluatingJavaScript("events.join(',')"));
    web->StringByEvaluatingJavaScript("events = []");
    Bridge(web, "adnet://movie?action=pause");
    Bridge(web, "adnet://movie?action=stop");
    Bridge(web, "adnet://movie?action=spin");
    EXPECT_EQ("movie.paused,movie.stopped,movie.finished", web->StringByEvaluatingJavaScript("events.join(',')"));
    web->StringByEvaluatingJavaScript("events = []");
    Bridge(web, "adnet://movie?action=new&url=" + server.URL("/clip.mp4") + "&remove=");
    ASSERT_TRUE(PumpUntil([&] { return movie->Started(); }));
    EXPECT_TRUE(movie->RemoveOnCompletion());
    At(2000);
    EXPECT_EQ(0, movie->Alpha());
    EXPECT_EQ("movie.playing,movie.started,movie.stopped,movie.finished",
              web->StringByEvaluatingJavaScript("events.join(',')"));

    web->StringByEvaluatingJavaScript("events = []");
    ad->WillPresentFullScreenModal();
    EXPECT_TRUE(web->PreventClicks());
    ad->DidPresentFullScreenModal();
    ad->WillDismissFullScreenModal();
    ad->DidDismissFullScreenModal();
    EXPECT_FALSE(web->PreventClicks());
    ad->ApplicationWillTerminate();
    EXPECT_TRUE(web->PreventClicks());
    EXPECT_EQ("landingPageWillAppear,landingPageDidAppear,landingPageWillDisappear,landingPageDidDisappear,"
              "applicationWillTerminate",
              web->StringByEvaluatingJavaScript("events.join(',')"));
    const size_t opened = UIApplication::SharedApplication()->OpenedURLs().size();
    Bridge(web, "adnet://launch?url=" + std::string("itms-apps://store.test/app"));
    EXPECT_EQ(opened, UIApplication::SharedApplication()->OpenedURLs().size());
}

// Nothing times a rich ad out before its page's data is handed over: a
// page that never finishes loading leaves the ad building (state 6).
TEST_F(AdNetFlexWebViewTest, APageThatNeverFinishesLeavesTheAdBuilding) {
    ZQXDate::RestoreClock(); // the request's own steps run on the real clock
    CacheIcons();
    server.Route("/forever.html", {200, "", "", true});
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/x") + "\",\"6\":\"url\",\"markup\":{\"v\":[{\"t\":\"wv\"," +
                      Url("/forever.html") + ",\"d\":{}}]}}",
                  "", false});
    Reports adReports;
    std::shared_ptr<AdNetAd> rich = AdNetAd::Create(AdNetAd::kBanner);
    rich->SetSize(CGSizeMake(320, 48));
    rich->SetDelegate(&wrapper);
    rich->SetAdDelegate(&adReports);
    rich->Request();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/forever.html").size() == 1; }));
    ZQXDate::SetFixedTime(ZQXDate::NowTime() + 3600 * 1000);
    flexrig::Drain();
    EXPECT_EQ(AdNetAd::kBuildingFlexAd, rich->GetState());
    EXPECT_EQ(0, adReports.Ends());
    rich.reset();
}

} // namespace ad_net_flex_web_view_test
