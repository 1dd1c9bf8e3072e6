// The resource library's queues: N requests for distinct names queued and
// started by one update (60,000, under the library's bound of 65,536
// names), and N requests piled on one loaded resource and answered by one
// update (200,000), against a plain std::deque FIFO with a hash set doing
// the same adds and takes. Growth lines compare the large N with a tenth of
// it scaled by ten: linear queues stay near 1 (the names' table outgrowing
// the caches costs the plain peer as much: 2 at most), quadratic ones at
// 10.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "ZQXGenResLib.h"

namespace {

class CountingListener : public ZQXResListener {
public:
    int OnResLoad(ZQXResStub*, unsigned long) override { return ++iAnswers; }
    int OnResError(ZQXResStub*, unsigned long) override { return ++iAnswers; }
    int iAnswers = 0;
};

std::vector<ZQXString> Names(int n) {
    std::vector<ZQXString> names;
    names.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        names.push_back(ZQXString(("dod://res/p" + std::to_string(i) + ".png").c_str()));
    return names;
}

void BM_ResLibDistinctRequests(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<ZQXString> names = Names(n);
    CountingListener listener;
    for (auto _ : state) {
        ZQXGenResLib lib(nullptr, nullptr); // no loader: started loads only join the loading list
        for (const ZQXString& name : names)
            lib.LockRes(lib.LoadRes(name, &listener, 0, 0, 0, 0));
        lib.Update();
        benchmark::DoNotOptimize(lib.iLoadingList.Num());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_ResLibRequestsOnOneResource(benchmark::State& state) {
    const int n = int(state.range(0));
    const ZQXString name("dod://res/one.png");
    CountingListener listener;
    for (auto _ : state) {
        ZQXGenResLib lib(nullptr, nullptr);
        lib.AddRes(name, nullptr);
        for (int i = 0; i < n; ++i)
            lib.LoadRes(name, &listener, 0, 0, 0, (unsigned long)(i % 7));
        // Every seventh request withdrawn before the answer.
        ZQXResStub* stub = lib.FindRes(name);
        for (int i = 0; i < n; i += 7)
            stub->Cancel(&listener, 0);
        lib.Update();
    }
    benchmark::DoNotOptimize(listener.iAnswers);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// The peer: the same names through a FIFO and a membership set, each
// request a heap record as the library's are.
struct PlainRequest {
    std::string name;
    int state = 0;
};

void BM_PlainDequeRequests(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("dod://res/p" + std::to_string(i) + ".png");
    for (auto _ : state) {
        std::unordered_set<std::string> known;
        std::deque<PlainRequest*> queue;
        std::vector<PlainRequest*> loading;
        for (const std::string& name : names)
            if (known.insert(name).second) queue.push_back(new PlainRequest{name});
        while (!queue.empty()) {
            queue.front()->state = 1;
            loading.push_back(queue.front());
            queue.pop_front();
        }
        benchmark::DoNotOptimize(loading.size());
        for (PlainRequest* r : loading)
            delete r;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

BENCHMARK(BM_ResLibDistinctRequests)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDequeRequests)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResLibRequestsOnOneResource)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
