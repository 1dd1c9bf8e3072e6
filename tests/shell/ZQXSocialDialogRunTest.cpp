// The social network's web dialogs in the real zqx, headless: a page calls
// SocialNet.login(), askPermission() or publishFeed(); the dialog shows the
// fixture pages of a loopback web server (--social-web), exchanges the
// page's token with the fake REST server (--social-server) and the script
// gets its answer. The close button and Escape come from the input script.
#include "../socialnet/FakeRestServer.h"
#include "../socialnet/WebFixtures.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

const char* const kSessionAnswer =
    "<?xml version=\"1.0\"?><auth_getSession_response><session_key>SK1</session_key><uid>42</uid>"
    "<expires>0</expires><secret>SS1</secret></auth_getSession_response>";

class SocialDialogRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/Trelk");
        setenv("SSL_CERT_FILE", rest.iCerts.caFile.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        unsetenv("ZQX_PUBLIC_TEST_PORTS");
    }

    // A page whose script is body after the session's set-up (init); the
    // run ends when the script calls exitApp().
    static std::string Page(const std::string& body,
                            const std::string& init = "SocialNet.initWithSecret('K1', 'SECRET');") {
        return "<html><body>{}</body><script>" + init + "\n" + body + "\nexitApp();</script></html>\n";
    }
    Result Run(const std::string& body, const std::string& input = "") {
        dir.Write("bundle/res/res/Trelk/social.zml", Page(body));
        return RunAt("dod://res/Trelk/social.zml", input);
    }
    Result RunAt(const std::string& entry, const std::string& input = "") {
        std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home", dir / "home",
                                         "--audio", "none", "--entry", entry,
                                         "--frames", "100000", "--social-server", rest.URL(),
                                         "--social-web", web.URL()};
        if (!input.empty()) {
            dir.Write("input.txt", input);
            args.insert(args.end(), {"--input", dir / "input.txt"});
        }
        return RunZqx(dir, args);
    }
    std::string Defaults() { return TempDir::Read(dir / "home/Documents/save/SocialNet.defaults"); }

    TempDir dir;
    FakeRestServer rest;
    FakeWebSite web;
};

} // namespace

// The log-in page's script reports success with a token; the dialog trades
// it for a session, which the defaults file keeps; login() answers 1. An
// expiry of 0 is a session without an expiry.
TEST_F(SocialDialogRun, LoginPageTokenBecomesTheSession) {
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    rest.Answer(kSessionAnswer);
    Result r = Run("DBOut('login ' + SocialNet.login() + ' ' + SocialNet.getSessionKey() + ' ' +"
                   " SocialNet.getUserId() + ' ' + SocialNet.getExpirationDate().getTime());");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("login 1 SK1 42 0\n"), std::string::npos) << r.err;
    const std::string saved = Defaults();
    for (const char* key : {"SNUserId", "SNSessionKey", "SNSessionSecret"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;
    EXPECT_EQ(saved.find("SNSessionExpires"), std::string::npos) << saved;

    ASSERT_EQ(rest.iServer.Requests(), 1);
    auto fields = rest.Fields(0);
    EXPECT_EQ(fields["method"], "socialnet.auth.getSession");
    EXPECT_EQ(fields["auth_token"], "T1");
    EXPECT_EQ(fields["generate_session_secret"], "1");
    EXPECT_TRUE(FakeRestServer::SignatureHolds(fields, "SECRET"));
    const std::string page = web.server.Request(0);
    EXPECT_EQ(page.rfind("GET /login.php?", 0), 0u) << page;
    for (const char* part : {"api_key=K1", "connect_display=touch", "snconnect=1", "next=snconnect%3A%2F%2Fsuccess",
                             "Cookie: test_cookie=1"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    EXPECT_EQ(r.err.find("SS1"), std::string::npos) << "the session secret is never logged";
}

// Ways a log-in ends without a session: the page cancels; a success
// without a token (here a redirect, whose refusal interrupts the load: the
// web engine's 102, which the dialog ignores) leaves the dialog open until
// a click on its close button or Escape; an answer from a page of another
// site is refused. Each gives 0 and no REST call.
TEST_F(SocialDialogRun, CancelCloseAndRefusedAnswersGiveZero) {
    struct Case {
        const char* name;
        const char* login;  // the log-in page's answer
        const char* input;  // events for the dialog (stamped one frame after the page's)
    } cases[] = {
        {"cancel", "", ""},
        {"close button", "", "2 down 287 32\n2 up 287 32\n"},
        {"escape", "", "2 key escape\n"},
        {"no token", "HTTP/1.1 302 Found\r\nLocation: snconnect://success\r\nContent-Length: 0\r\n\r\n", "2 key escape\n"},
        {"other site", "", "2 key escape\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string login = c.login;
        if (std::string(c.name) == "cancel") login = Html("Log in", "location.href = 'snconnect:cancel';");
        if (std::string(c.name) == "close button" || std::string(c.name) == "escape") login = Html("Log in", "");
        if (std::string(c.name) == "other site") {
            // The page sends the dialog to another host, whose page answers.
            login = Html("Log in", "location.href = '" + web.server.URL("/evil.php").replace(7, 9, "localhost") + "';");
            web.Set("/evil.php", Html("Evil", "location.href = 'snconnect://success?auth_token=STOLEN';"));
        }
        web.Set("/login.php", login);
        Result r = Run("DBOut('login ' + SocialNet.login() + ' ' + SocialNet.isConnected());", c.input);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("login 0 false\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\" cancelled"), std::string::npos) << r.err;
        EXPECT_EQ(rest.iServer.Accepted(), 0);
    }
}

// "offline_access": the permission page, then (its success confirmed by
// logging in again) the log-in page, whose token makes the session.
TEST_F(SocialDialogRun, OfflineAccessPermissionGoesOnToTheLoginPage) {
    web.Set("/connect/prompt_permission.php", Html("Allow", "location.href = 'snconnect:success';"));
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T2';"));
    rest.Answer(kSessionAnswer);
    Result r = Run("DBOut('permission ' + SocialNet.askPermission('offline_access') + ' ' + SocialNet.isConnected());");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("permission 1 true\n"), std::string::npos) << r.err;
    const std::string first = web.server.Request(0), second = web.server.Request(1);
    EXPECT_EQ(first.rfind("GET /connect/prompt_permission.php?", 0), 0u) << first;
    for (const char* part : {"ext_perm=offline_access", "display=touch", "next=snconnect%3Asuccess",
                             "cancel=snconnect%3Acancel"})
        EXPECT_NE(first.find(part), std::string::npos) << part;
    EXPECT_EQ(second.rfind("GET /login.php?", 0), 0u) << second;
    ASSERT_EQ(rest.iServer.Requests(), 1);
    EXPECT_EQ(rest.Fields(0)["auth_token"], "T2");
}

// Another permission without a session: its page's success is the answer,
// even though the dialog cancels the log-in it never made as it closes.
// The feed dialog posts its story as a multipart body.
TEST_F(SocialDialogRun, PermissionWithoutSessionAndFeedPostSucceed) {
    web.Set("/connect/prompt_permission.php", Html("Allow", "location.href = 'snconnect:success';"));
    web.Set("/connect/prompt_feed.php", Html("Publish", "location.href = 'snconnect:success';"));
    Result r = Run("DBOut('permission ' + SocialNet.askPermission('publish_stream'));\n"
                   "DBOut('feed ' + SocialNet.publishFeed('7', 'Say something', '{\"name\":\"x\"}', '[]'));\n"
                   "DBOut('no argument ' + SocialNet.askPermission());");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("permission 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("feed 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no argument 0\n"), std::string::npos) << r.err;
    const std::string feed = web.server.Request(1);
    EXPECT_EQ(feed.rfind("POST /connect/prompt_feed.php?display=touch ", 0), 0u) << feed;
    EXPECT_NE(feed.find(std::string("multipart/form-data; boundary=") + SNRequest::kBoundary), std::string::npos);
    for (const char* field : {"name=\"target_id\"\r\n\r\n7\r\n", "name=\"user_message_prompt\"\r\n\r\nSay something\r\n",
                              "name=\"attachment\"\r\n\r\n{\"name\":\"x\"}\r\n", "name=\"preview\"\r\n\r\n1\r\n",
                              "name=\"callback\"\r\n\r\nsnconnect:success\r\n", "name=\"api_key\"\r\n\r\nK1\r\n"})
        EXPECT_NE(feed.find(field), std::string::npos) << field << "\n" << feed;
}

// Headless, a dialog nobody answers (no input left for it: the feed's page
// waits for a person's "Publish") is dismissed after a few seconds, with a
// line, and the script goes on with its answer (0); the run ends.
TEST_F(SocialDialogRun, AFeedDialogNobodyAnswersIsDismissedWithALine) {
    web.Set("/connect/prompt_feed.php", Html("Publish", ""));
    dir.Write("bundle/res/res/Trelk/social.zml",
              Page("DBOut('feed ' + SocialNet.publishFeed('7', 'Say something', '{}', '[]'));"));
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none", "--entry",
                       "dod://res/Trelk/social.zml", "--frames", "100000", "--social-server", rest.URL(),
                       "--social-web", web.URL()},
                      nullptr, 60000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("feed 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "a panel waited 5 s with no input left for it: dismissed (Escape)\n"), 1u) << r.err;
}

// The session proxy is the page's choice: a page from a public address
// that names one on the player's own machine or network, plain or https,
// gets no token there (one refusal line, nothing reaches it, login()
// answers 0), while the configured log-in site still serves it; the same
// page from this machine trades its token at a loopback proxy as before.
TEST_F(SocialDialogRun, APublicPagesProxyOnThePlayersMachineOrNetworkGetsNoToken) {
    ScriptedServer proxy;
    proxy.SetResponder([](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Send(
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(std::string(kSessionAnswer).size()) +
            "\r\nConnection: close\r\n\r\n" + kSessionAnswer)};
    });
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    const std::string port = std::to_string(proxy.Port());
    const struct {
        const char* name;
        std::string proxy;   // without its query
        std::string reached; // "(host at address port n, scope)" of the refusal
        bool pagePublic;
    } cases[] = {
        {"loopback", proxy.URL("/session"), "(127.0.0.1 at 127.0.0.1 port " + port + ", loopback)", true},
        {"https to this machine by name", "https://localhost:" + port + "/session",
         "(localhost at ", true}, // 127.0.0.1 or ::1, as the resolver lists them
        {"https to a private network", "https://10.1.2.3:9/session", "(10.1.2.3 at 10.1.2.3 port 9, private network)",
         true},
        {"page from this machine", proxy.URL("/session"), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWebSite site;
        site.Set("/app/social.zml",
                 Page("DBOut('login ' + SocialNet.login());", "SocialNet.initWithProxy('K1', '" + c.proxy + "');"));
        if (c.pagePublic)
            setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.server.Port()).c_str(), 1);
        else
            unsetenv("ZQX_PUBLIC_TEST_PORTS");
        const int before = proxy.Accepted();
        Result r = RunAt(site.URL("/app/social.zml"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(web.server.Request(0).rfind("GET /login.php?", 0), 0u);
        if (c.pagePublic) {
            EXPECT_NE(r.err.find("login 0\n"), std::string::npos) << r.err;
            EXPECT_EQ(Occurrences(r.err, "Network refused: page " + site.URL("/app/social.zml") + " may not reach " +
                                             c.proxy + "?… " + c.reached),
                      1u)
                << r.err;
            EXPECT_EQ(proxy.Accepted(), before);
        } else {
            EXPECT_NE(r.err.find("login 1\n"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Network refused"), std::string::npos) << r.err;
            ASSERT_EQ(proxy.Requests(), 1);
            EXPECT_NE(proxy.Request(0).find("auth_token=T1"), std::string::npos) << proxy.Request(0);
        }
    }
}
