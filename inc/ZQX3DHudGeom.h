#pragma once
// What every HUD item computes the same way: where a box starts for its
// anchor, colours packed into and out of one ARGB word, and the colour and
// alpha handed to GL. Extents, colour components and alpha factors come
// from scripts, so every rule here is defined for any 32-bit value.
#include <cstdint>

#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

// Left or top edge of an extent placed by its anchor: 0 for anchor 0 (and
// any other value), -extent / 2 by arithmetic shift for 1 (centre), and
// -extent for 2 (far edge), wrapping so -INT_MIN stays INT_MIN.
inline int zqxHudOrigin(int anchor, int extent) {
    return anchor == 1 ? -(extent >> 1) : anchor == 2 ? ZQXFx::Neg(extent) : 0;
}

// Components {r, g, b, a} packed a << 24 | r << 16 | g << 8 | b, unmasked:
// a component outside 0 .. 255 spills into its neighbours, as the items
// whose colour keys are stored that way expect.
inline uint32_t zqxHudPackARGB(const int* c) {
    return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
}

// The same word with each component first held to 0 .. 255.
inline uint32_t zqxHudPackARGBClamped(const int* c) {
    const int held[4] = {ZQXFx::Clamp(c[0], 0, 255), ZQXFx::Clamp(c[1], 0, 255), ZQXFx::Clamp(c[2], 0, 255),
                         ZQXFx::Clamp(c[3], 0, 255)};
    return zqxHudPackARGB(held);
}

// The colour's alpha for glColor4x under the layer's alpha factor:
// (((a << 8) | 0xFF) x factor) >> 16.
inline int zqxHudAlpha(uint32_t argb, int factor) {
    return ZQXMath::FxMul(int(((argb >> 24) << 8) | 0xFF), factor);
}

// glColor4x of the colour's red, green and blue (each byte << 8) and alpha.
inline void zqxHudColour(uint32_t argb, int alpha) {
    ZQXGL::Color4x(int((argb >> 16) & 0xFF) << 8, int((argb >> 8) & 0xFF) << 8, int(argb & 0xFF) << 8, alpha);
}

// The word's components into c as {r, g, b, a}, each 0 .. 255.
inline void zqxHudUnpackARGB(uint32_t argb, int* c) {
    c[0] = int((argb >> 16) & 0xFF);
    c[1] = int((argb >> 8) & 0xFF);
    c[2] = int(argb & 0xFF);
    c[3] = int(argb >> 24);
}
