#pragma once
#include <cstdint>
#include <string>

// What the engine keeps for its peers (servers' answers and their
// inflated forms, data-channel frames, whole or in part, and the channels'
// queues both ways), counted in one place before it is kept. Together it
// stays within one bound, half the memory limit (ZQXMemBudget::Limit), and
// within what the process's resident memory leaves of the limit: whatever
// peers send, the page keeps the rest for its own runs, and memory that
// peers hold never stops them. A client whose peer would pass it refuses
// that peer with one line naming the bound (Refusal) and the peer.
namespace ZQXPeerBudget {

// The bound in bytes.
int64_t Bound();
// Bytes counted now, by every holder.
int64_t Held();
// Counts bytes more when they fit: within the bound, and (checked at each
// further MiB counted) within the limit with the process's resident memory;
// otherwise false, and nothing is counted. Any thread.
bool Take(int64_t bytes);
void Give(int64_t bytes);
// The refusal's words: "what peers hold would pass their bound of N MiB
// (half the ScriptMemoryLimit)".
std::string Refusal();
// The bound's name, for lines that put the size in themselves.
const char* BoundName();

} // namespace ZQXPeerBudget

// The bytes one holder keeps for a peer, counted in ZQXPeerBudget and
// given back when it goes. Not thread-safe: its owner keeps it under the
// lock that guards what it counts.
class ZQXPeerHold {
public:
    ZQXPeerHold() = default;
    ~ZQXPeerHold() { Set(0); }
    ZQXPeerHold(const ZQXPeerHold&) = delete;
    ZQXPeerHold& operator=(const ZQXPeerHold&) = delete;
    // The count moves with what it counts.
    ZQXPeerHold(ZQXPeerHold&& other) noexcept { Merge(other); }

    // Counts total bytes in place of what was counted; false (the count
    // unchanged) when the increase does not fit. A decrease always fits.
    bool Set(int64_t total);
    // Counts bytes more (or fewer, when negative).
    bool Add(int64_t bytes) { return Set(iHeld + bytes); }
    // Counts what other counts as well; other then counts nothing.
    void Merge(ZQXPeerHold& other) {
        iHeld += other.iHeld;
        other.iHeld = 0;
    }
    int64_t Held() const { return iHeld; }

private:
    int64_t iHeld = 0;
};
