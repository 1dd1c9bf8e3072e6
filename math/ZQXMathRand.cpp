// The engine's seeded generator: each user keeps its own seed, so a sequence
// started from a given seed is reproducible.
#include "ZQXMath.h"

int ZQXMath::Rand(int& seed) {
    uint32_t s = static_cast<uint32_t>(seed) * 214013u + 2531011u;
    seed = FxWrap(s);
    return static_cast<int>((s >> 16) & 0x7FFF); // bits 16 to 30
}
