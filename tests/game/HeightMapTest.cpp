// The terrain's map: sizes it accepts, the map file's reader on whole and
// damaged files (no byte read or written outside a layer), and the
// bilinear height lookup with its wrapping.
#include <gtest/gtest.h>

#include <string>

#include "FixedOne.h"
#include "HeightMapWriter.h"
#include "ZQX3DQHeightMap.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"

namespace {

ZQXDataBuf Buf(const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    return buf;
}

struct SizeCase {
    const char* name;
    int w, h, result;
};

// Cases print as their names in test output.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class HeightMapSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(HeightMapSizeTest, AcceptsPowersOfTwoFrom16To1024) {
    const SizeCase& c = GetParam();
    ZQX3DQHeightMap map;
    map.iCellSize = 2 * kOne;
    ASSERT_EQ(0, map.AllocData(32, 32));
    EXPECT_EQ(c.result, map.AllocData(c.w, c.h));
    if (c.result == 0) {
        EXPECT_EQ(c.w, map.iRawW);
        EXPECT_EQ(c.h, map.iRawH);
        EXPECT_EQ(c.w - 1, map.iRawMask);
        EXPECT_EQ(c.w, 1 << map.iRawShift);
        EXPECT_EQ(2 * kOne * c.w, map.iSizeX);
        EXPECT_EQ(2 * kOne * c.h, map.iSizeY);
    } else { // refused: the 32 x 32 map stays whole
        EXPECT_EQ(32, map.iRawW);
        EXPECT_EQ(32, map.iRawH);
        EXPECT_EQ(5, map.iRawShift);
        EXPECT_EQ(31, map.iRawMask);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeightMapSizeTest,
                         testing::Values(SizeCase{"Square512", 512, 512, 0},
                                         SizeCase{"Square1024", 1024, 1024, 0},
                                         SizeCase{"Square16", 16, 16, 0}, SizeCase{"Wide64x16", 64, 16, 0},
                                         SizeCase{"Tall16x64", 16, 64, 0},
                                         SizeCase{"NotPowerOfTwo", 48, 64, -1},
                                         SizeCase{"TooLarge", 2048, 2048, -1}, SizeCase{"TooSmall", 8, 8, -1},
                                         SizeCase{"HeightRefused", 64, 100, -1}, SizeCase{"Zero", 0, 0, -1},
                                         SizeCase{"Negative", -16, 16, -1}),
                         [](const testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

TEST(HeightMapTest, LayersHoldTheWholeSquareEvenWhenRowsAreFewer) {
    ZQX3DQHeightMap map;
    ASSERT_EQ(0, map.AllocData(64, 16));
    // Lookups run over 64 rows of 64 cells: every byte is there and set.
    ASSERT_GE(map.iLayerSize, 64 * 64);
    for (int i = 0; i < 64 * 64; ++i) {
        ASSERT_EQ(0, map.lpHeights[i]) << i;
        ASSERT_EQ(0xFF, map.lpShades[i]) << i;
    }
    EXPECT_EQ(0, map.HeightByte(63, 63));
}

TEST(HeightMapTest, ReadsHeightsAndShades) {
    HeightMapWriter w(16);
    w.SetHeight(3, 2, 200);
    w.SetHeight(15, 15, 7);
    w.SetShades(4, 0x40);
    w.SetShade(1, 0, 0x10);
    ZQX3DQHeightMap map;
    ASSERT_EQ(0, map.AllocData(16, 16));
    ZQXDataBuf buf = Buf(w.Bytes());
    EXPECT_EQ(ZQX3DQHeightMap::LOADED, map.LoadFmData(buf));
    EXPECT_EQ(200, map.HeightByte(3, 2));
    EXPECT_EQ(7, map.HeightByte(15, 15));
    EXPECT_EQ(7, map.HeightByte(-1, -1)); // wraps
    // The 4 x 4 shades go to the start of the layer, row after row.
    EXPECT_EQ(0x40, map.lpShades[0]);
    EXPECT_EQ(0x10, map.lpShades[1]);
    EXPECT_EQ(0x40, map.lpShades[15]);
    EXPECT_EQ(0xFF, map.lpShades[16]);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    int result;
    int height0;  // height byte of cell (0, 0) afterwards
    int height15; // of cell (15, 0)
    int shade0;   // first shade byte afterwards
};

// Cases print as their names in test output.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<unsigned char> Filled(size_t n, unsigned char v) {
    return std::vector<unsigned char>(n, v);
}

// Every map starts as heights 9, shades 0x22 (16 x 16) before the file.
class HeightMapDamagedTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(HeightMapDamagedTest, KeepsWhatWasValidAndNeverLeavesALayer) {
    const DamagedCase& c = GetParam();
    ZQX3DQHeightMap map;
    ASSERT_EQ(0, map.AllocData(16, 16));
    ZQXDataBuf before = Buf(HeightMapWriter::Encode(0, 16, Filled(256, 9), 16, Filled(256, 0x22)));
    ASSERT_EQ(0, map.LoadFmData(before));
    ZQXDataBuf buf = Buf(c.bytes);
    EXPECT_EQ(c.result, map.LoadFmData(buf));
    EXPECT_EQ(c.height0, map.HeightByte(0, 0));
    EXPECT_EQ(c.height15, map.HeightByte(15, 0));
    EXPECT_EQ(c.shade0, map.lpShades[0]);
}

const std::vector<unsigned char> kNone;

INSTANTIATE_TEST_SUITE_P(
    Files, HeightMapDamagedTest,
    testing::Values(
        DamagedCase{"Empty", "", -1, 9, 9, 0x22},
        DamagedCase{"SideLarger", HeightMapWriter::Encode(0, 256, Filled(256 * 256, 1), 0, kNone), -1, 9, 9,
                    0x22},
        DamagedCase{"SideSmaller", HeightMapWriter::Encode(0, 8, Filled(64, 1), 0, kNone), -1, 9, 9, 0x22},
        DamagedCase{"SideNegative", HeightMapWriter::Encode(0, -16, Filled(256, 1), 0, kNone), -1, 9, 9,
                    0x22},
        // Ten height bytes, then the file ends: the rest stays.
        DamagedCase{"HeightsCut", HeightMapWriter::Encode(0, 16, Filled(10, 1), 0, kNone).substr(0, 18), 0, 1,
                    9, 0x22},
        DamagedCase{"NoShadeCount",
                    HeightMapWriter::Encode(0, 16, Filled(256, 3), 0, kNone).substr(0, 8 + 256), 0, 3, 3,
                    0x22},
        DamagedCase{"ShadesCut", HeightMapWriter::Encode(0, 16, Filled(256, 3), 16, Filled(5, 0x77)), 0, 3, 3,
                    0x77},
        // 17 x 17 shade bytes do not fit the 16 x 16 layer: refused, the
        // heights already read stay.
        DamagedCase{"ShadesTooLarge", HeightMapWriter::Encode(0, 16, Filled(256, 3), 17, Filled(289, 0x77)),
                    -2, 3, 3, 0x22},
        DamagedCase{"ShadesHuge", HeightMapWriter::Encode(0, 16, Filled(256, 3), 0x10000, kNone), -2, 3, 3,
                    0x22},
        DamagedCase{"ShadesNegative", HeightMapWriter::Encode(0, 16, Filled(256, 3), -4, Filled(16, 0x77)),
                    -2, 3, 3, 0x22}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

TEST(HeightMapTest, RefusesEveryFileWhileTheMapHasNoSize) {
    ZQX3DQHeightMap map;
    ZQXDataBuf zero = Buf(HeightMapWriter::Encode(0, 0, kNone, 4, Filled(16, 1)));
    EXPECT_EQ(-1, map.LoadFmData(zero));
    ZQXDataBuf some = Buf(HeightMapWriter(16).Bytes());
    EXPECT_EQ(-1, map.LoadFmData(some));
    EXPECT_EQ(nullptr, map.lpShades);
}

// The layers a page sizes are admitted against the memory budget: a map
// they do not fit is left without data (every reader then answers as for
// no map), never the end of the process.
TEST(HeightMapTest, LayersTheMemoryBudgetRefusesLeaveTheMapWithoutData) {
    ZQX3DQHeightMap map;
    ASSERT_EQ(0, map.AllocData(16, 16));
    const int64_t old = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() / 2); // past it
    const int sized = map.AllocData(1024, 1024);
    ZQXMemBudget::SetLimit(old);
    EXPECT_EQ(ZQX3DQHeightMap::kNoMemory, sized);
    EXPECT_EQ(nullptr, map.lpHeights);
    EXPECT_EQ(nullptr, map.lpShades);
    map.iCellSize = 1 << 16;
    EXPECT_EQ(0, map.HeightAt(5 << 16, 5 << 16));
    ZQXDataBuf some = Buf(HeightMapWriter(16).Bytes());
    EXPECT_EQ(-1, map.LoadFmData(some));
    EXPECT_EQ(0, map.AllocData(1024, 1024));
}

TEST(HeightMapTest, AMapWiderThanTallReadsItsWholeSquare) {
    HeightMapWriter w(64);
    w.SetHeight(63, 63, 5);
    w.SetShades(64, 0x30);
    ZQX3DQHeightMap map;
    ASSERT_EQ(0, map.AllocData(64, 16));
    ZQXDataBuf buf = Buf(w.Bytes());
    EXPECT_EQ(0, map.LoadFmData(buf));
    EXPECT_EQ(5, map.HeightByte(63, 63));
    EXPECT_EQ(0x30, map.lpShades[64 * 64 - 1]);
}

class HeightAtTest : public testing::Test {
protected:
    ZQX3DQHeightMap map;
    void SetUp() override {
        map.iCellSize = kOne;
        map.iHFactor = kOne;
        ASSERT_EQ(0, map.AllocData(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                map.lpHeights[y * 16 + x] = static_cast<unsigned char>(x * 10 + y);
    }
};

TEST_F(HeightAtTest, CellCornersGiveTheirBytes) {
    EXPECT_EQ((3 * 10 + 2) * kOne, map.HeightAt(3 * kOne, 2 * kOne));
    EXPECT_EQ(0, map.HeightAt(0, 0));
}

TEST_F(HeightAtTest, WrapsInBothDirections) {
    EXPECT_EQ(map.HeightAt(0, 0), map.HeightAt(16 * kOne, 0));
    EXPECT_EQ(map.HeightAt(15 * kOne, 0), map.HeightAt(-1 * kOne, 0));
    EXPECT_EQ(map.HeightAt(4 * kOne, 15 * kOne), map.HeightAt(4 * kOne, -1 * kOne));
    EXPECT_EQ(map.HeightAt(kOne / 3, kOne / 5), map.HeightAt(kOne / 3 - 32 * kOne, kOne / 5 + 48 * kOne));
}

TEST_F(HeightAtTest, InterpolatesBilinearly) {
    // Cell (1, 1) = 11, (2, 1) = 21, (1, 2) = 12, (2, 2) = 22: at a quarter
    // in x and a half in y, top = 13.5, bottom = 14.5, result 14.0.
    EXPECT_EQ(14 * kOne, map.HeightAt(kOne + kOne / 4, kOne + kOne / 2));
}

TEST(HeightMapTest, HalfwayBetween0And255Is127AndAHalf) {
    ZQX3DQHeightMap map;
    map.iCellSize = kOne;
    map.iHFactor = kOne;
    ASSERT_EQ(0, map.AllocData(16, 16));
    map.lpHeights[1] = 255;
    EXPECT_EQ(127 * kOne + kOne / 2, map.HeightAt(kOne / 2, 0));
    // Between the last column and the first (wrapping): 15 -> 0 -> 1.
    map.lpHeights[15] = 255;
    map.lpHeights[1] = 0;
    EXPECT_EQ(127 * kOne + kOne / 2, map.HeightAt(-kOne / 2, 0));
}

TEST(HeightMapTest, NoLayersOrNoCellSizeAnswersZero) {
    ZQX3DQHeightMap map;
    map.iCellSize = kOne;
    EXPECT_EQ(0, map.HeightAt(kOne, kOne));
    map.iCellSize = 0;
    map.iHFactor = kOne;
    ASSERT_EQ(0, map.AllocData(16, 16));
    map.lpHeights[0] = 100;
    EXPECT_EQ(0, map.HeightAt(0, 0));
}

} // namespace
