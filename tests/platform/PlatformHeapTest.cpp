#include "PlatformHeap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The minor page faults of the calling thread so far.
long ThreadFaults() {
    rusage use {};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_minflt;
}

// What a software rasterizer does every frame: a few megabytes allocated,
// written and freed again. The faults of the last of `frames` such frames.
long FaultsOfSteadyFrame(int frames) {
    constexpr int kBlocks = 8;
    constexpr size_t kBlock = 1 << 20;
    long last = 0;
    for (int f = 0; f < frames; ++f) {
        const long before = ThreadFaults();
        void* blocks[kBlocks];
        for (void*& b : blocks) {
            b = std::malloc(kBlock);
            std::memset(b, f, kBlock);
        }
        for (void* b : blocks)
            std::free(b);
        last = ThreadFaults() - before;
    }
    return last;
}

// A frame's memory is faulted in once, not every frame: on the main heap
// and on a thread's own (the engine draws on a thread of its own).
TEST(PlatformHeap, AFramesMemoryIsFaultedInOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer brings its own allocator: the C library's heap
    // policy does not apply there.
    GTEST_SKIP() << "the sanitizer's allocator has no heap policy";
#endif
    ASSERT_TRUE(PlatformHeap::KeepFrameMemory());
    EXPECT_LT(FaultsOfSteadyFrame(5), 64); // 8 MiB faulted in again would be 2,048 faults
    long onThread = -1;
    std::thread engine([&] { onThread = FaultsOfSteadyFrame(5); });
    engine.join();
    EXPECT_LT(onThread, 64);
}

} // namespace
