/*
 * Counts the bytes held for peers in one atomic shared by all threads and bounded by half the
 * memory limit. ZQXPeerHold::Set turns a holder's new total into a Take or Give of the difference.
 */
#include "ZQXPeerBudget.h"

#include <atomic>

#include "ZQXMemBudget.h"

namespace {
std::atomic<int64_t> gHeld{0};
}

namespace ZQXPeerBudget {

int64_t Bound() {
    return ZQXMemBudget::Limit() / 2;
}

int64_t Held() {
    return gHeld.load();
}

bool Take(int64_t bytes) {
    if (bytes <= 0) return true;
    const int64_t bound = Bound();
    int64_t held = gHeld.load();
    do {
        // A failed exchange reloads held, so the bound is tested again against the newest count.
        if (held + bytes > bound) return false;
    } while (!gHeld.compare_exchange_weak(held, held + bytes));
    // Reading the process's memory costs a system call: once a MiB.
    if ((held >> 20) != ((held + bytes) >> 20) &&
        ZQXMemBudget::ResidentBytes() + bytes > ZQXMemBudget::Limit()) {
        // The exchange has already counted these bytes, so a refusal must take them off again.
        gHeld -= bytes;
        return false;
    }
    return true;
}

void Give(int64_t bytes) {
    if (bytes > 0) gHeld -= bytes;
}

const char* BoundName() {
    return "half the ScriptMemoryLimit";
}

std::string Refusal() {
    return "what peers hold would pass their bound of " + std::to_string(Bound() >> 20) + " MiB (" +
           BoundName() + ")";
}

} // namespace ZQXPeerBudget

bool ZQXPeerHold::Set(int64_t total) {
    if (total < 0) total = 0;
    // A refused growth leaves iHeld at its old total.
    if (total > iHeld && !ZQXPeerBudget::Take(total - iHeld)) return false;
    if (total < iHeld) ZQXPeerBudget::Give(iHeld - total);
    iHeld = total;
    return true;
}
