#pragma once
// WAV files and sound items built by the tests themselves.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZQXAudioItem.h"
#include "ZQXStream.h"

namespace wav {

inline std::string Le32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

inline std::string Le16(uint16_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// A chunk with its id, size and body, padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id + Le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1) c += '\0';
    return c;
}

// A chunk header claiming size bytes, followed by body (which may be shorter).
inline std::string ChunkClaiming(const std::string& id, uint32_t size, const std::string& body) {
    return id + Le32(size) + body;
}

inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    return Chunk("fmt ", FmtBody(tag, channels, rate, bits));
}

inline std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string s;
    for (int16_t v : samples)
        s += Le16(static_cast<uint16_t>(v));
    return s;
}

inline std::string Riff(const std::string& chunks) {
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The canonical 44-byte-header file.
inline std::string Canonical(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    return Riff(Fmt(1, channels, rate, 16) + Chunk("data", Pcm16(samples)));
}

inline ZQXStream* Stream(const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), static_cast<int>(bytes.size()));
    return ZQXMemStream::Create(buf, 0);
}

// Loads bytes into a new item; the result of LoadFmStream in *result.
inline ZQXWavAudioItem* Load(const std::string& bytes, int* result) {
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    ZQXStream* s = Stream(bytes);
    *result = item->LoadFmStream(s);
    s->Close();
    return item;
}

inline std::vector<int16_t> Samples(const ZQXAudioItem& item) {
    const int n = item.iSampleNum * (item.iStereo + 1);
    return std::vector<int16_t>(item.lpData, item.lpData + n);
}

// 16-bit samples of a canonical mono file's bytes (after its 44-byte
// header) whose size is above level: how much of the output is sound.
inline int LoudSamples(const std::string& bytes, int level = 1000) {
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        loud += std::abs(int(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8))) > level;
    return loud;
}

} // namespace wav

// A sound item holding the given frames (interleaved when stereo).
inline ZQXAudioItem* MakeItem(int rate, int stereo, const std::vector<int16_t>& samples) {
    int result = 0;
    ZQXWavAudioItem* item =
        wav::Load(wav::Canonical(static_cast<uint16_t>(stereo + 1), rate, samples), &result);
    return item;
}

// Frames 0..n-1 with sample value base + k (the same on both sides when stereo).
inline std::vector<int16_t> Ramp(int n, int base, int stereo = 0) {
    std::vector<int16_t> v;
    for (int k = 0; k < n; ++k)
        for (int c = 0; c <= stereo; ++c)
            v.push_back(static_cast<int16_t>(base + k));
    return v;
}
