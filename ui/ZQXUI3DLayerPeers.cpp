// The makers and script classes of the HUD items and the game world, which
// libraries above this one install.
#include "ZQX3DHudItem.h"
#include "ZQXJSBinding.h"
#include "ZQXSGameEnv.h"
#include "ZQXUI3DLayer.h"

namespace {

// Both makers are null until they are installed; until then CreateItem and Create answer null.
ZQX3DHudItem::Maker gHudMaker = nullptr;
ZQXSGameEnv::Maker gGameMaker = nullptr;
const int kMaxHudClasses = 32;
const JSClass* gHudClasses[kMaxHudClasses] = {};
int gHudClassNum = 0;

// Compares addresses, not names, so a class counts only through the very JSClass object that was
// registered.
bool IsHudClass(const JSClass* clasp) {
    for (int i = 0; i < gHudClassNum; ++i)
        if (gHudClasses[i] == clasp) return true;
    return false;
}

} // namespace

ZQX3DHudItem* ZQX3DHudItem::CreateItem(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description) {
    // The bound is checked before the maker runs, so a refused item is never built. A call without
    // a layer skips the check, and without a context the refusal is not reported.
    if (layer && layer->HudItemCount() >= ZQXUI3DLayer::kMostHudItems) {
        if (cx)
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString("HUD item refused: the layer holds ") + ZQXString(layer->HudItemCount(), 1) +
                                ZQXString(" HUD items, the bound"));
        return nullptr;
    }
    return gHudMaker ? gHudMaker(layer, cx, description) : nullptr;
}

void ZQX3DHudItem::SetMaker(Maker maker) {
    gHudMaker = maker;
}

void ZQX3DHudItem::RegisterClass(const JSClass* clasp) {
    // Registering a class twice uses one slot; once all 32 are taken, further classes are not
    // recorded.
    if (IsHudClass(clasp) || gHudClassNum >= kMaxHudClasses) return;
    gHudClasses[gHudClassNum++] = clasp;
}

ZQX3DHudItem* ZQX3DHudItem::ItemOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    // The class is checked first, so the lookup only sees objects of a registered HUD class.
    return IsHudClass(clasp) ? ZQXJSLookup<ZQX3DHudItem>::Of<ZQX3DHudItem>(obj, *clasp) : nullptr;
}

ZQXSGameEnv* ZQXSGameEnv::Create(ZQXUI3DLayer* layer) {
    return gGameMaker ? gGameMaker(layer) : nullptr;
}

void ZQXSGameEnv::SetMaker(Maker maker) {
    gGameMaker = maker;
}
