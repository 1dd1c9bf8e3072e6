#pragma once
// Writes the terrain's height-map files: int32 (unused), int32 N, N x N
// height bytes (row = y), int32 M, M x M shade bytes; integers
// little-endian. The game's tests make their maps with it, and level
// fixtures are generated with it.
#include <cstdint>
#include <string>
#include <vector>

class HeightMapWriter {
public:
    int side;
    std::vector<unsigned char> heights; // side x side, row-major
    int shadeSide = 0;                  // 0: the file has no shade layer
    std::vector<unsigned char> shades;

    // A flat map (heights 0) without shades.
    explicit HeightMapWriter(int side);

    void SetHeight(int x, int y, unsigned char h) { heights[size_t(y) * side + x] = h; }
    unsigned char Height(int x, int y) const { return heights[size_t(y) * side + x]; }
    // A shade layer of m x m bytes, all fill.
    void SetShades(int m, unsigned char fill);
    void SetShade(int x, int y, unsigned char s) { shades[size_t(y) * shadeSide + x] = s; }

    // The file's bytes.
    std::string Bytes() const;
    // Writes the file; false when it cannot be written.
    bool WriteFile(const std::string& path) const;

    // Any file, whole or damaged: the declared sides need not match the data
    // (for damaged-input tests).
    static std::string Encode(int32_t unused, int32_t n, const std::vector<unsigned char>& heights, int32_t m,
                              const std::vector<unsigned char>& shades);
    static std::string Int32(int32_t v);
};
