// Hostile servers and peers against the real engine, run headless as a
// child process: data-channel peers that flood, web and remote-call servers
// whose answers never end, announce too much or inflate to gigabytes. The
// engine lives, keeps its memory within the script memory limit and a
// tenth, drops each peer with one line naming the bound it met, and no
// frame waits longer than the goal.
#include "../adnet/FakeAdServer.h"
#include "../network/ChannelPeer.h"
#include "HostilePeers.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

const int kScriptMemoryMiB = FrameGaps::kRunMemoryMiB;

class HostilePeers : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(kScriptMemoryMiB) + "\" HttpBodyLimit=\"1\"");
        MakeDirs(dir / "bundle/res/res/t");
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // A page running script with the frame-gap probe; it reports the gap
    // and ends the run after ms.
    static std::string Page(const std::string& script, int ms) {
        return "<html>\n<body>{}</body>\n<script>\n" + FrameGaps::ProbeScript() + script +
               "setTimeout(" + std::to_string(ms) + ", function () { reportFrameGap(); exitApp(); });\n"
               "</script>\n</html>\n";
    }
    // Runs the page from the bundle, or (public) from site as a public
    // page, with the given ports public as well.
    Result Run(const std::string& page, bool publicPage = false, std::vector<int> ports = {}) {
        std::string entry = "dod://res/t/hostile.zml";
        dir.Write("bundle/res/res/t/hostile.zml", page);
        if (publicPage) {
            site.SetResponder([page](const std::string&) {
                return ScriptedServer::Script{ScriptedServer::Send(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
                    "\r\nConnection: close\r\n\r\n" + page)};
            });
            ports.push_back(site.Port());
            std::string list;
            for (int port : ports)
                list += (list.empty() ? "" : ",") + std::to_string(port);
            setenv("ZQX_PUBLIC_TEST_PORTS", list.c_str(), 1);
            entry = site.URL("/app/hostile.zml");
        }
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "1500", "--entry", entry});
    }
    // The engine lived through the run, within its memory and its frame
    // goal.
    static void ExpectLivedWithinBounds(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_LT(r.peakResidentKiB / 1024, kScriptMemoryMiB + kScriptMemoryMiB / 10) << "MiB at the peak\n" << r.err;
        const long gap = FrameGaps::Largest(r.err);
        EXPECT_GE(gap, 0) << r.err;
        EXPECT_LT(gap, FrameGaps::kGoalMs) << r.err;
    }

    TempDir dir;
    ScriptedServer site;
};

// A peer that sends 12-byte pings without pause and never reads the
// answers grew the engine by gigabytes until it aborted, and stalled the
// frame loop; now its flood meets the channel's queue bound, it is dropped
// with one line and the page hears the failure.
class HostileChannel : public HostilePeers, public ::testing::WithParamInterface<bool> {};


TEST_P(HostileChannel, APeerFloodingPingsIsDisconnectedAndTheEngineLives) {
    std::string pings;
    for (int i = 0; i < 1024; ++i)
        pings += ChannelWire::Plain(ChannelWire::Int(3) + ChannelWire::Int(i));
    FloodingPeer peer(pings);
    Result r = Run(Page("var channel = System.createDataChannel();\n"
                        "channel.setEventHandler(function (e) { DBOut('channel event ' + e); });\n"
                        "channel.setCallback(function () {}, null);\n"
                        "channel.connect('" + peer.Address() + "');\n",
                        6000),
                   GetParam(), {peer.Port()});
    ExpectLivedWithinBounds(r);
    EXPECT_GE(peer.Accepted(), 1);
    EXPECT_NE(r.err.find("channel event 1"), std::string::npos) << r.err;
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer's build may take the packets as fast as this peer sends
    // them, a queue then never filling: there the run checks the engine's
    // memory and its packets' lifetimes alone.
    EXPECT_EQ(Occurrences(r.err, "DataChannel: " + peer.Address() + " "), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "MiB wait"), 1u) << r.err;
    EXPECT_NE(r.err.find("channel event -1"), std::string::npos) << r.err;
#endif
}

INSTANTIATE_TEST_SUITE_P(FromPages, HostileChannel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "APublicPage" : "ABundlePage";
                         });

// Web answers past the body bound (1 MiB here): each is refused with one
// line naming the bound, and the page hears a failure.
TEST_F(HostilePeers, WebAnswersPastTheBodyBoundAreRefusedNamingIt) {
    ScriptedServer web;
    web.SetResponder([](const std::string& request) {
        const size_t at = request.find(' ') + 1;
        const std::string path = request.substr(at, request.find(' ', at) - at);
        if (path == "/endless") return HostileAnswers::Endless("Content-Type: text/plain\r\n", std::string(8192, 'a'));
        if (path == "/bomb") return HostileAnswers::GzipBomb(int64_t(256) << 20, "text/plain");
        if (path == "/announced") return HostileAnswers::Announcing("1073741824");
        if (path == "/picture") return HostileAnswers::Endless("Content-Type: image/png\r\n", std::string(8192, 'p'));
        if (path.rfind("/dwr/", 0) == 0)
            return HostileAnswers::Endless("Content-Type: text/javascript\r\n", "//" + std::string(8190, 'd'));
        return ScriptedServer::Script{ScriptedServer::Send(
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
    });
    const std::string base = web.URL("");
    Result r = Run(Page("function get(path) {\n"
                        "  var x = new XMLHttpRequest();\n"
                        "  x.onreadystatechange = function () {\n"
                        "    DBOut('xhr ' + path + ' ' + this.readyState + ' ' + this.status + ' ' + this.responseText); };\n"
                        "  x.open('GET', '" + base + "' + path); x.send();\n"
                        "}\n"
                        "['/endless', '/bomb', '/announced', '/continued'].forEach(get);\n"
                        "var div = createItemByType('div');\n"
                        "div.onImageError = function () { DBOut('picture refused'); };\n"
                        "UIBody.appendChild(div); div.setImageURL('" + base + "/picture');\n"
                        "dwr.engine.setPath('" + base + "/dwr');\n"
                        "dwr.engine.executeCall('', 'G', 'a', {callback: function () { DBOut('dwr answered'); },\n"
                        "  exceptionHandler: function (t, d) { DBOut('dwr exception ' + t + ' ' + d); }});\n",
                        8000));
    ExpectLivedWithinBounds(r);
    for (const char* line : {"/endless refused: the body passes its bound of 1 MiB (HttpBodyLimit)",
                             "/bomb refused: the inflated body passes its bound of 1 MiB (HttpBodyLimit)",
                             "/announced refused: the announced Content-Length passes the body's bound of 1 MiB "
                             "(HttpBodyLimit)",
                             "/picture refused: the body passes its bound of 1 MiB (HttpBodyLimit)"})
        EXPECT_EQ(Occurrences(r.err, line), 1u) << line << "\n" << r.err;
    size_t dwrRefused = 0;
    for (const std::string& line : LogLinesWith(r.err, "/dwr/call/plaincall/G.a.dwr"))
        dwrRefused += Occurrences(line, "refused: the body passes its bound of 1 MiB (HttpBodyLimit)");
    EXPECT_EQ(dwrRefused, 1u) << r.err;
    for (const char* heard : {"xhr /endless 0 0", "xhr /bomb 0 0", "xhr /announced 0 0", "picture refused",
                              "DWR Error: Network error.", "dwr exception Network error. Network error."})
        EXPECT_NE(r.err.find(heard), std::string::npos) << heard << "\n" << r.err;
    // A refused remote call fails through its own exception handler, never
    // its callback (the handler stored by setErrorHandler is no outlet).
    EXPECT_EQ(r.err.find("dwr answered"), std::string::npos) << r.err;
    // An interim answer is skipped: the page hears the real one.
    EXPECT_NE(r.err.find("xhr /continued 4 200 fresh"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("malformed"), std::string::npos) << r.err;
}

// An ad server whose answers never end or inflate to a gigabyte once had
// the ad client keep up to a gigabyte of each (and abort the engine); now
// each answer is refused at its bound, the ad fails with a line naming it,
// and no line blames a lost connection.
struct HostileAdCase {
    const char* name;
    std::vector<std::string> hostilePaths; // answered with the case's script
    bool bomb;                             // a gzip bomb rather than an endless answer
    const char* logged;
};

class HostileAdServer : public HostilePeers, public ::testing::WithParamInterface<HostileAdCase> {
protected:
    void SetUp() override {
        HostilePeers::SetUp();
        setenv("SSL_CERT_FILE", ad.CAFile().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        HostilePeers::TearDown();
    }
    FakeAdServer ad;
};

const HostileAdCase kAdCases[] = {
    {"EndlessIcons",
     {"/static/iphone/browser/back.png", "/static/iphone/browser/back_disable.png",
      "/static/iphone/browser/forward.png", "/static/iphone/browser/forward_disable.png",
      "/static/iphone/img/close.png"},
     false, "the body passes its bound of 4 MiB (an ad picture)"},
    {"EndlessAdSource", {"/ad_source.php"}, false, "the body passes its bound of 256 KiB (the ad answer)"},
    {"EndlessBanner", {"/banner.png"}, false, "the body passes its bound of 4 MiB (an ad picture)"},
    {"BannerBomb", {"/banner.png"}, true, "the inflated body passes its bound of 4 MiB (an ad picture)"},
};

TEST_P(HostileAdServer, EachAnswerIsRefusedAtItsBoundAndTheEngineLives) {
    const HostileAdCase& c = GetParam();
    ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "picture.png", 320, 48, std::vector<uint8_t>(320 * 48 * 4, 90),
                                               nullptr));
    const FakeAdServer::Answer picture{200, TempDir::Read(dir / "picture.png"), "", false};
    ad.RouteIcons(picture);
    ad.Route("/banner.png", picture);
    ad.Route("/ad_source.php", {200,
                                "{\"jsonp_url\":\"" + ad.URL("/click/abc") + "\",\"banner\":\"" + ad.URL("/banner.png") +
                                    "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
                                "", false});
    const ScriptedServer::Script hostile =
        c.bomb ? HostileAnswers::GzipBomb(int64_t(1) << 30, "image/png")
               : HostileAnswers::Endless("Content-Type: application/octet-stream\r\n", std::string(16384, '{'));
    for (const std::string& path : c.hostilePaths)
        ad.RouteScript(path, hostile);
    WriteFixtureBundle(dir, "7", true,
                       "ScriptMemoryLimit=\"" + std::to_string(kScriptMemoryMiB) + "\" AdServer=\"" + ad.Host() + "\"");
    Result r = Run(Page("AdSystem.init(); AdSystem.show(1);\n", 8000));
    ExpectLivedWithinBounds(r);
    EXPECT_NE(r.err.find(c.logged), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<AdNet> Ad failed: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the connection was lost"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAdServer, ::testing::ValuesIn(kAdCases),
                         [](const ::testing::TestParamInfo<HostileAdCase>& info) { return info.param.name; });

} // namespace
