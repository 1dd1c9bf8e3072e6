// The landing pages against the fake ad server: clicks of kind "url",
// "screen", "canvas" and "call" open their pages over the host; the
// full-screen page's close button, content centring and reload; the
// browser's bars; the canvas page's contract with its "cb" function and
// "adnet://closecanvas"; a canvas stacked over a page.
#include "AdNetPageRig.h"

#include "AdNetBrowserController.h"
#include "AdNetCanvasController.h"
#include "AdNetOpener.h"
#include "AdNetWebViewController.h"
#include "CJSONDeserializer.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIButton.h"
#include "UIToolbar.h"

#include <gtest/gtest.h>

using namespace adnetpages;
using adnetrig::PumpUntil;

namespace {

class AlertAnswers : public PlatformDialogs {
public:
    std::vector<PlatformDialogRequest> shown;
    int button = -1;
    PlatformDialogAnswer Show(const PlatformDialogRequest& r) override {
        shown.push_back(r);
        PlatformDialogAnswer a;
        a.button = button;
        return a;
    }
};

// The canvas fixture page: the bridge's "adnet" object and "cb", which
// keeps its arguments.
std::string CanvasPage(bool withAdnet = true) {
    return std::string("<html><head><title>Canvas</title></head><body><script>var got = null;") +
           (withAdnet ? "var adnet = {onEvent: function(n, d) {}};" : "") +
           "function cb(url, title) { got = [url, title]; }</script></body></html>";
}

std::string Page(const std::string& title, const std::string& body = "") {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

class AdNetLandingPagesTest : public ::testing::Test {
protected:
    AdNetLandingPagesTest() : server(false) {}
    void SetUp() override {
        adnetrig::UseServer(server);
        adnetrig::CacheIcons();
        UIAlertView::SetPresenter(&alerts);
    }
    void TearDown() override {
        UIAlertView::SetPresenter(nullptr);
        screen.Run(2000);
        adnetrig::Settle();
    }
    std::shared_ptr<AdNetOpener> Opener(const std::string& json) {
        std::shared_ptr<AdNetOpener> o = AdNetOpener::CreateWithJSON(json, &screen.wrapper);
        EXPECT_TRUE(o) << json;
        return o;
    }
    // Waits for the page's web view to finish loading, then for its start
    // animation.
    bool Shown(AdNetWebViewController* page) {
        const bool loaded = PumpUntil([&] { return page->Loaded() && !page->WebView()->IsLoading(); });
        screen.Run(1000);
        return loaded;
    }
    AdNetWebViewController* OnScreen() {
        return dynamic_cast<AdNetWebViewController*>(AdNetModalHelper::OnScreenModalViewController());
    }
    void Portrait(double w, double h) {
        UIApplication* app = UIApplication::SharedApplication();
        app->SetScreenBounds(CGRectMake(0, 0, w, h));
        app->SetStatusBarOrientation(UIApplication::kPortrait);
        screen.window->SetFrame(CGRectMake(0, 0, w, h));
    }

    Screen screen;
    FakeAdServer server;
    AlertAnswers alerts;
};

} // namespace

TEST_F(AdNetLandingPagesTest, ClicksOpenTheirPagesOverTheHost) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    struct Case {
        const char* action;
        bool controller;
        const char* kind;
    };
    for (const Case c : {Case{"url", true, "browser"}, Case{"screen", true, "full screen"},
                         Case{"canvas", true, "canvas"}, Case{"url", false, "browser"},
                         Case{"screen", false, "full screen"}, Case{"canvas", false, "canvas"}}) {
        SCOPED_TRACE(std::string(c.action) + (c.controller ? " over the controller" : " in a window"));
        screen.host.validController = c.controller;
        screen.host.notices.clear();
        std::shared_ptr<AdNetOpener> o =
            Opener(std::string("{\"a\":\"") + c.action + "\",\"u\":\"" + server.URL("/offer.html") + "\"}");
        o->Open();
        ASSERT_EQ(1u, o->Controllers().size());
        auto* page = dynamic_cast<AdNetWebViewController*>(o->Controllers()[0].get());
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(std::string(c.kind) == "browser", dynamic_cast<AdNetBrowserController*>(page) != nullptr);
        EXPECT_EQ(std::string(c.kind) == "canvas", dynamic_cast<AdNetCanvasController*>(page) != nullptr);
        ASSERT_TRUE(Shown(page));
        EXPECT_EQ(page, OnScreen());
        EXPECT_EQ("willPresent didPresent ", screen.host.notices);
        EXPECT_EQ(c.controller, page->ModalHelper()->HasValidViewController());
        EXPECT_TRUE(page->WebView()->IsDescendantOf(screen.window.get()));
        page->RelinquishScreen();
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
        EXPECT_TRUE(screen.window->Subviews().empty());
    }
}

TEST_F(AdNetLandingPagesTest, ACallClickAsksBeforeDialling) {
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"call\",\"u\":\"tel:555-0100\",\"p\":\"1\"}");
    o->Open();
    ASSERT_EQ(1u, alerts.shown.size());
    EXPECT_EQ("Call 555-0100?", alerts.shown[0].title);
}

TEST_F(AdNetLandingPagesTest, TheCloseButtonOfAFullScreenPage) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "sc 1" : "no sc");
        screen.host.notices.clear();
        std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"screen\",\"u\":\"" + server.URL("/offer.html") + "\"" +
                                                (close ? ",\"sc\":1,\"co\":[10,20]" : "") + "}");
        o->Open();
        auto* page = static_cast<AdNetWebViewController*>(o->Controllers()[0].get());
        ASSERT_TRUE(Shown(page));
        EXPECT_EQ(server.URL("/offer.html") + (close ? "#sdk_close" : ""), page->WebView()->URL());
        ASSERT_EQ(close, page->CloseButton() != nullptr);
        if (!close) {
            page->RelinquishScreen();
            screen.Run(1000);
            continue;
        }
        EXPECT_EQ(CGRectMake(10, 20, 4, 2), page->CloseButton()->Frame()) << "the cached picture's size";
        // A press on it closes the page.
        const CGPoint at = page->CloseButton()->ToWindow().Apply(CGPointMake(2, 1));
        screen.window->SendTouch(0, at);
        screen.window->SendTouch(2, at);
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
    }
}

TEST_F(AdNetLandingPagesTest, ContentIsCentredAtItsSize) {
    Portrait(320, 460);
    screen.host.validController = false;
    auto page = AdNetWebViewController::Create(false);
    page->SetContentSize(CGSizeMake(300, 250));
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    EXPECT_EQ(CGRectMake(10, 105, 300, 250), page->WebView()->Frame());
    // The spinner sits in the middle until the first load.
    EXPECT_EQ(CGRectMake(150, 220, 20, 20), page->LoadingSpinner()->Frame());
    page->RelinquishScreen();
    screen.Run(1000);
}

// Prefetched at once ("pf"), the page finishes loading at the screen's
// size; shown at another it loads again, unseen until that load is done.
TEST_F(AdNetLandingPagesTest, APrefetchedPageLoadsAgainAtItsShownSize) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"screen\",\"pf\":1,\"u\":\"" + server.URL("/offer.html") + "\"}");
    ASSERT_NE(nullptr, o->WebViewController());
    AdNetWebViewController* page = o->WebViewController().get();
    ASSERT_TRUE(PumpUntil([&] { return page->Loaded(); }));
    EXPECT_EQ(1u, server.RequestsTo("/offer.html").size());
    o->Open();
    EXPECT_EQ(0.0, page->WebView()->Alpha());
    screen.Run(1000);
    EXPECT_EQ("willPresent ", screen.host.notices) << "the start waits for the new load";
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/offer.html").size() == 2 && !page->WebView()->IsLoading(); }));
    screen.Run(1000);
    EXPECT_EQ(1.0, page->WebView()->Alpha());
    EXPECT_EQ("willPresent didPresent ", screen.host.notices);
    EXPECT_EQ(1u, o->Controllers().size());
    page->RelinquishScreen();
}

TEST_F(AdNetLandingPagesTest, TheBrowsersBars) {
    Portrait(320, 300);
    server.Route("/offer.html", {200, Page("Offer", "<a href=\"/more.html\">more</a>"), "", false});
    server.Route("/more.html", {200, Page("More"), "", false});
    screen.host.validController = false;
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"url\",\"u\":\"" + server.URL("/offer.html") + "\"}");
    o->Open();
    auto* page = static_cast<AdNetBrowserController*>(o->Controllers()[0].get());
    EXPECT_EQ(30, page->BarHeight());
    EXPECT_EQ(CGRectMake(0, 30, 320, 240), page->WebView()->Frame());
    EXPECT_EQ(CGRectMake(0, 270, 320, 30), page->BottomToolbar()->Frame());
    // While loading: stop, no title, the spinner in the top bar.
    ASSERT_TRUE(page->WebView()->IsLoading());
    EXPECT_EQ(UIBarButtonItem::kStop, page->BottomToolbar()->Items()[4].system);
    EXPECT_EQ("", page->TopToolbar()->Title());
    EXPECT_NE(nullptr, page->Spinner());
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(UIBarButtonItem::kRefresh, page->BottomToolbar()->Items()[4].system);
    EXPECT_EQ("Offer", page->TopToolbar()->Title());
    EXPECT_EQ(nullptr, page->Spinner());
    EXPECT_FALSE(page->BottomToolbar()->Items()[0].enabled);
    // A followed link: back is enabled, and goes back.
    page->WebView()->ClickLink("/more.html");
    ASSERT_TRUE(PumpUntil([&] { return page->TopToolbar()->Title() == "More"; }));
    EXPECT_TRUE(page->BottomToolbar()->Items()[0].enabled);
    page->BottomToolbar()->ButtonAt(0)->SendActions();
    ASSERT_TRUE(PumpUntil([&] { return page->TopToolbar()->Title() == "Offer"; }));
    EXPECT_TRUE(page->BottomToolbar()->Items()[2].enabled) << "forward";
    // The action sheet: launch the page outside, or mail its link.
    const size_t before = UIApplication::SharedApplication()->OpenedURLs().size();
    alerts.button = 0;
    page->BottomToolbar()->ButtonAt(6)->SendActions();
    alerts.button = 1;
    page->SystemAction();
    alerts.button = 2;
    page->SystemAction();
    ASSERT_EQ(3u, alerts.shown.size());
    EXPECT_EQ((std::vector<std::string>{"Launch Safari", "Email link", "Cancel"}), alerts.shown[0].buttons);
    std::vector<std::string> opened = UIApplication::SharedApplication()->OpenedURLs();
    opened.erase(opened.begin(), opened.begin() + long(before));
    EXPECT_EQ((std::vector<std::string>{server.URL("/offer.html"),
                                        "mailto:?subject=Offer&body=" + AdNetURLDownload::EncodeURL(server.URL("/offer.html"))}),
              opened);
    // Done closes it.
    page->TopToolbar()->ButtonAt(0)->SendActions();
    screen.Run(1000);
    EXPECT_EQ(nullptr, OnScreen());
}

// The canvas page gets the target and title through cb(), escaped so that
// no title breaks out of its string.
TEST_F(AdNetLandingPagesTest, TheCanvasPageGetsTheTargetAndTitle) {
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    const std::string titles[] = {"Plain", "It's here", "back\\slash\\", "two\nlines\r", "\\'); got = 'x'; ('",
                                  "para\xE2\x80\xA8graph"};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        SNValue dict = SNValue::Dict();
        dict.Set("a", SNValue::Text("canvas"));
        dict.Set("u", SNValue::Text("http://example.com/it's"));
        dict.Set("title", SNValue::Text(title));
        std::shared_ptr<AdNetOpener> o = AdNetOpener::CreateWithDictionary(dict, &screen.wrapper);
        o->Open();
        auto* page = static_cast<AdNetCanvasController*>(o->Controllers()[0].get());
        ASSERT_TRUE(Shown(page));
        const std::string got = page->WebView()->StringByEvaluatingJavaScript("JSON.stringify(got)");
        std::optional<SNValue> args = CJSONDeserializer::DeserializeAsArray(got, nullptr);
        ASSERT_TRUE(args) << got;
        ASSERT_EQ(2u, args->Items().size()) << got;
        EXPECT_EQ("http://example.com/it's#sdk", args->Items()[0].GetText());
        EXPECT_EQ(title, args->Items()[1].GetText());
        // The page closes itself through the bridge.
        page->WebView()->StringByEvaluatingJavaScript("location.href = 'adnet://closecanvas'");
        screen.Run(1000);
        EXPECT_EQ(nullptr, OnScreen());
    }
}

// It closes inside its start animation, before it was ever announced.
TEST_F(AdNetLandingPagesTest, ACanvasThatIsNotTheAdNetworksOrDoesNotLoadCloses) {
    screen.host.validController = false;
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "no adnet object" : "not reachable");
        screen.host.notices.clear();
        std::string staticHost = server.Host();
        if (kind == 0) {
            server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(false), "", false});
        } else {
            FakeAdServer gone(false);
            staticHost = gone.Host();
        }
        AdNetProfile::Shared().staticHost = staticHost;
        std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"canvas\",\"u\":\"http://example.com/\"}");
        o->Open();
        auto* page = static_cast<AdNetCanvasController*>(o->Controllers()[0].get());
        ASSERT_TRUE(PumpUntil([&] { return !page->TransitioningOnScreen(); }));
        screen.Run(1000);
        if (kind == 0) {
            EXPECT_EQ("null", page->WebView()->StringByEvaluatingJavaScript("JSON.stringify(got)"));
        }
        EXPECT_EQ(nullptr, OnScreen());
        EXPECT_EQ("willPresent willDismiss didDismiss ", screen.host.notices);
        EXPECT_EQ(0.0, page->CommandeerTime());
        EXPECT_TRUE(screen.window->Subviews().empty());
        EXPECT_TRUE(alerts.shown.empty()) << "closing says enough";
    }
    AdNetProfile::Shared().staticHost = server.Host();
}

TEST_F(AdNetLandingPagesTest, ACanvasStaysOpenWhenALaterLoadFails) {
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"canvas\",\"u\":\"http://example.com/\"}");
    o->Open();
    auto* page = static_cast<AdNetCanvasController*>(o->Controllers()[0].get());
    ASSERT_TRUE(Shown(page));
    std::string gone;
    {
        FakeAdServer closed(false);
        gone = closed.URL("/next.html");
    }
    page->WebView()->StringByEvaluatingJavaScript("location.href = '" + gone + "'");
    ASSERT_TRUE(PumpUntil([&] { return !alerts.shown.empty(); }));
    screen.Run(1000);
    EXPECT_EQ(page, OnScreen());
    page->RelinquishScreen();
}

TEST_F(AdNetLandingPagesTest, TheCanvasSitsInTheMiddleOfThePortraitScreen) {
    Portrait(320, 480);
    screen.host.validController = false;
    auto page = AdNetCanvasController::Create(false);
    page->CommandeerScreenFromAdView(nullptr, 1, &screen.wrapper);
    EXPECT_EQ(CGRectMake(0, 92.5, 320, 295), page->WebView()->Frame());
    page->RelinquishScreen();
    screen.Run(1000);
}

// A canvas opened from a browser on screen is presented from it; the host
// hears of the stack once.
TEST_F(AdNetLandingPagesTest, ACanvasOverABrowser) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    std::shared_ptr<AdNetOpener> browser = Opener("{\"a\":\"url\",\"u\":\"" + server.URL("/offer.html") + "\"}");
    browser->Open();
    auto* below = static_cast<AdNetWebViewController*>(browser->Controllers()[0].get());
    ASSERT_TRUE(Shown(below));
    std::shared_ptr<AdNetOpener> canvas = Opener("{\"a\":\"canvas\",\"u\":\"http://example.com/\"}");
    canvas->Open();
    auto* top = static_cast<AdNetWebViewController*>(canvas->Controllers()[0].get());
    ASSERT_TRUE(Shown(top));
    EXPECT_EQ(below, top->ModalHelper()->PreviousAdNetModalViewController());
    EXPECT_EQ(top, OnScreen());
    top->WebView()->StringByEvaluatingJavaScript("location.href = 'adnet://closecanvas'");
    screen.Run(1000);
    EXPECT_EQ(below, OnScreen());
    EXPECT_EQ("willPresent didPresent ", screen.host.notices);
    below->RelinquishScreen();
    screen.Run(1000);
    EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
}
