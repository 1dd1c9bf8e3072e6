// The device on the platform's outputs: its own output thread mixes, the
// engine thread sees the end of a play as an event.
#include "AudioRig.h"
#include "TempDir.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Runs the device's Update until the play with callback handle 1 has ended
// (the output thread has mixed it all); false if it never does.
bool WaitForEnd(ZQXAudioDeviceiPhone* dev, FakeCallbacks& callbacks) {
    for (int i = 0; i < 2000 && callbacks.calls.empty(); ++i) {
        dev->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !callbacks.calls.empty();
}

std::vector<int16_t> SamplesOf(const std::string& bytes, size_t from) {
    std::vector<int16_t> out;
    for (size_t i = from; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<int16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return out;
}

// The sound, found in a longer recording that may begin and end in silence.
void ExpectSoundIn(const std::vector<int16_t>& recorded, const std::vector<int16_t>& sound) {
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0)
        ++first;
    ASSERT_GE(recorded.size(), first + sound.size());
    EXPECT_EQ(std::vector<int16_t>(recorded.begin() + first, recorded.begin() + first + sound.size()), sound);
    for (size_t i = first + sound.size(); i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], 0) << "sample " << i;
}

// Plays sound followed by enough silence that, once the whole item has been
// mixed, the output has played the sound itself (four mixed blocks wait in
// the ring).
void PlayToTheEnd(ZQXAudioDeviceiPhone* dev, const std::vector<int16_t>& sound) {
    ZQXAudioItem* item = MakeItem(8000, 0, Concat(sound, Zeros(1200)));
    FakeCallbacks& callbacks = *new FakeCallbacks();
    dev->SetCallbacks(&callbacks);
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK);
    info.iCallback = 1;
    ASSERT_GE(dev->PlayItemEx(item, &info), 0);
    ASSERT_EQ(dev->Start(), 0);
    ASSERT_TRUE(WaitForEnd(dev, callbacks));
    EXPECT_EQ(callbacks.calls, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(dev->Stop(), 0);
    item->Release();
}

TEST(ZQXAudioSink, WavFileGetsTheMixedSound) {
    TempDir dir;
    const std::string path = dir / "out.wav";
    ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, ZQXString(("wav:" + path).c_str()));
    ZQXAUDIOFORMAT fmt{0, 0, 8000, 200, 16};
    ASSERT_EQ(dev->Reset(fmt), 0);
    PlayToTheEnd(dev, Ramp(650, 1));
    dev->Release();

    const std::string file = TempDir::Read(path);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ((file.size() - 44) % 400, 0u) << "whole blocks";
    const std::vector<int16_t> recorded = SamplesOf(file, 44);
    // The sound starts with the first block: it was playing when the output started.
    EXPECT_EQ(std::vector<int16_t>(recorded.begin(), recorded.begin() + 650), Ramp(650, 1));
    ExpectSoundIn(recorded, Ramp(650, 1));
}

TEST(ZQXAudioSink, SoundCardGetsTheMixedSound) {
    TempDir dir;
    const std::string raw = dir / "card.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, "sdl");
    ZQXAUDIOFORMAT fmt{0, 0, 8000, 200, 16};
    ASSERT_EQ(dev->Reset(fmt), 0);
    ASSERT_NE(dev->GetSink(), nullptr);
    const std::vector<int16_t> sound = Ramp(500, -600); // no 0 inside: silence marks where it starts
    PlayToTheEnd(dev, sound);
    dev->Release();
    ExpectSoundIn(SamplesOf(TempDir::Read(raw), 0), sound);
}

TEST(ZQXAudioSink, NoSoundCardLeavesTheEngineRunning) {
    setenv("SDL_AUDIODRIVER", "zqx-no-such-driver", 1);
    ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, "sdl");
    ZQXAUDIOFORMAT fmt{0, 0, 8000, 200, 16};
    EXPECT_EQ(dev->Reset(fmt), 0);
    EXPECT_EQ(dev->Start(), -1);
    EXPECT_EQ(dev->Stop(), 0);
    dev->Release();
}

} // namespace
