/*
 * Makes, finds, ends and draws the terrain's marks. Records come from the pool iMarks and, while
 * live, sit on the list of their kind in iMarkTypes. ZQX3DQMarkType::Render walks such a list and
 * calls RenderMark, which draws nothing itself but appends one quad per covered cell to the arrays
 * in lpRData. Scripts name marks by identifier, while the terrain's own code passes pointers.
 */
#include <cstdint>

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXMath.h"

namespace {

// A flash longer than this many steps is drawn with this period.
const int kMaxFlashPeriod = 1024;

// The cell that holds a 16.16 coordinate; the shift rounds down, also below zero. With cells of
// 2.0 (131072), 5.0 gives 2 and -1.0 gives -1. cellSize must not be 0.
int64_t CellOf(int64_t world, int cellSize) {
    return ((world * 65536) / cellSize) >> 16;
}

} // namespace

int ZQX3DQPatch::AddMarkType(const ZQXString& url, int additive) {
    return iMarkTypes.AddItem(new ZQX3DQMarkType(this, url, additive));
}

// Does not check kind: both callers have tested it against iMarkTypes first.
ZQXGroundMark* ZQX3DQPatch::TakeMark(int kind, int size) {
    ZQX3DQMarkType* type = iMarkTypes[kind];
    return iMarks.Take(type->iKindMarks, kind, size, type->lpEnv);
}

int ZQX3DQPatch::AddMark_JS(int kind, const ZQXFXVECTOR& pos, int size) {
    if (!iMarkOn || kind < 0 || kind >= iMarkTypes.Num()) return -1;
    ZQXGroundMark* mark = TakeMark(kind, size);
    mark->iPos = pos;
    return mark->iID;
}

int ZQX3DQPatch::AddMarkByNode_JS(int kind, ZQX3DNode* node, int size) {
    if (!iMarkOn || kind < 0 || kind >= iMarkTypes.Num() || !node) return -1;
    ZQXGroundMark* mark = TakeMark(kind, size);
    mark->SetPosNode(node);
    return mark->iID;
}

ZQXGroundMark* ZQX3DQPatch::GetMark(int id) {
    return iMarks.Get(id);
}

int ZQX3DQPatch::RemoveMark(ZQXGroundMark* mark) {
    // Only this terrain's live records are recycled here.
    ZQXGroundMarkLink* link = nullptr;
    // 1 is a live record, with link set to it. A negative result is refused with -1; anything else
    // ends nothing and still answers 0.
    const int found = iMarks.Find(mark, link);
    if (found == 1) iMarks.End(link, iMarkTypes[link->iKind]->iKindMarks);
    return found < 0 ? -1 : 0;
}

int ZQX3DQPatch::RemoveMark_JS(int id) {
    if (ZQXGroundMark* mark = GetMark(id)) RemoveMark(mark);
    return 0;
}

void ZQX3DQPatch::RenderMark(ZQXGroundMark* mark) {
    ZQX3DQTerrainRData* rd = lpRData;
    if (!lpHeights || iCellSize <= 0) return;
    int64_t s = mark->iSize;
    uint32_t colour = mark->dwColor;
    const int period = mark->iFlashPeriod > kMaxFlashPeriod ? kMaxFlashPeriod : mark->iFlashPeriod;
    if (period > 0) {
        ZQX3DLayerHost* layer = lpEnv ? lpEnv->lpCurLayer : nullptr;
        // Without a current layer the step is 0, which holds the flash at its start.
        const uint32_t step = layer ? static_cast<uint32_t>(layer->GetStepCount()) : 0;
        const int64_t t = step % static_cast<uint32_t>(period);
        // The place within the period as a 16.16 fraction: step 50 with period 40 gives t 10,
        // phase 16384, and 64 as the argument of QSin.
        const int phase = static_cast<int>((t << 16) / period);
        const int64_t w = ZQXMath::QSin(phase >> 8);
        // Moves the size from the mark's own, at w 0, to iFlashSize, at w 65536.
        s += ((int64_t(mark->iFlashSize) - s) * w) >> 16;
        const int64_t a = int64_t(colour >> 24) << 8;
        // Adds the share iFlashAlpha (16.16) of the alpha to itself: 0x80 with 32768 gives 0xC0.
        const uint32_t alpha = static_cast<uint32_t>((a + ((a * mark->iFlashAlpha) >> 16)) >> 8) & 0xFF;
        colour = (colour & 0x00FFFFFFu) | alpha << 24;
    }
    // A flash may shrink the mark to nothing: not drawn this frame.
    if (s <= 100) return;
    // One over the size, in 16.16: 2.0 (131072) gives 32768. The test above keeps s from being 0.
    const int64_t inv = (int64_t(1) << 32) / s;
    const int64_t half = s >> 1;
    const ZQXFXVECTOR pos = mark->iPos;
    int64_t x0 = CellOf(pos.x - half, iCellSize), x1 = CellOf(pos.x + half, iCellSize);
    int64_t y0 = CellOf(pos.y - half, iCellSize), y1 = CellOf(pos.y + half, iCellSize);
    // Measured in cells from the hot cell to the mark's middle, so a mark centred too far out is
    // dropped whole, even if its edge reaches in. This has to come before the clipping below,
    // which would shift the middle.
    const int64_t mx = ((x0 + x1) >> 1) - rd->iHotX, my = ((y0 + y1) >> 1) - rd->iHotY;
    if (mx * mx + my * my > rd->iViewMin2 || y0 > y1) return;
    // Cells beyond the clip distance have no mesh under them: a huge mark
    // costs no more than the drawn terrain.
    const int64_t reach = rd->iViewClip;
    x0 = x0 < rd->iHotX - reach ? rd->iHotX - reach : x0;
    x1 = x1 > rd->iHotX + reach ? rd->iHotX + reach : x1;
    y0 = y0 < rd->iHotY - reach ? rd->iHotY - reach : y0;
    y1 = y1 > rd->iHotY + reach ? rd->iHotY + reach : y1;
    const int64_t cell = iCellSize;
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            const int n = rd->iMarkVertices.Num();
            if (n + 4 > ZQX3DQTerrainRData::kMaxVertices) return; // 16-bit indices
            const int64_t X0 = x * cell, X1 = X0 + cell, Y0 = y * cell, Y1 = Y0 + cell;
            const int cx = static_cast<int>(x), cy = static_cast<int>(y);
            // The corners go round the cell, as the index pattern 0, 1, 2 and 0, 2, 3 below
            // expects.
            const int64_t corners[4][3] = {{X0, Y0, HeightByte(cx, cy)},
                                           {X1, Y0, HeightByte(cx + 1, cy)},
                                           {X1, Y1, HeightByte(cx + 1, cy + 1)},
                                           {X0, Y1, HeightByte(cx, cy + 1)}};
            for (const auto& c : corners) {
                rd->iMarkVertices.AddItem(
                    {static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2] * iHFactor)});
                rd->iMarkColors.AddItem(colour);
                // 0.5 at the mark's centre, 0 and 1 at its edges: with size 2.0 centred on 5.0, a
                // corner at 4.0 gives 0. Cells reach past the mark, so values leave that range and
                // rely on the clamping set in ZQX3DQMarkType::OnResLoad.
                rd->iMarkUVs.AddItem(static_cast<int>((((c[0] - pos.x) * inv) >> 16) + 32768));
                rd->iMarkUVs.AddItem(static_cast<int>((((c[1] - pos.y) * inv) >> 16) + 32768));
            }
            for (int k : {0, 1, 2, 0, 2, 3})
                rd->iMarkIndices.AddItem(static_cast<unsigned short>(n + k));
        }
    }
}
