#include "ZQXThread.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "PlatformThread.h"
#include "ZQXString.h"

namespace {

void* ReturnArg(void* arg) {
    return arg;
}

TEST(ZQXThread, ThreadThatReturnsAtOnce) {
    int token = 0;
    ZQXThread* t = ZQXThread::Create(&ReturnArg, &token, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->iRefCount, 1);
    int ended = t->IsEnded();
    EXPECT_TRUE(ended == 0 || ended == 1); // joined, or already seen ended
    EXPECT_EQ(t->GetReturnData(), &token);
    EXPECT_EQ(t->IsEnded(), 1); // ended now: answers at once
    EXPECT_EQ(t->WaitForEnd(1000), 1);
    EXPECT_EQ(t->Release(), 0);
}

struct Gate {
    std::atomic<int> open{0};
    std::atomic<int> running{0};
};

void* WaitForGate(void* arg) {
    auto* g = static_cast<Gate*>(arg);
    g->running = 1;
    while (!g->open.load())
        ZQXThread::After(1);
    return g;
}

struct Waiter {
    ZQXThread* target;
    std::atomic<int> result{-5};
    std::atomic<long> tid{0}; // set just before it asks
};

void* WaitForTarget(void* p) {
    auto* w = static_cast<Waiter*>(p);
    w->tid = long(syscall(SYS_gettid));
    w->result = w->target->IsEnded();
    return nullptr;
}

// Whether the thread tid of this process sleeps (its state in its stat file:
// the first field after the command's closing parenthesis).
bool Sleeping(long tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

TEST(ZQXThread, IsEndedWaitsForARunningThread) {
    Gate gate;
    ZQXThread* t = ZQXThread::Create(&WaitForGate, &gate, 0);
    while (!gate.running.load())
        ZQXThread::After(1);
    EXPECT_EQ(t->GetReturnData(), nullptr); // not returned yet
    Waiter w{t};
    ZQXThread* waiter = ZQXThread::Create(&WaitForTarget, &w, 0);
    // The gate opens once the waiter sleeps in its question (between
    // taking its id and asking it neither sleeps nor waits), however long a
    // loaded machine takes to start it (a question that does not wait
    // answers instead).
    while (w.result.load() == -5 && (!w.tid.load() || !Sleeping(w.tid.load())))
        ZQXThread::After(1);
    ZQXThread::After(20);
    EXPECT_EQ(w.result.load(), -5); // still waiting: the gate is shut
    gate.open = 1;
    EXPECT_GE(waiter->IsEnded(), 0);
    EXPECT_EQ(w.result.load(), 0); // the join's status
    EXPECT_EQ(t->GetReturnData(), &gate);
    EXPECT_EQ(t->IsEnded(), 1);
    t->Release();
    waiter->Release();
}

TEST(ZQXThread, ResumeSuspendAndPriority) {
    ZQXThread* t = ZQXThread::Create(&ReturnArg, nullptr, 0);
    EXPECT_EQ(t->SetPriority(3), 0);
    EXPECT_EQ(t->Resume(), -1);
    EXPECT_EQ(t->Suspend(), -1);
    t->IsEnded();
    t->Release();
}

TEST(ZQXThread, ReleasingARunningThreadDetachesIt) {
    static Gate gate;
    ZQXThread* t = ZQXThread::Create(&WaitForGate, &gate, 0);
    while (!gate.running.load())
        ZQXThread::After(1);
    EXPECT_EQ(t->Release(), 0); // still running: detached, not joined
    gate.open = 1;              // it ends on its own; nothing is left behind
    ZQXThread::After(20);
}

struct KillArgs {
    std::atomic<ZQXThread*> self{nullptr};
    std::atomic<int> otherKill{5};
    std::atomic<int> afterKill{0};
};

void* KillItself(void* p) {
    auto* a = static_cast<KillArgs*>(p);
    while (!a->self.load())
        ZQXThread::After(1);
    a->self.load()->Kill();
    a->afterKill = 1; // never reached
    return p;
}

TEST(ZQXThread, KillEndsOnlyTheThreadItStandsFor) {
    KillArgs args;
    ZQXThread* t = ZQXThread::Create(&KillItself, &args, 0);
    // From another thread: refused, and the caller goes on.
    Gate gate;
    ZQXThread* other = ZQXThread::Create(&WaitForGate, &gate, 0);
    EXPECT_EQ(other->Kill(), -1);
    gate.open = 1;
    other->IsEnded();
    other->Release();

    args.self = t;
    EXPECT_EQ(t->IsEnded() >= 0, true);
    EXPECT_EQ(args.afterKill.load(), 0);
    EXPECT_EQ(t->GetReturnData(), nullptr); // ended without returning
    EXPECT_EQ(t->IsEnded(), 1);
    t->Release();
}

TEST(ZQXThread, StartFailureReadsAsEndedAtOnce) {
    PlatformThread::FailNextStarts(1, EAGAIN);
    int ran = 0;
    ZQXThread* t = ZQXThread::Create(
        [](void* p) -> void* {
            *static_cast<int*>(p) = 1;
            return p;
        },
        &ran, 0);
    ASSERT_NE(t, nullptr);       // the object still comes back
    EXPECT_EQ(t->IsEnded(), -1); // at once, without joining a thread that never was
    EXPECT_EQ(t->WaitForEnd(0), -1);
    EXPECT_EQ(t->GetReturnData(), nullptr);
    EXPECT_EQ(t->Kill(), -1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(t->Release(), 0);
    // The next start works again.
    ZQXThread* ok = ZQXThread::Create(&ReturnArg, &ran, 0);
    EXPECT_GE(ok->IsEnded(), 0);
    EXPECT_EQ(ok->GetReturnData(), &ran);
    ok->Release();
}

int MappingCount() {
    std::ifstream maps("/proc/self/maps");
    return static_cast<int>(
        std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n'));
}

std::atomic<int> gFinished{0};

void* CountAndReturn(void*) {
    gFinished.fetch_add(1);
    return nullptr;
}

TEST(ZQXThread, ReleasedThreadsGiveTheirStacksBack) {
    // A thread that is neither joined nor detached keeps its stack mapped
    // after it ends; releasing the object must detach it.
    const int before = MappingCount();
    gFinished = 0;
    for (int i = 0; i < 200; ++i)
        ZQXThread::Create(&CountAndReturn, nullptr, 0)->Release();
    while (gFinished.load() < 200)
        ZQXThread::After(1);
    // The last ones may still be exiting (a loaded machine takes its time);
    // stacks kept for good never go.
    for (int waited = 0; MappingCount() - before >= 100 && waited < 20000; waited += 10)
        ZQXThread::After(10);
    EXPECT_LT(MappingCount() - before, 100);
}

TEST(ZQXThread, AfterSleepsAndZeroReturnsAtOnce) {
    EXPECT_EQ(ZQXThread::After(0), 0);
    EXPECT_EQ(ZQXThread::After(-3), 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ZQXThread::After(20), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(19));
}

} // namespace
