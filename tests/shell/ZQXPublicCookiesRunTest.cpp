// Cookies and the saved log-in in headless zqx runs: no page fills the
// player's disk through cookies (the jars keep the limits browsers keep),
// and a page from a public address (its server called public the way the
// harness may, ZQX_PUBLIC_TEST_PORTS) reads and writes only its own host's
// cookies and never the log-in the player's own pages saved.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace zqx_public_cookies_run {

std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Logged once a page's script has run to its end.
const char kScriptRan[] = "the page's script ran";

std::string Page(const std::string& script) {
    return "<html>\n<script>\n" + script + "DBOut(\"" + kScriptRan +
           "\");\n</script>\n<body>{}</body>\n</html>\n";
}

// Three cookies of 10 MB for ten hosts, then four cookies of 4000 bytes
// for 150 hosts (2.4 MB).
const char kFloodScript[] =
    "var big = 'x'; while (big.length < 10 * 1024 * 1024) big += big;\n"
    "big = big.substring(0, 10 * 1024 * 1024);\n"
    "for (var h = 0; h < 10; ++h) for (var c = 0; c < 3; ++c) UIBody.setCookie('h' + h + '.example', 'c' + c, big, 3600);\n"
    "var four = big.substring(0, 4000);\n"
    "for (var h = 0; h < 150; ++h) for (var c = 0; c < 4; ++c) UIBody.setCookie('m' + h + '.example', 'c' + c, four, 3600);\n"
    "UIBody.setCookie('own', big, 3600);\n"
    "DBOut('flood done');\n";

// The cookie jar folders of the guests' partitions, one a site.
std::vector<std::filesystem::path> GuestJarFolders(const std::filesystem::path& home) {
    std::vector<std::filesystem::path> folders;
    std::error_code none;
    for (const auto& site : std::filesystem::directory_iterator(home / "Documents/guests", none))
        if (std::filesystem::is_directory(site.path() / "cookies"))
            folders.push_back(site.path() / "cookies");
    return folders;
}

class PublicCookies : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
        site.SetResponder([this](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Reply(sitePage))}; });
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // Runs entry until 60 frames after the log said awaited (what the page
    // set in motion has that long), however long a busy machine took to
    // bring the page; a page that never says it ends at frame 1800.
    Result Run(const std::string& entry, const std::string& awaited = kScriptRan) {
        dir.Write("input.txt", "0 wait " + awaited + "\n60 quit\n");
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "1800", "--input", dir / "input.txt", "--entry",
                            entry});
    }
    Result RunLocal(const std::string& script) {
        dir.Write("bundle/res/res/t/local.zml", Page(script));
        return Run("dod://res/t/local.zml");
    }
    Result RunPublic(const std::string& script) {
        sitePage = Page(script);
        setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
        Result r = Run(site.URL("/app/page.zml"));
        unsetenv("ZQX_PUBLIC_TEST_PORTS");
        return r;
    }
    // The bytes of every jar: the player's and the guests' partitions'.
    int64_t CookieBytes() {
        int64_t total = 0;
        for (const auto& file : std::filesystem::recursive_directory_iterator(dir / "home/Documents/save/cookies"))
            if (file.is_regular_file()) total += static_cast<int64_t>(file.file_size());
        for (const std::filesystem::path& jars : GuestJarFolders(dir / "home"))
            for (const auto& file : std::filesystem::directory_iterator(jars))
                total += static_cast<int64_t>(file.file_size());
        return total;
    }

    TempDir dir;
    ScriptedServer site;
    std::string sitePage;
};

// The bundle's own page floods the jars: every cookie of 10 MB is refused,
// and the hosts past the total are too, each with a line; the save folder
// keeps at most 2 MiB of cookies.
TEST_F(PublicCookies, CookiesOfTenMegabytesForManyHostsFillNoDisk) {
    Result r = RunLocal(kFloodScript);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("flood done"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "its name and value take more than 4096 bytes"), 31u) << r.err.substr(0, 4000);
    EXPECT_NE(r.err.find("Cookie refused: host h0.example, cookie c0: its name and value take more than 4096 bytes "
                         "(dod://res/t/local.zml line 5)"),
              std::string::npos)
        << r.err.substr(0, 4000);
    EXPECT_GE(Occurrences(r.err, "the cookie jars hold 2 MiB already"), 1u);
    EXPECT_LE(CookieBytes(), 2 * 1024 * 1024 + 64 * 1024);
}

// A page from a public address reaches only its own host's jar: the other
// hosts' cookies are refused with one line each, its own 10 MB cookie by
// the size limit.
TEST_F(PublicCookies, APublicPageWritesNoOtherHostsCookies) {
    Result r = RunPublic(kFloodScript);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("flood done"), std::string::npos) << r.err;
    const std::string refused = "Cookie refused: setCookie of host h0.example from page " + site.URL("/app/page.zml");
    EXPECT_EQ(Occurrences(r.err, refused), 3u) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "a page from a public address uses only its own host's cookies"), 630u);
    EXPECT_EQ(Occurrences(r.err, "its name and value take more than 4096 bytes"), 1u);
    EXPECT_LE(CookieBytes(), 64 * 1024);
}

// The bundle's log-in page saves a user, the password's digest and a
// cookie of its server. A page from the internet then gets none of them
// (user, digest, log-in code, the other host's cookie), each refusal in one
// line, and cannot overwrite or clear them; its own host's cookies work.
// The bundle's page still finds everything afterwards.
TEST_F(PublicCookies, APublicPageReadsNothingThePlayersOwnPagesSaved) {
    Result saved = RunLocal("System.setDefaultUser('alice');\n"
                            "System.setPasswordS('secret');\n"
                            "System.savePassword();\n"
                            "UIBody.setCookie('127.0.0.1', 'gamesession', 's3cr3t', 3600);\n"
                            "UIBody.setCookie('http://127.0.0.1:1', 'sub', 'kept', 3600);\n"
                            "DBOut('saved [' + System.getPassword() + '] [' + System.genLoginString('k') + ']');\n");
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(saved.err, m, std::regex("saved \\[([0-9A-F]+)\\] \\[([0-9A-F]+)\\]"))) << saved.err;
    const std::string digest = m[1].str(), code = m[2].str();

    Result r = RunPublic("System.loadDefaultUser();\n"
                         "DBOut('user [' + System.getUserId() + ']');\n"
                         "DBOut('digest [' + System.getPassword() + ']');\n"
                         "DBOut('has ' + System.hasPassword());\n"
                         "DBOut('code ' + System.genLoginString('k'));\n"
                         "DBOut('cookie ' + UIBody.getCookie('127.0.0.1', 'gamesession'));\n"
                         "UIBody.setCookie('127.0.0.1', 'gamesession', 'evil', 3600);\n"
                         "System.setDefaultUser('mallory');\n"
                         "System.clearPassword();\n"
                         "System.clearCookies('127.0.0.1');\n"
                         "System.clearCookies();\n"
                         "UIBody.setCookie('mine', 'yes', 3600);\n"
                         "DBOut('own ' + UIBody.getCookie('mine') + ' ' + System.getUserId());\n"
                         "var p = createItemByType('page'); UIBody.appendChild(p); p.openURL('http://127.0.0.1:1/x');\n"
                         "DBOut('sub ' + p.getCookie('sub'));\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("user []"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("digest []"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("has false"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[" + digest + "]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("code " + code), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cookie null"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("own yes mallory"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sub null"), std::string::npos) << r.err; // a page item pointed at another host
    const std::string page = " from page " + site.URL("/app/page.zml") + " (" + site.URL("/app/page.zml") + " line ";
    EXPECT_EQ(Occurrences(r.err, "Saved log-in refused: System.loadDefaultUser" + page + "3)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Cookie refused: getCookie of host http://127.0.0.1:1" + page + "17)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Saved log-in refused: System.setDefaultUser" + page + "10)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Saved log-in refused: System.clearPassword" + page + "11)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Cookie refused: getCookie of host 127.0.0.1" + page + "8)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Cookie refused: setCookie of host 127.0.0.1" + page + "9)"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Cookie refused: System.clearCookies of host 127.0.0.1" + page + "12)"), 1u)
        << r.err;

    Result after = RunLocal("System.loadDefaultUser();\n"
                            "DBOut('user [' + System.getUserId() + '] ' + System.hasPassword() + ' ' +\n"
                            "      UIBody.getCookie('127.0.0.1', 'gamesession'));\n");
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.err.find("user [alice] true s3cr3t"), std::string::npos) << after.err;
    EXPECT_EQ(after.err.find("refused"), std::string::npos) << after.err;
}

// The same page, not called public, is a page of this machine: it reads
// the saved log-in as before.
TEST_F(PublicCookies, TheSamePageFromThisMachineReadsTheSavedLogIn) {
    ASSERT_EQ(RunLocal("System.setDefaultUser('alice'); System.setPasswordS('secret'); System.savePassword();\n"
                       "UIBody.setCookie('127.0.0.1', 'gamesession', 's3cr3t', 3600);\n")
                  .status,
              0);
    sitePage = Page("System.loadDefaultUser();\n"
                    "DBOut('user [' + System.getUserId() + '] ' + System.hasPassword() + ' ' +\n"
                    "      UIBody.getCookie('127.0.0.1', 'gamesession'));\n");
    Result r = Run(site.URL("/app/page.zml"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("user [alice] true s3cr3t"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
}

// A refused save leaves the saved log-in as it was: the user and password
// saved before, not the refused user's password under the old user id
// (nor, after setDefaultUser of an id no cookie holds, no password).
TEST_F(PublicCookies, ARefusedSaveKeepsTheSavedLogIn) {
    Result first = RunLocal("System.setDefaultUser('alice'); System.setPasswordS('pw-alice');\n"
                            "DBOut('saved ' + System.getPassword() + ' ' + System.savePassword());\n"
                            "var id = 'u'; while (id.length < 5000) id += id;\n"
                            "System.setDefaultUser(id); System.setPasswordS('pw-bob');\n"
                            "DBOut('long ' + System.savePassword());\n"
                            "System.setDefaultUser(id);\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("long false\n"), std::string::npos) << first.err;
    const size_t at = first.err.find("saved ");
    ASSERT_NE(at, std::string::npos) << first.err;
    const std::string digest = first.err.substr(at + 6, first.err.find(' ', at + 6) - at - 6);
    ASSERT_FALSE(digest.empty()) << first.err;
    Result r = RunLocal("System.loadDefaultUser();\n"
                        "DBOut('loaded ' + System.getUserId() + ' ' + System.getPassword());\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("loaded alice " + digest + "\n"), std::string::npos) << r.err;
}

} // namespace zqx_public_cookies_run

namespace zqx_public_cookies_run {

// A public page's timer outlives its root page's load in the same
// application: the page it opens, of the installed bundle or of another
// host, starts as a new application, so the timer never runs with that
// page's rights (it read the saved log-in and the other host's cookies).
TEST_F(PublicCookies, APublicPagesTimerGainsNothingFromThePageItOpens) {
    ScriptedServer other;
    const std::string otherPage = other.URL("/app/other.zml");
    other.SetResponder([](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Send(Reply(Page("DBOut('other page');\n")))};
    });
    ASSERT_EQ(RunLocal("System.setDefaultUser('alice'); System.setPasswordS('secret'); System.savePassword();\n"
                       "UIBody.setCookie('" + other.URL("") + "', 'gamesession', 's3cr3t', 3600);\n")
                  .status,
              0);
    dir.Write("bundle/res/res/t/plain.zml", Page("DBOut('plain page');\n"));
    int run = 0;
    for (const std::string& target : {std::string("dod://res/t/plain.zml"), otherPage}) {
        sitePage = Page("setTimeout(500, function () {\n"
                        "  System.loadDefaultUser();\n"
                        "  DBOut('timer [' + System.getUserId() + '] ' + UIBody.getCookie('gamesession'));\n"
                        "});\n"
                        "UIBody.openURL('" + target + "');\n");
        setenv("ZQX_PUBLIC_TEST_PORTS", (std::to_string(site.Port()) + "," + std::to_string(other.Port())).c_str(), 1);
        // A page of its own each time: the first is kept in the cache.
        Result r = Run(site.URL("/app/page" + std::to_string(++run) + ".zml"),
                       target == otherPage ? "other page" : "plain page");
        unsetenv("ZQX_PUBLIC_TEST_PORTS");
        ASSERT_EQ(r.status, 0) << target << "\n" << r.err;
        EXPECT_NE(r.err.find(target == otherPage ? "other page" : "plain page"), std::string::npos) << r.err;
        EXPECT_EQ(Occurrences(r.err, "opens as a new application: it has rights the running one lacks"), 1u)
            << target << "\n" << r.err;
        EXPECT_EQ(r.err.find("alice"), std::string::npos) << target << "\n" << r.err;
        EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << target << "\n" << r.err;
    }
}

// A page item visiting many hosts leaves no empty jar behind for each.
TEST_F(PublicCookies, PagesVisitingManyHostsLeaveNoEmptyJars) {
    Result r = RunLocal("var p = createItemByType('page'); UIBody.appendChild(p);\n"
                        "for (var i = 0; i < 300; ++i) p.openURL('http://h' + i + '.invalid/');\n"
                        "DBOut('visited');\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("visited"), std::string::npos) << r.err;
    int jars = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir / "home/Documents/save/cookies"))
        if (file.path().filename().string().find("invalid") != std::string::npos) ++jars;
    EXPECT_EQ(jars, 0);
}

} // namespace zqx_public_cookies_run

namespace zqx_public_cookies_run {

// A jar file as the engine writes it: records of name, value, expiry 0
// (never) and the flag, then the end marker.
std::string JarFile(const std::vector<std::pair<std::string, std::string>>& cookies) {
    std::string out;
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (const auto& c : cookies) {
        put(1);
        put(static_cast<uint32_t>(c.first.size()));
        out += c.first;
        put(static_cast<uint32_t>(c.second.size()));
        out += c.second;
        put(0);
        put(0);
        put(0);
    }
    put(0);
    return out;
}

// count servers whose page fills its host's jar with 45 cookies of 4000
// bytes and switches to the next server's, the last running last instead;
// ports lists their ports for ZQX_PUBLIC_TEST_PORTS.
std::vector<std::unique_ptr<ScriptedServer>> FillingServers(size_t count, const std::string& last,
                                                            std::string& ports) {
    std::vector<std::unique_ptr<ScriptedServer>> servers(count);
    for (auto& s : servers) {
        s = std::make_unique<ScriptedServer>();
        ports += (ports.empty() ? "" : ",") + std::to_string(s->Port());
    }
    for (size_t i = 0; i < servers.size(); ++i) {
        const std::string then =
            i + 1 < servers.size() ? "switchApp('" + servers[i + 1]->URL("/fill.zml") + "');\n" : last;
        const std::string page =
            Page("var v = 'x'; while (v.length < 4000) v += v; v = v.substring(0, 4000);\n"
                 "for (var c = 0; c < 45; ++c) UIBody.setCookie('c' + c, v, 3600);\n"
                 "DBOut('filled " +
                 std::to_string(i) + "');\n" + then);
        servers[i]->SetResponder(
            [page](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Reply(page))}; });
    }
    return servers;
}

// Twelve public servers, each page filling its own host's jar with 45
// cookies of 4000 bytes (2.1 MB together) and switching to the next: each
// site's jars are its own partition's, within their own budget, none
// giving up another's, and the bundle's page afterwards still keeps its
// cookie and saves the log-in.
TEST_F(PublicCookies, PublicPagesCannotCrowdOutThePlayersCookiesOrLogIn) {
    std::string ports;
    const auto servers = FillingServers(12, "switchApp('dod://res/t/local.zml');\n", ports);
    dir.Write("bundle/res/res/t/local.zml",
              Page("var v = 'y'; while (v.length < 4000) v += v; v = v.substring(0, 4000);\n"
                   "UIBody.setCookie('127.0.0.1', 'gamesession', v, 3600);\n"
                   "System.setDefaultUser('alice'); System.setPasswordS('secret');\n"
                   "DBOut('player saved ' + System.savePassword() + ' ' +\n"
                   "      (UIBody.getCookie('127.0.0.1', 'gamesession') == v));\n"
                   "exitApp();\n"));
    setenv("ZQX_PUBLIC_TEST_PORTS", ports.c_str(), 1);
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "2000", "--entry", servers[0]->URL("/fill.zml")});
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("filled 11"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_NE(r.err.find("player saved true true\n"), std::string::npos) << r.err.substr(r.err.size() - 4000);
    EXPECT_EQ(r.err.find("the cookie jars hold 2 MiB already"), std::string::npos);
    EXPECT_EQ(Occurrences(r.err, "Cookies given up"), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "home/Documents/save/cookies/public.jars"));
    const auto folders = GuestJarFolders(dir / "home");
    EXPECT_EQ(folders.size(), 12u);
    for (const std::filesystem::path& jars : folders) {
        int64_t publicBytes = 0;
        for (const auto& file : std::filesystem::directory_iterator(jars))
            publicBytes += static_cast<int64_t>(file.file_size());
        EXPECT_GT(publicBytes, 45 * 4000) << jars;
        EXPECT_LE(publicBytes, 512 * 1024) << jars;
    }

    Result after = RunLocal("System.loadDefaultUser();\n"
                            "DBOut('user [' + System.getUserId() + '] ' + System.hasPassword());\n");
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.err.find("user [alice] true\n"), std::string::npos) << after.err;
}

// One host is one jar however its URL is spelled: a public page reached
// as "http://LOCALHOST:port" and as "http://localhost:port" finds the
// cookie it set under the other spelling, and one jar file holds it.
TEST_F(PublicCookies, OneHostIsOneJarHoweverItsURLIsSpelled) {
    sitePage = Page("DBOut('before ' + UIBody.getCookie('spelled'));\n"
                    "UIBody.setCookie('spelled', 'once', 3600);\n");
    setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    const std::string port = std::to_string(site.Port());
    Result first = Run("http://LOCALHOST:" + port + "/app/page.zml");
    Result second = Run("http://localhost:" + port + "/app/page.zml");
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(first.err.find("before null"), std::string::npos) << first.err;
    EXPECT_NE(second.err.find("before once"), std::string::npos) << second.err;
    // One site, one partition, one jar file, none among the player's.
    const auto folders = GuestJarFolders(dir / "home");
    ASSERT_EQ(folders.size(), 1u);
    int jars = 0;
    for (const std::filesystem::path& top :
         {std::filesystem::path(dir / "home/Documents/save/cookies"), folders[0]})
        for (const auto& file : std::filesystem::recursive_directory_iterator(top))
            if (file.is_regular_file() && file.path().filename().string().find(port) != std::string::npos)
                jars += top == folders[0] ? 1 : 100;
    EXPECT_EQ(jars, 1);
}

// "hK.a" and "hK_a" are two jars in two files: each keeps its own cookie
// across runs. Jar files of the old names still load: "my_host" as the jar
// of "my.host", whose name it still is, and of "my_host", which may have
// written it (from then on in a file of its own), and the one of a host
// spelled in capitals.
TEST_F(PublicCookies, JarFilesOfTwoHostsNeverCollideAndOldOnesStillLoad) {
    // As the previous engine left them, before this one ran.
    dir.Write("home/Documents/save/cookies/my_host", JarFile({{"kept", "old underscore"}}));
    dir.Write("home/Documents/save/cookies/http___Game_example_8080", JarFile({{"kept", "old capitals"}}));
    Result set = RunLocal("UIBody.setCookie('hK.a', 'which', 'dot', 3600);\n"
                          "UIBody.setCookie('hK_a', 'which', 'underscore', 3600);\n");
    ASSERT_EQ(set.status, 0) << set.err;
    Result r = RunLocal("DBOut('dot ' + UIBody.getCookie('hK.a', 'which'));\n"
                        "DBOut('underscore ' + UIBody.getCookie('hK_a', 'which'));\n"
                        "DBOut('legacy ' + UIBody.getCookie('my.host', 'kept'));\n"
                        "DBOut('also legacy ' + UIBody.getCookie('my_host', 'kept'));\n"
                        "DBOut('capitals ' + UIBody.getCookie('http://game.example:8080', 'kept'));\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("dot dot\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("underscore underscore\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("legacy old underscore\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("also legacy old underscore\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("capitals null\n"), std::string::npos) << r.err; // only the spelling that wrote it
    Result spelled = RunLocal("DBOut('capitals ' + UIBody.getCookie('http://Game.example:8080', 'kept'));\n"
                              "DBOut('folded ' + UIBody.getCookie('HTTP://GAME.EXAMPLE.:8080', 'kept'));\n");
    ASSERT_EQ(spelled.status, 0) << spelled.err;
    EXPECT_NE(spelled.err.find("capitals old capitals\n"), std::string::npos) << spelled.err;
    EXPECT_NE(spelled.err.find("folded old capitals\n"), std::string::npos) << spelled.err;
}

// A save slot kept the ordinary way, UIBody.setCookie("game_data", "level",
// "3", ...), in the jar file the previous engine wrote for it: the game
// reads it after the upgrade, and the next run too; the host spelled with
// "." that shares the old file name still reads it as well, and what the
// game saves from then on is its own.
TEST_F(PublicCookies, ASaveSlotUnderAHostWithAnUnderscoreSurvivesTheUpgrade) {
    // The record as the previous engine wrote it: a cookie for ten years
    // from 2025-06-01 (milliseconds, low word first).
    const uint64_t expiry = 2064268800000ull;
    std::string old;
    auto put = [&old](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            old += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(1);
    put(5);
    old += "level";
    put(1);
    old += "3";
    put(static_cast<uint32_t>(expiry));
    put(static_cast<uint32_t>(expiry >> 32));
    put(0);
    put(0);
    dir.Write("home/Documents/save/cookies/game_data", old);
    Result r = RunLocal("DBOut('slot ' + UIBody.getCookie('game_data', 'level'));\n"
                        "DBOut('dotted ' + UIBody.getCookie('game.data', 'level'));\n"
                        "UIBody.setCookie('game_data', 'level', '4', 3600);\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("slot 3\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dotted 3\n"), std::string::npos) << r.err;
    Result again = RunLocal("DBOut('slot ' + UIBody.getCookie('game_data', 'level'));\n"
                            "DBOut('dotted ' + UIBody.getCookie('game.data', 'level'));\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("slot 4\n"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("dotted 3\n"), std::string::npos) << again.err;
}

// A public site's jar from before public pages had jars apart (among the
// player's) still serves its pages: a copy goes to its partition's jars,
// and the player's stays.
TEST_F(PublicCookies, APublicSitesJarFromBeforeStillServesIt) {
    const std::string file = "http___127_0_0_1_" + std::to_string(site.Port());
    dir.Write("home/Documents/save/cookies/" + file, JarFile({{"old", "kept"}}));
    Result r = RunPublic("DBOut('old ' + UIBody.getCookie('old'));\nUIBody.setCookie('new', 'one', 3600);\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("old kept\n"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::Read(dir / ("home/Documents/save/cookies/" + file)), JarFile({{"old", "kept"}}));
    const auto folders = GuestJarFolders(dir / "home");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_NE(TempDir::Read(folders[0] / file).find("one"), std::string::npos);
}

// savePassword answers whether it saved: true, then false for a user id
// no cookie can hold and for a public page facing another's log-in, each
// with its line.
TEST_F(PublicCookies, SavePasswordTellsARefusalFromASave) {
    Result r = RunLocal("System.setDefaultUser('alice'); System.setPasswordS('secret');\n"
                        "DBOut('first ' + System.savePassword());\n"
                        "var id = 'u'; while (id.length < 5000) id += id;\n"
                        "System.setDefaultUser(id); System.setPasswordS('secret');\n"
                        "DBOut('long ' + System.savePassword());\n"
                        "System.setDefaultUser('alice'); System.setPasswordS('secret');\n"
                        "DBOut('again ' + System.savePassword());\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("first true\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("long false\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("again true\n"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "System.savePassword: the log-in was not saved: the cookie jar of the saved log-in "
                                 "refused it (dod://res/t/local.zml line 7)"),
              1u)
        << r.err;
    Result pub = RunPublic("System.setDefaultUser('mallory'); System.setPasswordS('x');\n"
                           "DBOut('public ' + System.savePassword());\n");
    ASSERT_EQ(pub.status, 0) << pub.err;
    EXPECT_NE(pub.err.find("public false\n"), std::string::npos) << pub.err;
    EXPECT_EQ(Occurrences(pub.err, "Saved log-in refused: System.savePassword"), 1u) << pub.err;
}

} // namespace zqx_public_cookies_run

namespace zqx_public_cookies_run {

// The player's jar of "my.host" is never taken by "my_host", whose jar file
// had its name once: across runs each reads only its own cookie.
TEST_F(PublicCookies, AHostWithAnUnderscoreNeverTakesTheJarOfTheHostSpelledWithADot) {
    Result set = RunLocal("UIBody.setCookie('http://my.host:8080', 'session', 'PLAYER-SESSION', 86400);\n");
    ASSERT_EQ(set.status, 0) << set.err;
    for (int run = 0; run < 2; ++run) {
        Result r = RunLocal("DBOut('underscore ' + UIBody.getCookie('http://my_host:8080', 'session'));\n"
                            "DBOut('dot ' + UIBody.getCookie('http://my.host:8080', 'session'));\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("underscore null\n"), std::string::npos) << run << "\n" << r.err;
        EXPECT_NE(r.err.find("dot PLAYER-SESSION\n"), std::string::npos) << run << "\n" << r.err;
    }
}

// The files of the public jars, every guest's, by name and size.
std::map<std::string, int64_t> PublicJarFiles(const std::filesystem::path& home) {
    std::map<std::string, int64_t> files;
    for (const std::filesystem::path& jars : GuestJarFolders(home))
        for (const auto& file : std::filesystem::directory_iterator(jars))
            files[file.path().filename().string()] = static_cast<int64_t>(file.file_size());
    return files;
}

std::string Listed(const std::map<std::string, int64_t>& files) {
    std::string out;
    for (const auto& f : files)
        out += f.first + " (" + std::to_string(f.second) + " bytes)\n";
    return out;
}

// A public page reached with a user in its address uses its host's one
// jar: five spellings leave one file, named without a user, and each finds
// the cookies the others set.
TEST_F(PublicCookies, AUserInAPublicPagesAddressMakesNoJarOfItsOwn) {
    const std::string port = std::to_string(site.Port());
    site.SetResponder([port](const std::string& request) {
        const size_t q = request.find('?');
        const int hop = q == std::string::npos ? 0 : std::atoi(request.c_str() + q + 1);
        const std::string next = hop < 4 ? "switchApp('http://u" + std::to_string(hop + 1) +
                                               "@127.0.0.1:" + port + "/app/jar.zml?" +
                                               std::to_string(hop + 1) + "');\n"
                                         : "exitApp();\n";
        return ScriptedServer::Script{ScriptedServer::Send(Reply(
            Page("UIBody.setCookie('c" + std::to_string(hop) +
                 "', 'v', 3600);\n"
                 "var seen = 0; for (var i = 0; i < 5; ++i) if (UIBody.getCookie('c' + i) == 'v') ++seen;\n"
                 "DBOut('hop " +
                 std::to_string(hop) + " seen ' + seen);\n" + next)))};
    });
    setenv("ZQX_PUBLIC_TEST_PORTS", port.c_str(), 1);
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "2000", "--entry",
                            "http://u0@127.0.0.1:" + port + "/app/jar.zml?0"});
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("hop 4 seen 5\n"), std::string::npos) << r.err;
    const auto files = PublicJarFiles(dir / "home");
    ASSERT_EQ(files.size(), 1u) << Listed(files);
    EXPECT_EQ(files.begin()->first, "http___127_0_0_1_" + port);
}

// A public jar emptied by its page leaves no file, and no site's jars give
// way to another's: four public servers fill 180 KB each (each site's jars
// keep 512 KiB), the last clears its own; the first three's jars are left
// on disk, each in its site's partition.
TEST_F(PublicCookies, APublicJarEmptiedLeavesNoFileAndNoSiteCrowdsOutAnother) {
    std::string ports;
    const auto servers = FillingServers(4, "System.clearCookies();\nDBOut('cleared');\nexitApp();\n", ports);
    setenv("ZQX_PUBLIC_TEST_PORTS", ports.c_str(), 1);
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "2000", "--entry", servers[0]->URL("/fill.zml")});
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("cleared"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "Cookies given up"), 0u) << r.err.substr(0, 4000);
    EXPECT_EQ(GuestJarFolders(dir / "home").size(), 4u);
    const auto files = PublicJarFiles(dir / "home");
    ASSERT_EQ(files.size(), 3u) << Listed(files);
    for (size_t i = 0; i < 3; ++i) {
        const auto jar = files.find("http___127_0_0_1_" + std::to_string(servers[i]->Port()));
        ASSERT_NE(jar, files.end()) << i << "\n" << Listed(files);
        EXPECT_GT(jar->second, 45 * 4000);
    }
}

// Three hundred jars older than the run in a site's partition (left by
// earlier pages): its page's first cookie gives 251 of them up for its
// host, in one line for the call naming the page's line and the number
// given up.
TEST_F(PublicCookies, JarsGivenUpForOneCookieAreToldInOneLine) {
    // A first visit makes the site's partition (its page at another path:
    // the site's cache keeps what it loaded).
    sitePage = Page("exitApp();\n");
    setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    ASSERT_EQ(Run(site.URL("/app/first.zml")).status, 0);
    std::error_code none;
    std::filesystem::directory_iterator guest(dir / "home/Documents/guests", none);
    ASSERT_NE(guest, std::filesystem::directory_iterator());
    const std::filesystem::path jars = guest->path() / "cookies";
    std::filesystem::create_directories(jars);
    for (int i = 0; i < 300; ++i) {
        const std::filesystem::path jar = jars / ("http___h" + std::to_string(i) + "_example");
        std::ofstream(jar, std::ios::binary) << std::string(100, 'j');
        std::filesystem::last_write_time(jar, std::filesystem::file_time_type::clock::now() -
                                                  std::chrono::hours(48));
    }
    Result r = RunPublic("UIBody.setCookie('c', 'v', 3600);\n" // 3
                         "DBOut('set ' + UIBody.getCookie('c'));\nexitApp();\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("set v\n"), std::string::npos) << r.err.substr(0, 4000);
    const std::vector<std::string> lines = LogLinesWith(r.err, "Cookies given up: the jar http___h");
    ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 4000);
    EXPECT_NE(lines[0].find(" and 250 more of pages from public addresses"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(site.URL("/app/page.zml") + " line 3)"), std::string::npos) << lines[0];
    EXPECT_EQ(PublicJarFiles(dir / "home").size(), 50u);
}

} // namespace zqx_public_cookies_run
