/*
 * Holds one tile layer's data: its place, grid size, three grids of 16-bit cells (values,
 * collision words, extras) and the requests for its image and map definition. Attributes set the
 * sizes and start the loads; OnResLoad takes in what arrives, and CheckReady tells the owner once
 * there are both an image and values. The grids are made on demand by Fill and share one
 * row-by-row index, so each change of map size must go through Resize or replace them whole, as
 * reading a definition does.
 */
#include "ZQXUITileMapLayer.h"

#include <vector>

#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIPage.h"
#include "ZQXUIKeys.h"
#include "ZQXUITileMap.h"
#include "ZQXUIValue.h"

ZQXUITileMapLayer* ZQXUITileMapLayer::Create(ZQXUITileMap* owner) {
    return new ZQXUITileMapLayer(owner);
}

ZQXUITileMapLayer::ZQXUITileMapLayer(ZQXUITileMap* owner) : lpEnv(owner->lpEnv), lpOwner(owner) {}

ZQXUITileMapLayer::~ZQXUITileMapLayer() {
    ZQXUITileMapLayer::Free();
}

void ZQXUITileMapLayer::Free() {
    DropRequest(lpDefStub);
    DropRequest(lpImageStub);
}

// ---- Attributes ----

int ZQXUITileMapLayer::ApplyFrom(JS::HandleObject obj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return 0;
    ZQXUIKeys keys(cx);
    if (keys.Read(obj)) ApplyKeys(keys);
    return 0;
}

void ZQXUITileMapLayer::ApplyKeys(ZQXUIKeys& keys) {
    ZQXRef<ZQXUITileMapLayer> hold = zqxProtect(this); // a load or the owner's readiness may run script
    // The passes make the order of the keys irrelevant: sizes, places and the image come first,
    // then prefill, which needs the final map size, and last mapdef.
    keys.Apply(3, [this](const ZQXString& key, JS::HandleValue v, int pass) { return ApplyAttr(key, v, pass) != 0; });
    // Needed because cellw and cellh are written straight into their fields, without updating the
    // pixel size.
    UpdatePixelSize();
}

int ZQXUITileMapLayer::ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    int n = 0;
    if (pass == 0) {
        int32_t* field = zqxUIKeyIs(key, "layer_x")   ? &iLayerX
                         : zqxUIKeyIs(key, "layer_y") ? &iLayerY
                         : zqxUIKeyIs(key, "cellw")   ? &iCellW
                         : zqxUIKeyIs(key, "cellh")   ? &iCellH
                                                      : nullptr;
        if (field) {
            if (zqxUIInt(cx, value, n)) *field = n;
            return 1;
        }
        if (zqxUIKeyIs(key, "mapw") || zqxUIKeyIs(key, "maph")) {
            if (zqxUIInt(cx, value, n))
                SetMapSize(zqxUIKeyIs(key, "mapw") ? n : iMapW, zqxUIKeyIs(key, "maph") ? n : iMapH);
            return 1;
        }
        if (zqxUIKeyIs(key, "image")) {
            if (value.isString()) SetImageURL(zqxUIText(cx, value));
            return 1;
        }
        return 0;
    }
    if (pass == 1) {
        if (!zqxUIKeyIs(key, "prefill")) return 0;
        if (zqxUIInt(cx, value, n)) {
            // Fill leaves an existing grid alone, so the old one is dropped first to get one of
            // the present size.
            iValues.Free();
            if (Fill(iValues)) {
                // Cells keep the low 16 bits: 65537 becomes 1.
                const short v = static_cast<short>(n);
                for (int i = 0; i < iValues.Num(); ++i)
                    iValues[i] = v;
            }
            CheckReady();
        }
        return 1;
    }
    if (pass == 2 && zqxUIKeyIs(key, "mapdef")) {
        if (value.isString()) SetDefURL(zqxUIText(cx, value));
        return 1;
    }
    return 0;
}

// ---- Resources ----

void ZQXUITileMapLayer::DropRequest(ZQXResStub*& stub) {
    if (!stub) return;
    ZQXResStub* s = stub;
    // Cleared first, so a callback during the cancel no longer matches this stub in OnResLoad. The
    // release comes last because the unlock still uses the stub.
    stub = nullptr;
    s->Cancel(this, 0);
    if (ZQXResLib* lib = lpEnv->GetEngine()->GetResLib()) lib->UnlockRes(s);
    s->Release();
}

int ZQXUITileMapLayer::Request(const ZQXString& url, ZQXString& stored, ZQXResStub*& stub) {
    if (url == stored) return 0;
    DropRequest(stub);
    if (!url.Len()) return 0;
    ZQXUIPage* root = lpEnv->GetRootPage();
    stored = root ? root->GenPageURL(url) : url;
    if (!stored.Len()) return 0;
    ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
    if (!lib) return 0;
    ZQXResStub* s = lib->LoadRes(stored, this, 4, 0, 0, 0);
    if (s) {
        // DropRequest undoes this lock, so a stub should leave its member only through there.
        lib->LockRes(s);
        zqxRefAssign(stub, s);
    }
    return 0;
}

int ZQXUITileMapLayer::SetImageURL(const ZQXString& url) {
    return Request(url, sImageURL, lpImageStub);
}

int ZQXUITileMapLayer::SetDefURL(const ZQXString& url) {
    return Request(url, sDefURL, lpDefStub);
}

ZQXImage* ZQXUITileMapLayer::Image() const {
    return zqxResImage(lpImageStub);
}

int ZQXUITileMapLayer::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub) return 0;
    ZQXRef<ZQXUITileMapLayer> hold = zqxProtect(this); // the owner's readiness may run script
    // The two resources may arrive in either order; CheckReady runs after each and passes only
    // when both are there.
    if (stub == lpDefStub) ReadMapDef();
    if (stub == lpImageStub) ReportImage();
    CheckReady();
    return 0;
}

int ZQXUITileMapLayer::OnResError(ZQXResStub*, unsigned long) {
    // Nothing changes on a failed load: a layer still waiting for it stays unready, and so holds
    // back a map that is not ready yet.
    return 0;
}

void ZQXUITileMapLayer::CheckReady() {
    if (iReady || !Image() || !iValues.Num()) return;
    // Set before the call, because the owner asks each layer, this one included, whether it is
    // ready.
    iReady = 1;
    if (lpOwner) lpOwner->CheckReady();
}

// ---- Cells ----

int ZQXUITileMapLayer::CellCount() const {
    if (iMapW <= 0 || iMapH <= 0) return 0;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32. Callers read a result
    // of 0 as no grid.
    const int64_t n = int64_t(iMapW) * iMapH;
    return n > kMaxCells ? 0 : static_cast<int>(n);
}

void ZQXUITileMapLayer::UpdatePixelSize() {
    // Script may give huge or negative sizes, so the products are pinned at both ends of the
    // 32-bit range.
    auto pin = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    iPixelW = pin(int64_t(iMapW) * iCellW);
    iPixelH = pin(int64_t(iMapH) * iCellH);
}

bool ZQXUITileMapLayer::Fill(ZQXTArray<short>& cells) {
    // An existing grid counts as filled without a look at its size; keeping that right is the job
    // of Resize.
    if (cells.Num()) return true;
    const int n = CellCount();
    if (!n || !ZQXMemBudget::Admit("mapw x maph", n, sizeof(short))) return false;
    cells.Add(n);
    return true;
}

void ZQXUITileMapLayer::Resize(ZQXTArray<short>& cells, int oldW, int oldH) {
    if (!cells.Num()) return;
    ZQXTArray<short> old(cells);
    cells.Free();
    // Fill already uses the new iMapW and iMapH, while oldW and oldH describe the copy. If they do
    // not match its length, nothing is carried over.
    if (!Fill(cells) || oldW <= 0 || oldH <= 0 || int64_t(oldW) * oldH != old.Num()) return;
    // Only the part common to both sizes is kept. Going from 4 x 3 to 6 x 2, cell (1, 1) moves
    // from index 5 to index 7.
    const int w = oldW < iMapW ? oldW : iMapW, h = oldH < iMapH ? oldH : iMapH;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[y * iMapW + x] = old[y * oldW + x];
}

void ZQXUITileMapLayer::SetMapSize(int w, int h) {
    if (w == iMapW && h == iMapH) return;
    const int oldW = iMapW, oldH = iMapH;
    // The new size must be stored before the Resize calls, which read it through Fill. Above the
    // limit, Fill refuses and the grids end up empty.
    iMapW = w;
    iMapH = h;
    if (w > 0 && h > 0 && int64_t(w) * h > kMaxCells)
        ZQX_DPF(ZQXMemBudget::kLogChannel, "mapw x maph: %d x %d cells, more than %lld: the layer keeps no cells%s", w,
                h, static_cast<long long>(kMaxCells), ZQXScriptPlace::Suffix("").c_str());
    Resize(iValues, oldW, oldH);
    Resize(iColides, oldW, oldH);
    Resize(iExtras, oldW, oldH);
    UpdatePixelSize();
}

int ZQXUITileMapLayer::CellIndex(int x, int y) const {
    // Testing x by itself keeps a column past the edge from landing in the next row. With iMapW
    // 20, cell (3, 2) has index 43.
    if (x < 0 || y < 0 || x >= iMapW || y >= iMapH) return -1;
    const int64_t i = int64_t(y) * iMapW + x;
    return i > INT32_MAX ? -1 : static_cast<int>(i); // beyond any array that can exist
}

namespace {

int UITileMapLayerRead(const ZQXTArray<short>& cells, int i) {
    // A grid may be empty even for a valid cell, so the index is checked against the array too;
    // whatever is outside reads 0.
    return i >= 0 && i < cells.Num() ? cells[i] : 0;
}

void UITileMapLayerWrite(ZQXTArray<short>& cells, int i, int v) {
    if (i >= 0 && i < cells.Num()) cells[i] = static_cast<short>(v);
}

} // namespace

int ZQXUITileMapLayer::GetCellValue(int x, int y) {
    Fill(iValues);
    return UITileMapLayerRead(iValues, CellIndex(x, y));
}

int ZQXUITileMapLayer::GetCellExtra(int x, int y) {
    return UITileMapLayerRead(iExtras, CellIndex(x, y));
}

int ZQXUITileMapLayer::GetCellColide(int x, int y) {
    // Reading does not create the grid: the map's collision checks take an empty iColides to mean
    // that the layer has no collisions.
    return UITileMapLayerRead(iColides, CellIndex(x, y));
}

void ZQXUITileMapLayer::SetCellValue(int x, int y, int v) {
    Fill(iValues);
    UITileMapLayerWrite(iValues, CellIndex(x, y), v);
}

void ZQXUITileMapLayer::SetCellExtra(int x, int y, int v) {
    Fill(iExtras);
    UITileMapLayerWrite(iExtras, CellIndex(x, y), v);
}

void ZQXUITileMapLayer::SetCellColide(int x, int y, int v) {
    // The first write creates the whole grid, and from then on the collision checks look at this
    // layer's cells if it is layer 0.
    Fill(iColides);
    UITileMapLayerWrite(iColides, CellIndex(x, y), v);
}
