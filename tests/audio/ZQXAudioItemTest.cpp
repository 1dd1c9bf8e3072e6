#include <gtest/gtest.h>

#include "AudioFixtures.h"

namespace {

std::vector<int16_t> Get(ZQXAudioItem* item, int pos, int count, int rate) {
    void* p = nullptr;
    const int n = item->GetSample(pos, count, &p, rate);
    if (n <= 0) return {};
    const auto* s = static_cast<const int16_t*>(p);
    return std::vector<int16_t>(s, s + n * (item->iStereo + 1));
}

TEST(ZQXAudioItem, EmptyItemDeliversNothing) {
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    void* p = nullptr;
    for (int rate : {0, 8000, 16000})
        for (int pos : {-1, 0, 5})
            EXPECT_EQ(item->GetSample(pos, 200, &p, rate), 0);
    ZQXAUDIOFORMAT fmt;
    item->GetFormat(fmt);
    EXPECT_EQ(fmt.iChannels, 1);
    item->Release();
}

TEST(ZQXAudioItem, OwnRateHandsOutTheStoredFrames) {
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(1000, 0));
    void* p = nullptr;
    EXPECT_EQ(item->GetSample(950, 200, &p, 8000), 50); // the end of the item
    EXPECT_EQ(p, item->lpData + 950);
    EXPECT_EQ(item->GetSample(0, 200, &p, 8000), 200);
    EXPECT_EQ(item->GetSample(1000, 200, &p, 8000), 0);
    EXPECT_EQ(item->GetSample(-1, 200, &p, 8000), 0);
    item->Release();

    ZQXAudioItem* stereo = MakeItem(8000, 1, Ramp(10, 0, 1));
    EXPECT_EQ(Get(stereo, 8, 5, 8000), (std::vector<int16_t>{8, 8, 9, 9}));
    stereo->Release();
}

TEST(ZQXAudioItem, OtherRatePicksTheNearestFrameAndEnds) {
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(10, 100));
    // Twice as fast: every second frame, then the end.
    EXPECT_EQ(Get(item, 0, 20, 16000), (std::vector<int16_t>{100, 102, 104, 106, 108}));
    // Half as fast: each frame twice, starting half a frame in.
    EXPECT_EQ(Get(item, 0, 6, 4000), (std::vector<int16_t>{100, 101, 101, 102, 102, 103}));
    EXPECT_EQ(Get(item, 15, 10, 4000), (std::vector<int16_t>{108, 108, 109, 109}));
    EXPECT_EQ(Get(item, 19, 10, 4000), (std::vector<int16_t>{}));
    // Rate 0 delivers nothing; a rate too slow for a whole step still moves
    // on (by 1/256 of a frame) and ends.
    EXPECT_EQ(Get(item, 0, 5, 0), (std::vector<int16_t>{}));
    EXPECT_EQ(Get(item, 2431, 10, 1), (std::vector<int16_t>{109}));
    EXPECT_EQ(Get(item, 2432, 10, 1), (std::vector<int16_t>{}));
    item->Release();
}

// A channel asks block after block, moving on by what it got: the pieces
// must join into the same sound as one long call.
TEST(ZQXAudioItem, OtherRateContinuesFromPos) {
    ZQXAudioItem* item = MakeItem(11025, 0, Ramp(500, -250));
    const std::vector<int16_t> whole = Get(item, 0, 10000, 8000);
    ASSERT_FALSE(whole.empty());
    std::vector<int16_t> pieces;
    for (int pos = 0;;) {
        std::vector<int16_t> piece = Get(item, pos, 7, 8000);
        if (piece.empty()) break;
        pieces.insert(pieces.end(), piece.begin(), piece.end());
        pos += static_cast<int>(piece.size());
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole.front(), -250);
    EXPECT_EQ(whole.back(), 249);
    item->Release();
}

TEST(ZQXAudioItem, OtherRateDeliversWholeStereoFrames) {
    std::vector<int16_t> lr;
    for (int k = 0; k < 6; ++k) {
        lr.push_back(static_cast<int16_t>(k));
        lr.push_back(static_cast<int16_t>(-k));
    }
    ZQXAudioItem* item = MakeItem(8000, 1, lr);
    EXPECT_EQ(Get(item, 0, 100, 16000), (std::vector<int16_t>{0, 0, 2, -2, 4, -4}));
    item->Release();
}

} // namespace
