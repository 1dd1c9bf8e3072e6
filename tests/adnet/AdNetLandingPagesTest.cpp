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
#include "MFMailComposeViewController.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIButton.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "ZQXImage.h"
#include "UIToolbar.h"

#include <gtest/gtest.h>

namespace ad_net_landing_pages_test {

using namespace adnetpages;
using adnetrig::PumpUntil;

// Takes the place of the platform's dialogs through UIAlertView::SetPresenter. Show() records a
// copy of the request and answers at once with the button chosen beforehand, so a test sets its
// answer first and reads the dialog's text afterwards.
class AlertAnswers : public PlatformDialogs {
public:
    std::vector<PlatformDialogRequest> shown;
    // Index handed back for each dialog until a test changes it. In the browser's action sheet 0
    // is "Launch Safari", 1 "Email link" and 2 "Cancel", the order of the buttons in the request.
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
    // "got" starts as null and is assigned in cb(), so a test that reads "null" from it knows cb()
    // never ran. Leaving out "adnet" gives a page that loads well but which the canvas must not
    // take for its own.
    return std::string("<html><head><title>Canvas</title></head><body><script>var got = null;") +
           (withAdnet ? "var adnet = {onEvent: function(n, d) {}};" : "") +
           "function cb(url, title) { got = [url, title]; }</script></body></html>";
}

// Title and body go into the markup as they are, so a caller has to pass text that is already
// valid HTML.
std::string Page(const std::string& title, const std::string& body = "") {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Opens landing pages from click JSON over a simulated screen. Pages load over real local
// connections, which PumpUntil waits for, while animations and time-outs follow the screen's
// clock, which Run() and Advance() move. A test therefore waits for the load first and then runs
// the clock.
class AdNetLandingPagesTest : public ::testing::Test {
protected:
    AdNetLandingPagesTest() : server(false) {}
    void SetUp() override {
        adnetrig::UseServer(server);
        adnetrig::CacheIcons();
        // UIAlertView is given the plain address of a member, so the presenter has to be taken
        // back before the fixture is destroyed; TearDown does that first.
        UIAlertView::SetPresenter(&alerts);
    }
    void TearDown() override {
        UIAlertView::SetPresenter(nullptr);
        // Some tests end right after RelinquishScreen(). This lets such a page finish leaving
        // while the window, the host and the server it uses still exist.
        screen.Run(2000);
        adnetrig::Settle();
    }
    // Keep the returned opener for as long as its page is in use: the tests reach the page as a
    // raw pointer taken from Controllers(). JSON that makes no opener is reported here with its
    // text.
    std::shared_ptr<AdNetOpener> Opener(const std::string& json) {
        std::shared_ptr<AdNetOpener> o = AdNetOpener::CreateWithJSON(json, &screen.wrapper);
        EXPECT_TRUE(o) << json;
        return o;
    }
    // Waits for the page's web view to finish loading, then for its start
    // animation.
    bool Shown(AdNetWebViewController* page) {
        // Loaded() alone would also hold for a page that has loaded once and is loading again, so
        // the web view must be idle as well. A wait that runs out gives false, which the callers
        // assert on.
        const bool loaded = PumpUntil([&] { return page->Loaded() && !page->WebView()->IsLoading(); });
        screen.Run(1000);
        return loaded;
    }
    // Null means either that no modal page is up or that the one on top is not a landing page.
    AdNetWebViewController* OnScreen() {
        return dynamic_cast<AdNetWebViewController*>(AdNetModalHelper::OnScreenModalViewController());
    }
    // Screen bounds, orientation and window frame are changed together because the layout tests
    // work out their expected frames from w and h; a window left at another size would shift them.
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

TEST_F(AdNetLandingPagesTest, ClicksOpenTheirPagesOverTheHost) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    // One click to try: its "a" value, whether the host offers a view controller to present from,
    // and the kind of page that must come up.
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
        // One host serves all the rounds and its notices add up, so they are emptied before each
        // exact comparison.
        screen.host.notices.clear();
        std::shared_ptr<AdNetOpener> o =
            Opener(std::string("{\"a\":\"") + c.action + "\",\"u\":\"" + server.URL("/offer.html") + "\"}");
        o->Open();
        ASSERT_EQ(1u, o->Controllers().size());
        auto* page = dynamic_cast<AdNetWebViewController*>(o->Controllers()[0].get());
        ASSERT_NE(nullptr, page);
        // Browser and canvas are both kinds of AdNetWebViewController. A full-screen page is
        // recognised by failing both casts, so these two checks together tell the three kinds
        // apart.
        EXPECT_EQ(std::string(c.kind) == "browser", dynamic_cast<AdNetBrowserController*>(page) != nullptr);
        EXPECT_EQ(std::string(c.kind) == "canvas", dynamic_cast<AdNetCanvasController*>(page) != nullptr);
        ASSERT_TRUE(Shown(page));
        EXPECT_EQ(page, OnScreen());
        EXPECT_EQ("willPresent didPresent ", screen.host.notices);
        EXPECT_EQ(c.controller, page->ModalHelper()->HasValidViewController());
        // With or without a host controller the page must end up inside the host's window; the two
        // ways differ in what the modal helper reports, not in where the page is seen.
        EXPECT_TRUE(page->WebView()->IsDescendantOf(screen.window.get()));
        page->RelinquishScreen();
        screen.Run(1000);
        EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
        // Nothing of the page may stay behind in the window, or the next round would start on top
        // of it.
        EXPECT_TRUE(screen.window->Subviews().empty());
    }
}

TEST_F(AdNetLandingPagesTest, ACallClickAsksBeforeDialling) {
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"call\",\"u\":\"tel:555-0100\",\"p\":\"1\"}");
    // The check follows Open() with no pumping between, so the question has to be asked within the
    // call. The title shows the number without its "tel:" scheme.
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
        // Asking for a close button also changes the address that is loaded: "#sdk_close" is added
        // to it. Without "sc" the address stays as it was given.
        EXPECT_EQ(server.URL("/offer.html") + (close ? "#sdk_close" : ""), page->WebView()->URL());
        ASSERT_EQ(close, page->CloseButton() != nullptr);
        // This page has no button to press, so the test closes it from code and leaves the screen
        // empty for the round with the button.
        if (!close) {
            page->RelinquishScreen();
            screen.Run(1000);
            continue;
        }
        EXPECT_EQ(CGRectMake(10, 20, 4, 2), page->CloseButton()->Frame()) << "the cached picture's size";
        // A press on it closes the page.
        const CGPoint at = page->CloseButton()->ToWindow().Apply(CGPointMake(2, 1));
        // The point is the middle of the 4 by 2 button, (2, 1) in its own coordinates, turned into
        // window coordinates because the touches are sent to the window. Both touches fall on the
        // same spot, so the press ends inside the button.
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
    // The size has to be set before the page takes the screen, as the frame is checked straight
    // after that call with no layout pass between.
    page->SetContentSize(CGSizeMake(300, 250));
    page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
    // Half of what is left over goes to each side: (320 - 300) / 2 = 10 across and (460 - 250) / 2
    // = 105 down. The 20 by 20 spinner is placed by the same sum: 150 across and 220 down.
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
    // With "pf" the opener makes its page while it is being created, so there is a web view
    // controller to wait for before Open() is called.
    ASSERT_NE(nullptr, o->WebViewController());
    AdNetWebViewController* page = o->WebViewController().get();
    ASSERT_TRUE(PumpUntil([&] { return page->Loaded(); }));
    // One request so far; the second one, counted below, is how the test sees that showing the
    // page loaded it again.
    EXPECT_EQ(1u, server.RequestsTo("/offer.html").size());
    o->Open();
    EXPECT_EQ(0.0, page->WebView()->Alpha());
    screen.Run(1000);
    EXPECT_EQ("willPresent ", screen.host.notices) << "the start waits for the new load";
    // An idle web view is not enough here, since it was idle after the prefetch too. Waiting for
    // the second request as well makes sure it is the new load that has ended.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/offer.html").size() == 2 && !page->WebView()->IsLoading(); }));
    screen.Run(1000);
    EXPECT_EQ(1.0, page->WebView()->Alpha());
    EXPECT_EQ("willPresent didPresent ", screen.host.notices);
    // Still one controller: Open() showed the prefetched page and did not make another beside it.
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
    // A height of 300 gives the low bars: 30 at the top, 30 at the bottom from 270 on, and 300 - 2
    // * 30 = 240 between them for the page.
    EXPECT_EQ(30, page->BarHeight());
    EXPECT_EQ(CGRectMake(0, 30, 320, 240), page->WebView()->Frame());
    EXPECT_EQ(CGRectMake(0, 270, 320, 30), page->BottomToolbar()->Frame());
    // While loading: stop, no title, the spinner in the top bar.
    ASSERT_TRUE(page->WebView()->IsLoading());
    // The bottom bar's working items sit at even places: 0 back, 2 forward, 4 stop or refresh, 6
    // the action sheet. Place 4 changes its meaning with the load, so it is read again once the
    // page is shown.
    EXPECT_EQ(UIBarButtonItem::kStop, page->BottomToolbar()->Items()[4].system);
    EXPECT_EQ("", page->TopToolbar()->Title());
    EXPECT_NE(nullptr, page->Spinner());
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(UIBarButtonItem::kRefresh, page->BottomToolbar()->Items()[4].system);
    EXPECT_EQ("Offer", page->TopToolbar()->Title());
    EXPECT_EQ(nullptr, page->Spinner());
    // The first page of the visit has nothing before it, so back stays disabled until a link has
    // been followed.
    EXPECT_FALSE(page->BottomToolbar()->Items()[0].enabled);
    // A followed link: back is enabled, and goes back.
    page->WebView()->ClickLink("/more.html");
    ASSERT_TRUE(PumpUntil([&] { return page->TopToolbar()->Title() == "More"; }));
    EXPECT_TRUE(page->BottomToolbar()->Items()[0].enabled);
    page->BottomToolbar()->ButtonAt(0)->SendActions();
    ASSERT_TRUE(PumpUntil([&] { return page->TopToolbar()->Title() == "Offer"; }));
    EXPECT_TRUE(page->BottomToolbar()->Items()[2].enabled) << "forward";
    // The action sheet: launch the page outside, or mail its link (here
    // mail cannot be sent: the link leaves as a "mailto:" URL).
    MFMailComposeViewController::SetCanSendMail(false);
    // The application's list of opened URLs is shared and may hold entries from earlier tests, so
    // its size is noted and that many are cut off before comparing.
    const size_t before = UIApplication::SharedApplication()->OpenedURLs().size();
    // Each answer is set before the sheet opens because the dialog is answered inside the call.
    // The first sheet comes from the bar's button, the next two from SystemAction() directly.
    // Three sheets but two URLs show that Cancel opened nothing.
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
    // With mail, "Email link" opens the composer over the page.
    MFMailComposeViewController::SetCanSendMail(true);
    alerts.button = 1;
    page->SystemAction();
    auto* composer = dynamic_cast<MFMailComposeViewController*>(page->ModalViewController());
    ASSERT_NE(nullptr, composer);
    EXPECT_EQ("Offer", composer->GetMessage().subject);
    EXPECT_EQ(server.URL("/offer.html"), composer->GetMessage().body);
    // The mail carries the page's title and address and leaves the recipient for the user to fill
    // in.
    EXPECT_TRUE(composer->GetMessage().to.empty());
    screen.Run(1000);
    composer->Cancel();
    screen.Run(1000);
    EXPECT_EQ(nullptr, page->ModalViewController());
    // Done closes it.
    page->TopToolbar()->ButtonAt(0)->SendActions();
    screen.Run(1000);
    EXPECT_EQ(nullptr, OnScreen());
}

// A "mailto:" link of a landing page opens the mail composer over the
// page with the link's recipient, copies, subject and body; Send records
// the message and hands it to the desktop's mail program through the URL
// opener, Cancel sends nothing; either way the composer goes and the page
// stays. When mail cannot be sent the link itself leaves through the opener.
TEST_F(AdNetLandingPagesTest, MailLinksOpenTheMailComposer) {
    // The link uses each part the composer must take apart: one recipient, two "cc" addresses
    // split at the comma, one "bcc", and escapes in the text, where "%20" becomes a space and
    // "%0A" a line break.
    const std::string link =
        "mailto:sales@example.com?cc=a@example.com,b@example.com&bcc=c@example.com&subject=Hello%20there&body=Two%0Alines";
    server.Route("/offer.html", {200, Page("Offer", "<a href=\"" + link + "\">mail us</a>"), "", false});
    // The outbox is static and outlives a test. It is emptied once here and not between the
    // rounds, so the count at the end covers all three.
    MFMailComposeViewController::ClearOutbox();
    for (const char* ending : {"send", "cancel", "cannot send"}) {
        SCOPED_TRACE(ending);
        const bool canSend = std::string(ending) != "cannot send";
        MFMailComposeViewController::SetCanSendMail(canSend);
        std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"screen\",\"u\":\"" + server.URL("/offer.html") + "\"}");
        o->Open();
        auto* page = static_cast<AdNetWebViewController*>(o->Controllers()[0].get());
        ASSERT_TRUE(Shown(page));
        const size_t opened = UIApplication::SharedApplication()->OpenedURLs().size();
        page->WebView()->ClickLink(link);
        screen.Run(1000);
        std::vector<std::string> urls = UIApplication::SharedApplication()->OpenedURLs();
        urls.erase(urls.begin(), urls.begin() + long(opened));
        auto* composer = dynamic_cast<MFMailComposeViewController*>(page->ModalViewController());
        // With mail unavailable no composer may appear, and the link must leave unchanged, with
        // its escapes still in place.
        if (!canSend) {
            EXPECT_EQ(nullptr, composer);
            EXPECT_EQ(std::vector<std::string>{link}, urls);
        } else {
            ASSERT_NE(nullptr, composer);
            EXPECT_TRUE(urls.empty());
            const MFMailComposeViewController::Message& m = composer->GetMessage();
            EXPECT_EQ(std::vector<std::string>{"sales@example.com"}, m.to);
            EXPECT_EQ((std::vector<std::string>{"a@example.com", "b@example.com"}), m.cc);
            EXPECT_EQ(std::vector<std::string>{"c@example.com"}, m.bcc);
            EXPECT_EQ("Hello there", m.subject);
            EXPECT_EQ("Two\nlines", m.body);
            EXPECT_FALSE(m.html);
            EXPECT_TRUE(composer->View()->IsDescendantOf(screen.window.get()));
            // A copy, because m refers into the composer, which may be gone once it is dismissed,
            // while the message is still needed to work out the expected "mailto:" URL.
            const MFMailComposeViewController::Message sent = m;
            // On the composer's bar button 2 sends and button 0 cancels.
            composer->Bar()->ButtonAt(std::string(ending) == "send" ? 2 : 0)->SendActions();
            screen.Run(1000);
            EXPECT_EQ(nullptr, page->ModalViewController());
            EXPECT_EQ(page->WebView(), screen.window->FirstResponder()) << "the page takes the keys again";
            // Read again because the list above was taken before the button was pressed; now it
            // shows what the press itself opened.
            urls = UIApplication::SharedApplication()->OpenedURLs();
            urls.erase(urls.begin(), urls.begin() + long(opened));
            if (std::string(ending) == "send") {
                ASSERT_EQ(1u, MFMailComposeViewController::Outbox().size());
                EXPECT_EQ(std::vector<std::string>{MFMailComposeViewController::MailtoURL(sent)}, urls);
            } else {
                EXPECT_TRUE(urls.empty());
            }
        }
        EXPECT_EQ(page, OnScreen());
        page->RelinquishScreen();
        screen.Run(1000);
    }
    EXPECT_EQ(1u, MFMailComposeViewController::Outbox().size()) << "only the sent message";
    // The setting is static, so it is put back for the tests that follow.
    MFMailComposeViewController::SetCanSendMail(true);
}

// The canvas page gets the target and title through cb(), escaped so that
// no title breaks out of its string.
TEST_F(AdNetLandingPagesTest, TheCanvasPageGetsTheTargetAndTitle) {
    server.Route(AdNetCanvasController::kCanvasPath, {200, CanvasPage(), "", false});
    // Each title holds something that could end or break a script string: a quote, a backslash at
    // the very end, line breaks, and the bytes of U+2028, a line separator. The fifth starts with
    // a backslash and a quote: escaping the quote alone would give two backslashes and a bare
    // quote, and the rest would run as script.
    const std::string titles[] = {"Plain", "It's here", "back\\slash\\", "two\nlines\r", "\\'); got = 'x'; ('",
                                  "para\xE2\x80\xA8graph"};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        // The dictionary is built directly so that the titles reach the opener byte for byte,
        // without a layer of JSON escaping in the test itself.
        SNValue dict = SNValue::Dict();
        dict.Set("a", SNValue::Text("canvas"));
        dict.Set("u", SNValue::Text("http://example.com/it's"));
        dict.Set("title", SNValue::Text(title));
        std::shared_ptr<AdNetOpener> o = AdNetOpener::CreateWithDictionary(dict, &screen.wrapper);
        o->Open();
        auto* page = static_cast<AdNetCanvasController*>(o->Controllers()[0].get());
        ASSERT_TRUE(Shown(page));
        // The page turns its arguments into JSON and the test parses that back, so the comparison
        // is with the values the script really received and not with the escaped call.
        const std::string got = page->WebView()->StringByEvaluatingJavaScript("JSON.stringify(got)");
        std::optional<SNValue> args = CJSONDeserializer::DeserializeAsArray(got, nullptr);
        ASSERT_TRUE(args) << got;
        ASSERT_EQ(2u, args->Items().size()) << got;
        // The target arrives with "#sdk" added, and its apostrophe has to survive the same
        // escaping as the title.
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
            // This server lives just long enough to give a host address. It is destroyed at the
            // end of the block, so the canvas page is then asked for where nothing answers.
            FakeAdServer gone(false);
            staticHost = gone.Host();
        }
        // The canvas page is fetched from this shared setting, so it must be set before Open(),
        // and it is put back after the loop.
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
        // There is no "didPresent": the page was told to go before its start animation ended. The
        // host still gets both dismissal notices to match "willPresent", and the time on screen
        // stays 0.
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
    // Kept outside the block because the address must outlast the server it came from; by the time
    // the page goes there, that server is gone.
    std::string gone;
    {
        FakeAdServer closed(false);
        gone = closed.URL("/next.html");
    }
    page->WebView()->StringByEvaluatingJavaScript("location.href = '" + gone + "'");
    // Unlike a failure of the canvas page's first load, which closes the canvas in silence, this
    // one is told to the user and the canvas stays.
    ASSERT_TRUE(PumpUntil([&] { return !alerts.shown.empty(); }));
    screen.Run(1000);
    EXPECT_EQ(page, OnScreen());
    page->RelinquishScreen();
}

// The canvas page always comes from the network, asking caches along the
// way for a fresh answer, and may take 600 s on the main loop's clock: a
// page that never answers closes the canvas then (without "cb"), and a
// second canvas fetches the page again. A web view's own time-out fails
// the load with "Couldn't connect to that page."
TEST_F(AdNetLandingPagesTest, TheCanvasPageIsFetchedAfreshAndTimesOut) {
    server.Route(AdNetCanvasController::kCanvasPath, {200, "", "", true});
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"canvas\",\"u\":\"http://example.com/\"}");
        o->Open();
        auto* page = static_cast<AdNetCanvasController*>(o->Controllers()[0].get());
        // The count must reach the number of the visit: a second canvas served from a cache would
        // leave it at 1 and the wait would fail.
        ASSERT_TRUE(PumpUntil([&] { return int(server.RequestsTo(AdNetCanvasController::kCanvasPath).size()) == visit; }));
        const std::string request = server.RequestsTo(AdNetCanvasController::kCanvasPath).back();
        EXPECT_EQ("no-cache", FakeAdServer::Header(request, "Cache-Control"));
        EXPECT_EQ("no-cache", FakeAdServer::Header(request, "Pragma"));
        screen.Run(1000);
        // The long wait is jumped over in one step: 1000 + 598000 + 500 ms makes 599.5 s, just
        // short of the limit, and the next 1000 ms carry it to 600.5 s.
        screen.clock.Advance(598000);
        screen.Run(500);
        EXPECT_EQ(page, OnScreen()) << "still waiting after 599.5 s";
        EXPECT_TRUE(page->WebView()->IsLoading());
        screen.Run(1000);
        EXPECT_EQ(nullptr, OnScreen()) << "gone once 600 s have passed";
        EXPECT_FALSE(page->WebView()->IsLoading());
        EXPECT_TRUE(alerts.shown.empty()) << "closing says enough";
    }

    // A web view on its own, with no canvas around it to close, so the time-out has to show itself
    // as an alert.
    auto view = std::make_shared<AdNetWebView>(CGRectMake(0, 0, 320, 480));
    UIURLRequest slow;
    slow.url = server.URL(AdNetCanvasController::kCanvasPath);
    slow.timeoutInterval = 5;
    view->LoadRequest(slow);
    // The third request, after one from each canvas. The clock is moved only after it has arrived,
    // so the 5 s run out on a request that is really waiting: 4900 ms is too early, 5100 ms is
    // past it.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo(AdNetCanvasController::kCanvasPath).size() == 3; }));
    screen.Run(4900);
    EXPECT_TRUE(alerts.shown.empty());
    screen.Run(200);
    ASSERT_EQ(1u, alerts.shown.size());
    EXPECT_EQ("Couldn't connect to that page.", alerts.shown[0].message);
    EXPECT_FALSE(view->IsLoading());
}

TEST_F(AdNetLandingPagesTest, TheCanvasSitsInTheMiddleOfThePortraitScreen) {
    Portrait(320, 480);
    screen.host.validController = false;
    auto page = AdNetCanvasController::Create(false);
    page->CommandeerScreenFromAdView(nullptr, 1, &screen.wrapper);
    // The canvas is 295 high, which leaves (480 - 295) / 2 = 92.5 above it; the half point is kept
    // and not rounded.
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
    // The canvas has come and gone, yet the host's notices are those of the browser alone. The
    // dismissal pair follows when the browser, the bottom of the stack, leaves.
    EXPECT_EQ("willPresent didPresent ", screen.host.notices);
    below->RelinquishScreen();
    screen.Run(1000);
    EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
}

// Each page of the visit is recorded, and its leaving as "<host>/done".
TEST_F(AdNetLandingPagesTest, AnalyticsVisitsOfALandingPage) {
    server.Route("/offer.html", {200, Page("Offer"), "", false});
    server.Route("/ad_source.php", {200, "", "", false});
    AdNetProfile::Shared().analyticsHost = server.Host();
    std::shared_ptr<AdNetOpener> o = Opener("{\"a\":\"screen\",\"u\":\"" + server.URL("/offer.html") +
                                            "\",\"stats\":{\"url\":\"http://advertiser.example\",\"id\":\"7\"}}");
    o->Open();
    auto* page = static_cast<AdNetWebViewController*>(o->Controllers()[0].get());
    ASSERT_TRUE(Shown(page));
    page->RelinquishScreen();
    screen.Run(1000);
    // Two records are due: one for the page that loaded and one for the leaving, which goes out
    // after RelinquishScreen().
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/ad_source.php").size() == 2; }));
    // The two may arrive in either order.
    const std::string both = FakeAdServer::Body(server.RequestsTo("/ad_source.php")[0]) + "\n" +
                             FakeAdServer::Body(server.RequestsTo("/ad_source.php")[1]);
    // The "&" after the address marks the end of the value, so a longer address that merely starts
    // the same would not match.
    EXPECT_NE(std::string::npos, both.find("p=" + AdNetURLDownload::EncodeURL(server.URL("/offer.html")) + "&")) << both;
    EXPECT_NE(std::string::npos, both.find("title=Offer")) << both;
    EXPECT_NE(std::string::npos, both.find("p=" + AdNetURLDownload::EncodeURL("http://advertiser.example/done") + "&"))
        << both;
    AdNetProfile::Shared().analyticsHost = "http://analytics.adnet.invalid";
}

// Over the host's controller the canvas keeps a greyed picture of the
// screen behind it.
TEST_F(AdNetLandingPagesTest, TheCanvasShowsAGreyedPictureOfTheScreen) {
    auto game = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    game->SetBackgroundColor(0xFFFF0000u);
    screen.window->AddSubview(game);
    auto page = AdNetCanvasController::Create(false);
    page->CommandeerScreenFromAdView(nullptr, 1, &screen.wrapper);
    // Taking the red view away once the canvas is up shows that the picture was taken during the
    // call and does not depend on what the window holds later.
    game->RemoveFromSuperview();
    UIImageView* picture = page->WindowScreenshot();
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(picture->IsDescendantOf(page->View().get()));
    EXPECT_EQ(UIApplication::kLandscapeLeft, page->WindowScreenshotOrientation());
    // White 0.2 is 51 of 255. Red comes to 25.5 + 45.9 = 71.4, which is 0x47, and green and blue
    // to 45.9, which is 0x2E. The alpha bits are forced on in the comparison, so they play no part
    // in it.
    ZQXRawImage* pixels = picture->Image()->Pixels();
    // Red under white 0.2 at 0.9: 255 * 0.1 + 51 * 0.9 and 51 * 0.9.
    EXPECT_EQ(0xFF472E2Eu, uint32_t(pixels->GetPixelColor(10, 10)) | 0xFF000000u);
    screen.Run(1000);
    // The page is turned to landscape left; the portrait picture turns
    // back inside it and covers it exactly.
    EXPECT_EQ(1, picture->Transform().QuarterTurns());
    // A quarter turn swaps the sides: the 320 by 480 picture takes up 480 by 320 in the page's own
    // coordinates.
    EXPECT_EQ(CGRectMake(0, 0, 480, 320), picture->Frame());
    page->RelinquishScreen();
}

// Bars are 44 high on a screen taller than 320, 30 otherwise.
TEST_F(AdNetLandingPagesTest, BrowserBarsFollowTheHeight) {
    screen.host.validController = false;
    // 321 and 320 lie on either side of the limit, so a change from "greater than" to "at least"
    // would be caught. The page gets 480 - 88 = 392, 321 - 88 = 233 and 320 - 60 = 260.
    for (const double h : {480.0, 321.0, 320.0}) {
        Portrait(320, h);
        auto page = AdNetBrowserController::Create(false);
        page->CommandeerScreenFromAdView(nullptr, 2, &screen.wrapper);
        const double bar = h > 320 ? 44 : 30;
        EXPECT_EQ(bar, page->BarHeight()) << h;
        EXPECT_EQ(CGRectMake(0, bar, 320, h - 2 * bar), page->WebView()->Frame()) << h;
        EXPECT_EQ(CGRectMake(0, 0, 320, bar), page->TopToolbar()->Frame()) << h;
        page->RelinquishScreen();
        screen.Run(1000);
    }
}

} // namespace ad_net_landing_pages_test
