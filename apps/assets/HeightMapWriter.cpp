/*
 * Holds a terrain's heights and optional shades and lays them out as the bytes of a height-map
 * file. Bytes hands the object's own fields to Encode, and WriteFile saves the result.
 */
#include "HeightMapWriter.h"

#include <fstream>

HeightMapWriter::HeightMapWriter(int side) : side(side), heights(size_t(side) * side, 0) {}

void HeightMapWriter::SetShades(int m, unsigned char fill) {
    shadeSide = m;
    shades.assign(size_t(m) * m, fill);
}

// Shifting an unsigned copy keeps sign bits out; 1024 becomes the bytes 0, 4, 0, 0.
std::string HeightMapWriter::Int32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

std::string HeightMapWriter::Encode(int32_t unused, int32_t n, const std::vector<unsigned char>& heights,
                                    int32_t m, const std::vector<unsigned char>& shades) {
    std::string out = Int32(unused) + Int32(n);
    out.append(heights.begin(), heights.end());
    out += Int32(m);
    out.append(shades.begin(), shades.end());
    return out;
}

// A fresh 16 x 16 map gives 4 + 4 + 256 + 4 = 268 bytes, as a shade side of 0 is still written.
std::string HeightMapWriter::Bytes() const {
    return Encode(0, side, heights, shadeSide, shades);
}

bool HeightMapWriter::WriteFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    const std::string bytes = Bytes();
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}
