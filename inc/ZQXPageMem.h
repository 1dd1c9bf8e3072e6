#pragma once
#include <cstdint>

// Page-sized blocks made often (texts, the XML reader's names and blocks):
// ZQXMem::ReallocOrRefuse for a block from kLookedBytes on; a smaller one
// is had without a look at the process (a read of the kernel's count each
// time; the watchdog sees those between script calls), and one the
// allocator cannot give is refused all the same (ZQXMemBudget::Refuse).
// Null on a refusal, ptr then kept; never ends the process.
namespace ZQXPageMem {

constexpr int64_t kLookedBytes = int64_t(1) << 20;

void* Realloc(void* ptr, int64_t size);

} // namespace ZQXPageMem
