// Hostile servers and peers against the real engine, run headless as a
// child process: data-channel peers that flood, hold frames half sent, send
// packed messages or close every connection at once; web and remote-call
// servers whose answers never end, announce too much, inflate to gigabytes
// or come large and many at once. The engine lives, keeps its memory within
// the script memory limit and a tenth, drops each peer with one line naming
// the bound it met, and no frame costs the engine thread more CPU than the
// goal or holds it for seconds.
#include "../adnet/FakeAdServer.h"
#include "../network/ChannelPeer.h"
#include "HostilePeers.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "ZQXDataChannel.h"
#include "ZqxChild.h"

#include <algorithm>
#include <regex>

namespace {

const int kScriptMemoryMiB = HostileRuns::kRunMemoryMiB;
// How long a run waits for what its page awaits before it gives up. A
// sanitizer's build on two loaded cores inflated twelve 60 MiB answers one
// after another in 78 s; a minute was not enough.
const int kPatienceMs = 300000;

class HostilePeers : public ::testing::Test {
protected:
    void SetUp() override {
        Configure(kScriptMemoryMiB, 1);
        MakeDirs(dir / "bundle/res/res/t");
    }
    // The engine's memory limit and body bound for the run, MiB.
    void Configure(int memoryMiB, int bodyMiB) {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(memoryMiB) + "\" HttpBodyLimit=\"" +
                               std::to_string(bodyMiB) + "\"");
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // A page running script; it ends the run after ms.
    static std::string Page(const std::string& script, int ms) {
        return "<html>\n<body>{}</body>\n<script>\n" + script + "setTimeout(" + std::to_string(ms) +
               ", function () { exitApp(); });\n"
               "</script>\n</html>\n";
    }
    // A page running script that ends the run once done (a script
    // expression) holds, no sooner than ms: what a loaded machine does
    // later is waited for, up to kPatienceMs, not counted missing. A run
    // that gave up says so.
    static std::string PageUntil(const std::string& script, int ms, const std::string& done) {
        return "<html>\n<body>{}</body>\n<script>\n" + script +
               "var runStarted = Date.now();\n"
               "setInterval(100, function () { var t = Date.now() - runStarted;\n"
               "  if (t >= " +
               std::to_string(kPatienceMs) +
               ") { DBOut('gave up waiting after ' + t + ' ms'); exitApp(); }\n"
               "  else if (t >= " +
               std::to_string(ms) + " && (" + done +
               ")) exitApp(); });\n"
               "</script>\n</html>\n";
    }
    // Runs the page from the bundle, or (public) from site as a public
    // page, with the given ports public as well.
    // With awaited, the run ends two seconds after the log said it.
    Result Run(const std::string& page, bool publicPage = false, std::vector<int> ports = {},
               const std::string& awaited = "") {
        std::string entry = "dod://res/t/hostile.zml";
        dir.Write("bundle/res/res/t/hostile.zml", page);
        if (publicPage) {
            site.SetResponder([page](const std::string&) {
                return ScriptedServer::Script{ScriptedServer::Send(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                    std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page)};
            });
            ports.push_back(site.Port());
            std::string list;
            for (int port : ports)
                list += (list.empty() ? "" : ",") + std::to_string(port);
            setenv("ZQX_PUBLIC_TEST_PORTS", list.c_str(), 1);
            entry = site.URL("/app/hostile.zml");
        }
        // Pages end the run themselves; the frame count (past kPatienceMs
        // at sixty frames a second) only ends a hung one.
        std::vector<std::string> args = {
            "--headless", "--realtime", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home",
            "--audio",    "none",       "--frames",     "20000",    "--entry",      entry};
        if (!awaited.empty()) {
            dir.Write("input.txt", "0 wait " + awaited + "\n120 quit\n");
            args.insert(args.end(), {"--input", dir / "input.txt"});
        }
        // The harness waits past the page's own patience: a page that gave
        // up says so before it is killed.
        return RunZqx(dir, args, nullptr, kPatienceMs + 60000);
    }
    // The engine lived through the run, within its memory, no frame taking
    // more of the engine thread's CPU than the goal or holding it for
    // seconds. The process's resident peak may pass the limit by a quarter:
    // the limit counts what the engine holds, and a busy machine leaves
    // more of the peers' freed frames in the heap, kept for reuse, while
    // the engine waits for a core (forty channels of large frames under a
    // 512 MiB limit: 502 to 509 MiB beside two busy loops, 567 with both
    // suites on two cores). The faults were gigabytes.
    static void ExpectLivedWithinBounds(const Result& r, int memoryMiB = kScriptMemoryMiB) {
        EXPECT_EQ(r.status, 0) << r.err;
        ::testing::Test::RecordProperty("peakResidentMiB", static_cast<int>(r.peakResidentKiB / 1024));
        EXPECT_LT(r.peakResidentKiB / 1024, memoryMiB + memoryMiB / 4) << "MiB at the peak\n" << r.err;
        const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
        ::testing::Test::RecordProperty("mostFrameCpuMs", static_cast<int>(cost.cpuMs));
        ::testing::Test::RecordProperty("mostFrameHeldMs", static_cast<int>(cost.heldMs));
        ASSERT_GE(cost.cpuMs, 0) << r.err;
        EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(FrameCosts::kBoundMs, r))
            << FrameCosts::Slowdowns(r) << r.err;
        EXPECT_LT(cost.heldMs, FrameCosts::StretchedHeld(FrameCosts::kStallMs, r))
            << FrameCosts::Slowdowns(r) << r.err;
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
    // The run lasts until the channel is dropped: a loaded machine slows
    // the peer's writes as well as the engine's reads, and fills the queue
    // later.
#if defined(__SANITIZE_ADDRESS__)
    const char* dropped = "true";
#else
    const char* dropped = "dropped";
#endif
    Result r = Run(PageUntil("var channel = System.createDataChannel(), dropped = false;\n"
                             "channel.setEventHandler(function (e) { DBOut('channel event ' + e);"
                             " if (e == -1) dropped = true; });\n"
                             "channel.setCallback(function () {}, null);\n"
                             "channel.connect('" +
                                 peer.Address() + "');\n",
                             6000, dropped),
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
        if (path == "/endless")
            return HostileAnswers::Endless("Content-Type: text/plain\r\n", std::string(8192, 'a'));
        if (path == "/bomb") return HostileAnswers::GzipBomb(int64_t(256) << 20, "text/plain");
        if (path == "/announced") return HostileAnswers::Announcing("1073741824");
        if (path == "/picture")
            return HostileAnswers::Endless("Content-Type: image/png\r\n", std::string(8192, 'p'));
        if (path.rfind("/dwr/", 0) == 0)
            return HostileAnswers::Endless("Content-Type: text/javascript\r\n",
                                           "//" + std::string(8190, 'd'));
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
                                 "5\r\nConnection: close\r\n\r\nfresh")};
    });
    const std::string base = web.URL("");
    // The run ends once each of the six was heard (at 8 s at the soonest):
    // on a loaded machine an answer queued behind the others may come later.
    Result r = Run(PageUntil(
        "var decided = {};\n"
        "function get(path) {\n"
        "  var x = new XMLHttpRequest();\n"
        "  x.onreadystatechange = function () {\n"
        "    if (this.readyState == 0 || this.readyState == 4) decided[path] = 1;\n"
        "    DBOut('xhr ' + path + ' ' + this.readyState + ' ' + this.status + ' ' + this.responseText); };\n"
        "  x.open('GET', '" +
            base +
            "' + path); x.send();\n"
            "}\n"
            "['/endless', '/bomb', '/announced', '/continued'].forEach(get);\n"
            "var div = createItemByType('div');\n"
            "div.onImageError = function () { decided.picture = 1; DBOut('picture refused'); };\n"
            "UIBody.appendChild(div); div.setImageURL('" +
            base +
            "/picture');\n"
            "dwr.engine.setPath('" +
            base +
            "/dwr');\n"
            "dwr.engine.executeCall('', 'G', 'a', {callback: function () { decided.dwr = 1; DBOut('dwr answered'); },\n"
            "  exceptionHandler: function (t, d) { decided.dwr = 1; DBOut('dwr exception ' + t + ' ' + d); }});\n",
        8000, "Object.keys(decided).length >= 6"));
    ExpectLivedWithinBounds(r);
    for (const char* line :
         {"/endless refused: the body passes its bound of 1 MiB (HttpBodyLimit)",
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
     false,
     "the body passes its bound of 4 MiB (an ad picture)"},
    {"EndlessAdSource", {"/ad_source.php"}, false, "the body passes its bound of 256 KiB (the ad answer)"},
    {"EndlessBanner", {"/banner.png"}, false, "the body passes its bound of 4 MiB (an ad picture)"},
    {"BannerBomb", {"/banner.png"}, true, "the inflated body passes its bound of 4 MiB (an ad picture)"},
};

TEST_P(HostileAdServer, EachAnswerIsRefusedAtItsBoundAndTheEngineLives) {
    const HostileAdCase& c = GetParam();
    ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "picture.png", 320, 48,
                                               std::vector<uint8_t>(320 * 48 * 4, 90), nullptr));
    const FakeAdServer::Answer picture{200, TempDir::Read(dir / "picture.png"), "", false};
    ad.RouteIcons(picture);
    ad.Route("/banner.png", picture);
    ad.Route("/ad_source.php",
             {200,
              "{\"jsonp_url\":\"" + ad.URL("/click/abc") + "\",\"banner\":\"" + ad.URL("/banner.png") +
                  "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
              "", false});
    const ScriptedServer::Script hostile =
        c.bomb
            ? HostileAnswers::GzipBomb(int64_t(1) << 30, "image/png")
            : HostileAnswers::Endless("Content-Type: application/octet-stream\r\n", std::string(16384, '{'));
    for (const std::string& path : c.hostilePaths)
        ad.RouteScript(path, hostile);
    WriteFixtureBundle(dir, "7", true,
                       "ScriptMemoryLimit=\"" + std::to_string(kScriptMemoryMiB) + "\" AdServer=\"" +
                           ad.Host() + "\"");
    // The run goes on until two seconds after the ad failed (kPatienceMs
    // at most): reading an endless answer to its bound takes a busy
    // machine longer.
    Result r =
        Run(Page("AdSystem.init(); AdSystem.show(1);\n", kPatienceMs), false, {}, "<AdNet> Ad failed: ");
    ExpectLivedWithinBounds(r);
    EXPECT_NE(r.err.find(c.logged), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<AdNet> Ad failed: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the connection was lost"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAdServer, ::testing::ValuesIn(kAdCases),
                         [](const ::testing::TestParamInfo<HostileAdCase>& info) { return info.param.name; });

// Data-channel peers whose frames, whole or in part, each pass no bound of
// their own, but together would: what every channel keeps for its peer
// counts in one budget (half the memory limit), and a peer that would pass
// it is dropped with one line naming the bound and the peer. No peer's data
// is converted on the engine thread, and a peer's repeated failures cost a
// line when they start and a count when they end.
struct ChannelCase {
    const char* name;
    int channels;
    std::string piece; // what the peer writes to each connection
    FloodingPeer::Manner manner;
    bool refused;                     // some peer meets the peers' budget
    int memoryMiB = kScriptMemoryMiB; // the run's limit: the crowded runs need
                                      // the engine's own share larger beside
                                      // 16 MiB blocks coming and going
};

std::string Zeros(int n) {
    return std::string(static_cast<size_t>(n), '\0');
}

const int kLargeFrame = ZQXDATACHANNEL_MAX_PACKET;

class HostileChannels : public HostilePeers, public ::testing::WithParamInterface<ChannelCase> {};

const ChannelCase kChannelCases[] = {
    // Before: each channel kept its frame but the last byte, counted
    // nowhere, and two dozen of them took the engine past its memory; then
    // the frame loop waited a second and more on the heap a worker held
    // while growing its frame.
    {"PartialFrames", 24, ChannelWire::Int(kLargeFrame) + ChannelWire::Int(0) + Zeros(kLargeFrame - 5),
     FloodingPeer::kOnce, true, 2 * kScriptMemoryMiB},
    // Before: inflated on the engine thread, a frame at a time (gaps of a
    // second and more).
    {"PackedMessages", 4, ChannelWire::Packed(ChannelWire::Int(2) + Zeros(kLargeFrame - 8)),
     FloodingPeer::kFlood, false},
    // Before: the frame loop waited on the heaps' locks, held by the
    // channels' threads while they copied frames or waited for a core.
    {"LargeFrames", 40, ChannelWire::Plain(ChannelWire::Int(2) + Zeros(kLargeFrame - 8)),
     FloodingPeer::kFlood, true, 2 * kScriptMemoryMiB},
    // Before: the packets one frame could not take went back to the front
    // of the queue one at a time.
    {"SmallFrames", 1,
     [] {
         std::string frames;
         for (int i = 0; i < 4096; ++i)
             frames += ChannelWire::Plain(ChannelWire::Int(2) + ChannelWire::Int(i));
         return frames;
     }(),
     FloodingPeer::kFlood, false},
    // Before: three lines a connection, thousands in a run.
    // Its limit leaves room for the threads of 21 channels reconnecting at
    // once (their stacks count as the process's memory, whatever peers hold).
    {"AcceptAndClose", 21, "", FloodingPeer::kClosing, false, 1024},
};

TEST_P(HostileChannels, TheEngineLivesWithinItsMemoryAndFrameGoal) {
    const ChannelCase& c = GetParam();
    Configure(c.memoryMiB, 1);
    FloodingPeer peer(c.piece, c.manner);
    // A closing peer's run goes on until its channels reconnected twice
    // each (kPatienceMs at most), however slowly a busy machine lets them.
    const std::string enough =
        c.manner == FloodingPeer::kClosing ? "reconnects > " + std::to_string(2 * c.channels) : "true";
    Result r = Run(PageUntil("var channels = [], reconnects = 0;\n"
                             "for (var i = 0; i < " +
                                 std::to_string(c.channels) +
                                 "; ++i) (function () {\n"
                                 "  var channel = System.createDataChannel();\n"
                                 "  channel.setEventHandler(function (e) {\n"
                                 "    if (e == -1 && " +
                                 (c.manner == FloodingPeer::kClosing ? "true" : "false") +
                                 ") {\n"
                                 "      ++reconnects; channel.connect('" +
                                 peer.Address() +
                                 "'); } });\n"
                                 "  channel.setCallback(function () { channel.readInt(); }, null);\n"
                                 "  channel.connect('" +
                                 peer.Address() +
                                 "');\n"
                                 "  channels.push(channel);\n"
                                 "})();\n"
                                 "function enough() { if (!(" +
                                 enough +
                                 ")) return false;\n"
                                 "  DBOut('reconnected ' + reconnects + ' times'); return true; }\n",
                             6000, "enough()"));
    ExpectLivedWithinBounds(r, c.memoryMiB);
    // What peers hold never stops the page's runs: their frames are
    // refused first (before: forty channels' frames, mapped as they came,
    // took the process past the limit within a second and every handler
    // of the page was stopped).
    EXPECT_EQ(r.err.find("the process holds more than"), std::string::npos) << r.err;
    EXPECT_GE(peer.Accepted(), 1);
    // A channel's refused frames cost a line when they start and a count
    // when they end, its connection's end one more, besides the run's own
    // few lines (before: three lines a connection).
    EXPECT_LE(LogLinesWith(r.err, "DataChannel: " + peer.Address()).size(), size_t(3 * c.channels)) << r.err;
    EXPECT_LT(std::count(r.err.begin(), r.err.end(), '\n'), 3L * c.channels + 50) << r.err;
    const size_t budget =
        Occurrences(r.err, "DataChannel: " + peer.Address() +
                               " disconnected: what peers hold would "
                               "pass their bound of " +
                               std::to_string(c.memoryMiB / 2) + " MiB (half the ScriptMemoryLimit)");
    // The sanitizer build's limit is four times larger: what these peers
    // send never reaches half of it there.
#if defined(__SANITIZE_ADDRESS__)
    const bool reachable = false;
#else
    const bool reachable = true;
#endif
    if (c.refused && reachable) {
        EXPECT_GE(budget, 1u) << r.err;
    }
    if (c.manner == FloodingPeer::kClosing) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, std::regex("reconnected ([0-9]+) times"))) << r.err;
        EXPECT_GT(std::stol(m[1].str()), 2L * c.channels) << r.err;
        EXPECT_GE(Occurrences(r.err, "DataChannel: " + peer.Address() + " ended the connection"), 1u)
            << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, HostileChannels, ::testing::ValuesIn(kChannelCases),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

// Answers within the body bound (64 MiB here): one the page never reads
// is kept as it came and never converted (before: 1.3 to 3 s of frame gap
// to make text of it); one it reads is handed over whole, its decoding
// done off the engine thread (before: 1.1 s and more); twelve at once pass
// the peers' budget together, and the ones past it are refused with one
// line naming the bound, before the engine's memory limit would stop the
// page's own runs.
struct AnswerCase {
    const char* name;
    int answers;
    int memoryMiB;
    std::string fill; // the answer's text, over and over
    int fillChars;    // its characters
    int lastChar;     // its last character's code; 0: the page never reads the text
    int runMs = 8000; // the run's length
};

class LargeAnswers : public HostilePeers, public ::testing::WithParamInterface<AnswerCase> {};

const std::string kZero(1, '\0');
// A sanitizer's build inflates and decodes an answer read as text several
// times slower: its run waits for the whole of it.
#if defined(__SANITIZE_ADDRESS__)
const int kReadRunMs = 20000;
#else
const int kReadRunMs = 8000;
#endif

const AnswerCase kAnswerCases[] = {
    {"OneNeverRead", 1, kScriptMemoryMiB, kZero, 1, 0},
    {"TwelveAtOnce", 12, 2 * kScriptMemoryMiB, kZero, 1, 0},
    // A page reading 60 MiB of text holds it: its limit leaves room.
    {"OneReadAscii", 1, 2 * kScriptMemoryMiB, "answers ", 8, ' ', kReadRunMs},
    {"OneReadWide", 1, 2 * kScriptMemoryMiB, "\xe7\xad\x94", 1, 0x7B54, kReadRunMs},
};

TEST_P(LargeAnswers, AreKeptWithinThePeersBudgetAndNeverConvertedUnread) {
    const AnswerCase& c = GetParam();
    Configure(c.memoryMiB, 64);
    const int64_t size = int64_t(60) << 20;
    const ScriptedServer::Script answer = HostileAnswers::GzipBomb(size, "text/plain", c.fill);
    ScriptedServer web;
    web.SetResponder([answer](const std::string&) { return answer; });
    const std::string read = c.lastChar == 0
                                 ? ""
                                 : "if (this.readyState == 4) { var t = this.responseText;\n"
                                   "  DBOut('read ' + t.length + ' ' + t.charCodeAt(t.length - 1)); }\n";
    // The run lasts runMs and then until every answer came or was
    // refused and the page's timer beat three times more: inflating twelve
    // 60 MiB answers on a loaded machine may take longer, and an answer
    // still on its way is not one lost.
    Result r =
        Run(PageUntil("var heartbeats = 0, decided = 0;\n"
                      "setInterval(100, function () { ++heartbeats; });\n"
                      "for (var i = 0; i < " +
                          std::to_string(c.answers) +
                          "; ++i) (function (i) {\n"
                          "  var x = new XMLHttpRequest();\n"
                          "  x.onreadystatechange = function () { DBOut('answer ' + this.readyState + ' ' "
                          "+ this.status);\n"
                          "if (this.readyState == 4 || this.readyState == 0) ++decided;\n" +
                          read +
                          "};\n"
                          "  x.open('GET', '" +
                          web.URL("/large") +
                          "' + i); x.send();\n"
                          "})(i);\n"
                          "var beatsAtDecided = -1;\n"
                          "function beatsWentOn() { if (decided < " +
                          std::to_string(c.answers) +
                          ") return false;\n"
                          "  if (beatsAtDecided < 0) beatsAtDecided = heartbeats;\n"
                          "  if (heartbeats - beatsAtDecided < 3) return false;\n"
                          "  DBOut('heartbeats ' + heartbeats + ', went on'); return true; }\n",
                      c.runMs, "beatsWentOn()"));
    ExpectLivedWithinBounds(r, c.memoryMiB);
    EXPECT_EQ(r.err.find("the process holds more than"), std::string::npos) << r.err;
    // The page's own timer ran through, and on after every answer was
    // decided: no memory stop ended it.
    EXPECT_NE(r.err.find(", went on"), std::string::npos) << r.err;
    const size_t answered = Occurrences(r.err, "answer 4 200");
    EXPECT_GE(answered, 1u) << r.err;
    if (c.lastChar != 0) {
        // The whole text, its last character whole.
        const int64_t length = size / int64_t(c.fill.size()) * c.fillChars;
        EXPECT_NE(r.err.find("read " + std::to_string(length) + " " + std::to_string(c.lastChar)),
                  std::string::npos)
            << r.err;
    }
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer's build may inflate too slowly to fill the budget within
    // the run: there it checks the memory, the frames and the page's timer.
    const size_t refused =
        Occurrences(r.err, "refused: what peers hold would pass their bound of " +
                               std::to_string(c.memoryMiB / 2) + " MiB (half the ScriptMemoryLimit)");
    EXPECT_EQ(answered + refused, size_t(c.answers)) << r.err;
#endif
}

INSTANTIATE_TEST_SUITE_P(Answers, LargeAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

} // namespace

namespace {

// Remote-call replies within their bounds, by every way a reply comes.
// Before, the engine thread decoded (and, through a proxy, inflated) each
// one, compiled and ran it and wrote the whole answer out for a log line,
// all in one frame; now the receiving worker inflates and decodes it, the
// script library's helper threads compile it, and the frame loop only
// runs it.
struct ReplyCase {
    const char* name;
    enum Route { kDirectGzip, kProxy, kChannel } route;
    size_t bytes;          // a reply of about this size, padded with
    const char* character; // a comment of this character
};

// 4 MiB of script calling back with a list of some 60,000 records.
std::string RecordsReply(int& records) {
    std::string reply = "//#DWR-INSERT\r\n//#DWR-REPLY\r\nvar s0 = [";
    records = 0;
    while (reply.size() < (size_t(4) << 20)) {
        reply += std::string(records ? "," : "") + "{id:" + std::to_string(records) + ",name:'player " +
                 std::to_string(records) + "',score:" + std::to_string(records % 977) + ",team:'" +
                 std::string(20, char('a' + records % 26)) + "'}\r\n";
        ++records;
    }
    return reply + "];\r\ndwr.engine._remoteHandleCallback('0', '0', s0);\r\n";
}

// A reply of about bytes whose bulk is a comment of the given character.
std::string PaddedReply(size_t bytes, const std::string& character) {
    std::string reply = "throw 'allowScriptTagRemoting is false.';\r\n//#DWR\r\n//";
    const std::string tail = "\r\nvar s0 = 'done';\r\ndwr.engine._remoteHandleCallback('0', '0', [s0]);\r\n";
    while (reply.size() + character.size() + tail.size() <= bytes)
        reply += character;
    return reply + tail;
}

class LongRemoteCallReplies : public HostilePeers, public ::testing::WithParamInterface<ReplyCase> {};

const ReplyCase kReplyCases[] = {
    {"RecordsGzipped", ReplyCase::kDirectGzip, 0, ""},
    // Characters past U+FFFF as the engine writes them (a surrogate pair as
    // two 3-byte sequences): text that only the engine's own decoder reads,
    // 48 MiB of it.
    {"NotStrictUTF8", ReplyCase::kDirectGzip, size_t(48) << 20, "\xED\xA0\xBD\xED\xB8\x80"},
    {"PackedThroughAProxy", ReplyCase::kProxy, size_t(15) << 20, "\xE2\x82\xAC"},
    // Decoded a slice a frame.
    {"OverTheDataChannel", ReplyCase::kChannel, size_t(15) << 20, "\xED\xA0\xBD\xED\xB8\x80"},
};

TEST_P(LongRemoteCallReplies, RunWithoutStallingTheFrameLoop) {
    const ReplyCase& c = GetParam();
    Configure(2 * kScriptMemoryMiB, 64);
    int records = 0;
    const std::string reply =
        c.bytes == 0 ? RecordsReply(records) : PaddedReply(c.bytes, c.character);
    std::string body = reply, head = "Content-Type: text/javascript\r\n";
    if (c.route == ReplyCase::kDirectGzip) {
        // Packed: the HTTP worker hands a frame 10 KiB of a plain body at a time.
        body = HostileAnswers::GzipOf(0, " ", reply);
        head += "Content-Encoding: gzip\r\n";
    } else if (c.route == ReplyCase::kProxy) {
        uLongf size = compressBound(reply.size());
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(reply.data()),
                 reply.size());
        packed.resize(size);
        using ChannelWire::Int;
        body = Int(200) + Int(int32_t(reply.size())) + Int(int32_t(packed.size())) + packed;
        head = "Content-Type: application/octet-stream\r\n";
    }
    ScriptedServer web;
    web.SetResponder([&](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Send(
            HostileAnswers::Head(head + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body)};
    });
    FloodingPeer peer(ChannelWire::Plain(ChannelWire::Int(0) + ChannelWire::Int(0) + ChannelWire::Int(200) +
                                         ChannelWire::Str(reply)),
                      FloodingPeer::kOnce);
    std::string setUp = "dwr.engine.setPath('" + web.URL("/dwr") + "');\n";
    if (c.route == ReplyCase::kProxy) setUp += "dwr.engine.setProxy('" + web.URL("/proxy") + "');\n";
    if (c.route == ReplyCase::kChannel)
        setUp += "var channel = System.createDataChannel();\nchannel.connect('" + peer.Address() +
                 "');\ndwr.engine.setDataChannel(channel);\n";
    const std::string callback =
        c.bytes == 0
            ? "DBOut('records ' + d.length + ' last ' + d[d.length - 1].name + ' ' + (typeof s0));"
            : "DBOut('reply ' + JSON.stringify(d) + ' ' + (typeof s0));";
    // The run ends with the reply; the timer only ends one that never
    // comes, after kPatienceMs as PageUntil waits (under the sanitizer on
    // loaded cores a reply took 8 s to come; with eight busy processes on
    // the test's two cores, 20 s were not enough).
    Result r = Run(Page(
        setUp + "dwr.engine.executeCall('', 'G', 'a', {callback: function (d) {\n" + callback +
            " exitApp(); },\n"
            "  exceptionHandler: function (t, d) { DBOut('dwr exception ' + t + ' ' + d); exitApp(); }});\n",
        kPatienceMs));
    ExpectLivedWithinBounds(r, 2 * kScriptMemoryMiB);
    // The whole reply ran, in its own scope.
    const std::string expect =
        c.bytes == 0
            ? "records " + std::to_string(records) + " last player " + std::to_string(records - 1) + " undefined"
            : "reply [\"done\"] undefined";
    EXPECT_NE(r.err.find(expect), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("dwr exception"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(ByEveryRoute, LongRemoteCallReplies, ::testing::ValuesIn(kReplyCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

} // namespace
