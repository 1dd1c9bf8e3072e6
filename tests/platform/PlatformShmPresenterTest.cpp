#include "PlatformShmPresenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Channel masks of X visuals: which the presenter can write, and where each
// channel goes.
TEST(PlatformShmPresenter, ChannelMasksOfEightBitsGiveTheirShiftsOthersAreRefused) {
    const struct {
        unsigned long red, green, blue;
        bool usable;
        int redShift, greenShift, blueShift;
    } cases[] = {
        {0xff0000, 0x00ff00, 0x0000ff, true, 16, 8, 0},     // the usual 24-bit visual
        {0x0000ff, 0x00ff00, 0xff0000, true, 0, 8, 16},     // red and blue swapped
        {0xff000000, 0xff0000, 0xff00, true, 24, 16, 8},    // channels in the high bytes
        {0xf800, 0x07e0, 0x001f, false, 0, 0, 0},           // 16-bit 5-6-5
        {0x3ff00000, 0x000ffc00, 0x000003ff, false, 0, 0, 0}, // 10-bit channels
        {0x0ff000, 0x000ff0, 0x00000f, false, 0, 0, 0},     // 8 bits but not byte-aligned
        {0, 0x00ff00, 0x0000ff, false, 0, 0, 0},            // no red at all
    };
    for (const auto& c : cases) {
        PlatformShmPresenter::Layout layout;
        const bool usable = PlatformShmPresenter::LayoutFor(c.red, c.green, c.blue, &layout);
        EXPECT_EQ(usable, c.usable) << std::hex << c.red << " " << c.green << " " << c.blue;
        if (!usable || !c.usable) continue;
        EXPECT_EQ(layout.red, c.redShift);
        EXPECT_EQ(layout.green, c.greenShift);
        EXPECT_EQ(layout.blue, c.blueShift);
    }
}

// GL's rows come bottom first; the window's top first, each `pitch` bytes
// apart (wider than the picture here), in the visual's channel places.
TEST(PlatformShmPresenter, ConvertTurnsRowsUprightAndPlacesTheChannels) {
    const uint8_t rgba[] = {
        10, 20, 30, 255, 40, 50, 60, 255, // bottom row
        70, 80, 90, 0,   1,  2,  3,  128, // top row: alpha is not shown
    };
    PlatformShmPresenter::Layout layout;
    ASSERT_TRUE(PlatformShmPresenter::LayoutFor(0xff0000, 0x00ff00, 0x0000ff, &layout));
    const int pitch = 12;
    std::vector<uint8_t> out(pitch * 2, 0xEE);
    PlatformShmPresenter::Convert(rgba, 2, 2, layout, out.data(), pitch);
    auto at = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &out[size_t(y) * pitch + size_t(x) * 4], 4);
        return p;
    };
    EXPECT_EQ(at(0, 0), 0x46505aU); // 70, 80, 90
    EXPECT_EQ(at(1, 0), 0x010203U);
    EXPECT_EQ(at(0, 1), 0x0a141eU);
    EXPECT_EQ(at(1, 1), 0x28323cU);
    // The padding past each row is left alone.
    EXPECT_EQ(out[8], 0xEE);
    EXPECT_EQ(out[pitch + 11], 0xEE);
}

} // namespace
