// A tile map layer's map-definition reader on arbitrary bytes: grids and
// animation tables within the caps, every cell array empty or mapw x maph
// long, and no animation reference past the table.
#include <cstddef>
#include <cstdint>

#include "ZQXDebug.h"
#include "ZQXStream.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

namespace {

// The layer keeps its owner's environment only for resource requests and
// readiness, which reading a definition never reaches; so the owner is a map
// without one, made once and kept for the run (an item without environment
// cannot be freed).
ZQXUITileMap* Owner() {
    static ZQXUITileMap* owner = [] {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr); // refusals are expected
        return ZQXUITileMap::Create(nullptr);
    }();
    return owner;
}

// Header word i of the input (0 past its end).
int HeaderWord(const uint8_t* data, size_t size, int i) {
    const size_t at = size_t(i) * 2;
    return at + 1 < size ? int16_t(data[at] | data[at + 1] << 8) : 0;
}

// The grid the header declares (words 1 and 2), 0 when either side is not
// positive.
int64_t DeclaredCells(const uint8_t* data, size_t size) {
    const int w = HeaderWord(data, size, 1), h = HeaderWord(data, size, 2);
    return w > 0 && h > 0 ? int64_t(w) * h : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    // A short file reads zeros for its missing cells and animations, so a
    // few header bytes may declare millions of cells (up to the cap) or
    // 32767 animations: each such input costs large zeroed arrays, and the
    // fuzzer would spend its time in memset. Short inputs keep to grids and
    // animation tables not much larger than themselves; grids past the cap
    // are still tried (they are refused before any allocation).
    const int64_t declared = DeclaredCells(data, size);
    if (declared <= ZQXUITileMapLayer::kMaxCells && declared > 4096 + int64_t(size)) return 0;
    if (HeaderWord(data, size, 5) > 256 + int64_t(size / 2)) return 0;
    ZQXDataBuf buf;
    buf.PackData(data, static_cast<int>(size));
    ZQXUITileMapLayer* layer = ZQXUITileMapLayer::Create(Owner());
    const int read = layer->ReadMapDef(buf);
    if (read == 0) {
        const int64_t cells = layer->iMapW > 0 && layer->iMapH > 0 ? int64_t(layer->iMapW) * layer->iMapH : 0;
        if (cells > ZQXUITileMapLayer::kMaxCells) __builtin_trap();
        for (const ZQXTArray<short>* a : {&layer->iValues, &layer->iColides, &layer->iExtras})
            if (a->Num() != 0 && a->Num() != cells) __builtin_trap();
        for (int i = 0; i < layer->iValues.Num(); ++i)
            if (layer->iValues[i] < 0 && -int(layer->iValues[i]) > layer->iAnis.Num()) __builtin_trap();
        // Cell lookups stay inside the grid.
        layer->GetCellValue(layer->iMapW - 1, layer->iMapH - 1);
        layer->GetCellColide(0, 0);
        layer->GetCellExtra(-1, layer->iMapH);
    } else if (layer->iValues.Num() || layer->iColides.Num() || layer->iExtras.Num() || layer->iAnis.Num()) {
        __builtin_trap(); // a refused definition leaves the layer empty
    }
    layer->Release();
    return 0;
}
