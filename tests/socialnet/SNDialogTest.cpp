// The web dialogs on the main thread's run loop (this test's thread): the
// pages of a loopback site, the fake REST server, a key window to show in.
#include "FakeRestServer.h"
#include "MainLoop.h"
#include "WebFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformImageWriter.h"
#include "ZQXImage.h"

#include "SNLoginDialog.h"
#include "SNSession.h"
#include "UIApplication.h"
#include "UIButton.h"
#include "UINotificationCenter.h"
#include "UIWindow.h"
#include "ZQXDate.h"
#include "ZQXMainThread.h"

namespace {

struct Recorder : SNDialogDelegate {
    std::vector<std::string> heard;
    bool openOutside = false;
    void DialogDidSucceed(SNDialog*) override { heard.push_back("succeeded"); }
    void DialogDidCancel(SNDialog*) override { heard.push_back("cancelled"); }
    void DialogDidFailWithError(SNDialog*, const UIWebError& e) override {
        heard.push_back("failed " + e.domain + " " + std::to_string(e.code));
    }
    bool DialogShouldOpenURLInExternalBrowser(SNDialog*, const std::string& url) override {
        heard.push_back("outside? " + url);
        return openOutside;
    }
    void DialogDidDismiss(SNDialog*) override { heard.push_back("dismissed"); }
    bool Has(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
};

class SNDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXMainThread::Static()->BindCurrentThread();
        SNEndpoints endpoints;
        endpoints.apiURL = endpoints.apiSecureURL = rest.URL();
        endpoints.wwwURL = web.URL();
        SNSession::SetEndpoints(endpoints);
        session = SNSession::SessionForApplication("K1", "SECRET", nullptr);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->MakeKeyAndVisible();
        UIApplication::SharedApplication()->SetStatusBarHidden(true, 0);
        UIApplication::SharedApplication()->SetStatusBarOrientation(UIApplication::kPortrait);
        recorder = std::make_shared<Recorder>();
    }
    void TearDown() override {
        window.reset();
        PumpUntil([] { return true; });
        SNSession::SetEndpoints(SNEndpoints());
    }
    template <class T>
    std::shared_ptr<T> Show(std::shared_ptr<T> dialog) {
        dialog->SetDelegate(recorder);
        dialog->Show();
        return dialog;
    }
    bool Gone() {
        return PumpUntil([&] { return recorder->Has("dismissed"); });
    }

    FakeRestServer rest;
    FakeWebSite web;
    std::shared_ptr<SNSession> session;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Recorder> recorder;
};

} // namespace

TEST_F(SNDialogTest, CloseButtonCancels) {
    web.Set("/login.php", Html("Log in", ""));
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    // Touches count once the opening animation is over.
    ASSERT_TRUE(PumpUntil([&] { return dialog->Title() == "Log in" && !dialog->Animating(); })) << dialog->Title();
    const CGRect close = dialog->CloseButton()->Frame();
    const CGPoint at = dialog->ToWindow().Apply(CGPointMake(close.MinX() + close.size.width / 2, close.MinY() + close.size.height / 2));
    EXPECT_TRUE(window->SendTouch(0, at));
    EXPECT_TRUE(window->SendTouch(2, at));
    ASSERT_TRUE(Gone());
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"cancelled", "dismissed"}));
    EXPECT_EQ(web.server.Requests(), 1);
}

// A link followed in the page never loads in the panel; the social
// network's own dialogs (their delegate says no) keep it in, a dialog
// without a delegate (the login button's) hands it to the URL opener,
// which refuses what is not on its allow-list.
TEST_F(SNDialogTest, FollowedLinkElsewhereIsNeverLoadedInThePanel) {
    web.Set("/login.php", Html("Log in", ""));
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Title() == "Log in"; }));
    const size_t opened = UIApplication::SharedApplication()->OpenedURLs().size();
    dialog->WebView()->ClickLink("https://elsewhere.example/help");
    EXPECT_TRUE(recorder->Has("outside? https://elsewhere.example/help"));
    dialog->SetDelegate(std::weak_ptr<SNDialogDelegate>());
    dialog->WebView()->ClickLink("https://elsewhere.example/terms");
    dialog->WebView()->ClickLink("file:///etc/passwd");
    PumpFor(2000); // nothing further arrives
    const std::vector<std::string> urls = UIApplication::SharedApplication()->OpenedURLs();
    ASSERT_EQ(urls.size(), opened + 1);
    EXPECT_EQ(urls.back(), "https://elsewhere.example/terms");
    EXPECT_EQ(web.server.Requests(), 1);
    EXPECT_FALSE(dialog->WebView()->IsLoading());
    EXPECT_EQ(dialog->Title(), "Log in");
}

// A success without a token keeps the panel open; a later one with a
// token makes the session, whose expiry of 0 is none.
TEST_F(SNDialogTest, SuccessWithoutTokenKeepsThePanelOpen) {
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?other=1';"));
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Title() == "Log in"; }));
    PumpFor(2000);
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_EQ(dialog->Superview(), window.get());
    EXPECT_EQ(rest.iServer.Accepted(), 0);

    rest.Answer("<auth_getSession_response><session_key>SK</session_key><uid>7</uid><expires>0</expires>"
                "<secret>S</secret></auth_getSession_response>");
    dialog->WebView()->StringByEvaluatingJavaScript("location.href = 'snconnect://success?auth_token=T9&x=1'");
    ASSERT_TRUE(Gone());
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"succeeded", "dismissed"}));
    EXPECT_EQ(rest.Fields(0)["auth_token"], "T9");
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->Uid(), 7u);
    EXPECT_EQ(session->ExpirationDate(), 0);
    EXPECT_EQ(dialog->Superview(), nullptr);
}

// The panel's geometry for each orientation: the application frame less
// 20 points (0.6 of it on a tablet), turned for landscape.
TEST(SNDialogGeometry, PanelFrameAndTurnForEachOrientation) {
    const CGRect frame = CGRectMake(0, 20, 320, 460);
    struct Case {
        int orientation;
        bool tablet;
        CGRect panel;
    } cases[] = {
        {UIApplication::kPortrait, false, CGRectMake(10, 30, 300, 440)},
        {UIApplication::kLandscapeLeft, false, CGRectMake(-60, 100, 440, 300)},
        {UIApplication::kPortrait, true, CGRectMake(74, 122, 172, 256)},
    };
    for (const Case& c : cases) {
        const CGRect got = SNDialog::PanelFrame(frame, c.orientation, c.tablet);
        EXPECT_TRUE(got == c.panel) << c.orientation << " " << got.origin.x << "," << got.origin.y << " "
                                    << got.size.width << "x" << got.size.height;
    }
    EXPECT_EQ(SNDialog::TransformForOrientation(UIApplication::kPortrait).QuarterTurns(), 0);
    EXPECT_EQ(SNDialog::TransformForOrientation(UIApplication::kLandscapeLeft).QuarterTurns(), 1);
    EXPECT_EQ(SNDialog::TransformForOrientation(UIApplication::kPortraitUpsideDown).QuarterTurns(), 2);
    EXPECT_EQ(SNDialog::TransformForOrientation(UIApplication::kLandscapeRight).QuarterTurns(), 3);
}

// The log-in panel as the software canvas draws it, read back: the gray
// border, the blue title bar with the page's title, the white page; the
// picture is kept as out/social-login-dialog.png.
TEST_F(SNDialogTest, LoginPanelIsDrawnAndWrittenAsPng) {
    web.Set("/login.php", Html("Log in to SocialNet", ""));
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Title() == "Log in to SocialNet" && !dialog->Animating(); }));
    ZQXRawImage* image = window->Draw(0xFF000000u);
    ASSERT_NE(image, nullptr);
    auto at = [&](int x, int y) { return uint32_t(image->GetPixelColor(x, y)) & 0xFFFFFFu; };
    auto near = [&](int x, int y, uint32_t want) {
        const uint32_t got = at(x, y);
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 3) return false;
        return true;
    };
    EXPECT_TRUE(near(5, 5, 0x000000u)) << "outside the panel";
    EXPECT_TRUE(near(15, 240, 0x3d3d3du)) << std::hex << at(15, 240) << ": the border, 0.8 gray over black";
    EXPECT_TRUE(near(200, 28, SNDialog::kTitleBlue)) << std::hex << at(200, 28);
    EXPECT_TRUE(near(160, 300, 0xFFFFFFu)) << std::hex << at(160, 300);
    int titleInk = 0; // the title's white letters in the bar
    for (int x = 20; x < 200; ++x)
        titleInk += near(x, 28, 0xFFFFFFu);
    EXPECT_GT(titleInk, 3);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < image->iHeight; ++y)
        for (int x = 0; x < image->iWidth; ++x) {
            const uint32_t c = at(x, y);
            rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    const std::string out = std::string(ZQX_TEST_DATA_DIR) + "/../../out";
    std::filesystem::create_directories(out);
    EXPECT_EQ(PlatformImageWriter::WritePng(out + "/social-login-dialog.png", image->iWidth, image->iHeight, rgba, nullptr), 0);
    image->Release();
}

// The pages take passwords: a site over plain http to another machine is
// refused before anything is sent.
TEST_F(SNDialogTest, PlainHttpSiteElsewhereIsRefused) {
    SNEndpoints endpoints = SNSession::Endpoints();
    endpoints.wwwURL = "http://www.example.com/";
    SNSession::SetEndpoints(endpoints);
    Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(Gone());
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"failed http -1", "dismissed"}));
}

// The panel turns with the interface (the host's orientation changes are
// injected here) and, on a phone in landscape, makes room for the keyboard
// while it shows.
TEST_F(SNDialogTest, PanelTurnsWithTheOrientationAndMakesRoomForTheKeyboard) {
    web.Set("/login.php", Html("Log in", ""));
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(PumpUntil([&] { return !dialog->Animating(); }));
    EXPECT_EQ(dialog->Transform().QuarterTurns(), 0);
    EXPECT_EQ(dialog->Bounds().size.width, 300);
    UIApplication* app = UIApplication::SharedApplication();
    app->SetStatusBarOrientation(UIApplication::kLandscapeLeft);
    EXPECT_EQ(dialog->Orientation(), UIApplication::kLandscapeLeft);
    EXPECT_EQ(dialog->Transform().QuarterTurns(), 1);
    EXPECT_EQ(dialog->Bounds().size.width, 460);
    EXPECT_EQ(dialog->Bounds().size.height, 300);
    EXPECT_TRUE(dialog->Frame() == CGRectMake(10, 10, 300, 460)) << "turned, it fills the portrait screen less 20";
    UINotificationCenter::DefaultCenter()->Post(UINotificationCenter::kKeyboardWillShow);
    EXPECT_TRUE(dialog->ShowingKeyboard());
    EXPECT_EQ(dialog->Bounds().size.width, 440);
    UINotificationCenter::DefaultCenter()->Post(UINotificationCenter::kKeyboardWillHide);
    EXPECT_EQ(dialog->Bounds().size.width, 460);
    app->SetStatusBarOrientation(UIApplication::kPortrait);
    EXPECT_EQ(dialog->Transform().QuarterTurns(), 0);
    dialog->Cancel();
    ASSERT_TRUE(Gone());
    EXPECT_EQ(UINotificationCenter::DefaultCenter()->ObserverCount(UINotificationCenter::kKeyboardWillShow), 0)
        << "a closed panel observes nothing";
}

TEST(SNLoginToken, TheTokenIsTakenFromThePagesURLAsItCame) {
    struct Case {
        const char* url;
        const char* token;
    } cases[] = {
        {"snconnect://success?auth_token=T9&x=1", "T9"},
        {"snconnect://success?auth_token=T%2B1%26x&x=1", "T%2B1%26x"},
        {"snconnect://success?x=1&auth_token=a%20b", "a%20b"},
        {"snconnect://success?auth_token=a%2Bb+c/d=", "a%2Bb+c/d="}, // escaped and plain "+" stay apart
        {"snconnect://success?auth_token=T%zz1", "T%zz1"},
        {"snconnect://success?other=1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SNLoginDialog::AuthToken(c.url), c.token) << c.url;
}

// With a session proxy the token goes to the proxy as the page gave it.
TEST_F(SNDialogTest, ProxyLoginSendsTheTokenAsThePageGaveIt) {
    auto proxied = SNSession::SessionForApplicationProxy("K1", rest.iServer.URL("/getsession"), ZQXPageTicket(),
                                                       nullptr);
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T%2B1%26x&x=1';"));
    rest.Answer("<session><session_key>SK</session_key><uid>7</uid><expires>0</expires>"
                "<secret>S</secret></session>");
    Show(std::make_shared<SNLoginDialog>(proxied));
    ASSERT_TRUE(Gone());
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"succeeded", "dismissed"}));
    ASSERT_EQ(rest.iServer.Requests(), 1);
    const std::string request = rest.iServer.Request(0);
    EXPECT_EQ(request.rfind("GET /getsession?auth_token=T%2B1%26x HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_TRUE(proxied->IsConnected());
    EXPECT_EQ(proxied->Uid(), 7u);
    EXPECT_EQ(proxied->SessionKey(), "SK");
}

// The session call of a log-in that never gets its whole answer ends the
// dialog as failed once its 180 s are up.
TEST_F(SNDialogTest, SessionCallWithoutAnAnswerFailsTheLoginAfterItsTimeLimit) {
    ZQXScopedClock clock(1700000000000);
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T9';"));
    rest.iServer.Add({ScriptedServer::Hold()});
    auto dialog = Show(std::make_shared<SNLoginDialog>(session));
    ASSERT_TRUE(PumpUntil([&] { return rest.iServer.Requests() == 1; }));
    ASSERT_NE(dialog->GetSessionRequest(), nullptr);
    EXPECT_TRUE(dialog->GetSessionRequest()->Loading());
    ZQXDate::SetFixedTime(1700000000000 + SNRequest::kTimeLimitMs - 10);
    for (int i = 0; i < 20; ++i)
        UIRunLoop::Main()->RunOnce(5);
    EXPECT_TRUE(recorder->heard.empty());
    // The dialog fades out on the loop's clock.
    int64_t now = 1700000000000 + SNRequest::kTimeLimitMs;
    ASSERT_TRUE(PumpUntil([&] {
        ZQXDate::SetFixedTime(now += 10);
        return recorder->Has("dismissed");
    }));
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"failed http -1001", "dismissed"}));
    EXPECT_FALSE(session->IsConnected());
}
