#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A 16-bit PCM WAV file written as samples arrive: the canonical 44-byte
// header, then the data. The header's two sizes are correct after every
// UpdateHeader and after closing.
class PlatformWavWriter {
public:
    // Creates (or truncates) the file and writes a header for no data.
    static std::unique_ptr<PlatformWavWriter> Create(const std::string& path, int sampleRate, int channels,
                                                     std::string* error);
    ~PlatformWavWriter(); // updates the header and closes
    PlatformWavWriter(const PlatformWavWriter&) = delete;
    PlatformWavWriter& operator=(const PlatformWavWriter&) = delete;

    // Appends count samples; -1 with *error set when the file cannot take
    // them (a write error, or the 4 GiB that the header can count).
    int Append(const int16_t* samples, size_t count, std::string* error);
    int UpdateHeader(std::string* error);
    uint32_t DataBytes() const { return dataBytes_; }

private:
    PlatformWavWriter() = default;

    std::string path_;
    FILE* file_ = nullptr;
    uint32_t dataBytes_ = 0;
};
