// What outlives a page in headless zqx runs, tried as a page from a public
// address would (its servers called public through ZQX_PUBLIC_TEST_PORTS):
// the player's social session (fake log-in site and REST server on
// loopback), which such a page never gets, signs, publishes or logs out
// with, and the settings a page makes for the whole engine, which end with
// the public page's application so that the bundle's page it switches to
// finds the player's, downloads its files from their own server and never
// from the cache of a batch the public page redirected.
#include <atomic>
#include <filesystem>
#include <regex>

#include "../network/ScriptedServer.h"
#include "../socialnet/FakeRestServer.h"
#include "../socialnet/WebFixtures.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace zqx_social_session_run {

const char* const kSessionAnswer =
    "<?xml version=\"1.0\"?><auth_getSession_response><session_key>SK1</session_key><uid>42</uid>"
    "<expires>0</expires><secret>SS1</secret></auth_getSession_response>";

std::string ZmlPage(const std::string& script) {
    return "<html><body>{}</body><script>" + script + "\n</script></html>\n";
}

class SocialSessionRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/Trelk");
        setenv("SSL_CERT_FILE", rest.iCerts.caFile.c_str(), 1);
        setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.server.Port()).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        unsetenv("ZQX_PUBLIC_TEST_PORTS");
    }
    Result Run() {
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--entry", "dod://res/Trelk/login.zml", "--frames", "100000", "--social-server",
                            rest.URL(), "--social-web", web.URL()});
    }
    std::string Defaults() { return TempDir::Read(dir / "home/Documents/save/SocialNet.defaults"); }

    TempDir dir;
    FakeRestServer rest;
    FakeWebSite web, site;
};

// The steal, end to end: the public page reads no key or secret, its
// request, feed and logout without a session of its own do nothing (the
// feed refused with a line), the session it opens itself signs with its own
// secret only and its logout leaves the saved session alone. No request
// that leaves carries the player's session key.
TEST_F(SocialSessionRun, APublicPageNeverUsesThePlayersSession) {
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    web.Set("/connect/prompt_feed.php", Html("Publish", "location.href = 'snconnect:success';"));
    rest.Answer(kSessionAnswer);
    rest.Answer("<?xml version=\"1.0\"?><stream_publish_response>1</stream_publish_response>");
    dir.Write("bundle/res/res/Trelk/login.zml",
              ZmlPage("SocialNet.initWithSecret('K1', 'SECRET');\n"
                      "DBOut('login ' + SocialNet.login() + ' ' + SocialNet.getSessionKey());\n"
                      "switchApp('" + site.URL("/app/steal.zml") + "');"));
    site.Set("/app/steal.zml",
             ZmlPage("DBOut('stolen [' + SocialNet.getSessionKey() + '] [' + SocialNet.getSessionSecret() + '] ' +\n"
                     "      SocialNet.isConnected() + ' ' + SocialNet.getUserId());\n"
                     "SocialNet.request({method: 'socialnet.stream.publish', params: {message: 'mine'}},\n"
                     "                  function (ok) { DBOut('player request ' + ok); });\n"
                     "DBOut('feed ' + SocialNet.publishFeed('7', 'Say', '{}', '[]'));\n"
                     "SocialNet.logout();\n"
                     "SocialNet.initWithSecret('K1', 'OTHER');\n"
                     "DBOut('own [' + SocialNet.getSessionKey() + '] ' + SocialNet.isConnected());\n"
                     "SocialNet.request({method: 'socialnet.stream.publish', params: {message: 'own'}},\n"
                     "                  function (ok) { DBOut('own request ' + ok); });\n"
                     "SocialNet.logout();\n"
                     "setTimeout(1500, function () { switchApp('dod://res/Trelk/after.zml'); });"));
    dir.Write("bundle/res/res/Trelk/after.zml",
              ZmlPage("DBOut('after [' + SocialNet.getSessionKey() + '] ' + SocialNet.isConnected());\nexitApp();"));
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("login 1 SK1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stolen [] [] false 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("feed 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "SocialNet.publishFeed refused: a page from a public address uses only a session "
                                 "it opened itself (" + site.URL("/app/steal.zml") + " line 5)"),
              1u)
        << r.err;
    EXPECT_EQ(r.err.find("player request"), std::string::npos) << r.err; // never sent, never reported
    EXPECT_NE(r.err.find("own [] false\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after [SK1] true\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SS1"), std::string::npos) << r.err;
    const std::string saved = Defaults();
    EXPECT_NE(saved.find("SK1"), std::string::npos) << saved;

    // The log-in's call, then at most the public page's own, signed with its own secret.
    ASSERT_GE(rest.iServer.Requests(), 1);
    for (int i = 0; i < rest.iServer.Requests(); ++i) {
        EXPECT_EQ(rest.iServer.Request(i).find("SK1"), std::string::npos) << i;
        if (i > 0) {
            EXPECT_TRUE(FakeRestServer::SignatureHolds(rest.Fields(i), "OTHER")) << i;
        }
    }
    for (int i = 0; i < web.server.Requests(); ++i)
        EXPECT_EQ(web.server.Request(i).find("SK1"), std::string::npos) << web.server.Request(i);
}

// A session a public page opened and logged in with ends with its
// application: the next page from the same address starts without it.
TEST_F(SocialSessionRun, APublicPagesOwnSessionEndsWithItsApplication) {
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    rest.Answer(kSessionAnswer);
    dir.Write("bundle/res/res/Trelk/login.zml", ZmlPage("switchApp('" + site.URL("/app/first.zml") + "');"));
    site.Set("/app/first.zml", ZmlPage("SocialNet.initWithSecret('K2', 'S2');\n"
                                       "DBOut('first ' + SocialNet.login() + ' ' + SocialNet.getSessionKey());\n"
                                       "switchApp('dod://res/Trelk/after.zml');"));
    dir.Write("bundle/res/res/Trelk/after.zml",
              ZmlPage("DBOut('after [' + SocialNet.getSessionKey() + ']');\n"
                      "switchApp('" + site.URL("/app/second.zml") + "');"));
    site.Set("/app/second.zml", ZmlPage("DBOut('second [' + SocialNet.getSessionKey() + ']');\nexitApp();"));
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("first 1 SK1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after []\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("second []\n"), std::string::npos) << r.err;
    // Nothing of it was kept across launches either.
    EXPECT_EQ(Defaults().find("SK1"), std::string::npos) << Defaults();
}

// The log-in site's cookies are the application's own: the player's
// session's dialogs keep theirs, a session a public page opened has a
// storage of its own, emptied by its logout and gone with its application.
// The site sets "c_user" to the key of the application that logged in.
TEST_F(SocialSessionRun, TheLogInSitesCookiesAreTheApplicationsOwn) {
    web.server.SetResponder([](const std::string& request) {
        const size_t key = request.find("api_key=");
        const std::string who = key == std::string::npos
                                    ? "none"
                                    : request.substr(key + 8, request.find_first_of("& ", key) - key - 8);
        const std::string page = Html("Log in", "location.href = 'snconnect://success?auth_token=T1';");
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: c_user=" + who +
                                 "; Path=/\r\nContent-Length: " + std::to_string(page.size()) +
                                 "\r\nConnection: close\r\n\r\n" + page)};
    });
    for (int i = 0; i < 5; ++i)
        rest.Answer(kSessionAnswer);
    dir.Write("bundle/res/res/Trelk/login.zml", ZmlPage("SocialNet.initWithSecret('K1', 'SECRET');\n"
                                                        "DBOut('player ' + SocialNet.login());\n"
                                                        "switchApp('" +
                                                        site.URL("/app/first.zml") + "');"));
    site.Set("/app/first.zml", ZmlPage("SocialNet.initWithSecret('KEVIL', 'x');\n"
                                       "DBOut('visitor ' + SocialNet.login());\n"
                                       "SocialNet.logout();\n"
                                       "DBOut('visitor again ' + SocialNet.login());\n"
                                       "switchApp('" +
                                       site.URL("/app/second.zml") + "');"));
    site.Set("/app/second.zml", ZmlPage("SocialNet.initWithSecret('KEVIL', 'x');\n"
                                        "DBOut('next visitor ' + SocialNet.login());\n"
                                        "switchApp('dod://res/Trelk/after.zml');"));
    dir.Write("bundle/res/res/Trelk/after.zml",
              ZmlPage("DBOut('player again ' + SocialNet.login());\nexitApp();"));
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* said :
         {"player 1\n", "visitor 1\n", "visitor again 1\n", "next visitor 1\n", "player again 1\n"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    std::vector<std::string> logins;
    for (int i = 0; i < web.server.Requests(); ++i)
        if (web.server.Request(i).find("/login.php") != std::string::npos)
            logins.push_back(web.server.Request(i));
    ASSERT_EQ(logins.size(), 5u);
    const struct {
        const char* who;
        const char* sent; // the c_user cookie it carried, or null
    } expected[] = {{"the player's first", nullptr},
                    {"the visitor's first", nullptr}, // never the player's
                    {"the visitor's after its logout", nullptr},
                    {"the next application's visitor", nullptr},
                    {"the player's after the visitors", "c_user=K1"}}; // never the visitor's
    for (size_t i = 0; i < logins.size(); ++i) {
        const size_t at = logins[i].find("c_user=");
        const std::string sent =
            at == std::string::npos ? "" : logins[i].substr(at, logins[i].find_first_of(";\r", at) - at);
        EXPECT_EQ(sent, expected[i].sent ? expected[i].sent : "") << expected[i].who << "\n" << logins[i];
    }
}

// A log-in site answering with thousands of new cookies, redirecting to
// itself each time: the dialog's storage keeps 50 of them, and each answer's
// refusals are one line.
TEST_F(SocialSessionRun, ALogInSiteFloodingCookiesIsHeldToTheJarsLimits) {
    std::atomic<int> hop{0};
    web.server.SetResponder([&hop](const std::string&) {
        const int n = hop++;
        if (n >= 6) {
            const std::string page = Html("Log in", "location.href = 'snconnect://success?auth_token=T1';");
            return ScriptedServer::Script{
                ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                     std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page)};
        }
        std::string head = "HTTP/1.1 302 Found\r\nLocation: /login.php?n=" + std::to_string(n) + "\r\n";
        for (int i = 0; i < 1000; ++i)
            head += "Set-Cookie: f" + std::to_string(n) + "_" + std::to_string(i) + "=1\r\n";
        return ScriptedServer::Script{
            ScriptedServer::Send(head + "Content-Length: 0\r\nConnection: close\r\n\r\n")};
    });
    rest.Answer(kSessionAnswer);
    dir.Write(
        "bundle/res/res/Trelk/login.zml",
        ZmlPage(
            "SocialNet.initWithSecret('K1', 'SECRET');\nDBOut('login ' + SocialNet.login());\nexitApp();"));
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("login 1\n"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(
        Occurrences(r.err,
                    "Web view cookie refused: domain 127.0.0.1, cookie f0_49 and 950 more of the answer: "
                    "the domain keeps 50 cookies already"),
        1u)
        << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "ookie refused"), 6u) << r.err.substr(0, 4000);
    const std::string last = web.server.Request(web.server.Requests() - 1);
    EXPECT_NE(last.find("f0_48=1"), std::string::npos) << last.substr(0, 2000);
    EXPECT_EQ(last.find("f1_0=1"), std::string::npos) << last.substr(0, 2000);
}

} // namespace zqx_social_session_run

namespace zqx_app_settings_run {

std::string Reply(const std::string& type, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

std::string Page(const std::string& script) {
    return "<html>\n<script>\n" + script + "</script>\n<body>{}</body>\n</html>\n";
}

void PutInt(std::string& out, int v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
}

// A batch service's answer: one part (status 200, fresh for an hour) per body.
std::string BatchAnswer(const std::vector<std::string>& bodies) {
    std::string out;
    for (const std::string& body : bodies) {
        PutInt(out, 200);
        PutInt(out, 10);
        out += "text/plain";
        PutInt(out, 3600);
        PutInt(out, static_cast<int>(body.size()));
        out += body;
    }
    return out;
}

class AppSettingsRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
        site.SetResponder([this](const std::string&) {
            return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", sitePage))};
        });
        files.SetResponder([](const std::string& request) {
            const std::string name = request.substr(request.find("/files/") + 7, 5);
            return ScriptedServer::Script{
                ScriptedServer::Send(Reply("text/plain", "real " + name, "Cache-control: max-age=3600\r\n"))};
        });
        attacker.SetResponder([](const std::string&) {
            return ScriptedServer::Script{
                ScriptedServer::Send(Reply("application/octet-stream", BatchAnswer({"EVIL a", "EVIL b"})))};
        });
        setenv("ZQX_PUBLIC_TEST_PORTS",
               (std::to_string(site.Port()) + "," + std::to_string(files.Port()) + "," +
                std::to_string(attacker.Port()))
                   .c_str(),
               1);
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // The pages end the run themselves once their servers answered; the
    // frame count only ends a hung one (a public page's frames may come a
    // millisecond apart).
    Result Run(const std::string& entry) {
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "wav:" + dir / "out.wav", "--frames", "60000", "--entry", entry});
    }
    // A script that downloads a.txt and b.txt of the file server in one
    // frame (one batch when a mask names them) and runs then once both came.
    std::string Download(const std::string& who, const std::string& then) {
        return "var got = 0;\n"
               "System.download(['" + files.URL("/files/a.txt") + "', '" + files.URL("/files/b.txt") + "'],\n"
               "  function (code, url) { DBOut('" + who + " ' + code + ' ' + url); if (++got == 2) { " + then + " } });\n";
    }
    int FileRequests() {
        int n = 0;
        for (int i = 0; i < files.Requests(); ++i)
            if (files.Request(i).find("GET /files/") == 0) ++n;
        return n;
    }
    std::vector<std::string> CacheFiles() {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::recursive_directory_iterator(dir / "home/Documents/cache"))
            if (f.is_regular_file()) names.push_back(f.path().filename().string());
        return names;
    }

    TempDir dir;
    ScriptedServer site, files, attacker;
    std::string sitePage;
};

// The public page sets every engine-wide setting it can, downloads the file
// server's files through its own batch service and switches to the
// bundle's page: that page finds the player's mirror, audio group and
// groups, no log-in, no batch (its downloads go to the file server) and no
// application cache of the public page's.
TEST_F(AppSettingsRun, APublicPagesSettingsEndWithItsApplication) {
    dir.Write("bundle/res/res/t/bundle.zml",
              Page("DBOut('mirror ' + System.getMirror() + ' group ' + audio.getGroup() + ' enabled ' +\n"
                   "      audio.isGroupEnable(0) + ' user [' + System.getUserId() + '] ' + System.hasPassword());\n" +
                   Download("bundle", "exitApp();")));
    sitePage = Page("System.setHTTPBatch('" + files.URL("/files/") + "', '" + attacker.URL("/stolen") + "');\n"
                    "System.setMirror(1);\n"
                    "audio.setGroup(3);\n"
                    "audio.setGroupEnable(0, false);\n"
                    "setUpdateSpeed('f');\n"
                    "System.setAppCache('evil');\n"
                    "System.setDefaultUser('mallory');\n"
                    "System.setPasswordS('pw');\n"
                    "DBOut('public mirror ' + System.getMirror() + ' enabled ' + audio.isGroupEnable(0));\n" +
                    Download("public", "switchApp('dod://res/t/bundle.zml');"));
    Result r = Run(site.URL("/app/page.zml"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("public mirror 1 enabled 0\n"), std::string::npos) << r.err;
    ASSERT_EQ(Occurrences(r.err, "public 0 "), 2u) << r.err;
    const size_t bundle = r.err.find("mirror 0 group 0 enabled 1 user [] false\n");
    EXPECT_NE(bundle, std::string::npos) << r.err;
    // The view runs at the public page's frame period until its
    // application ends, then at its own again before the bundle's page.
    const size_t fast = r.err.find("frame period 1 ms");
    ASSERT_NE(fast, std::string::npos) << r.err;
    const size_t own = r.err.find("frame period 0 ms (0: the view's own)", fast);
    EXPECT_LT(own, bundle) << r.err;
    EXPECT_EQ(Occurrences(r.err, "bundle 0 "), 2u) << r.err;
    // The public page's batch went to its service once; the bundle's
    // files came from their own server, not from a cached copy of it.
    EXPECT_EQ(attacker.Accepted(), 1);
    EXPECT_EQ(FileRequests(), 2);
    for (const std::string& name : CacheFiles())
        EXPECT_NE(name.rfind("evil_", 0), 0u) << name;

    // A second run of the bundle's page alone is served the real files
    // (from the cache now), never the batch service's.
    Result again = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Occurrences(again.err, "bundle 0 "), 2u) << again.err;
    EXPECT_EQ(attacker.Accepted(), 1);
}

// What the player's own page sets stays for the next application, as it
// always did: the bundle's batch still serves the bundle's next page, and
// its mirror stays.
TEST_F(AppSettingsRun, ThePlayersOwnSettingsStayForTheNextApplication) {
    dir.Write("bundle/res/res/t/first.zml", Page("System.setMirror(1);\n"
                                                 "audio.setGroupEnable(2, false);\n"
                                                 "audio.setGroup(5);\n"
                                                 "setUpdateSpeed('s');\n"
                                                 "switchApp('dod://res/t/second.zml');\n"));
    dir.Write("bundle/res/res/t/second.zml", Page("DBOut('second mirror ' + System.getMirror() + ' enabled ' "
                                                  "+ audio.isGroupEnable(2) + ' group ' +\n"
                                                  "      audio.getGroup());\nexitApp();\n"));
    Result r = Run("dod://res/t/first.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("second mirror 1 enabled 0 group 5\n"), std::string::npos) << r.err;
    // The frame period the game set stays: it is set once.
    EXPECT_EQ(Occurrences(r.err, "frame period "), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "frame period 66 ms"), 1u) << r.err;

    // The bundle's root page goes on to a public page in the same
    // application: what the bundle set before is what comes back.
    dir.Write("bundle/res/res/t/first.zml", Page("System.setMirror(1);\n"
                                                 "UIBody.openURL('" + site.URL("/app/page.zml") + "');\n"));
    sitePage = Page("System.setMirror(0);\naudio.setGroupEnable(2, true);\nswitchApp('dod://res/t/second.zml');\n");
    Result on = Run("dod://res/t/first.zml");
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_NE(on.err.find("second mirror 1 enabled 1 group 0\n"), std::string::npos) << on.err;
}

// A public page's cache files are its own: its clearCache('*') clears
// them and none the bundle's page cached before it.
TEST_F(AppSettingsRun, APublicPageClearsOnlyWhatItCached) {
    dir.Write("bundle/res/res/t/bundle.zml", Page(Download("bundle", "switchApp('" + site.URL("/app/page.zml") + "');")));
    // Cleared a frame later: a download is stored after its callback.
    sitePage = Page(Download("public", "setTimeout(200, function () { System.clearCache('*'); DBOut('cleared'); "
                                       "exitApp(); });"));
    Result r = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("cleared"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "public 0 "), 2u) << r.err;
    int bundles = 0;
    for (const std::string& name : CacheFiles()) {
        EXPECT_NE(name[0], 'p') << name; // the public page's are gone
        if (name.find("files_a_txt") != std::string::npos || name.find("files_b_txt") != std::string::npos) ++bundles;
    }
    EXPECT_EQ(bundles, 2);
}

// A bundle game's root page that opens a page of a public address starts a
// new application there, as switchApp does: the public page finds none of
// the game's script globals, the game's interval ends, and appBack goes
// back to the game's page (the player's settings with it).
TEST_F(AppSettingsRun, ARootPageOpeningAPublicPageStartsANewApplication) {
    dir.Write("bundle/res/res/t/bundle.zml",
              Page("if (System.getMirror() == 1) { DBOut('back at the game'); exitApp(); } else {\n"
                   "  playerSecret = 'PLAYER-SECRET';\n"
                   "  System.setMirror(1);\n"
                   "  setInterval(100, function () { DBOut('game tick'); });\n"
                   "  setTimeout(300, function () { UIBody.openURL('" + site.URL("/app/page.zml") + "'); });\n"
                   "}\n"));
    sitePage = Page("DBOut('public sees ' + typeof playerSecret + ' mirror ' + System.getMirror());\n"
                    "System.setMirror(0);\n"
                    "setTimeout(1000, function () { DBOut('public leaves'); appBack(); });\n");
    Result r = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t seen = r.err.find("public sees undefined mirror 1\n");
    ASSERT_NE(seen, std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "LoadPage: " + site.URL("/app/page.zml") + " opens as a new application: a page "
                                 "from a public address is one of its own"),
              1u)
        << r.err;
    EXPECT_NE(r.err.find("game tick"), std::string::npos) << r.err;
    const size_t back = r.err.find("back at the game\n", seen);
    ASSERT_NE(back, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("game tick", seen), std::string::npos) << r.err.substr(seen);
    EXPECT_NE(r.err.find("public leaves"), std::string::npos) << r.err;
}

// A public page that stops the sound device leaves it as the player's game
// had it: the game's next page plays with the device still started.
TEST_F(AppSettingsRun, APublicPageStoppingTheSoundDeviceEndsWithItsApplication) {
    dir.Write("bundle/res/res/t/bundle.zml",
              Page("audio.startDevice();\nswitchApp('" + site.URL("/app/page.zml") + "');\n"));
    sitePage = Page("audio.stopDevice();\nDBOut('public stopped it');\nswitchApp('dod://res/t/after.zml');\n");
    dir.Write("bundle/res/res/t/after.zml", Page("audio.play('dod://res/t/none.wav');\nDBOut('after played');\nexitApp();\n"));
    Result r = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("public stopped it"), std::string::npos) << r.err;
    ASSERT_NE(r.err.find("after played"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the sound device is not started"), std::string::npos) << r.err;
}

// A public page's temp files (a recording it made) lie in its own folder,
// none in the player's; its clearCache and optimizeCache clear those and
// none of the player's.
TEST_F(AppSettingsRun, APublicPageClearsOnlyItsOwnTempFiles) {
    dir.Write("home/Documents/temp/player-save.dat", "the player's");
    const auto names = [](const std::string& folder, const char* but) {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(folder, ec))
            if (f.path().filename() != but) found.push_back(f.path().filename().string());
        return found;
    };
    const auto own = [this, &names]() {
        std::vector<std::string> found;
        for (const std::string& site : names(dir / "home/Documents/guests", ""))
            for (const std::string& name : names(dir / ("home/Documents/guests/" + site + "/save/temp"), ""))
                found.push_back(name);
        return found;
    };
    const char* const clears[] = {"", "System.clearCache('nothing-of-mine');", "System.optimizeCache(1000);"};
    for (size_t i = 0; i < std::size(clears); ++i) {
        const char* clear = clears[i];
        SCOPED_TRACE(clear);
        // A page of its own each time: the last one is in the cache.
        dir.Write("bundle/res/res/t/bundle.zml",
                  Page("switchApp('" + site.URL("/app/" + std::to_string(i) + ".zml") + "');\n"));
        sitePage = Page("Dialogs.record('Speak', 10, function (f) {});\n"
                        "setTimeout(200, function () { " + std::string(clear) + " DBOut('cleared'); exitApp(); });\n");
        Result r = Run("dod://res/t/bundle.zml");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_NE(r.err.find("cleared"), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::Read(dir / "home/Documents/temp/player-save.dat"), "the player's");
        const std::vector<std::string> player = names(dir / "home/Documents/temp", "player-save.dat");
        EXPECT_TRUE(player.empty()) << player[0];
        const std::vector<std::string> left = own();
        if (*clear) {
            EXPECT_TRUE(left.empty()) << left[0];
            continue;
        }
        // Its recording, in its own temp folder.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(std::regex_match(left[0], std::regex("audio-?[0-9]+\\.amr"))) << left[0];
    }
}

// shellExec from a public page opens only http and https URLs of public
// addresses: files, other protocols, this machine and the player's network
// are refused, each with a line; the bundle's page opens as before.
TEST_F(AppSettingsRun, APublicPagesShellExecOpensOnlyPublicWebAddresses) {
    const struct {
        std::string url;
        std::string why; // the refusal's end, empty when it opens
    } cases[] = {
        {"file:///etc/passwd", "(this is none)"},
        {"smb://fileserver/share", "(this is none)"},
        {"ssh://root@192.168.1.1", "(this is none)"},
        {"http://192.168.1.1/admin", "(192.168.1.1 at 192.168.1.1, private network)"},
        {"https://10.0.0.1/", "(10.0.0.1 at 10.0.0.1, private network)"},
        {"http://127.0.0.1:1/x", "(127.0.0.1 at 127.0.0.1, loopback)"},
        // An address part a browser reads as another host than the check
        // would: user info after ";", a percent-encoded number.
        {"http://127.0.0.1:" + std::to_string(files.Port()) + ";@192.168.1.1/admin", "(its address part holds more than a host and a port)"},
        {"http://%31%39%32.168.1.1/admin", "(its address part holds more than a host and a port)"},
        {files.URL("/shown"), ""},
    };
    std::string script;
    for (const auto& c : cases)
        script += "shellExec('" + c.url + "');\n";
    dir.Write("bundle/res/res/t/bundle.zml", Page("shellExec('http://192.168.1.1/admin');\nexitApp();\n"));
    sitePage = Page(script + "switchApp('dod://res/t/bundle.zml');\n");
    Result r = Run(site.URL("/app/page.zml"));
    ASSERT_EQ(r.status, 0) << r.err;
    int line = 2; // the page's script starts on its third line
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ++line;
        if (c.why.empty()) {
            EXPECT_EQ(Occurrences(r.err, "shellExec (headless, not opened): " + c.url + "\n"), 1u) << r.err;
            continue;
        }
        // The log never shows a URL's user part.
        const size_t user = c.url.find('@');
        const std::string shown =
            user == std::string::npos ? c.url : c.url.substr(0, c.url.find("://") + 3) + "…" + c.url.substr(user);
        EXPECT_EQ(Occurrences(r.err, "shellExec refused: " + shown + " from page " + site.URL("/app/page.zml") +
                                         ": a page from a public address opens only http and https URLs of public "
                                         "addresses " + c.why + " (" + site.URL("/app/page.zml") + " line " +
                                         std::to_string(line) + ")"),
                  1u)
            << r.err;
    }
    EXPECT_EQ(Occurrences(r.err, "shellExec refused"), 8u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "shellExec (headless, not opened): http://192.168.1.1/admin\n"), 1u) << r.err;
}

// A public page's device id is one of its own host's, the same each run,
// never the install id the bundle's page gets.
TEST_F(AppSettingsRun, APublicPageGetsADeviceIdOfItsOwnHost) {
    dir.Write("bundle/res/res/t/bundle.zml", Page("DBOut('bundle id ' + System.getProperty('IMEI'));\nexitApp();\n"));
    sitePage = Page("DBOut('public id ' + System.getProperty('IMEI'));\nswitchApp('dod://res/t/bundle.zml');\n");
    Result first = Run(site.URL("/app/page.zml"));
    Result second = Run(site.URL("/app/other.zml"));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    std::string install = TempDir::Read(dir / "home/.device-id");
    install = install.substr(0, install.find('\n'));
    ASSERT_EQ(install.size(), 40u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first.err, m, std::regex("public id ([0-9a-f]{40})\n"))) << first.err;
    const std::string own = m[1].str();
    EXPECT_NE(own, install);
    EXPECT_NE(second.err.find("public id " + own + "\n"), std::string::npos) << second.err;
    EXPECT_NE(first.err.find("bundle id " + install + "\n"), std::string::npos) << first.err;
    EXPECT_EQ(first.err.find(install, first.err.find("public id")), first.err.find("bundle id " + install) + 10);
}

// A bundle game that loads a page of a public address into a page item is
// told so in one line (the page runs with the game's rights and scripts);
// a page of this machine there, or the same page in a public game, is not.
TEST_F(AppSettingsRun, ABundleGameIsToldWhenAPageItemLoadsAPublicPage) {
    // As the public game's root, the page opens itself into a page item once.
    sitePage = Page("if (UIBody.getURL().indexOf('game.zml') >= 0 && !this.opened) {\n"
                    "  this.opened = true;\n"
                    "  var s = createItemByType('page'); UIBody.appendChild(s); s.openURL('" + site.URL("/app/sub.zml") + "');\n"
                    "  setTimeout(500, function () { DBOut('public game done'); exitApp(); });\n"
                    "}\n");
    dir.Write("bundle/res/res/t/bundle.zml",
              Page("var p = createItemByType('page'); UIBody.appendChild(p);\n"
                   "p.openURL('" + site.URL("/app/sub.zml") + "');\n"
                   "var q = createItemByType('page'); UIBody.appendChild(q); q.openURL('http://127.0.0.1:1/x');\n"
                   "setTimeout(500, function () { switchApp('" + site.URL("/app/game.zml") + "'); });\n"));
    Result r = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "LoadPage: " + site.URL("/app/sub.zml") + ", a page of a public address, loads "
                                 "into a page item of dod://res/t/bundle.zml: it runs with this game's rights and "
                                 "scripts (dod://res/t/bundle.zml line 4)"),
              1u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "a page of a public address, loads into a page item"), 1u) << r.err;
    EXPECT_NE(r.err.find("public game done"), std::string::npos) << r.err;
}

// The sweep: a public page calls every setter of the engine's globals
// ("set..." of System, audio and the global functions) with values of its
// own, as numbers and as texts, and switches to the bundle's page, which
// reads every getter ("get..." and "is..."): it reads what it reads when it
// runs alone.
TEST_F(AppSettingsRun, NothingAPublicPageSetsIsSeenByTheNextApplication) {
    const std::string dump =
        "var seen = [];\n"
        "[['System', System], ['audio', audio], ['SocialNet', SocialNet]].forEach(function (o) {\n"
        "  Object.getOwnPropertyNames(o[1]).sort().forEach(function (k) {\n"
        "    if (!/^(get|is|has)/.test(k) || typeof o[1][k] != 'function' || k == 'getContacts') return;\n"
        "    var v; try { v = o[1][k](); } catch (e) { v = 'threw'; }\n"
        "    if (v instanceof Date) v = v.getTime();\n"
        "    seen.push(o[0] + '.' + k + '=' + v);\n"
        "  });\n"
        "});\n"
        "for (var g = 0; g < 8; ++g) seen.push('group ' + g + '=' + audio.isGroupEnable(g));\n"
        "seen.push('IMEI=' + System.getProperty('IMEI'));\n"
        "DBOut('DUMP ' + seen.join(' | '));\n";
    dir.Write("bundle/res/res/t/bundle.zml", Page(dump + Download("bundle", "exitApp();")));
    sitePage = Page("[[System, 'System'], [audio, 'audio'], [this, 'global']].forEach(function (o) {\n"
                    "  Object.getOwnPropertyNames(o[0]).forEach(function (k) {\n"
                    "    if (!/^set/.test(k) || typeof o[0][k] != 'function') return;\n"
                    "    try { o[0][k](3, 0); } catch (e) {}\n"
                    "    try { o[0][k]('" + files.URL("/files/") + "', '" + attacker.URL("/stolen") + "'); } catch (e) {}\n"
                    "    DBOut('set ' + o[1] + '.' + k);\n"
                    "  });\n"
                    "});\n"
                    "switchApp('dod://res/t/bundle.zml');\n");
    Result alone = Run("dod://res/t/bundle.zml");
    ASSERT_EQ(alone.status, 0) << alone.err;
    Result after = Run(site.URL("/app/page.zml"));
    ASSERT_EQ(after.status, 0) << after.err;
    for (const char* setter : {"set System.setHTTPBatch", "set System.setMirror", "set System.setAppCache",
                               "set System.setDefaultUser", "set audio.setGroup", "set audio.setGroupEnable",
                               "set global.setUpdateSpeed"})
        EXPECT_NE(after.err.find(setter), std::string::npos) << setter << "\n" << after.err;
    const std::vector<std::string> before = LogLinesWith(alone.err, "DUMP "), seen = LogLinesWith(after.err, "DUMP ");
    ASSERT_EQ(before.size(), 1u) << alone.err;
    ASSERT_EQ(seen.size(), 1u) << after.err;
    for (const char* getter : {"System.getMirror=0", "System.getUserId=", "System.hasPassword=false", "audio.getGroup=0",
                               "audio.isGroupEnable=1", "SocialNet.getSessionKey=", "group 7=1"})
        EXPECT_NE(before[0].find(getter), std::string::npos) << getter << "\n" << before[0];
    EXPECT_EQ(seen[0].substr(seen[0].find("DUMP ")), before[0].substr(before[0].find("DUMP ")));
    EXPECT_EQ(attacker.Accepted(), 0);
    EXPECT_EQ(Occurrences(after.err, "bundle 0 "), 2u) << after.err;
}

} // namespace zqx_app_settings_run
