#include "ZQXBufferBlock.h"

#include <atomic>
#include <climits>

#include "ZQXMemBudget.h"

namespace {
// Bytes of blocks being grown now, admitted but maybe not yet mapped where
// the process's count sees them.
std::atomic<int64_t> gGrowing{0};
} // namespace

bool zqxGrowPushedBlock(ZQXDataBuf& buf, int64_t n) {
    if (n <= buf.iBufMax) return true;
    if (n < (1 << 20)) {
        buf.Reserve(static_cast<int>(n));
        return true;
    }
    // Of two channels growing at once, the later to count itself counts
    // the earlier too: each block is in gGrowing until it is mapped, so the
    // two together never pass the limit though each looked while the
    // other was not yet held.
    const int64_t others = gGrowing.fetch_add(n);
    const bool fits = n <= INT_MAX && ZQXMemBudget::HeldBytes() + others + n <= ZQXMemBudget::Limit();
    if (fits) buf.Reserve(static_cast<int>(n));
    gGrowing.fetch_sub(n);
    return fits;
}
