#pragma once
#include "ZQX3DMath.h"

class ZQXDataBuf;

// The terrain's map: a square height layer of side iRawW (a power of two
// from 16 to 1024) that repeats without end in x and y, and a shade layer
// of the same size, both row-major bytes (row = y). Heights are looked up
// with mask and shift only, so every layer is allocated with room for the
// whole square (iRawW x max(iRawW, iRawH) bytes, plus one) whatever iRawH
// says; iRawH only sizes iSizeY.
//
// The file a map is read from, 32-bit integers little-endian, no padding:
//   int32 (not used), int32 N (must equal iRawW), N x N height bytes,
//   int32 M (0: no shades), M x M shade bytes copied to the shade layer's start.
class ZQX3DQHeightMap {
public:
    enum LoadResult {
        LOADED = 0,
        WRONG_SIZE = -1,     // N differs from iRawW (or the map has size 0): nothing copied
        SHADES_REFUSED = -2, // heights read; the shade layer does not fit and was skipped
    };
    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 1024;

    int iHFactor = 0;  // 16.16 world height of one height step
    int iCellSize = 0; // 16.16 world size of one cell
    int iRawW = 0, iRawH = 0;
    int iRawMask = 0;           // iRawW - 1
    int iRawShift = 0;          // log2 of iRawW
    int iSizeX = 0, iSizeY = 0; // iCellSize x iRawW, iCellSize x iRawH
    unsigned char* lpHeights = nullptr;
    unsigned char* lpShades = nullptr;
    int iLayerSize = 0; // bytes of each layer's block

    ZQX3DQHeightMap() = default;
    ~ZQX3DQHeightMap();
    ZQX3DQHeightMap(const ZQX3DQHeightMap&) = delete;
    ZQX3DQHeightMap& operator=(const ZQX3DQHeightMap&) = delete;

    // Sizes the map to w x h cells (each a power of two from 16 to 1024):
    // flat (heights 0) and fully shaded (0xFF). -1 for any other size, with
    // nothing changed; kNoMemory, the map left without data, when the memory
    // budget refuses its layers.
    int AllocData(int w, int h);
    static constexpr int kNoMemory = -2;
    // Drops both layers; the sizes stay.
    void FreeData();
    // Reads a map file from buf's start (LoadResult). A short file copies
    // what it holds and leaves the rest of the layers as they were.
    int LoadFmData(ZQXDataBuf& buf);
    // Height under (x, y), bilinear between the four cells around it; 0
    // without layers or without a cell size.
    int HeightAt(int x, int y) const;
    // The height byte of cell (cx, cy), wrapped.
    int HeightByte(int cx, int cy) const {
        return lpHeights[((cy & iRawMask) << iRawShift) + (cx & iRawMask)];
    }
};
