// The OS event queue: one frame's worth of events queued, then dispatched by
// the engine's Update, against a std::deque under a std::mutex drained the
// same way (copy under the lock, dispatch outside it). Counts events per
// second, single-threaded and with a producer thread queuing at full speed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ZQXGenEngine.h"

namespace {

// Handling an event is a single addition, so the time measured is that of queuing and dispatching
// rather than of the handler's work.
class BenchEngine : public ZQXGenEngine {
public:
    ZQXApp* GetApp() override { return nullptr; }
    int HandleOSEvent(uint32_t, uint32_t p1, uint32_t) override {
        iSum += p1;
        return 0;
    }
    // Runs frames without building any service.
    void Run() { iRunning = 1; }
    // 64 bits wide because it grows over the whole run: a frame of 256 events adds 32,640, which
    // would wrap a 32-bit sum after about 131,600 frames.
    uint64_t iSum = 0;
};

struct Event {
    uint32_t type, p1, p2;
};

// iMutex guards iQueue alone. iHandling is touched without the lock, so Add may come from several
// threads but Update from only one at a time.
class DequeQueue {
public:
    void Add(uint32_t type, uint32_t p1, uint32_t p2) {
        std::lock_guard<std::mutex> lock(iMutex);
        iQueue.push_back({type, p1, p2});
    }
    void Update() {
        {
            std::lock_guard<std::mutex> lock(iMutex);
            iHandling.assign(iQueue.begin(), iQueue.end());
            iQueue.clear();
        }
        // The lock is already released here, so Add is not held up by dispatching; an event added
        // now waits for the next Update.
        for (const Event& e : iHandling)
            iSum += e.p1;
        // Emptied but not freed, so later frames copy into the same storage.
        iHandling.clear();
    }
    uint64_t iSum = 0;

private:
    std::mutex iMutex;
    std::deque<Event> iQueue;
    std::vector<Event> iHandling;
};

// The callers name Queue explicitly because the compiler cannot deduce it from a lambda passed as
// a function pointer. Both queues are called through such pointers, so the call overhead is alike.
template <class Queue>
void Frames(benchmark::State& state, Queue& queue, void (*add)(Queue&, uint32_t), void (*update)(Queue&)) {
    const uint32_t perFrame = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        for (uint32_t i = 0; i < perFrame; ++i)
            add(queue, i);
        update(queue);
    }
    // Counts events, not frames: 10 iterations at 256 a frame give 2,560 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perFrame);
}

void BM_EngineEventQueue(benchmark::State& state) {
    BenchEngine engine;
    engine.Run();
    Frames<BenchEngine>(
        state, engine, [](BenchEngine& e, uint32_t i) { e.AddOSEvent(ZQXOSEVENT_KEYDOWN, i, 0); },
        [](BenchEngine& e) { e.Update(); });
    benchmark::DoNotOptimize(engine.iSum);
}

void BM_StdDequeEventQueue(benchmark::State& state) {
    DequeQueue queue;
    Frames<DequeQueue>(
        state, queue, [](DequeQueue& q, uint32_t i) { q.Add(ZQXOSEVENT_KEYDOWN, i, 0); },
        [](DequeQueue& q) { q.Update(); });
    benchmark::DoNotOptimize(queue.iSum);
}

// The engine thread runs frames while another thread queues without pause.
template <class Queue>
void Contended(benchmark::State& state, Queue& queue, void (*add)(Queue&, uint32_t), void (*update)(Queue&)) {
    // Shared with the producer thread. Relaxed order is enough in its loop, as neither value
    // announces other data, and join() makes the final count visible here.
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> produced{0};
    std::thread producer([&] {
        uint32_t i = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            add(queue, i++);
            produced.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (auto _ : state)
        update(queue);
    // The order matters: stop ends the producer's loop, join waits out an add still under way, and
    // only then can the last update collect everything left. This happens after the timed loop has
    // ended.
    stop = true;
    producer.join();
    update(queue);
    // The total is divided by the elapsed time when reported, which makes it events per second.
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(produced.load()), benchmark::Counter::kIsRate);
}

void BM_EngineEventQueueContended(benchmark::State& state) {
    BenchEngine engine;
    engine.Run();
    Contended<BenchEngine>(
        state, engine, [](BenchEngine& e, uint32_t i) { e.AddOSEvent(ZQXOSEVENT_PENMOVE, i, 0); },
        [](BenchEngine& e) { e.Update(); });
}

void BM_StdDequeEventQueueContended(benchmark::State& state) {
    DequeQueue queue;
    Contended<DequeQueue>(
        state, queue, [](DequeQueue& q, uint32_t i) { q.Add(ZQXOSEVENT_PENMOVE, i, 0); },
        [](DequeQueue& q) { q.Update(); });
}

} // namespace

// The argument is the number of events queued before each update.
BENCHMARK(BM_EngineEventQueue)->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(BM_StdDequeEventQueue)->Arg(1)->Arg(16)->Arg(256);
// Wall-clock time is the base for the rate, because the producer's work happens on another thread
// and the main thread's CPU time would not include it.
BENCHMARK(BM_EngineEventQueueContended)->UseRealTime();
BENCHMARK(BM_StdDequeEventQueueContended)->UseRealTime();
