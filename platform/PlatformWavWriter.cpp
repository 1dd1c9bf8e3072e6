/*
 * Turns 16-bit samples into little-endian bytes behind a header whose two sizes are patched in
 * place. Create writes the header with no data counted, Append writes at the current file position
 * and adds to dataBytes_, and UpdateHeader stores that count in the file. Append relies on the
 * position being at the end, so UpdateHeader seeks back there after patching.
 */
#include "PlatformWavWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kHeaderBytes = 44;

// Low byte first by shifting, whatever the host's byte order; bits above the lower 16 are dropped.
// 44100 is 0xAC44 and is stored as 44 AC.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

void Header(uint8_t* h, int sampleRate, int channels, uint32_t dataBytes) {
    uint32_t rate = static_cast<uint32_t>(sampleRate);
    uint32_t ch = static_cast<uint32_t>(channels);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4000 bytes of data give 36 + 4000 =
    // 4036 here and 4000 at offset 40.
    Put32(h + 4, kHeaderBytes - 8 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);            // size of the format chunk
    Put16(h + 20, 1);             // integer PCM
    Put16(h + 22, ch);            // channels
    Put32(h + 24, rate);          // frames per second
    Put32(h + 28, rate * ch * 2); // bytes per second
    Put16(h + 32, ch * 2);        // bytes per frame
    Put16(h + 34, 16);            // bits per sample
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

} // namespace

std::unique_ptr<PlatformWavWriter> PlatformWavWriter::Create(const std::string& path, int sampleRate,
                                                             int channels, std::string* error) {
    std::unique_ptr<PlatformWavWriter> w(new PlatformWavWriter());
    w->path_ = path;
    w->file_ = std::fopen(path.c_str(), "wb");
    if (!w->file_) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    uint8_t h[kHeaderBytes];
    Header(h, sampleRate, channels, 0);
    // The flush makes a write error show at creation; on failure, destroying w closes the file.
    if (std::fwrite(h, 1, sizeof h, w->file_) != sizeof h || std::fflush(w->file_) != 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return w;
}

PlatformWavWriter::~PlatformWavWriter() {
    if (!file_) return;
    UpdateHeader(nullptr);
    std::fclose(file_);
}

int PlatformWavWriter::Append(const int16_t* samples, size_t count, std::string* error) {
    // Halving the room left, instead of doubling count, cannot overflow. An empty file takes up to
    // (4294967295 - 44) / 2 = 2147483625 samples.
    if (count > (UINT32_MAX - kHeaderBytes - dataBytes_) / 2) {
        if (error) *error = path_ + " is full: a WAV header cannot count more data";
        return -1;
    }
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i)
        Put16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        if (error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return -1;
    }
    dataBytes_ += static_cast<uint32_t>(bytes.size());
    return 0;
}

int PlatformWavWriter::UpdateHeader(std::string* error) {
    uint8_t size[4];
    bool ok = true;
    Put32(size, kHeaderBytes - 8 + dataBytes_);
    // Once a step fails, && skips the remaining file calls, so none of them overwrites its errno.
    ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    Put32(size, dataBytes_);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    ok = ok && std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
    if (!ok && error) *error = "cannot update the header of " + path_ + ": " + std::strerror(errno);
    return ok ? 0 : -1;
}
