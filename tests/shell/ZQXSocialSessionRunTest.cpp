// The player's social session in headless zqx runs: the bundle's page logs
// in (fake log-in site and REST server on loopback) and switches to a page
// from a public address (its server called public through
// ZQX_PUBLIC_TEST_PORTS). That page sees no session, signs, publishes and
// logs out with none of the player's, and what it opens itself ends with
// it; the bundle's next page finds the player's session as it was.
#include "../socialnet/FakeRestServer.h"
#include "../socialnet/WebFixtures.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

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

} // namespace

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
