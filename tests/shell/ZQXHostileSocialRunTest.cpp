// Hostile social-network servers against the real zqx, headless and on the
// wall clock: the REST server answers wide XML or gzip bombs, the log-in
// dialog's session answer holds values out of range. The engine lives, its
// memory stays bounded and its frame loop never stops for long (no frame
// takes more of the engine thread's CPU than the goal, nor holds it for
// seconds: reading and converting an answer happen off the engine thread
// or a slice a frame).
#include "HostileSocialKit.h"

#include <deque>

#include "HostilePeers.h"

#include "../socialnet/WebFixtures.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// No frame costs the engine thread more CPU than the goal, nor holds it
// for seconds.
void ExpectFramesWithinGoal(const Result& r) {
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ::testing::Test::RecordProperty("mostFrameCpuMs", static_cast<int>(cost.cpuMs));
    ::testing::Test::RecordProperty("mostFrameHeldMs", static_cast<int>(cost.heldMs));
    ASSERT_GE(cost.cpuMs, 0) << r.err.substr(0, 4000);
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(FrameCosts::kBoundMs, r)) << FrameCosts::Slowdowns(r);
    EXPECT_LT(cost.heldMs, FrameCosts::StretchedHeld(FrameCosts::kStallMs, r)) << FrameCosts::Slowdowns(r);
}
// Well above what a run holds (some 100 MiB), well below what a wide
// answer copied a few times or a bomb's body would take.
const long kMostResidentKiB = 768 * 1024;

class HostileSocialRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/Trelk");
    }
    Result Run(const std::string& script, const std::string& restURL, const std::string& webURL = "") {
        dir.Write("bundle/res/res/Trelk/social.zml",
                  "<html><body>{}</body><script>" + hostile_social::FinishScript() +
                      "SocialNet.initWithSecret('K1', 'SECRET');\n" + script + "\n</script></html>\n");
        std::vector<std::string> args = {"--headless",      "--realtime", "--frame-cost",
                                         "--bundle",        dir / "bundle",
                                         "--home",          dir / "home",
                                         "--audio",         "none",
                                         "--entry",         "dod://res/Trelk/social.zml",
                                         "--frames",        "100000",
                                         "--social-server", restURL};
        if (!webURL.empty()) args.insert(args.end(), {"--social-web", webURL});
        return RunZqx(dir, args);
    }
    std::string Defaults() { return TempDir::Read(dir / "home/Documents/save/SocialNet.defaults"); }
    TempDir dir;
};

} // namespace

// A dictionary of 100,000 distinct elements (1.8 MB) took the reader
// quadratic time, 7 to 15 s on the engine thread; now its frame loop goes
// on while the answer is read and built, and the callback gets every key.
TEST_F(HostileSocialRun, WideAnswerDoesNotHoldTheFrameLoop) {
    hostile_social::RestServer rest(hostile_social::HttpAnswer(hostile_social::WideAnswer(100000)));
    Result r = Run("SocialNet.request({method: 'm', params: {}}, function (ok, list) {\n"
                   "  DBOut('answered ' + ok + ' ' + Object.keys(list[0]).length + ' ' + list[0].k99999);\n"
                   "  finish(); });",
                   rest.URL());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("answered 1 100000 v"), std::string::npos) << r.err;
    ExpectFramesWithinGoal(r);
    EXPECT_LE(r.peakResidentKiB, kMostResidentKiB);
}

// Gzip bombs (1 GiB of zeros in 1 MB each) are refused at the body limit;
// inflating them held the engine thread a tenth of a second or more each,
// and bombs that came together held one frame for seconds. Now a worker
// thread inflates: three REST answers, and fifteen XMLHttpRequest answers
// from five machines at once.
TEST_F(HostileSocialRun, GzipBombsAreRefusedWithoutHoldingTheFrameLoop) {
    const std::string bomb =
        hostile_social::HttpAnswer(hostile_social::GzipBomb(1024), "Content-Encoding: gzip\r\n");
    hostile_social::RestServer rest(bomb);
    std::deque<hostile_social::RestServer> machines;
    std::string urls;
    for (int i = 1; i <= 5; ++i) {
        machines.emplace_back(bomb, "127.0.0." + std::to_string(i));
        urls += (urls.empty() ? "'" : ", '") + machines.back().iServer.URL("/bomb") + "'";
    }
    Result r = Run(
        "var got = [], pages = 0, xs = [], urls = [" + urls +
            "];\n"
            "function note() { if (got.length == 3 && pages == 15) { DBOut('answered ' + got + ' ' + pages);"
            " finish(); } }\n"
            "for (var i = 0; i < 3; ++i)\n"
            "  SocialNet.request({method: 'm', params: {}}, function (ok, list) {\n"
            "    got.push(ok + ' ' + list); note(); });\n"
            "for (var i = 0; i < 15; ++i) {\n"
            "  var x = new XMLHttpRequest(); xs.push(x);\n"
            // A request that failed ends with readyState 0.
            "  x.onreadystatechange = function () { if (this.readyState == 0 || this.readyState == 4) { "
            "++pages; note(); } };\n"
            "  x.open('GET', urls[i % 5] + i); x.send(); }",
        rest.URL());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("answered 0 null,0 null,0 null 15"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "refused: the inflated body passes its bound of 64 MiB (HttpBodyLimit)"), 18u)
        << r.err;
    ExpectFramesWithinGoal(r);
    EXPECT_LE(r.peakResidentKiB, kMostResidentKiB);
}

// An answer of one text near the body bound (60 MiB once inflated): the
// text was copied and converted on the engine thread in one go (a frame of
// 523 to 591 ms); now the callback gets it whole without the frame loop
// waiting on it.
TEST_F(HostileSocialRun, AnswerOfOneLargeTextDoesNotHoldTheFrameLoop) {
    const struct {
        const char* name;
        std::string fill; // the text, over and over
        int fillChars;
        int lastChar;
    } cases[] = {{"ascii", "answers ", 8, ' '}, {"wide", "\xe7\xad\x94", 1, 0x7B54}};
    const int64_t size = int64_t(60) << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostile_social::RestServer rest(hostile_social::HttpAnswer(
            HostileAnswers::GzipOf(size, c.fill, "<?xml version=\"1.0\"?><r><k>", "</k></r>"),
            "Content-Encoding: gzip\r\n"));
        Result r = Run("SocialNet.request({method: 'm', params: {}}, function (ok, list) {\n"
                       "  var t = list[0].k; DBOut('answered ' + ok + ' ' + t.length + ' ' + "
                       "t.charCodeAt(t.length - 1));\n"
                       "  finish(); });",
                       rest.URL());
        ASSERT_EQ(r.status, 0) << r.err;
        const int64_t length = size / int64_t(c.fill.size()) * c.fillChars;
        EXPECT_NE(r.err.find("answered 1 " + std::to_string(length) + " " + std::to_string(c.lastChar)),
                  std::string::npos)
            << r.err.substr(0, 4000);
        ExpectFramesWithinGoal(r);
        EXPECT_LE(r.peakResidentKiB, kMostResidentKiB);
    }
}

// The log-in dialog's session answer with a value out of its range: the
// session is refused with a line naming the value, login() answers 0,
// nothing is saved. (A uid of -5 was taken as 2^64 - 5, an expiry of 1e308
// as one second after 1970 while isConnected() stayed true, a key of
// 200,000 characters was saved.)
TEST_F(HostileSocialRun, SessionValuesOutOfRangeRefuseTheLogin) {
    struct Case {
        const char* name;
        std::string uid, key, expires;
        const char* refusal;
    } cases[] = {
        {"negative uid", "-5", "SK1", "0", "the uid is not a whole number"},
        {"uid past 2^63 - 1", "9223372036854775808", "SK1", "0", "the uid is not a whole number"},
        {"expiry 1e308", "42", "SK1", "1e308", "the expiry is not a whole number"},
        {"expiry past", "42", "SK1", "1000", "the session has already expired"},
        {"long key", "42", std::string(200000, 'k'), "0", "the session key is empty, longer than 1024 bytes"},
        {"no key", "42", "", "0", "the session key is empty"},
    };
    FakeWebSite web;
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostile_social::RestServer rest(
            hostile_social::HttpAnswer("<?xml version=\"1.0\"?><auth_getSession_response><session_key>" +
                                       c.key + "</session_key><uid>" + c.uid + "</uid><expires>" + c.expires +
                                       "</expires><secret>SS1</secret></auth_getSession_response>"));
        Result r = Run("DBOut('login ' + SocialNet.login() + ' ' + SocialNet.isConnected() + ' ' +"
                       " SocialNet.getUserId()); finish();",
                       rest.URL(), web.URL());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(rest.iServer.Requests(), 1);
        EXPECT_NE(r.err.find("login 0 false 0\n"), std::string::npos) << r.err;
        EXPECT_EQ(LogLinesWith(r.err, std::string("the session answer was refused: ") + c.refusal).size(), 1u)
            << r.err;
        EXPECT_EQ(Defaults().find("SNSessionKey"), std::string::npos);
        EXPECT_EQ(Defaults().find("SNUserId"), std::string::npos);
    }
}

// A session answer slower than a headless run's wait for input still logs
// in: the dialog waits on its request, not on the player, so no Escape is
// sent for it (before, a loaded machine's slow answer cancelled the log-in).
TEST_F(HostileSocialRun, ASlowSessionAnswerIsWaitedFor) {
    FakeWebSite web;
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    const std::string answer = hostile_social::HttpAnswer(
        "<?xml version=\"1.0\"?><auth_getSession_response><session_key>SK1</session_key><uid>42</uid>"
        "<expires>0</expires><secret>SS1</secret></auth_getSession_response>");
    hostile_social::RestServer rest(answer);
    rest.iServer.SetResponder([answer](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Pause(7000), ScriptedServer::Send(answer)};
    });
    Result r = Run("DBOut('login ' + SocialNet.login() + ' ' + SocialNet.getUserId()); finish();", rest.URL(),
                   web.URL());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("login 1 42\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("dismissed (Escape)"), std::string::npos) << r.err;
}

// Values in range log in (the checks refuse no session a server really
// gives), also from an answer padded with 100,000 distinct elements, read
// on the dialog's connection thread.
TEST_F(HostileSocialRun, SessionValuesInRangeLogIn) {
    FakeWebSite web;
    web.Set("/login.php", Html("Log in", "location.href = 'snconnect://success?auth_token=T1';"));
    std::string padding;
    for (int i = 0; i < 100000; ++i)
        padding += "<p" + std::to_string(i) + ">v</p" + std::to_string(i) + ">";
    for (const std::string& pad : {std::string(), padding}) {
        SCOPED_TRACE(pad.size());
        hostile_social::RestServer rest(hostile_social::HttpAnswer(
            "<?xml version=\"1.0\"?><auth_getSession_response><session_key>2.ab-CD_9</session_key>"
            "<uid>9223372036854775807</uid><expires>253402300799</expires><secret>SS1</secret>" +
            pad + "</auth_getSession_response>"));
        Result r = Run("DBOut('login ' + SocialNet.login() + ' ' + SocialNet.isConnected() + ' ' +"
                       " SocialNet.getUserId() + ' ' + SocialNet.getExpirationDate().getTime()); finish();",
                       rest.URL(), web.URL());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("login 1 true 9223372036854775807 253402300799000\n"), std::string::npos)
            << r.err;
    }
}
