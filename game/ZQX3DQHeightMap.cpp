/*
 * Holds a grid of height bytes with a matching layer of shade bytes. AllocData must succeed before
 * LoadFmData can fill the layers from a stream, and HeightAt then blends the four heights around a
 * point into one value. With no data, heights read as 0.
 */
#include "ZQX3DQHeightMap.h"

#include <algorithm>
#include <cstdint>

#include "ZQXObject.h"
#include "ZQXStream.h"

namespace {

// log2 of a side the map accepts, else -1.
int SideShift(int side) {
    // Sides are powers of two from 16 to 1024; 64 gives 6.
    for (int shift = 4; shift <= 10; ++shift)
        if (side == 1 << shift) return shift;
    return -1;
}

} // namespace

ZQX3DQHeightMap::~ZQX3DQHeightMap() {
    FreeData();
}

void ZQX3DQHeightMap::FreeData() {
    ZQXMem::Free(lpHeights);
    ZQXMem::Free(lpShades);
    lpHeights = lpShades = nullptr;
    iLayerSize = 0;
}

int ZQX3DQHeightMap::AllocData(int w, int h) {
    const int shift = SideShift(w);
    // Checked before anything is freed, so a refused size keeps the old layers.
    if (shift < 0 || SideShift(h) < 0) return -1;
    FreeData();
    // LoadFmData reads w * w bytes, so a 64 by 16 map still gets 64 * 64 + 1 = 4097.
    const int layer = w * std::max(w, h) + 1;
    // A page chooses the size: the layers are admitted against the memory
    // budget, and a map they do not fit stays without data.
    lpHeights = static_cast<unsigned char*>(ZQXMem::ReallocOrRefuse(nullptr, layer));
    lpShades = lpHeights ? static_cast<unsigned char*>(ZQXMem::ReallocOrRefuse(nullptr, layer)) : nullptr;
    if (!lpShades) {
        FreeData();
        return kNoMemory;
    }
    iRawW = w;
    iRawH = h;
    iRawMask = w - 1;
    iRawShift = shift;
    iLayerSize = layer;
    ZQXMem::Set(lpHeights, 0, iLayerSize);
    ZQXMem::Set(lpShades, 0xFF, iLayerSize);
    iSizeX = static_cast<int>(static_cast<uint32_t>(iCellSize) * static_cast<uint32_t>(w));
    iSizeY = static_cast<int>(static_cast<uint32_t>(iCellSize) * static_cast<uint32_t>(h));
    return 0;
}

int ZQX3DQHeightMap::LoadFmData(ZQXDataBuf& buf) {
    buf.Rewind();
    buf.ReadInt();
    const int n = buf.ReadInt();
    if (!lpHeights || n != iRawW) return WRONG_SIZE;
    buf.ReadData(lpHeights, n * n); // n * n fits: the block holds iRawW x iRawW
    const int m = buf.ReadInt();
    if (m == 0) return LOADED;
    // The heights are already replaced at this point; the shades keep what they had.
    if (m < 0 || int64_t(m) * m > iLayerSize - 1) return SHADES_REFUSED;
    buf.ReadData(lpShades, m * m);
    return LOADED;
}

int ZQX3DQHeightMap::HeightAt(int x, int y) const {
    if (!lpHeights || iCellSize == 0) return 0;
    // With a cell size of 131072 (2.0), x = 196608 (3.0) gives fx = 98304: cell 1 and a fraction
    // of 32768, halfway to the next height.
    const int fx = static_cast<int>((int64_t(x) * 65536) / iCellSize);
    const int fy = static_cast<int>((int64_t(y) * 65536) / iCellSize);
    const int cx = fx >> 16, cy = fy >> 16;
    const int64_t h00 = int64_t(HeightByte(cx, cy)) * iHFactor;
    const int64_t h10 = int64_t(HeightByte(cx + 1, cy)) * iHFactor;
    const int64_t h01 = int64_t(HeightByte(cx, cy + 1)) * iHFactor;
    const int64_t h11 = int64_t(HeightByte(cx + 1, cy + 1)) * iHFactor;
    const int64_t tx = fx & 0xFFFF, ty = fy & 0xFFFF;
    const int64_t top = h00 + (((h10 - h00) * tx) >> 16);
    const int64_t bottom = h01 + (((h11 - h01) * tx) >> 16);
    return static_cast<int>(top + (((bottom - top) * ty) >> 16));
}
