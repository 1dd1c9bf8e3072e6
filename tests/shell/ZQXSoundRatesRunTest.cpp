// Sounds recorded at any rate are heard at their own pitch and length: a
// headless run plays one tone through `audio.play` into a WAV output, and
// the output's sounding stretch is measured (its length, and its frequency
// by the sign changes of the wave).
#include "../audio/AudioFixtures.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <cmath>

namespace {

constexpr int kOutputRate = 8000; // the device's rate
constexpr double kPi = 3.14159265358979323846;

// seconds of a frequency Hz tone at rate, the same wave on both sides when
// stereo.
std::vector<int16_t> Tone(int rate, int stereo, double hz, double seconds) {
    std::vector<int16_t> v;
    const int frames = static_cast<int>(rate * seconds);
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c <= stereo; ++c)
            v.push_back(static_cast<int16_t>(12000 * std::sin(2 * kPi * hz * k / rate)));
    return v;
}

struct Heard {
    double start = 0;   // seconds into the output
    double seconds = 0; // from the first to the last loud sample
    double hz = 0;      // upward sign changes per second over that stretch
};

Heard Measure(const std::string& bytes) {
    std::vector<int> s;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        s.push_back(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8));
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
        if (std::abs(s[i]) > 1000) {
            if (first < 0) first = i;
            last = i;
        }
    Heard h;
    if (first < 0) return h;
    int rises = 0;
    for (int i = first + 1; i <= last; ++i)
        rises += s[i - 1] < 0 && s[i] >= 0;
    h.start = double(first) / kOutputRate;
    h.seconds = double(last - first + 1) / kOutputRate;
    h.hz = rises / h.seconds;
    return h;
}

struct RateCase {
    const char* name;
    int rate;
    int stereo;
    const char* options; // audio.play's options
    double seconds;      // expected length
    double hz;           // expected frequency
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

// Half a second of 440 Hz in every file. The play's own rate option still
// sets the speed (twice the file's rate: half as long, an octave up), and a
// counted loop plays the whole tone again.
const RateCase kRates[] = {
    {"Mono8000", 8000, 0, "{}", 0.5, 440},
    {"Stereo8000", 8000, 1, "{}", 0.5, 440},
    {"Mono22050", 22050, 0, "{}", 0.5, 440},
    {"Stereo22050", 22050, 1, "{}", 0.5, 440},
    {"Mono44100", 44100, 0, "{}", 0.5, 440},
    {"Stereo44100", 44100, 1, "{}", 0.5, 440},
    {"Mono22050AtTwiceItsRate", 22050, 0, "{rate: 44100}", 0.25, 880},
    {"Stereo44100AtHalfItsRate", 44100, 1, "{rate: 22050}", 1.0, 220},
    {"Mono22050PlayedTwice", 22050, 0, "{loop: 2}", 1.0, 440},
};

class SoundRates : public ::testing::TestWithParam<RateCase> {
protected:
    TempDir dir;
};

TEST_P(SoundRates, TheToneKeepsItsLengthAndPitch) {
    const RateCase& c = GetParam();
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/tone.wav",
              wav::Canonical(static_cast<uint16_t>(c.stereo + 1), c.rate, Tone(c.rate, c.stereo, 440, 0.5)));
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html>\n<script>\naudio.startDevice();\n"
                          "audio.play(__Page.getPath() + 'tone.wav', ") +
                  c.options + ");\n</script>\n<body>{}</body>\n</html>\n");
    const std::string out = dir / "out.wav";
    // Three seconds: a tone slowed by the file's rate would run on past its
    // half second, and is heard whole.
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "wav:" + out, "--frames", "180", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Heard h = Measure(TempDir::Read(out));
    EXPECT_NEAR(h.seconds, c.seconds, c.seconds * 0.03) << r.err;
    EXPECT_NEAR(h.hz, c.hz, c.hz * 0.03);
    // Begins a few blocks of the output after the play (see docs/platform.md).
    EXPECT_LT(h.start, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundRates, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

} // namespace
