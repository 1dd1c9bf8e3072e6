/*
 * Builds small WAV files in memory as byte strings, loads them into ZQXWavAudioItem and checks the
 * result code, the header fields and the samples. Most tests go through Loaded, which loads in its
 * constructor and drops the item in its destructor; the reload and one-way stream tests call
 * LoadFmStream themselves and close the stream afterwards. Accepted input gives 0, even when it
 * holds no samples, and refused input gives -1 and a sample count of 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioFixtures.h"

using wav::Chunk;
using wav::ChunkClaiming;
using wav::Fmt;
using wav::Le16;
using wav::Le32;
using wav::Pcm16;
using wav::Riff;

namespace {

// The order of the members matters: they are initialised as declared, so result is set to 0 before
// wav::Load writes the code through its address. With item first, result(0) would wipe out that
// code. A Loaded must not be copied, since both copies would release the same item.
struct Loaded {
    int result;
    ZQXWavAudioItem* item;
    explicit Loaded(const std::string& bytes) : result(0), item(wav::Load(bytes, &result)) {}
    ~Loaded() { item->Release(); }
};

TEST(ZQXWavAudioItem, CanonicalFilesLoadTheirSamples) {
    Loaded mono(wav::Canonical(1, 11025, {1, -2, 32767, -32768}));
    ASSERT_EQ(mono.result, 0);
    EXPECT_EQ(mono.item->iSampleNum, 4);
    EXPECT_EQ(mono.item->iStereo, 0);
    EXPECT_EQ(mono.item->iSampleRate, 11025);
    EXPECT_EQ(mono.item->iDataSize, 8);
    EXPECT_EQ(wav::Samples(*mono.item), (std::vector<int16_t>{1, -2, 32767, -32768}));

    Loaded stereo(wav::Canonical(2, 8000, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(stereo.result, 0);
    EXPECT_EQ(stereo.item->iSampleNum, 3); // frames, not samples
    EXPECT_EQ(stereo.item->iStereo, 1);
    EXPECT_EQ(stereo.item->iBlockAlign, 4);
    // 8000 frames a second times 4 bytes a frame (2 channels of 2 bytes) gives 32000.
    EXPECT_EQ(stereo.item->iByteRate, 32000u);

    ZQXAUDIOFORMAT fmt;
    stereo.item->GetFormat(fmt);
    EXPECT_EQ(fmt.iFormat, 0);
    EXPECT_EQ(fmt.iStereo, 1);
    EXPECT_EQ(fmt.iSampleRate, 8000);
    EXPECT_EQ(fmt.iSamples, 3);
    // iChannels is 1 for this two-channel sound, so the stereo layout has to be read from iStereo.
    EXPECT_EQ(fmt.iChannels, 1);
}

TEST(ZQXWavAudioItem, DataChunksAreJoinedInFileOrder) {
    // The chunks hold 4 and 2 bytes; a loader that kept just the first or the last would give two
    // samples or one instead of three.
    Loaded two(Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({1, 2})) + Chunk("data", Pcm16({3}))));
    ASSERT_EQ(two.result, 0);
    EXPECT_EQ(wav::Samples(*two.item), (std::vector<int16_t>{1, 2, 3}));
}

// Chunks of other kinds are passed over by their sizes, odd sizes with their
// pad byte, wherever they stand.
TEST(ZQXWavAudioItem, OtherChunksArePassedOver) {
    const std::string fmt = Fmt(1, 1, 8000, 16);
    const std::string data = Chunk("data", Pcm16({7, 8, 9}));
    const std::string list = Chunk("LIST", "INFOabc"); // 7 bytes, padded
    const std::string fact = Chunk("fact", "x");       // 1 byte, padded
    // Without the step over the pad byte of the 7-byte LIST chunk, the next chunk id would be read
    // one byte early and the format or data chunk behind it would be missed.
    for (const std::string& file : {Riff(list + fmt + data), Riff(fmt + fact + data), Riff(fmt + data + list),
                                    Riff(Chunk("JUNK", std::string(28, '\0')) + fmt + fact + list + data)}) {
        Loaded l(file);
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(wav::Samples(*l.item), (std::vector<int16_t>{7, 8, 9}));
    }
}

TEST(ZQXWavAudioItem, FormatExtensionIsSkipped) {
    // 20-byte format chunk: extension size 2 and two bytes of extension.
    const std::string fmt = Chunk("fmt ", wav::FmtBody(1, 1, 8000, 16) + Le16(2) + "zz");
    Loaded l(Riff(fmt + Chunk("data", Pcm16({5, 6}))));
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.item->iExtSize, 2);
    EXPECT_EQ(wav::Samples(*l.item), (std::vector<int16_t>{5, 6}));

    // An extension size of 1 is just a size (it is not read over the format tag).
    Loaded one(Riff(Chunk("fmt ", wav::FmtBody(1, 1, 8000, 16) + Le16(1) + "z") + Chunk("data", Pcm16({4}))));
    // This format chunk has 16 + 2 + 1 = 19 bytes, so its pad byte must be passed over as well
    // before the data chunk is found.
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.item->iSampleNum, 1);
}

// A missing data chunk is no error, unlike a missing format chunk, so a result of 0 does not
// promise that lpData can be read.
TEST(ZQXWavAudioItem, NoDataChunkLoadsWithoutSamples) {
    Loaded l(Riff(Fmt(1, 2, 8000, 16) + Chunk("LIST", "abcd")));
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.item->iSampleNum, 0);
    EXPECT_EQ(l.item->lpData, nullptr);
}

TEST(ZQXWavAudioItem, RefusesWhatItCannotPlay) {
    const std::string data = Chunk("data", Pcm16({1, 2}));
    // "format cut off" keeps 30 bytes: 12 of the RIFF header, 8 of the chunk header and 10 of the
    // 16 format bytes.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"three channels", Riff(Fmt(1, 3, 8000, 16) + data)},
        {"no channels", Riff(Fmt(1, 0, 8000, 16) + data)},
        {"float samples", Riff(Fmt(3, 1, 8000, 32) + data)},
        {"extensible format", Riff(Fmt(0xFFFE, 1, 8000, 16) + data)},
        {"12-bit samples", Riff(Fmt(1, 1, 8000, 12) + data)},
        {"24-bit samples", Riff(Fmt(1, 1, 8000, 24) + data)},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 1, 8000, 16) + data).substr(4)},
        {"not WAVE", Riff(Fmt(1, 1, 8000, 16) + data).replace(8, 4, "AVI ")},
        {"no format chunk", Riff(data)},
        {"short format chunk", Riff(Chunk("fmt ", wav::FmtBody(1, 1, 8000, 16).substr(0, 12)) + data)},
        {"format cut off", Riff(Fmt(1, 1, 8000, 16)).substr(0, 30)},
        {"header only", "RIFF"},
        {"empty", ""},
        {"data size cut off", Riff(Fmt(1, 1, 8000, 16) + "data" + "\x04\x00")},
    };
    // Each case gets a new item, so a sample count of 0 cannot hide behind the state of an earlier
    // load.
    for (const auto& c : cases) {
        Loaded l(c.file);
        EXPECT_EQ(l.result, -1) << c.name;
        EXPECT_EQ(l.item->iSampleNum, 0) << c.name;
    }
}

// A declared size beyond the file: only the bytes that are there count, and
// the block is never grown by the declared size.
TEST(ZQXWavAudioItem, TruncatedDataKeepsWhatIsThere) {
    // The claims run from just above the 6 bytes present to 0xFFFFFFFF, which would be -1 if the
    // size were taken as a signed 32-bit number.
    for (uint32_t claimed : {10u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Loaded l(Riff(Fmt(1, 1, 8000, 16) + ChunkClaiming("data", claimed, Pcm16({1, 2, 3}))));
        ASSERT_EQ(l.result, 0) << claimed;
        EXPECT_EQ(l.item->iDataSize, 6) << claimed;
        EXPECT_EQ(wav::Samples(*l.item), (std::vector<int16_t>{1, 2, 3})) << claimed;
    }
    // An odd byte left over makes no sample.
    Loaded odd(Riff(Fmt(1, 1, 8000, 16) + ChunkClaiming("data", 100, Pcm16({1, 2}) + "x")));
    EXPECT_EQ(odd.result, 0);
    EXPECT_EQ(odd.item->iSampleNum, 2);
}

TEST(ZQXWavAudioItem, EightBitSamplesBecomeSixteenBit) {
    Loaded l(Riff(Fmt(1, 1, 8000, 8) + Chunk("data", std::string{'\x00', '\x80', '\xFF', '\x7F'})));
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.item->iSampleNum, 4);
    EXPECT_EQ(l.item->iDataSize, 8);
    // Eight-bit samples are unsigned with silence at 128, so each becomes (byte - 128) * 256: 0xFF
    // gives 127 * 256 = 32512 and 0x7F gives -256.
    EXPECT_EQ(wav::Samples(*l.item), (std::vector<int16_t>{-32768, 0, 32512, -256}));

    Loaded stereo(Riff(Fmt(1, 2, 8000, 8) + Chunk("data", std::string{'\x80', '\x81', '\x82'})));
    ASSERT_EQ(stereo.result, 0);
    // Three bytes make one whole stereo frame; the half frame left over is dropped.
    EXPECT_EQ(stereo.item->iSampleNum, 1);
}

// A width of 4 bits loads with result 0 but without samples, whereas 12 and 24 bits are refused.
// GetSample must then cope with an item that has nothing to give.
TEST(ZQXWavAudioItem, WidthsBelowEightLoadWithoutSamples) {
    Loaded l(Riff(Fmt(1, 1, 8000, 4) + Chunk("data", "abcd")));
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.item->iSampleNum, 0);
    void* samples = nullptr;
    EXPECT_EQ(l.item->GetSample(0, 10, &samples, 8000), 0);
}

TEST(ZQXWavAudioItem, LoadingAgainReplacesTheSound) {
    Loaded l(wav::Canonical(2, 8000, {1, 2, 3, 4}));
    ZQXStream* s = wav::Stream(wav::Canonical(1, 22050, {9}));
    EXPECT_EQ(l.item->LoadFmStream(s), 0);
    s->Close();
    EXPECT_EQ(l.item->iStereo, 0);
    EXPECT_EQ(l.item->iSampleRate, 22050);
    EXPECT_EQ(wav::Samples(*l.item), (std::vector<int16_t>{9}));

    // A failed load does not bring the old sound back: the count falls from 1 to 0.
    s = wav::Stream("RIFF");
    EXPECT_EQ(l.item->LoadFmStream(s), -1);
    s->Close();
    EXPECT_EQ(l.item->iSampleNum, 0);
    EXPECT_EQ(l.item->SaveToStream(nullptr), -1);
}

// A stream that cannot tell its length or seek, like a network body.
class OneWayStream : public ZQXStream {
public:
    explicit OneWayStream(std::string bytes) : iBytes(std::move(bytes)) {}
    // The stream deletes itself here, so it must be made with new and not be touched after Close.
    int Close() override {
        delete this;
        return 0;
    }
    int Flush() override { return 0; }
    int Write(const void*, int, int) override { return 0; }
    int Read(void* buf, int size, int count) override {
        const size_t want = static_cast<size_t>(size) * static_cast<size_t>(count);
        // Only whole items are delivered, as fread counts them: with 6 bytes left, a request for 2
        // items of 4 bytes copies 4 bytes and returns 1. The size must not be zero, since it is
        // the divisor.
        const size_t n = std::min(want, iBytes.size() - iPos) / static_cast<size_t>(size);
        std::memcpy(buf, iBytes.data() + iPos, n * static_cast<size_t>(size));
        iPos += n * static_cast<size_t>(size);
        return static_cast<int>(n);
    }
    int Seek(int, int) override { return -1; }
    int Tell() override { return -1; }

private:
    std::string iBytes;
    size_t iPos = 0;
};

TEST(ZQXWavAudioItem, ReadsStreamsThatCannotSeek) {
    std::vector<int16_t> long_(100000);
    for (size_t i = 0; i < long_.size(); ++i)
        long_[i] = static_cast<int16_t>(i);
    // Neither the stream nor the declared size tells the real length, so the loader has to read on
    // until the stream runs dry, after 200000 bytes of samples. The LIST chunk in front can only
    // be passed by reading it, as Seek fails.
    const std::string file =
        Riff(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + ChunkClaiming("data", 0xFFFFFFF0u, Pcm16(long_)));
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    ZQXStream* s = new OneWayStream(file);
    EXPECT_EQ(item->LoadFmStream(s), 0);
    s->Close();
    EXPECT_EQ(wav::Samples(*item), long_);
    item->Release();
}

} // namespace
