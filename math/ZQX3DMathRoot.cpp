// The bisection square root behind every normalisation: integer only, so
// the bits match on every device.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

int ZQX3DMath::SqrtBisect(int l) {
    if (l == 0 || l == 65536) return l;
    const int64_t target = static_cast<int64_t>(l) * 65536;
    // Below 1.0 (or negative after an overflowed sum) the root lies between
    // l and 1.0, above it between 1.0 and l.
    int64_t lo = l > 65536 ? 65536 : l;
    int64_t hi = l > 65536 ? l : 65536;
    int64_t mid = l; // a bracket narrower than 2 from the start gives l itself
    while (hi - lo >= 2) {
        mid = (lo + hi) >> 1;
        int64_t square = mid * mid;
        if (square > target)
            hi = mid;
        else if (square < target)
            lo = mid;
        else
            break;
    }
    return ZQXMath::FxWrap(mid);
}

void ZQX3DMath::Normalize(ZQXFXVECTOR& v) {
    int r = SqrtBisect(ZQXFx::Dot3(v.x, v.x, v.y, v.y, v.z, v.z));
    v = ZQXFXVECTOR{ZQXMath::FxDiv(v.x, r), ZQXMath::FxDiv(v.y, r), ZQXMath::FxDiv(v.z, r)};
}
