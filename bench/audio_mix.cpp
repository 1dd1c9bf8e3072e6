// One output block of the mixer (16 looping channels, 200 frames, the
// engine's 25 ms at 8000 Hz) against SDL's own mixing of the same sixteen
// sounds into one buffer with SDL_MixAudioFormat, the usual alternative.
#include "ZQXAudioDeviceiPhone.h"
#include "ZQXStream.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int kFrames = 200;
const int kChannels = 16;

// The low bytes of v, least significant first, as WAV stores numbers: Le(8000, 4) gives 40 1F 00
// 00 in hex.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A mono 16-bit sound of n frames as a WAV file.
ZQXAudioItem* Sound(int n, int seed) {
    std::string data;
    // A sawtooth from -10000 to 9999, shifted by the seed. The first sample for seed 0 is -10000,
    // stored as F0 D8.
    for (int i = 0; i < n; ++i)
        data += Le(static_cast<uint16_t>((i * 37 + seed * 101) % 20000 - 10000), 2);
    // PCM, one channel, 8000 samples a second, 16000 bytes a second, 2 bytes a frame, 16 bits a
    // sample.
    std::string fmt = Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
    // The RIFF size counts what follows it: 36 header bytes plus the data, so 6036 for 3000
    // samples.
    std::string file = "RIFF" + Le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVEfmt " + Le(16, 4) +
                       fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
    ZQXDataBuf buf;
    buf.PackData(file.data(), static_cast<int>(file.size()));
    ZQXMemStream* s = ZQXMemStream::Create(buf, 0);
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    item->LoadFmStream(s);
    s->Close();
    return item;
}

void EngineMixer(benchmark::State& state) {
    ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, "manual");
    ZQXAUDIOFORMAT fmt{0, 0, 8000, kFrames, kChannels};
    dev->Reset(fmt);
    std::vector<ZQXAudioItem*> items;
    for (int c = 0; c < kChannels; ++c) {
        // Lengths run from 3000 to 3105 samples, so the channels reach their loop points in
        // different blocks.
        items.push_back(Sound(3000 + c * 7, c));
        ZQXAUDIOPLAYINFO info;
        info.iFlags = ZQXAUDIO_LOOP;
        info.iPriority = 100;
        info.iVolume = 180;
        dev->PlayItemEx(items.back(), &info);
    }
    short out[kFrames];
    for (auto _ : state) {
        dev->RenderBlock(out);
        benchmark::DoNotOptimize(out);
    }
    dev->Release();
    for (ZQXAudioItem* i : items)
        i->Release();
}
BENCHMARK(EngineMixer);

void SdlMixAudioFormat(benchmark::State& state) {
    std::vector<ZQXAudioItem*> items;
    std::vector<int> pos(kChannels, 0);
    for (int c = 0; c < kChannels; ++c)
        items.push_back(Sound(3000 + c * 7, c));
    // The same gain on SDL's scale, where 128 is full: 128 * 180 / 256 = 90.
    const int volume = SDL_MIX_MAXVOLUME * 180 / 256;
    short out[kFrames];
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the buffer holds, so each block must start from silence.
        std::memset(out, 0, sizeof out);
        for (int c = 0; c < kChannels; ++c) {
            // The same looping read as the mixer's, in at most two pieces.
            for (int done = 0; done < kFrames;) {
                // Stops at the block's end or the sound's, whichever is nearer. For 3007 samples,
                // the sixteenth block starts at 3000, takes 7 samples, then 193 from the start.
                const int n = std::min(kFrames - done, items[c]->iSampleNum - pos[c]);
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out + done),
                                   reinterpret_cast<const Uint8*>(items[c]->lpData + pos[c]), AUDIO_S16SYS,
                                   static_cast<Uint32>(n * 2), volume);
                done += n;
                // Wrapping keeps the position below the length, so the next piece is never empty
                // and the loop ends.
                pos[c] = (pos[c] + n) % items[c]->iSampleNum;
            }
        }
        benchmark::DoNotOptimize(out);
    }
    for (ZQXAudioItem* i : items)
        i->Release();
}
BENCHMARK(SdlMixAudioFormat);

} // namespace
