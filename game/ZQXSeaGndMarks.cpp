/*
 * Keeps the ground's marks and draws them kind by kind. Adding a mark takes a record from the
 * iMarks pool into its kind's list, and RemoveMark gives it back. Each kind's Render updates its
 * marks, lets RenderMark append a quad for those that go on, and draws them all in one call. The
 * vertex arrays in lpRData are shared by the kinds, so each kind must empty them before it starts.
 */
#include <cstdint>

#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DTex.h"
#include "ZQXMath.h"
#include "ZQXSeaGnd.h"

ZQX3DSeaMarkType::ZQX3DSeaMarkType(ZQX3DEnv* env, const ZQXString& url, int additive)
    : ZQXGndMarkTex(env, url), iAdditive(additive) {}

int ZQX3DSeaMarkType::Render() {
    if (iMarks.IsEmpty() || !lpTex || !lpGround) return 0;
    ZQXSeaGndRenderData* rd = lpGround->lpRData;
    rd->iVertices.iArrayNum = 0; // capacities kept
    rd->iColors.iArrayNum = 0;
    rd->iUVs.iArrayNum = 0;
    rd->iIndices.iArrayNum = 0;
    if (lpEnv) {
        lpEnv->SetTexture(1, lpTex->iTexID);
        lpEnv->SetRenderStyle(iAdditive ? 3 : 2, 0);
    }
    // The cursor moves on before a mark is handled: ending it is safe.
    for (ZQXGroundMarkLink* m = iMarks.First(); m; m = iMarks.Next()) {
        // A mark this small is skipped before Update, so it does not advance either and stays live
        // until it is removed or grows.
        if (m->iSize <= 100) continue;
        if (m->Update() == 1)
            lpGround->RemoveMark(m);
        else
            lpGround->RenderMark(m);
    }
    // The list may have held only tiny or just ended marks.
    if (rd->iIndices.Num() == 0) return 0;
    ZQX3DQTerrainRData::DrawTriangles(rd->iVertices, rd->iUVs, rd->iColors, rd->iIndices);
    return 0;
}

int ZQXSeaGnd::AddMarkType(const ZQXString& url, int additive) {
    auto* type = new ZQX3DSeaMarkType(lpEnv, url, additive);
    // Render draws nothing for a kind without its ground.
    type->lpGround = this;
    return iMarkTypes.AddItem(type);
}

ZQXGroundMark* ZQXSeaGnd::AddMark(int type, ZQX3DNode* node, int size) {
    // The kind indexes iMarkTypes below, so it is checked before a record is taken.
    if (type < 0 || type >= iMarkTypes.Num() || !node) return nullptr;
    // Kind, size, white and no flash: a recycled record starts afresh.
    ZQXGroundMarkLink* mark = iMarks.Take(iMarkTypes[type]->iMarks, type, size, iMarkTypes[type]->lpEnv);
    mark->SetPosNode(node);
    return mark;
}

int ZQXSeaGnd::AddMark_JS(int type, const ZQXFXVECTOR& pos, int size) {
    if (type < 0 || type >= iMarkTypes.Num()) return -1;
    ZQXGroundMarkLink* mark = iMarks.Take(iMarkTypes[type]->iMarks, type, size, iMarkTypes[type]->lpEnv);
    mark->iPos = pos;
    return mark->iID;
}

int ZQXSeaGnd::AddMarkByNode_JS(int type, ZQX3DNode* node, int size) {
    ZQXGroundMark* mark = AddMark(type, node, size);
    return mark ? mark->iID : -1;
}

ZQXGroundMark* ZQXSeaGnd::GetMark(int id) {
    return iMarks.Get(id);
}

int ZQXSeaGnd::RemoveMark(ZQXGroundMark* mark) {
    // Only this sea's live records are recycled here.
    ZQXGroundMarkLink* link = nullptr;
    // Only 1 recycles the record. A negative result is returned as -1, and anything else changes
    // nothing and gives 0.
    const int found = iMarks.Find(mark, link);
    if (found == 1) iMarks.End(link, iMarkTypes[link->iKind]->iMarks);
    return found < 0 ? -1 : 0;
}

void ZQXSeaGnd::RenderMark(ZQXGroundMark* mark) {
    ZQXSeaGndRenderData* rd = lpRData;
    const int k = rd->iVertices.Num();
    // Marks past the limit are left out of this draw but stay live.
    if (k + 4 > ZQX3DQTerrainRData::kMaxVertices) return; // 16-bit indices
    int64_t s = mark->iSize;
    uint32_t colour = mark->dwColor;
    const int period = mark->iFlashPeriod > kMaxFlashPeriod ? kMaxFlashPeriod : mark->iFlashPeriod;
    if (period > 0) {
        // The unsigned remainder stays within the period even if the count has gone negative. For
        // period 40 and count 10, phase is 16384, and the shift by 7 makes it step 128 of a
        // 512-step turn, where w is about one half.
        const int64_t t = static_cast<uint32_t>(mark->iFlashCount) % static_cast<uint32_t>(period);
        const int phase = static_cast<int>((t << 16) / period);
        // 1.0 at the start of each period, 0 at its middle.
        const int64_t w = (int64_t(ZQXMath::QCos(phase >> 7)) + 65536) >> 1;
        // Moves the size towards s x iFlashSize by w: size 2.0, factor 3.0 and w 0.5 give 4.0.
        s += (w * (((s * mark->iFlashSize) >> 16) - s)) >> 16;
        // Alpha is blended with eight extra bits, the scale iFlashAlpha uses too. From 255 towards
        // 0 at w 0.5 it becomes 127.
        const int64_t a = int64_t(colour >> 24) << 8;
        const uint32_t alpha = static_cast<uint32_t>((a + ((w * (mark->iFlashAlpha - a)) >> 16)) >> 8) & 0xFF;
        colour = (colour & 0x00FFFFFFu) | alpha << 24;
    }
    const int64_t h = s >> 1;
    const int64_t a = (h * ZQXMath::SinA(mark->iDit)) >> 16;
    const int64_t b = (h * ZQXMath::CosA(mark->iDit)) >> 16;
    const int64_t x = mark->iPos.x, y = mark->iPos.y;
    // A square of side s turned by the direction, at z = 0 whatever the
    // sea level.
    const int64_t corners[4][2] = {
        {x - b - a, y + a - b}, {x + b - a, y - a - b}, {x + b + a, y - a + b}, {x - b + a, y + a + b}};
    const int uvs[4][2] = {{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}};
    for (int i = 0; i < 4; ++i) {
        rd->iVertices.AddItem({static_cast<int>(corners[i][0]), static_cast<int>(corners[i][1]), 0});
        rd->iColors.AddItem(colour);
        rd->iUVs.AddItem(uvs[i][0]);
        rd->iUVs.AddItem(uvs[i][1]);
    }
    // Two triangles share the diagonal from corner 0 to corner 2; k moves them to this mark's own
    // vertices.
    for (int i : {0, 1, 2, 0, 2, 3})
        rd->iIndices.AddItem(static_cast<unsigned short>(k + i));
}
