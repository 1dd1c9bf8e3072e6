// What a page makes the engine grow, in a headless zqx run: a remote call's
// body (each text URL-encoded into it, copied as the request is made, sent
// and logged) stays within a native's text bound, refused past it with one
// line; hiding session keys from a log line takes one pass, however many
// keys a text holds; the memory limit is looked at as memory grows (as
// native calls return and read the page's values), so a page that keeps
// adding long texts to parameters, headers, items or a download list holds
// at most the limit plus a tenth (the process's peak resident memory) and
// its stop names the page's line; and endless handlers due in one frame
// share the time limit plus a second.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace {

class GrowingPages : public ::testing::Test {
protected:
    // Runs a page with script under the given engine properties.
    Result RunPage(const std::string& properties, const std::string& script, int limitMs = 120000) {
        WriteFixtureBundle(dir, "7", true, properties);
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/page.zml",
                  "<html><body>{ body: { w: '100%', h: '100%', items: [] } }</body>\n<script>\n" + script +
                      "</script></html>\n");
        return RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--frames", "40", "--entry", "dod://res/t/page.zml"},
                      nullptr, limitMs);
    }
    TempDir dir;
};

// The number of milliseconds the line "<prefix><n> ms" gives, or -1.
long Millis(const std::string& log, const std::string& prefix) {
    const size_t at = log.find(prefix);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + prefix.size());
}

// The longest log line holding part, in characters; 0 when none does.
size_t LongestLineWith(const std::string& log, const std::string& part) {
    size_t most = 0;
    for (const std::string& line : LogLinesWith(log, part))
        most = std::max(most, line.size());
    return most;
}

// 40 texts of 1,048,575 ';' (each three times as long encoded) pass the
// text bound 4 times over (180 took 5.7 GB as the body was copied, and
// ended the engine); 10 stay under it and go, their log line cut to its
// first part.
struct BodyCase {
    const char* name;
    int texts;
    bool refused;
};

const BodyCase kBodyCases[] = {{"PastTheTextBound", 40, true}, {"UnderTheTextBound", 10, false}};

class RemoteCallBodies : public GrowingPages, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(RemoteCallBodies, GrowWithinTheTextBound) {
    const BodyCase& c = GetParam();
    Result r = RunPage("ScriptMemoryLimit=\"" + std::to_string(SweepLimits().scriptMemoryMiB) + "\"",
                       "var T = ';'.repeat(1048575), args = ['http://127.0.0.1:9', 'S', 'mid=s3cret'];\n"
                       "for (var i = 0; i < " +
                           std::to_string(c.texts) +
                           "; ++i) args.push(T);\n"
                           "args.push({});\n"
                           "var t0 = Date.now();\n"
                           "var ids = DWREngine.executeCall.apply(DWREngine, args);\n"
                           "DBOut('answered ' + ids[1] + ' after ' + (Date.now() - t0) + ' ms');\n");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("out of memory"), std::string::npos);
    EXPECT_EQ(Occurrences(r.err, "callRemote: a text of more than 33554432 characters: refused "
                                 "(dod://res/t/page.zml line 7)"),
              c.refused ? 1u : 0u)
        << r.err.substr(0, 4000);
    // A refused call is not sent and has no call id.
    EXPECT_EQ(Occurrences(r.err, "answered -1 after "), c.refused ? 1u : 0u) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "URL :"), c.refused ? 0u : 1u) << r.err.substr(0, 4000);
    // Only the part a log line keeps is copied, and the session key in it hidden.
    EXPECT_LT(LongestLineWith(r.err, "S.mid="), 20000u);
    EXPECT_LT(r.err.size(), size_t(1) << 20);
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
    // The body in its bound is 64 MiB of units and its texts are read one
    // at a time: the process stays within the memory limit (180 texts took
    // 5.7 GB).
    EXPECT_LE(r.peakResidentKiB, long(SweepLimits().scriptMemoryMiB) * 1024);
    EXPECT_GE(Millis(r.err, " after "), 0);
    // The process's CPU time, which other processes' load does not move:
    // the start and the call.
    EXPECT_LT(r.cpuMs, FrameCosts::Stretched(3000 + 10000L * SweepLimits::slow, r))
        << FrameCosts::Slowdowns(r) << r.err.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Texts, RemoteCallBodies, ::testing::ValuesIn(kBodyCases),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

// Session keys hidden from log lines in one pass: a resource URL of
// 'mid=a;' 174,000 times (under the URL bound) froze the engine 190 s, a
// remote call whose method names it 60,000 times three times 20 s.
TEST_F(GrowingPages, HidingSessionKeysTakesOnePass) {
    Result r = RunPage("",
                       "var t0 = Date.now();\n"
                       "System.lockRes('http://127.0.0.1:9/a;' + 'mid=a;'.repeat(174000));\n"
                       "DWREngine.executeCall('http://127.0.0.1:9', 'S', 'mid=a;'.repeat(60000), {});\n"
                       "DBOut('hidden after ' + (Date.now() - t0) + ' ms');\n",
                       60000 * SweepLimits::slow);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    ASSERT_GE(Millis(r.err, "hidden after "), 0) << r.err.substr(0, 4000);
    // The process's CPU time: the start and the two calls.
    EXPECT_LT(r.cpuMs, FrameCosts::Stretched(3000 + 3000L * SweepLimits::slow, r))
        << FrameCosts::Slowdowns(r) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("mid=a;"), std::string::npos);
}

// A page adding long texts, each just under 1 Mi characters and copied by
// the native, is stopped within a tenth past the memory limit, at its
// line. Looked at only where the interpreter collects or the watch thread
// woke for the time limit, a run that added them was stopped late or, if it
// ended before a look, never: 600 parameters, headers or text items held
// 1.3 GB against a limit of 512 MiB, a download of 300 such names more.
// The loops end on their own (at 3 GB), so that a page the limit misses
// holds no more; the time limit is far off.
struct GrowthCase {
    const char* name;
    const char* loop; // the page's line 5
};

const GrowthCase kGrowthCases[] = {
    {"MetaPostParameters", "var p = new MetaPost(); for (var i = 0; i < 1500; ++i) p.setParameter(N[i], T);"},
    {"MetaPostHeaders",
     "var p = new MetaPost(); for (var i = 0; i < 1500; ++i) p.setRequestHeader(N[i], T);"},
    {"TextItems", "for (var i = 0; i < 1500; ++i) { var t = createItemByType('text'); UIBody.appendChild(t); "
                  "t.setText(T); }"},
    // Names at the URL bound (a longer one is refused unread).
    {"DownloadNames", "var U = T.substr(0, 65536), names = []; for (var i = 0; i < 20000; ++i) names.push(U); "
                      "System.download(names);"},
};

class MemoryGrowth : public GrowingPages, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(MemoryGrowth, StopsWithinATenthPastTheLimit) {
    // What the engine holds before the page grows is far below it; the
    // sanitizer's shadow memory and quarantine count as held too. The time
    // limit must stay far off: a loaded machine took the sanitizer's loop
    // of headers past 60 s of CPU before it reached the memory limit.
    const int limitMiB = SweepLimits::slow > 1 ? 1536 : 512;
    Result r = RunPage("ScriptMemoryLimit=\"" + std::to_string(limitMiB) + "\" ScriptTimeLimit=\"" +
                           std::to_string(60 * SweepLimits::slow) + "\"",
                       "var T = 'x'.repeat(1048570), N = [];\n"
                       "for (var i = 0; i < 1500; ++i) N.push('k' + i);\n" +
                           std::string(GetParam().loop) +
                           "\nsetTimeout(10, function () { DBOut('later timer'); });\n",
                       120000 * SweepLimits::slow);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    // Stopped as the process passed the limit, or as a block the page asked
    // for was refused within it (texts are admitted as they are made).
    auto stops = LogLinesWith(r.err, "out of memory: the process holds more than " + std::to_string(limitMiB) + " MiB");
    for (const std::string& line :
         LogLinesWith(r.err, "more were refused within the limit of " + std::to_string(limitMiB) + " MiB"))
        stops.push_back(line);
    // Later runs are stopped too while the page holds what it added.
    ASSERT_GE(stops.size(), 1u) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_NE(stops[0].find("dod://res/t/page.zml line 5"), std::string::npos) << stops[0];
    EXPECT_LE(r.peakResidentKiB, long(limitMiB) * 1024 * 11 / 10);
}

INSTANTIATE_TEST_SUITE_P(Loops, MemoryGrowth, ::testing::ValuesIn(kGrowthCases),
                         [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

// Eight endless timers due in one frame took a time limit each; they share
// the limit plus a second: the first is stopped at the limit, the others
// as the frame's share runs out (the same line, so written once and then
// counted), and a timer of a later frame runs.
TEST_F(GrowingPages, EndlessHandlersDueInOneFrameShareTheLimit) {
    Result r = RunPage("ScriptTimeLimit=\"2\"",
                       "for (var i = 0; i < 8; ++i) setTimeout(0, function () { for (;;) {} });\n"
                       "setFrameout(5, function () { DBOut('the next timer ran'); });\n");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 2 s: stopped"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err,
                          "Javascript error: Error: the scripts of one frame ran longer than 3 s together: "
                          "stopped in Post of dod://res/t/page.zml line 3"),
              2u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "Repeated 6 more times: Javascript error: Error: the scripts of one frame"),
              1u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "the next timer ran"), 1u) << r.err;
    // The engine's CPU time: the frame's three seconds and the start (a
    // limit each took sixteen).
    EXPECT_LT(r.cpuMs, FrameCosts::Stretched(3000 + 3000L * SweepLimits::slow, r))
        << FrameCosts::Slowdowns(r) << r.err;
}

} // namespace
