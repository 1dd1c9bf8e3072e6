/*
 * Checks the audio outputs (WAV file, null and SDL) by feeding them a numbered stream and looking
 * for the same numbers at the far end. Counter makes the samples and counts the blocks pulled;
 * CheckWav verifies the header and CountsFrom the order of the samples. A test waits for some
 * blocks, stops the output, and only then compares the file with the count, because the count is
 * steady only after Stop.
 */
#include "PlatformAudio.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// A callback whose every sample is known: sample n of the whole stream
// (counting across blocks and channels) is Value(n).
class Counter {
public:
    // Values run from 1 to 30011 and then start over, so they fit in int16_t and are never 0. That
    // lets the SDL test tell the stream from silence.
    static int16_t Value(int64_t n) { return static_cast<int16_t>(1 + n % 30011); }

    explicit Counter(int channels) : channels_(channels) {}

    // The returned function keeps a pointer to this Counter, which must outlive the output. The
    // tests declare the counter before the output for that reason. The lock is needed because
    // blocks are made on another thread while the test waits.
    PlatformAudioCallback Callback() {
        return [this](int16_t* samples, int frames) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < frames * channels_; ++i)
                samples[i] = Value(next_++);
            ++blocks_;
            changed_.notify_all();
        };
    }

    // n counts from the Counter's creation, not from the call. To wait for three more blocks after
    // a stop, a test passes the old count plus 3.
    void WaitForBlocks(int64_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return blocks_ >= n; });
    }

    int64_t Blocks() {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_;
    }

private:
    const int channels_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts single samples over all channels, while blocks_ counts callback calls.
    int64_t next_ = 0;
    int64_t blocks_ = 0;
};

// Each byte goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread
// its sign over the higher bytes. The bytes 40 1f 00 00 give 8000.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

int16_t Sample(const std::string& b, size_t at) {
    return static_cast<int16_t>(Le16(b, at));
}

// Checks the canonical header against the format and the file's length;
// returns the number of samples in the data.
size_t CheckWav(const std::string& file, const PlatformAudioFormat& f) {
    EXPECT_GE(file.size(), 44u);
    // EXPECT_GE does not stop the function, and the reads below need all 44 header bytes.
    if (file.size() < 44) return 0;
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size itself.
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1u); // integer PCM
    EXPECT_EQ(Le16(file, 22), f.channels);
    EXPECT_EQ(Le32(file, 24), uint32_t(f.sampleRate));
    // Bytes per second: 8000 Hz mono with two-byte samples gives 16000.
    EXPECT_EQ(Le32(file, 28), uint32_t(f.sampleRate * f.channels * 2));
    EXPECT_EQ(Le16(file, 32), f.channels * 2);
    EXPECT_EQ(Le16(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Le32(file, 40), file.size() - 44);
    EXPECT_EQ((file.size() - 44) % (size_t(f.blockFrames) * f.channels * 2), 0u) << "whole blocks only";
    // Counts samples over all channels, so a stereo block of 64 frames adds 128.
    return (file.size() - 44) / 2;
}

::testing::AssertionResult CountsFrom(const std::string& bytes, size_t at, size_t samples, int64_t first) {
    // Here at is a byte offset into the text, while first is a sample's number in the stream. The
    // loop ends at the first difference, which the message names.
    for (size_t i = 0; i < samples; ++i) {
        int16_t got = Sample(bytes, at + i * 2);
        if (got != Counter::Value(first + int64_t(i)))
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << got << ", expected " << Counter::Value(first + int64_t(i));
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PlatformAudioWav, WritesEveryBlockTheCallbackMadeWithAMatchingHeader) {
    TempDir dir;
    PlatformAudioFormat format; // the engine's: 8000 Hz mono, 200-frame blocks
    Counter counter(1);
    std::string path = dir / "out.wav", error;
    auto out = PlatformAudio::OpenWavFile(path, format, counter.Callback(), 0, &error);
    ASSERT_TRUE(out) << error;
    ASSERT_EQ(out->Start(), 0);
    EXPECT_EQ(out->Start(), 0) << "starting twice is harmless";
    counter.WaitForBlocks(25);
    out->Stop();

    std::string file = TempDir::Read(path);
    size_t samples = CheckWav(file, format);
    // With at least 25 blocks of 200 samples, the file holds 10000 bytes of data or more behind
    // its header.
    EXPECT_EQ(samples, size_t(counter.Blocks()) * 200) << "every block pulled is in the file, once";
    EXPECT_TRUE(CountsFrom(file, 44, samples, 0));
    EXPECT_EQ(out->LastError(), "");
}

TEST(PlatformAudioWav, StartAfterStopAppendsAndNothingIsPulledInBetween) {
    TempDir dir;
    PlatformAudioFormat format;
    Counter counter(1);
    std::string path = dir / "out.wav", error;
    auto out = PlatformAudio::OpenWavFile(path, format, counter.Callback(), 0, &error);
    ASSERT_TRUE(out) << error;
    out->Start();
    counter.WaitForBlocks(3);
    out->Stop();
    // Safe to compare later, because Stop has returned and no block may be pulled until the next
    // Start.
    int64_t atStop = counter.Blocks();
    out->Stop(); // a second stop changes nothing
    EXPECT_EQ(counter.Blocks(), atStop);

    out->Start();
    counter.WaitForBlocks(atStop + 3);
    out.reset(); // closing stops and finishes the header
    std::string file = TempDir::Read(path);
    size_t samples = CheckWav(file, format);
    EXPECT_EQ(samples, size_t(counter.Blocks()) * 200);
    // Counting from 0 over the whole file shows that the second run follows the first with no gap,
    // repeat or second header between them.
    EXPECT_TRUE(CountsFrom(file, 44, samples, 0));
}

TEST(PlatformAudioWav, StereoFramesAreInterleavedAtRealRateMultiples) {
    TempDir dir;
    PlatformAudioFormat format;
    format.sampleRate = 22050;
    format.channels = 2;
    format.blockFrames = 64;
    Counter counter(2);
    std::string path = dir / "stereo.wav", error;
    // Paced, but fast enough for a test: 64 frames at 50x real rate.
    auto out = PlatformAudio::OpenWavFile(path, format, counter.Callback(), 50, &error);
    ASSERT_TRUE(out) << error;
    out->Start();
    counter.WaitForBlocks(4);
    out->Stop();
    std::string file = TempDir::Read(path);
    size_t samples = CheckWav(file, format);
    // 64 frames of two channels make 128 samples a block.
    EXPECT_EQ(samples, size_t(counter.Blocks()) * 128);
    EXPECT_TRUE(CountsFrom(file, 44, samples, 0));
}

TEST(PlatformAudioWav, NullOutputStillDrivesTheCallback) {
    PlatformAudioFormat format;
    Counter counter(1);
    std::string error;
    auto out = PlatformAudio::OpenNull(format, counter.Callback(), 0, &error);
    ASSERT_TRUE(out) << error;
    out->Start();
    counter.WaitForBlocks(10);
    out->Stop();
    int64_t atStop = counter.Blocks();
    EXPECT_GE(atStop, 10);
    out.reset();
    // Neither Stop nor closing the output may pull another block.
    EXPECT_EQ(counter.Blocks(), atStop);
}

TEST(PlatformAudioWav, RefusesWhatItCannotRun) {
    TempDir dir;
    Counter counter(1);
    PlatformAudioFormat good;
    const struct {
        const char* what;
        PlatformAudioFormat format;
        double speed;
        bool callback;
        const char* why;
    } cases[] = {
        {"rate", {999, 1, 200}, 1, true, "sample rate 999"},
        {"channels", {8000, 0, 200}, 1, true, "0 channels"},
        {"block", {8000, 1, 0}, 1, true, "block of 0 frames"},
        {"huge block", {8000, 1, 65536}, 1, true, "block of 65536 frames"},
        {"speed", good, -1, true, "speed"},
        {"callback", good, 1, false, "no callback"},
    };
    // Each case spoils one argument and leaves the others usable, so the message must name that
    // one. Both openers must refuse it with the same reason.
    for (const auto& c : cases) {
        std::string error;
        PlatformAudioCallback cb = c.callback ? counter.Callback() : PlatformAudioCallback();
        EXPECT_FALSE(PlatformAudio::OpenWavFile(dir / "x.wav", c.format, cb, c.speed, &error)) << c.what;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
        // Cleared so that the second check cannot pass on the first call's message.
        error.clear();
        EXPECT_FALSE(PlatformAudio::OpenNull(c.format, cb, c.speed, &error)) << c.what;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PlatformAudioWav, FileThatCannotBeWrittenIsReportedAtOpen) {
    TempDir dir;
    Counter counter(1);
    std::string error;
    EXPECT_FALSE(PlatformAudio::OpenWavFile(dir / "no/such/dir/out.wav", {}, counter.Callback(), 0, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // On Linux /dev/full can be opened but every write to it fails, so this reaches the write
    // error and not the create error above.
    EXPECT_FALSE(PlatformAudio::OpenWavFile("/dev/full", {}, counter.Callback(), 0, &error));
    EXPECT_NE(error.find("cannot write /dev/full"), std::string::npos) << error;
}

// SDL's own buffer size need not be a whole number of blocks; what reaches
// the card must still be the callback's samples, each once and in order.
// SDL's "disk" driver writes what would have been played to a file.
TEST(PlatformAudioSdl, CardGetsTheBlocksInOrderWhateverItsBufferSize) {
    TempDir dir;
    std::string raw = dir / "card.raw";
    // The variables must be set before OpenSdl, since SDL reads them when it opens the driver and
    // the device. They stay set for the rest of the process.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);

    PlatformAudioFormat format;
    format.blockFrames = 150; // SDL's buffers are 256 frames: blocks straddle them
    Counter counter(1);
    std::string error;
    auto out = PlatformAudio::OpenSdl(format, counter.Callback(), &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->Start(), 0);
    counter.WaitForBlocks(20);
    out->Stop();
    int64_t pulled = counter.Blocks();
    out.reset();
    EXPECT_EQ(counter.Blocks(), pulled) << "nothing is pulled after Stop";

    // While stopped the card plays silence: zeros, then the stream, then zeros.
    std::string bytes = TempDir::Read(raw);
    size_t n = bytes.size() / 2, first = 0;
    // Samples of the stream are never 0, so the first other value is where it begins.
    while (first < n && Sample(bytes, first * 2) == 0)
        ++first;
    size_t end = first;
    while (end < n && Sample(bytes, end * 2) != 0)
        ++end;
    // Anything but zeros after the first silence means the stream was interrupted and resumed,
    // which fails here.
    for (size_t i = end; i < n; ++i)
        ASSERT_EQ(Sample(bytes, i * 2), 0) << "sample " << i;
    size_t played = end - first;
    EXPECT_TRUE(CountsFrom(bytes, first * 2, played, 0));
    EXPECT_LE(played, size_t(pulled) * 150);
    // Blocks pulled shortly before Stop may not have been played. With 40 blocks pulled, 6000
    // samples, at least 1754 must be in the file.
    EXPECT_GE(int64_t(played) + 150 + 4096, pulled * 150) << "at most a block and a buffer of SDL's unplayed";
}

TEST(PlatformAudioSdl, NoDeviceIsAnErrorNotACrash) {
    // An unknown driver name makes opening fail even on a machine that has a sound card.
    setenv("SDL_AUDIODRIVER", "zqx-no-such-driver", 1);
    Counter counter(1);
    std::string error;
    EXPECT_FALSE(PlatformAudio::OpenSdl({}, counter.Callback(), &error));
    EXPECT_NE(error.find("SDL audio"), std::string::npos) << error;
}
