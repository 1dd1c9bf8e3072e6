#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

// Native memory that a page's description or script asks for. The script
// runtime watches the process's resident memory between script steps
// (ZQXJSWatchdog), but one native call that allocates a large block at
// once would pass that limit unseen, or end the process when the block
// cannot be had. So every count a page supplies is first held to its key's
// bound (Clamp), and every block sized by one is admitted only while the
// process stays under the same limit with it (Admit, NewArray); a refusal
// is logged once per call with the key that asked. Small blocks made one
// per script call need no check: the watchdog sees them between calls.
namespace ZQXMemBudget {

// Channel of the refusal lines.
constexpr int kLogChannel = 3;

// The limit in bytes: the script runtime's memory limit once a runtime has
// started (ZQXLimits' ScriptMemoryLimit), 1 GiB before. Setting it also
// takes HeldBytes' starting point.
void SetLimit(int64_t bytes);
int64_t Limit();

// The process's resident memory in bytes (0 when unknown).
int64_t ResidentBytes();

// What the process holds: the larger of its resident memory and what it
// held when the limit was set plus the writable memory mapped since. A
// block counts from its allocation on, not only once it is written (a
// script's 3 GiB typed array is 3 GiB at once).
int64_t HeldBytes();

// value held to [lo, hi]; a value outside is logged with key and the bound
// that replaced it.
int Clamp(const char* key, int value, int lo, int hi);

// True when a collection of key holding count records may take one more
// (count < max); otherwise answers false and logs the refusal, once for a
// run of refusals of the same key (a script adding in a loop).
bool Room(const char* key, int count, int max);

// True when count records of size bytes each may be allocated for key: what
// the process holds (HeldBytes) stays under the limit with them. Otherwise logs and answers false.
bool Admit(const char* key, int64_t count, size_t size);

// Logs that count records of size bytes for key could not be allocated,
// and counts the refusal (Refuse).
void Refused(const char* key, int64_t count, size_t size);

// True when a block of bytes fits under the limit now; nothing is logged
// or counted (a resource that refuses says why itself, then calls Refuse).
bool Fits(int64_t bytes);

// A block a page caused (in script, in a later frame, on any thread) was
// refused for want of memory: the page is stopped as a script past the
// limit is, at its script's next look (ZQXJSWatchdog). Refusals() counts
// them; LastRefusedBytes is the size of the latest, LastRefusedHere that of
// the latest made on the calling thread (for a resource's refusal line,
// whatever other threads refuse meanwhile). Any thread.
void Refuse(int64_t bytes);
unsigned Refusals();
int64_t LastRefusedBytes();
int64_t LastRefusedHere();

// Raised when what the process holds should be looked at again: by the
// watchdog's thread every millisecond while a script runs, and by every
// refusal. A native call reads it with one relaxed load as it returns
// (ZQXJSMemoryWatch.h), and the look lowers it.
extern std::atomic<bool> gLookDue;
inline void RaiseLook() {
    gLookDue.store(true, std::memory_order_relaxed);
}

// count value-initialised records for key, or null (logged) when the
// budget or the allocator refuses them; never throws. Null for count <= 0.
template <class T> T* NewArray(const char* key, int64_t count) {
    if (count <= 0 || !Admit(key, count, sizeof(T))) return nullptr;
    T* p = new (std::nothrow) T[static_cast<size_t>(count)]();
    if (!p) Refused(key, count, sizeof(T));
    return p;
}

} // namespace ZQXMemBudget
