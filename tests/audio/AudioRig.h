#pragma once
// A device on the manual sink: the test pumps the output block by block.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AudioFixtures.h"
#include "ZQXAudioDeviceiPhone.h"

// Records what the device asks of the callback table.
struct FakeCallbacks : ZQXAudioCallbacks {
    std::vector<std::pair<int, int>> calls; // handle, code
    std::vector<int> dropped;
    void Call(int handle, int code) override { calls.emplace_back(handle, code); }
    void Drop(int handle) override { dropped.push_back(handle); }
};

struct AudioRig {
    ZQXAudioDeviceiPhone* dev;
    ZQXAudioManualSink* sink = nullptr;
    FakeCallbacks& callbacks; // the device's table
    int samples;

    explicit AudioRig(int blockSamples = 200, int channels = 16, ZQXEngine* engine = nullptr)
        : dev(ZQXAudioDeviceiPhone::Create(engine, "manual")), callbacks(*new FakeCallbacks()),
          samples(blockSamples) {
        ZQXAUDIOFORMAT fmt{0, 0, 8000, blockSamples, channels};
        EXPECT_EQ(dev->Reset(fmt), 0);
        sink = dynamic_cast<ZQXAudioManualSink*>(dev->GetSink());
        dev->SetCallbacks(&callbacks);
    }
    ~AudioRig() { dev->Release(); }

    // The next block the output plays.
    std::vector<int16_t> Block() {
        std::vector<int16_t> out(static_cast<size_t>(samples), 12345);
        EXPECT_EQ(sink->Pump(out.data()), 1);
        return out;
    }
    // n blocks joined.
    std::vector<int16_t> Blocks(int n) {
        std::vector<int16_t> all;
        for (int i = 0; i < n; ++i) {
            std::vector<int16_t> b = Block();
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
    // Plays the four blocks mixed before a change, so that the next block is
    // the first one mixed after it.
    void Drain() { Blocks(ZQXAudioDeviceiPhone::kBuffers); }
};

inline ZQXAUDIOPLAYINFO Info(int flags, int priority = 100, int volume = 256) {
    ZQXAUDIOPLAYINFO info;
    info.iFlags = flags;
    info.iPriority = priority;
    info.iVolume = volume;
    return info;
}

inline std::vector<int16_t> Repeat(const std::vector<int16_t>& v, size_t total) {
    std::vector<int16_t> out;
    while (out.size() < total)
        out.push_back(v[out.size() % v.size()]);
    return out;
}

inline std::vector<int16_t> Zeros(size_t n) {
    return std::vector<int16_t>(n, 0);
}

inline std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
