// Untrusted bytes as zqx-heightmap's pictures: the first byte splits the
// rest into the heights picture and the shades picture. Either they are
// refused with a message or the map's layers match the sides it declares.
// Seeds: fuzz/corpus/height_map_picture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "HeightMapPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = rest.size() * data[0] / 255;
    HeightMapWriter map(16);
    std::string error;
    if (zqxtool::HeightMapFromPictures(rest.substr(0, split), rest.substr(split), map, error)) {
        if (map.heights.size() != size_t(map.side) * size_t(map.side) ||
            map.shades.size() != size_t(map.shadeSide) * size_t(map.shadeSide))
            __builtin_trap();
        map.Bytes();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
