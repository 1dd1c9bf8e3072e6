// Easing curves for UI and 3D animation, read from the cosine table so they
// match on every device.
#include "ZQXMath.h"

int ZQXMath::GetInterValueCos(int a, int b, int t) {
    int k = (t >> 8) & 255;
    int64_t h0 = 32768 - (iCosTab[k] >> 1);
    int64_t h1 = 32768 - (iCosTab[k + 1] >> 1);
    int64_t w = h0 + (((h1 - h0) * (t & 255)) >> 8); // (1 - cos(pi*t)) / 2
    int64_t span = FxWrap(static_cast<int64_t>(b) - a);
    return FxWrap(a + ((span * w) >> 16));
}

int ZQXMath::GetInterValueCos2(int a, int b, int t) {
    int k = (t & 65535) >> 9; // 0..127
    int64_t h0 = 32768 - (iCosTab[128 + k] >> 1);
    int64_t h1 = 32768 - (iCosTab[129 + k] >> 1);
    int64_t w = (h0 - 32768) + (((h1 - h0) * (t & 511)) >> 9); // sin(pi/2*t) / 2
    int64_t span = FxWrap(static_cast<int64_t>(b) - a);
    return FxWrap(a + ((span * w) >> 15));
}

int ZQXMath::GetASpeedValue(int cur, int target, int step) {
    // The distance in 64 bits: far-apart values must not flip direction.
    int64_t d = static_cast<int64_t>(target) - cur;
    if (d > 0) return d >= step ? FxWrap(static_cast<int64_t>(cur) + step) : target;
    return d < -static_cast<int64_t>(step) ? FxWrap(static_cast<int64_t>(cur) - step) : target;
}
