#pragma once
#include <cstdint>

// What the process holds in memory, the way the engine's budget sees it.
namespace PlatformMemory {

// The process's resident memory and its writable mapped memory (private
// data and stacks), in bytes; false (both 0) when the system does not say.
// Allocates nothing: the script watchdog asks while frames run.
bool ProcessBytes(int64_t& resident, int64_t& writable);

// Keeps the C library's heaps few, before the process starts its threads.
// It gives each thread that allocates a heap of its own (up to eight a
// core), each mapped writable 16 MiB at a time though barely touched: the
// budget counts writable mappings whole, so a page whose requests started
// many threads was counted a gigabyte it never used.
void KeepHeapsFew();

// Gives the threads the process starts from now on (its own, the GL
// driver's, the audio's) a small stack, before the process starts them.
// A thread's stack is mapped writable whole (8 MiB by the system's default)
// though a thread touches a few pages of it: two per network request were
// counted as held, so a page with a few dozen requests in flight was
// stopped for memory it never used.
void KeepThreadStacksSmall();

} // namespace PlatformMemory
