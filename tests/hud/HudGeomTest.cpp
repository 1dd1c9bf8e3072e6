// The box origins and colour words every HUD item shares, with the values a
// script can push them to.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ios>
#include <vector>

#include "ZQX3DHudGeom.h"

namespace {

TEST(HudGeom, OriginPlacesTheBoxByItsAnchorForEveryExtent) {
    const struct {
        int anchor, extent, origin;
    } cases[] = {
        {0, 100, 0},                  //
        {1, 100, -50},                //
        {2, 100, -100},               //
        {1, 101, -50},                // half by arithmetic shift
        {1, -101, 51},                // a negative extent: shift rounds down
        {2, -100, 100},               //
        {1, INT_MIN, 1 << 30},        //
        {2, INT_MIN, INT_MIN},        // -INT_MIN wraps to itself
        {1, INT_MAX, -(1 << 30) + 1}, //
        {2, INT_MAX, -INT_MAX},       //
        {3, 100, 0},                  // other anchors as 0
        {-1, 100, 0},                 //
    };
    for (const auto& c : cases)
        EXPECT_EQ(zqxHudOrigin(c.anchor, c.extent), c.origin)
            << "anchor " << c.anchor << ", extent " << c.extent;
}

TEST(HudGeom, ColourWordsPackUnmaskedOrClampedAndUnpack) {
    const struct {
        std::vector<int> rgba;
        uint32_t packed, clamped;
    } cases[] = {
        {{1, 2, 3, 4}, 0x04010203u, 0x04010203u},
        {{255, 255, 255, 255}, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{300, 0, 0, 255}, 0xFF000000u | (300u << 16), 0xFFFF0000u}, // red spills into alpha
        {{0, 0, -1, 0}, 0xFFFFFFFFu, 0x00000000u},                   // -1 fills every byte
        {{INT_MIN, 0, 0, INT_MAX}, 0xFF000000u, 0xFF000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zqxHudPackARGB(c.rgba.data()), c.packed) << c.rgba[0] << "," << c.rgba[3];
        EXPECT_EQ(zqxHudPackARGBClamped(c.rgba.data()), c.clamped) << c.rgba[0] << "," << c.rgba[3];
        int back[4];
        zqxHudUnpackARGB(c.clamped, back);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(back[k], c.rgba[k] < 0 ? 0 : c.rgba[k] > 255 ? 255 : c.rgba[k]) << k;
    }
}

TEST(HudGeom, AlphaIsTheColoursAlphaUnderTheLayersFactor) {
    const struct {
        uint32_t argb;
        int factor, alpha;
    } cases[] = {
        {0xFF000000u, 65536, 0xFFFF},             // opaque: 255 << 8 | 0xFF
        {0x00FFFFFFu, 65536, 0xFF},               // alpha 0 still keeps the low byte
        {0x80000000u, 32768, 0x407F},             // half of 0x80FF, rounded down
        {0xFF000000u, 0, 0},                      //
        {0xFF000000u, -65536, -0xFFFF},           // a negative factor is passed on
        {0xFF000000u, INT_MIN, INT_MIN + 0x8000}, // below 1.0 x the factor: no wrap
    };
    for (const auto& c : cases)
        EXPECT_EQ(zqxHudAlpha(c.argb, c.factor), c.alpha)
            << std::hex << c.argb << " x " << std::dec << c.factor;
}

} // namespace
