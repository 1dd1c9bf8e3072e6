// Untrusted bytes as a terrain height map: the first two bytes choose the
// map's size (rows may be fewer than columns), the rest is the file. The
// reader may refuse it, but never reads or writes outside a layer, and
// every height lookup afterwards stays inside the layers too.
#include <cstdint>
#include <cstdlib>

#include "ZQX3DQHeightMap.h"
#include "ZQXStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    ZQX3DQHeightMap map;
    map.iCellSize = 65536;
    map.iHFactor = 65536;
    // Sides 8 (refused) to 128: small enough to keep runs quick.
    const int w = 8 << (data[0] % 5), h = 8 << (data[1] % 5);
    const int sized = map.AllocData(w, h) == 0;
    ZQXDataBuf buf;
    buf.PackData(data + 2, static_cast<int>(size - 2));
    const int r = map.LoadFmData(buf);
    if (!sized && r != ZQX3DQHeightMap::WRONG_SIZE) std::abort();
    int64_t sum = 0;
    for (int i = -3; i <= 3; ++i)
        sum += map.HeightAt(i * 40000 * w, i * 23456 * h + 32768);
    if (sum == 0x7FFFFFFFFFFFLL) std::abort(); // keeps the reads from being optimised away
    return 0;
}
