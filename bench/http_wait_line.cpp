// The HTTP hub's pool lane: N requests wait, most of them (nine in ten) for
// a machine that holds its workers, and every other one is taken in queue
// order (the others pass it over), against a plain std::deque FIFO with a
// skip list doing the same adds and takes. The growth line compares 200,000
// with 100,000 scaled by two (both outgrow the caches, whose edge alone
// costs a stub-sized record some 10x between 10,000 and 100,000): a linear
// line stays near 1, one that walks the waiting requests for each take at 2.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "ZQXGenHttpHub.h"
#include "ZQXHttpWaitLine.h"

namespace {

bool IsHeld(int i) {
    return i % 10 != 0;
}

void BM_HttpWaitLineTakes(benchmark::State& state) {
    const int n = int(state.range(0));
    const ZQXString held("10.0.0.1");
    std::vector<ZQXGenHttpHubStub*> stubs;
    for (int i = 0; i < n; ++i) {
        ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
        stub->sHostKey = IsHeld(i) ? held : ZQXString(("10.1." + std::to_string(i % 250) + ".1").c_str());
        stubs.push_back(stub);
    }
    const ZQXHttpWaitLine::MayStart may = [&](const ZQXString& machine) { return !(machine == held); };
    for (auto _ : state) {
        ZQXHttpWaitLine line;
        for (ZQXGenHttpHubStub* stub : stubs)
            line.Add(stub);
        int taken = 0;
        while (line.Take(may))
            ++taken;
        benchmark::DoNotOptimize(taken);
    }
    for (ZQXGenHttpHubStub* stub : stubs)
        stub->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// The peer: the free requests through a FIFO, the held ones parked aside
// as they are met.
struct PlainWaiting {
    std::string machine;
};

void BM_PlainDequeTakes(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<PlainWaiting*> all;
    for (int i = 0; i < n; ++i)
        all.push_back(new PlainWaiting{IsHeld(i) ? "10.0.0.1" : "10.1." + std::to_string(i % 250) + ".1"});
    for (auto _ : state) {
        std::deque<PlainWaiting*> queue(all.begin(), all.end());
        std::vector<PlainWaiting*> parked;
        int taken = 0;
        while (!queue.empty()) {
            PlainWaiting* w = queue.front();
            queue.pop_front();
            if (w->machine == "10.0.0.1")
                parked.push_back(w);
            else
                ++taken;
        }
        benchmark::DoNotOptimize(taken);
        benchmark::DoNotOptimize(parked.size());
    }
    for (PlainWaiting* w : all)
        delete w;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

BENCHMARK(BM_HttpWaitLineTakes)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDequeTakes)->Arg(100000)->Unit(benchmark::kMillisecond);
