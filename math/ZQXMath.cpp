// Table lookups by angle, and the angle of a vector by searching the tangent
// table.
#include "ZQXMath.h"

namespace {

// The angle as a fraction of a turn in 1/65536 units; negative angles wrap
// into the turn through the mask.
int TurnFraction(int angle) {
    return ZQXMath::FxDiv(angle, ZQXMath::kFullTurn) & 65535;
}

int Nearest(const int* table, int angle) {
    return table[((TurnFraction(angle) << 9) + 32768) >> 16]; // 0..512
}

int Interpolated(const int* table, int angle) {
    int u = TurnFraction(angle);
    int i = u >> 7;         // 0..511
    int w = (u & 127) << 1; // 0..254
    return table[i] + (((table[i + 1] - table[i]) * w) >> 8);
}

// Binary search over the first quadrant (or its mirror for r < 0). The last
// step is taken without a comparison, so the result is always odd.
int SearchTangent(int x, int y) {
    int r = ZQXMath::FxDiv(y, x);
    int k = r >= 0 ? 64 : -64;
    for (int step = 32; step >= 1; step >>= 1) {
        if (r < ZQXMath::iTanTab[k & 511])
            k -= step;
        else
            k += step;
    }
    if (x > 0) return k;
    return k >= 0 ? k - 256 : k + 256;
}

} // namespace

int ZQXMath::SinB(int angle) {
    return Nearest(iSinTab, angle);
}
int ZQXMath::CosB(int angle) {
    return Nearest(iCosTab, angle);
}
int ZQXMath::SinA(int angle) {
    return Interpolated(iSinTab, angle);
}
int ZQXMath::CosA(int angle) {
    return Interpolated(iCosTab, angle);
}

int ZQXMath::QATan2(int x, int y) {
    if (x == 0) return y >= 0 ? 128 : -128;
    return SearchTangent(x, y);
}

int ZQXMath::ATan2(int x, int y) {
    if (x == 0) return y >= 0 ? 102943 : -102944;
    int64_t steps = SearchTangent(x, y);
    return FxWrap((steps * 128 * kFullTurn) >> 16);
}
