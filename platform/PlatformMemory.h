#pragma once
#include <cstdint>

// What the process holds in memory, the way the engine's budget sees it.
namespace PlatformMemory {

// The process's resident memory and its writable mapped memory (private
// data and stacks), in bytes; false (both 0) when the system does not say.
// Allocates nothing: the script watchdog asks while frames run.
bool ProcessBytes(int64_t& resident, int64_t& writable);

} // namespace PlatformMemory
