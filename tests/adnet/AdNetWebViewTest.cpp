// The ad web view against the fake ad server's pages: the "loaded" event,
// the navigation decision, the "adnet" bridge (launch, open, closecanvas,
// log) with its trusted-page rule, failure messages, analytics visits.
#include "AdNetPageRig.h"

#include "AdNetAnalyticsData.h"
#include "AdNetOpener.h"
#include "AdNetWebView.h"
#include "CJSONDeserializer.h"
#include "UIAlertView.h"
#include "ZQXHttpExchange.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace ad_net_web_view_test {

using namespace adnetpages;
using adnetrig::PumpUntil;

// Records the pages a click asks for instead of showing them.
class PageRecorder : public AdNetLandingPages {
public:
    std::vector<std::string> shown;
    void DisplayBrowser(AdNetOpener& o) override { shown.push_back("browser " + o.GetFirstUrl().value_or("")); }
    // The player's settings are written into the recorded text, so a single comparison checks the
    // address, the controls and the orientations together.
    void DisplayVideoPlayer(AdNetOpener& o) override {
        shown.push_back("movie " + o.GetFirstUrl().value_or("") + " controls " + std::to_string(o.MovieControls()) +
                        " orientations " + std::to_string(o.AllowedOrientations()));
    }
};

// Records alerts and answers none.
class AlertRecorder : public PlatformDialogs {
public:
    std::vector<PlatformDialogRequest> shown;
    // Returns at once with a default answer, so no test waits for a button to be pressed.
    PlatformDialogAnswer Show(const PlatformDialogRequest& r) override {
        shown.push_back(r);
        return PlatformDialogAnswer();
    }
};

// Counts finished loads. The number only grows, so a waiting test compares it with the value it
// had before its request.
struct Finishes : AdNetWebViewListener {
    int finished = 0, failed = 0;
    void WebViewDidFinishLoad(AdNetWebView*) override { ++finished; }
};

// A page whose "adnet" object records the events it hears.
std::string Page(const std::string& title, const std::string& script = "") {
    // The "adnet" object is defined ahead of the extra script, in the same script element, so the
    // script can use it and the "loaded" event finds it in place. Data is kept for "loaded" only;
    // other events leave just their name in the list.
    return "<html><head><title>" + title +
           "</title></head><body><script>var events = []; var loadedData = null;"
           "var adnet = {onEvent: function(n, d) { events.push(n); if (n == 'loaded') loadedData = d; }};" +
           script + "</script></body></html>";
}

// The view loads real pages from the local server, while everything it would hand to the outside
// ends in a record: landing pages in pages, alerts in alerts, and opened addresses in the
// application's list.
class AdNetWebViewTest : public ::testing::Test {
protected:
    AdNetWebViewTest() : server(false) {}
    void SetUp() override {
        adnetrig::UseServer(server);
        AdNetLandingPages::SetCurrent(&pages);
        UIAlertView::SetPresenter(&alerts);
        // The "loaded" event reports this size, and its test expects 320 and 460.
        view = std::make_shared<AdNetWebView>(CGRectMake(0, 0, 320, 460));
        view->SetListener(&finishes);
        view->SetPubDelegate(&screen.wrapper);
    }
    void TearDown() override {
        // The view goes first, while its listener, the publisher's wrapper and the recorders are
        // all still in place.
        view.reset();
        UIAlertView::SetPresenter(nullptr);
        AdNetLandingPages::SetCurrent(nullptr);
        adnetrig::Settle();
    }
    // Loads path of the server and waits for it to finish.
    bool Load(const std::string& path) {
        // Taken before the request, so that only a load finishing after this point counts. This
        // lets a test load the same path twice and wait for each one. The result is false when the
        // wait gives up.
        const int before = finishes.finished;
        UIURLRequest r;
        r.url = server.URL(path);
        view->LoadRequest(r);
        return PumpUntil([&] { return finishes.finished > before; });
    }
    // Runs the loop a few cycles (script navigations start after their script).
    void Cycle() {
        for (int i = 0; i < 5; ++i)
            UIRunLoop::Main()->RunOnce(0);
    }
    // The application's list keeps growing and is not emptied between tests, so a test notes its
    // length first and then reads only what was added: with 3 before and 4 now, the result is the
    // last one. The min keeps the start inside the list.
    std::vector<std::string> OpenedSince(size_t before) {
        std::vector<std::string> all = UIApplication::SharedApplication()->OpenedURLs();
        return std::vector<std::string>(all.begin() + long(std::min(before, all.size())), all.end());
    }
    size_t Opened() { return UIApplication::SharedApplication()->OpenedURLs().size(); }
    // Sends a command the way an ad does, by a navigation from the page's own script. The command
    // is put between single quotes, so it must not contain one itself.
    void Bridge(const std::string& command) {
        view->StringByEvaluatingJavaScript("location.href = '" + command + "'");
        Cycle();
    }

    Screen screen;
    FakeAdServer server;
    PageRecorder pages;
    AlertRecorder alerts;
    Finishes finishes;
    std::shared_ptr<AdNetWebView> view;
};

TEST_F(AdNetWebViewTest, TheLoadedEventCarriesTheDeviceData) {
    server.Route("/lp.html", {200, Page("Landing"), "", false});
    ASSERT_TRUE(Load("/lp.html"));
    EXPECT_EQ("loaded", view->StringByEvaluatingJavaScript("events.join(',')"));
    // Script results come back as text, so the object is turned into JSON in the page and parsed
    // again here.
    const std::string data = view->StringByEvaluatingJavaScript("JSON.stringify(loadedData)");
    std::optional<SNValue> d = CJSONDeserializer::DeserializeAsDictionary(data, nullptr);
    ASSERT_TRUE(d) << data;
    EXPECT_EQ("20100908", d->Get("sdkVersion")->GetText());
    EXPECT_EQ(AdNetURLDownload::UserAgent(), d->Get("ua")->GetText());
    EXPECT_EQ("false", d->Get("portrait")->GetText()) << "landscape left";
    EXPECT_EQ(320, d->Get("width")->GetDouble());
    EXPECT_EQ(460, d->Get("height")->GetDouble());
    EXPECT_EQ(AdNetURLDownload::HashedISU(), d->Get("isu")->GetText());
    // Other events carry null.
    view->NotifyHtmlOfEvent("onScreen");
    EXPECT_EQ("loaded,onScreen", view->StringByEvaluatingJavaScript("events.join(',')"));
    EXPECT_EQ(server.Host().substr(7, server.Host().rfind(':') - 7), view->TrustedHost().value_or("?"));
}

TEST_F(AdNetWebViewTest, TheNavigationDecision) {
    struct Case {
        const char* url;
        bool load;        // the view loads it itself
        const char* went; // where it went instead: an opened URL, a page, or nothing
    };
    // A case that neither loads nor goes anywhere is dropped, as file: and sms: are. Of the video
    // site's addresses the watch and /v/ pages leave the ad while a user page loads in it, and an
    // itms: link leaves as https:. The clip loads in the view because the newer movie interface is
    // present; MovieLinksOnOlderSystems has the other branch.
    const Case cases[] = {
        {"file:///etc/passwd", false, ""},
        {"about:blank", true, ""},
        {"http://example.com/page.html", true, ""},
        {"https://www.youtube.com/watch?v=abc", false, "https://www.youtube.com/watch?v=abc"},
        {"http://youtube.com/v/abc", false, "http://youtube.com/v/abc"},
        {"http://www.youtube.com/user/abc", true, ""},
        {"http://itunes.apple.com/app/id1", false, "http://itunes.apple.com/app/id1"},
        {"itms://itunes.apple.com/app/id2", false, "https://itunes.apple.com/app/id2"},
        {"mailto:someone@example.com?subject=Hi", false, "mailto:someone@example.com?subject=Hi"},
        {"tel:555-0100", false, "tel:555-0100"},
        {"sms:555-0100", false, ""}, // not on the allow-list: nothing leaves
        {"http://example.com/clip.mp4", true, ""},
    };
    for (const Case& c : cases) {
        const size_t before = Opened();
        EXPECT_EQ(c.load, view->LaunchWithOpenerOrReturnYESForBrowser(c.url)) << c.url;
        const std::vector<std::string> opened = OpenedSince(before);
        // Looks at the first character: an empty text means that nothing may have been opened.
        if (*c.went)
            EXPECT_EQ(std::vector<std::string>{c.went}, opened) << c.url;
        else
            EXPECT_TRUE(opened.empty()) << c.url;
    }
    EXPECT_TRUE(pages.shown.empty());
}

// Without the newer movie interface a movie link plays in the opener's
// player (no controls, landscape); other pages still load.
TEST_F(AdNetWebViewTest, MovieLinksOnOlderSystems) {
    // The profile is shared, so the version is put back before the ASSERT below, which could
    // otherwise end the test with the old one still set.
    AdNetProfile::Shared().systemVersion = "3.1.3";
    // The ending is recognised in capitals and with a query behind it, while "mp4" as a folder
    // name two lines further down does not make a movie link.
    EXPECT_FALSE(view->LaunchWithOpenerOrReturnYESForBrowser("http://example.com/clip.MP4?x=1"));
    EXPECT_FALSE(view->LaunchWithOpenerOrReturnYESForBrowser("http://example.com/a/b.3gp"));
    EXPECT_TRUE(view->LaunchWithOpenerOrReturnYESForBrowser("http://example.com/mp4/page.html"));
    AdNetProfile::Shared().systemVersion = "3.2";
    ASSERT_EQ(2u, pages.shown.size());
    EXPECT_EQ("movie http://example.com/clip.MP4?x=1 controls 0 orientations 1", pages.shown[0]);
    EXPECT_EQ("movie http://example.com/a/b.3gp controls 0 orientations 1", pages.shown[1]);
}

TEST_F(AdNetWebViewTest, BridgeCommandsFromTheAdsPage) {
    // The page's function returns the opener's description as JSON text; the "open" command below
    // names this function in its "vars".
    server.Route("/lp.html", {200, Page("Landing", "function opener() { return JSON.stringify({a: 'url', u: "
                                                   "'http://example.com/offer'}); }"),
                              "", false});
    ASSERT_TRUE(Load("/lp.html"));
    LogCapture log;
    // launch: a web page opens the in-ad browser, a watch page the video site.
    Bridge("adnet://launch?url=http%3A%2F%2Fexample.com%2Fmore");
    // Noted only now because the first launch went to the in-ad browser, which adds nothing to the
    // application's list.
    size_t before = Opened();
    Bridge("adnet://launch?url=http%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3Dq");
    EXPECT_EQ(std::vector<std::string>{"http://www.youtube.com/watch?v=q"}, OpenedSince(before));
    // open: the page's script gives the opener's JSON.
    Bridge("adnet://open?vars=opener()");
    // The watch page is not among these two: it left through the application instead.
    ASSERT_EQ(2u, pages.shown.size());
    EXPECT_EQ("browser http://example.com/more", pages.shown[0]);
    EXPECT_EQ("browser http://example.com/offer", pages.shown[1]);
    // log, an unknown command, a launch without url, an open that gives nothing.
    before = Opened();
    for (const char* c : {"adnet://log?string=hello", "adnet://frobnicate", "adnet://launch", "adnet://open?vars=undefined"})
        Bridge(c);
    EXPECT_EQ(2u, pages.shown.size());
    EXPECT_EQ(before, Opened());
    // None of them was loaded: the page stays.
    EXPECT_EQ(server.URL("/lp.html"), view->URL());
    // Still the one load from the start. A command is caught as a navigation and never becomes a
    // page load.
    EXPECT_EQ(1, finishes.finished);
}

// "launch" and "open" come only from pages on the ad's own host.
TEST_F(AdNetWebViewTest, PagesElsewhereCannotLaunch) {
    server.Route("/lp.html", {200, Page("Landing"), "", false});
    // Noted before the first page, so the check at the end covers the whole test.
    size_t before = Opened();
    view->LoadHTMLString(Page("Early"), server.URL("/early.html"));
    ASSERT_TRUE(Load("/lp.html"));
    // The page offers a working opener function, so "open" could succeed here; only the page's
    // host stands in its way.
    view->LoadHTMLString(Page("Elsewhere", "function opener() { return '{\"a\":\"app\",\"u\":\"http://x.example/\"}'; }"),
                         "http://elsewhere.example/page.html");
    LogCapture log;
    Bridge("adnet://launch?url=http%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3Dq");
    Bridge("adnet://open?vars=opener()");
    Bridge("adnet://launch?url=http%3A%2F%2Fexample.com%2Fmore");
    EXPECT_EQ(before, Opened());
    // The commands would leave by different ways, the application's list for the video site and
    // the landing pages for the browser, so both must stay empty.
    EXPECT_TRUE(pages.shown.empty());
    // The log shows that the command arrived and was refused. Without this check, a command that
    // got lost would pass as well.
    EXPECT_NE(std::string::npos, log.Joined().find("<AdNet> \"launch\" refused: the page is not on the ad's own site"))
        << log.Joined();
    EXPECT_NE(std::string::npos, log.Joined().find("<AdNet> \"open\" refused"));
}

TEST_F(AdNetWebViewTest, CloseCanvasClosesThePresentingPage) {
    server.Route("/lp.html", {200, Page("Canvas"), "", false});
    auto page = std::make_shared<AdNetModalViewController>();
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    // Lets the page finish coming up, so that the close starts from a page fully on the screen.
    screen.Run(1000);
    // The view closes the page it is given here, so this has to be set before the command arrives.
    view->SetAdnetViewController(page.get());
    ASSERT_TRUE(Load("/lp.html"));
    Bridge("adnet://closecanvas");
    screen.Run(1000);
    // The publisher hears one full round of notices, in this order and each of them once.
    EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
    EXPECT_EQ(server.URL("/lp.html"), view->URL()) << "never loaded";
}

TEST_F(AdNetWebViewTest, FailureMessages) {
    struct Case {
        const char* domain;
        int code;
        const char* message; // "" shows nothing
    };
    const char* kURL = "NSURLErrorDomain";
    // The message depends on the domain and the code together, and several codes share one text.
    // The last two rows give an empty message, for which no alert is shown.
    const Case cases[] = {
        {kURL, -1200, "That page is not secure."},           {kURL, -1204, "That page is not secure."},
        {kURL, -1103, "That page is too large to load."},    {kURL, -1100, "That file can't be displayed."},
        {kURL, -1101, "That file can't be displayed."},      {kURL, -3003, "That file can't be displayed."},
        {kURL, -1000, "That page is not supported."},        {kURL, -1002, "That page is not supported."},
        {kURL, -1001, "Couldn't connect to that page."},     {kURL, -1004, "Couldn't connect to that page."},
        {kURL, -1009, "Couldn't connect to that page."},     {kURL, -2000, "Couldn't connect to that page."},
        {kURL, -1003, "That page could not be loaded."},     {kURL, -1007, "That page could not be loaded."},
        {kURL, -999, ""},                                    {"WebKitErrorDomain", 102, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, AdNetWebView::FailureMessage({c.domain, c.code, ""})) << c.code;

    // A page that cannot be reached: the alert, once per failure.
    LogCapture log;
    std::string url;
    {
        // This server lives only inside the block. Its address is taken while it runs, and once it
        // is gone nothing answers there, which makes the load fail for real.
        FakeAdServer gone(false);
        url = gone.URL("/lp.html");
    }
    UIURLRequest r;
    r.url = url;
    view->LoadRequest(r);
    // Waits for the alert and not through Load, because a failed load does not raise the count of
    // finished ones.
    ASSERT_TRUE(PumpUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_EQ("Problem Loading Page", alerts.shown[0].title);
    EXPECT_EQ("Couldn't connect to that page.", alerts.shown[0].message);
    EXPECT_EQ(std::vector<std::string>{"OK"}, alerts.shown[0].buttons);
    EXPECT_NE(std::string::npos, log.Joined().find("<AdNet> Warning: Couldn't connect to that page."));
}

// Each page recorded once in a row; a reload of the same page is not a visit.
TEST_F(AdNetWebViewTest, AnalyticsVisits) {
    server.Route("/ad_source.php", {200, "", "", false});
    server.Route("/lp.html", {200, Page("Offer"), "", false});
    server.Route("/two.html", {200, Page(""), "", false});
    // The last argument sends this recorder's posts to the fake server.
    auto analytics = std::make_shared<AdNetAnalyticsData>(std::string("7"), "pub", std::string("http://advertiser.example"),
                                                          server.Host());
    view->SetAnalytics(analytics);
    ASSERT_TRUE(Load("/lp.html"));
    ASSERT_TRUE(Load("/lp.html"));
    ASSERT_TRUE(Load("/two.html"));
    // Three loads but two visits, since the second load repeated the page before it. The count is
    // kept by the recorder itself and can be read before the posts arrive.
    EXPECT_EQ(2, analytics->VisitsRecorded());
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/ad_source.php").size() == 2; }));
    const std::vector<std::string> posts = server.RequestsTo("/ad_source.php");
    EXPECT_NE(std::string::npos, FakeAdServer::Body(posts[0]).find("title"));
    EXPECT_NE(std::string::npos, FakeAdServer::Body(posts[0]).find("Offer"));
    EXPECT_EQ(std::string::npos, FakeAdServer::Body(posts[1]).find("title")) << "an untitled page has no title";
}

} // namespace ad_net_web_view_test
