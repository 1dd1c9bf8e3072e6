#pragma once

// The C library's heap policy for a program that draws frames.
namespace PlatformHeap {

// Keeps freed memory in the process instead of handing it back to the
// kernel at each free, so that what a frame allocates and frees again
// (Mesa's software rasterizer allocates its scene memory every frame) is
// not faulted in anew every frame: memory at the heap's top is given back
// only beyond 64 MiB, the heap grows 16 MiB at a time, and blocks below
// 32 MiB come from the heap rather than from a mapping of their own. Some
// 40 MiB of the heap (24 MiB and the top pad) ask the kernel for huge
// pages, so that what the start-up allocates is faulted in 2 MiB at a time.
// Process-wide; call once at start-up, before the threads start. Returns
// false when the C library refused a setting (the others stay applied).
bool KeepFrameMemory();

} // namespace PlatformHeap
