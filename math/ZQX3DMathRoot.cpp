// The bisection square root behind every normalisation: integer only, so
// the bits match on every device.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

int ZQX3DMath::SqrtBisect(int l) {
    return ZQXMath::FxWrap(SqrtBisectWide(l));
}

int64_t ZQX3DMath::SqrtBisectWide(int64_t l) {
    if (l == 0 || l == 65536) return l;
    const __int128 target = static_cast<__int128>(l) * 65536;
    // Below 1.0 (or negative after an overflowed sum) the root lies between
    // l and 1.0, above it between 1.0 and l.
    int64_t lo = l > 65536 ? 65536 : l;
    int64_t hi = l > 65536 ? l : 65536;
    int64_t mid = l; // a bracket narrower than 2 from the start gives l itself
    while (hi - lo >= 2) {
        mid = lo + ((hi - lo) >> 1);
        const __int128 square = static_cast<__int128>(mid) * mid;
        if (square > target)
            hi = mid;
        else if (square < target)
            lo = mid;
        else
            break;
    }
    return mid;
}

void ZQX3DMath::Normalize(ZQXFXVECTOR& v) {
    int r = SqrtBisect(ZQXFx::Dot3(v.x, v.x, v.y, v.y, v.z, v.z));
    v = ZQXFXVECTOR{ZQXMath::FxDiv(v.x, r), ZQXMath::FxDiv(v.y, r), ZQXMath::FxDiv(v.z, r)};
}
