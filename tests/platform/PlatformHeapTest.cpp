#include "PlatformHeap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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

// Whether the kernel hands out huge pages to memory that asks for them.
bool KernelHasHugePages() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// The flags of the mapping that holds address, as /proc/self/smaps lists
// them ("rd wr mr ..."); empty when no mapping holds it.
std::string MappingFlags(uintptr_t address) {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = address >= from && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return "";
}

// The start-up's and first frames' allocations on the main heap come from
// memory advised for huge pages: one fault per 2 MiB instead of 512.
TEST(PlatformHeap, TheMainHeapAsksForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no heap policy";
#endif
    if (!KernelHasHugePages()) GTEST_SKIP() << "this kernel gives no huge pages on request";
    ASSERT_TRUE(PlatformHeap::KeepFrameMemory());
    constexpr size_t kBlock = size_t(8) << 20;
    auto* block = static_cast<unsigned char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    // The middle of the block: its start may lie in the 2 MiB before the
    // advised part begins.
    const std::string flags = MappingFlags(reinterpret_cast<uintptr_t>(block) + kBlock / 2);
    std::free(block);
    ASSERT_FALSE(flags.empty()) << "no mapping holds the block";
    EXPECT_NE(flags.find(" hg "), std::string::npos) << "flags:" << flags;
}

} // namespace
