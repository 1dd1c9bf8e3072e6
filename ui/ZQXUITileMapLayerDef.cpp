#include "ZQXDebug.h"
#include "ZQXStream.h"
#include "ZQXUITileMapLayer.h"

// A map definition: 16-bit little-endian signed words, no header.
//   reserved, mapw, maph, cellw, cellh, animation count n,
//   n x (frame count f, f frame values), reserved,
//   mapw x maph values, collision flag [mapw x maph words],
//   extra flag [mapw x maph words].
// A short file reads zeros for what is missing.

namespace {

int UITileMapLayerDefWord(ZQXDataBuf& buf) {
    return static_cast<short>(buf.ReadShort());
}

// The frames the animation table asks for, read without keeping them.
int64_t CountAniFrames(ZQXDataBuf& buf, int anis) {
    const int start = buf.Tell();
    int64_t total = 0;
    for (int i = 0; i < anis; ++i) {
        const int f = UITileMapLayerDefWord(buf);
        if (f <= 0) continue;
        total += f;
        // Past the end every word reads 0: stop walking there.
        const int64_t next = int64_t(buf.Tell()) + 2 * int64_t(f);
        if (next >= buf.iBufSize) break;
        buf.ReadSkip(2 * f);
    }
    buf.SeekTo(start);
    return total;
}

void ReadCells(ZQXDataBuf& buf, ZQXTArray<short>& cells, int n) {
    if (n <= 0) return;
    cells.Add(n);
    for (int i = 0; i < n; ++i)
        cells[i] = static_cast<short>(UITileMapLayerDefWord(buf));
}

} // namespace

int ZQXUITileMapLayer::ReadMapDef() {
    ZQXObject* res = lpDefStub ? lpDefStub->lpRes : nullptr;
    ZQXDataBuf* buf = dynamic_cast<ZQXDataBuf*>(res);
    if (!buf) return -1;
    return ReadMapDef(*buf);
}

int ZQXUITileMapLayer::ReadMapDef(ZQXDataBuf& buf) {
    iReady = 0;
    iValues.Free();
    iColides.Free();
    iExtras.Free();
    iAnis.Free();
    buf.Rewind();
    UITileMapLayerDefWord(buf);
    const int mapw = UITileMapLayerDefWord(buf), maph = UITileMapLayerDefWord(buf);
    const int cellw = UITileMapLayerDefWord(buf), cellh = UITileMapLayerDefWord(buf);
    const int anis = UITileMapLayerDefWord(buf);
    const int64_t cells = mapw > 0 && maph > 0 ? int64_t(mapw) * maph : 0;
    const int64_t frames = anis > 0 ? CountAniFrames(buf, anis) : 0;
    if (cells > kMaxCells || frames > kMaxAniFrames) {
        ZQX_DPF(5, "Map definition refused: %d x %d cells, %d animation frames", mapw, maph,
                static_cast<int>(frames > INT32_MAX ? INT32_MAX : frames));
        return -1;
    }
    iMapW = mapw;
    iMapH = maph;
    iCellW = cellw;
    iCellH = cellh;
    UpdatePixelSize();
    if (anis > 0) iAnis.Add(anis);
    for (int i = 0; i < iAnis.Num(); ++i)
        ReadCells(buf, iAnis[i].iFrames, UITileMapLayerDefWord(buf));
    UITileMapLayerDefWord(buf);
    const int n = static_cast<int>(cells);
    ReadCells(buf, iValues, n);
    const int aniCount = iAnis.Num();
    for (int i = 0; i < iValues.Num(); ++i)
        if (iValues[i] < 0 && -int(iValues[i]) > aniCount) iValues[i] = 0;
    if (UITileMapLayerDefWord(buf)) ReadCells(buf, iColides, n);
    if (UITileMapLayerDefWord(buf)) ReadCells(buf, iExtras, n);
    CheckReady();
    return 0;
}
