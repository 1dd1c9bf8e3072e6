// Recording through the recorder and the AMR encoder: a WAV file stands in
// for the microphone, the file written is decoded again and compared with
// what was "heard".
#include <gtest/gtest.h>
#include <opencore-amrnb/interf_dec.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../audio/AudioFixtures.h"
#include "TempDir.h"
#include "ZQXAmrCodec.h"
#include "ZQXDate.h"
#include "ZQXRecorder.h"
#include "ZQXShellOptions.h"
#include "ZQXShellServiceFactory.h"

namespace {

constexpr int kRate = 8000;
constexpr int kMode59Frame = 16; // header byte + 118 bits of 5.9 kbit/s speech

// Two tones switched on and off every 100 ms, at the given rate: what a
// speaker sounds like to an envelope.
std::vector<int16_t> Speech(int rate, double seconds) {
    std::vector<int16_t> out(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool on = static_cast<int>(t * 10) % 2 == 0;
        out[i] = on ? static_cast<int16_t>(6000 * std::sin(2 * M_PI * 300 * t) + 4000 * std::sin(2 * M_PI * 710 * t))
                    : 0;
    }
    return out;
}

std::vector<int16_t> Decode(const std::string& amr) {
    std::vector<int16_t> out;
    void* state = Decoder_Interface_init();
    for (size_t pos = 6; pos + kMode59Frame <= amr.size(); pos += kMode59Frame) {
        short frame[160];
        Decoder_Interface_Decode(state, reinterpret_cast<const unsigned char*>(amr.data()) + pos, frame, 0);
        out.insert(out.end(), frame, frame + 160);
    }
    Decoder_Interface_exit(state);
    return out;
}

// Energy of each 40 ms window.
std::vector<double> Envelope(const std::vector<int16_t>& s) {
    std::vector<double> e;
    for (size_t at = 0; at + 320 <= s.size(); at += 320) {
        double sum = 0;
        for (size_t i = at; i < at + 320; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        e.push_back(std::sqrt(sum / 320));
    }
    return e;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i] / n;
        mb += b[i] / n;
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The recorder the shell's service factory makes for a run with these
// options.
ZQXAudioRecorderiPhone* EngineRecorder(bool headless, const std::string& microphone) {
    ZQXShellOptions options;
    options.headless = headless;
    options.microphone = microphone;
    ZQXShellOptions::SetActive(&options);
    ZQXShellServiceFactory factory;
    auto* recorder = static_cast<ZQXAudioRecorderiPhone*>(factory.CreateAudioRecorder());
    ZQXShellOptions::SetActive(nullptr);
    return recorder;
}

// Records for the given clock time from a recorder made like the engine's.
std::string Record(ZQXAudioRecorder* recorder, const std::string& path, int64_t ms) {
    ZQXAUDIOFORMAT fmt{0, 0, kRate, 8000, 1}; // what the engine asks for
    recorder->Init(&fmt);
    ZQXScopedClock clock(5000);
    {
        ZQXRecordToFile file(ZQXString(path.c_str()), recorder);
        file.StartRecord();
        ZQXDate::SetFixedTime(5000 + ms);
    }
    return TempDir::Read(path);
}

TEST(ZQXAmrRecording, TheEngineRecorderHearsTheMicrophoneFileAndTheRecordingDecodesToIt) {
    TempDir dir;
    // Stereo at 16 kHz: the capture mixes it down and resamples it to 8 kHz.
    const std::vector<int16_t> mono = Speech(16000, 1.0);
    std::vector<int16_t> stereo;
    for (int16_t s : mono) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    WriteFile(dir / "mic.wav", wav::Canonical(2, 16000, stereo));
    ZQXAudioRecorderiPhone* recorder = EngineRecorder(true, dir / "mic.wav");

    // 1.5 s of clock: the file's second, then half a second of silence.
    const std::string amr = Record(recorder, dir / "rec.amr", 1500);
    recorder->Release();
    ASSERT_EQ(amr.size(), 6u + 75u * kMode59Frame);
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
    for (size_t pos = 6; pos < amr.size(); pos += kMode59Frame)
        ASSERT_EQ(static_cast<unsigned char>(amr[pos]), (2 << 3) | 4) << "frame header at " << pos;

    const std::vector<int16_t> decoded = Decode(amr);
    std::vector<int16_t> heard = Speech(kRate, 1.0);
    heard.resize(12000, 0);
    const std::vector<double> want = Envelope(heard), got = Envelope(decoded);
    EXPECT_GT(Correlation(want, got), 0.9);
    // The silence after the file's end stays quiet.
    double tail = 0;
    for (size_t i = 10400; i < decoded.size(); ++i)
        tail = std::max(tail, std::fabs(static_cast<double>(decoded[i])));
    EXPECT_LT(tail, 300);
}

TEST(ZQXAmrRecording, ARecordingFollowsTheClockAndTheSameRunWritesTheSameFile) {
    TempDir dir;
    WriteFile(dir / "mic.wav", wav::Canonical(1, kRate, Speech(kRate, 2.0)));
    std::string error;
    std::string files[2];
    for (std::string& file : files) {
        ZQXAudioRecorderiPhone* recorder = ZQXAudioRecorderiPhone::Create();
        recorder->SetCapture(ZQXAudioFileCapture::Open(dir / "mic.wav", &error));
        file = Record(recorder, dir / "rec.amr", 250); // 12.5 frames: the half frame waits
        recorder->Release();
    }
    EXPECT_EQ(files[0].size(), 6u + 12u * kMode59Frame);
    EXPECT_EQ(files[0], files[1]);
}

TEST(ZQXAmrRecording, AMicrophoneFileThatIsNoWavIsRefusedWithItsReason) {
    TempDir dir;
    WriteFile(dir / "noise.wav", "RIFF....not a wave");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"missing.wav", "cannot open"}, {"noise.wav", "is not a WAV file"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ZQXAudioFileCapture::Open(dir / c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The engine's recorder then records nothing, and says so.
    ZQXAudioRecorderiPhone* recorder = EngineRecorder(true, dir / "missing.wav");
    EXPECT_EQ(Record(recorder, dir / "rec.amr", 1000), "#!AMR\n");
    recorder->Release();
}

TEST(ZQXAmrRecording, TheCodecKeepsPartFramesAndOddBytesForTheNextCall) {
    ZQXAmrCodec* whole = ZQXAmrCodec::Create();
    ZQXAmrCodec* pieces = ZQXAmrCodec::Create();
    ASSERT_EQ(whole->Setup(2, nullptr), 0);
    ASSERT_EQ(pieces->Setup(2, nullptr), 0);
    EXPECT_EQ(whole->Setup(8, nullptr), -1);
    const std::vector<int16_t> s = Speech(kRate, 0.1); // 5 frames
    ZQXDataBuf a, b;
    whole->Encode(s.data(), static_cast<int>(s.size() * 2), &a);
    const char* bytes = reinterpret_cast<const char*>(s.data());
    for (int at = 0, step = 77; at < static_cast<int>(s.size() * 2); at += step)
        pieces->Encode(bytes + at, std::min(step, static_cast<int>(s.size() * 2) - at), &b);
    ASSERT_EQ(a.iBufSize, 5 * kMode59Frame);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.lpBuf), a.iBufSize),
              std::string(reinterpret_cast<char*>(b.lpBuf), b.iBufSize));
    whole->Release();
    pieces->Release();
    EXPECT_EQ(ZQXAudioCodec::CreateCodec(3), nullptr);
}

// The sound card through SDL. SDL's dummy driver (a build machine has no
// sound card) records silence as time passes; a driver that cannot start is
// refused with SDL's reason, the observer is told, and nothing is recorded.
struct Observer : ZQXAudioRecorderObserver {
    // Written on the capture thread, read while it runs.
    std::atomic<int> errors{0};
    std::atomic<int> samples{0};
    std::atomic<int> loud{0};
    void Ready() override {}
    void Error() override { ++errors; }
    void Data(const void* data, int bytes) override {
        const short* s = static_cast<const short*>(data);
        for (int i = 0; i < bytes / 2; ++i)
            loud += std::abs(s[i]) > 100;
        samples += bytes / 2;
    }
};

TEST(ZQXAmrRecording, TheSoundCardCaptureRecordsAsTimePassesOrSaysWhyNot) {
    const struct {
        const char* driver;
        bool works;
    } cases[] = {{"dummy", true}, {"no-such-driver", false}};
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        ZQXAudioRecorderiPhone* recorder = EngineRecorder(false, ""); // a window: the sound card
        ASSERT_NE(recorder->lpCapture, nullptr);
        ZQXAUDIOFORMAT fmt{0, 0, kRate, 8000, 1};
        ASSERT_EQ(recorder->Init(&fmt), 0);
        for (int round = 0; round < 2; ++round) { // the device opens again
            Observer observer;
            ASSERT_EQ(recorder->Start(&observer), 0);
            // A frame of the dummy device's silence comes as time passes:
            // waited for, 20 s at most on a busy machine; a device that
            // failed is given 300 ms to show it hears nothing.
            const int most = c.works ? 20000 : 300;
            for (int waited = 0; waited < most && observer.samples < 160; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(recorder->Stop(), 0);
            EXPECT_EQ(observer.errors.load(), c.works ? 0 : 1) << c.driver;
            if (c.works) {
                EXPECT_GE(observer.samples.load(), 160) << "a frame at least";
                EXPECT_EQ(observer.loud.load(), 0) << "the dummy device hears silence";
            } else {
                EXPECT_EQ(observer.samples.load(), 0);
            }
        }
        recorder->Release();
    }
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
