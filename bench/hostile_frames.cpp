// The frame goal beside hostile peers, as measured: the real zqx, headless
// on the wall clock, runs a page that asks for twelve answers at once, each
// 1 MB of gzip inflating to 60 MiB (what the engine reads off its thread
// and refuses past the peers' budget); beside it the peer, the same page
// whose answers are five bytes. Counters of each run:
// - frame_cpu_ms: the most CPU one frame took on the engine thread;
// - frame_held_ms: the most wall time one frame held the engine thread,
//   less what it waited for a core;
// - gap_ms: the longest a page's 10 ms timer waited between its calls, on
//   the wall clock (the machine's load included: a figure, not a test).
// The goal for the first: 250 ms. One run takes about ten seconds.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "../tests/network/ScriptedServer.h"
#include "FrameCosts.h"
#include "HostilePeers.h"
#include "ZQXChildRun.h"

namespace {

const char* const kPage =
    "<html>\n<body>{}</body>\n<script>\n"
    "var gapLast = 0, gapMost = 0;\n"
    "setInterval(10, function () { var t = Date.now();\n"
    "  if (gapLast && t - gapLast > gapMost) gapMost = t - gapLast; gapLast = t; });\n"
    "for (var i = 0; i < 12; ++i) { var x = new XMLHttpRequest(); x.open('GET', URL + i); x.send(); }\n"
    "setTimeout(8000, function () { DBOut('largest frame gap ' + gapMost + ' ms'); exitApp(); });\n"
    "</script>\n</html>\n";

void RunPage(benchmark::State& state, const ScriptedServer::Script& answer) {
    ScriptedServer web;
    web.SetResponder([answer](const std::string&) { return answer; });
    for (auto _ : state) {
        TempDir dir;
        dir.Write("bundle/config.xml",
                  "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" ScriptMemoryLimit=\"512\" "
                  "HttpBodyLimit=\"64\"/></ZQX>\n");
        dir.Write("bundle/res/res/t/page.zml", "<script>var URL = '" + web.URL("/answer") + "';</script>\n" +
                                                   std::string(kPage));
        const ZQXChildResult r = RunZqxChild(
            ZQX_EXE, dir,
            {"--headless", "--realtime", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home",
             "--audio", "none", "--frames", "1500", "--entry", "dod://res/t/page.zml"});
        const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
        std::smatch m;
        const long gap = std::regex_search(r.err, m, std::regex("largest frame gap ([0-9]+) ms"))
                             ? std::stol(m[1].str())
                             : -1;
        if (r.status != 0 || cost.cpuMs < 0 || gap < 0) {
            state.SkipWithError("the zqx run failed");
            return;
        }
        state.counters["frame_cpu_ms"] = double(cost.cpuMs);
        state.counters["frame_held_ms"] = double(cost.heldMs);
        state.counters["gap_ms"] = double(gap);
        state.SetIterationTime(double(r.cpuMs) / 1000.0);
    }
}

void BM_TwelveInflatingAnswers(benchmark::State& state) {
    RunPage(state, HostileAnswers::GzipBomb(int64_t(60) << 20, "text/plain"));
}
BENCHMARK(BM_TwelveInflatingAnswers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TwelveSmallAnswers(benchmark::State& state) {
    RunPage(state, {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")});
}
BENCHMARK(BM_TwelveSmallAnswers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
