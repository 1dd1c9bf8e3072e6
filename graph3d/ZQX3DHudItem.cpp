#include "ZQX3DHudItem.h"

#include <js/Array.h>

#include <algorithm>
#include <climits>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUI3DLayer.h"

// Life cycle, description keys and the item tree.

ZQX3DHudItem::ZQX3DHudItem(ZQXUI3DLayer* layer) : lpLayer(layer), lpEnv(layer ? layer->lp3DEnv : nullptr) {
    if (lpLayer) lpLayer->HudItemMade(this);
}

ZQX3DHudItem::~ZQX3DHudItem() {
    ZQX3DHudItem::Free();
    if (lpLayer) lpLayer->HudItemGone(this);
}

ZQX3DHudItemHold ZQX3DHudItemHold::Protect(ZQX3DHudItem* item) {
    ZQX3DHudItemHold hold;
    if (!item) return hold;
    hold.item = zqxProtect(item);
    // Only a layer whose list holds the item's tree is surely alive: an
    // item taken out of it may outlive its layer.
    const ZQX3DHudItem* top = item;
    while (const ZQX3DHudItem* up = top->lpFather ? top->lpFather : top->lpHolder)
        top = up;
    if (top->iInLayer && top->lpLayer) hold.layer = zqxProtect<ZQXObject>(top->lpLayer);
    return hold;
}

JSContext* ZQX3DHudItem::JSCX() const {
    return zqx3DJSCX(lpEnv);
}

void ZQX3DHudItem::Free() {
    iFreed = 1;
    if (iJSObj.Get()) {
        CallHandler("onFree");
        iJSObj.Reset(); // later calls through a kept script object do nothing
    }
    if (ZQXGameValueSource* source = GetGameValueSource()) source->UnbindFmHud(this);
    RemoveAllChild();
    while (lpFirstAdTM)
        RemoveAdTM(lpFirstAdTM);
    SetAnchorNode(nullptr, ZQXFXVECTOR{0, 0, 0});
}

// ---- Description ----

void ZQX3DHudItem::DeleteKeys(JSContext* cx, JS::HandleObject description, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (!JS_DeleteProperty(cx, description, names[i])) zqxJSReportPending(cx);
}

namespace {

// Elements 0 to 2 of the array under name into v (each unreadable one left).
void ReadVector(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& v) {
    int* c[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
        zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, *c[i]);
}

bool HasKey(JSContext* cx, JS::HandleObject obj, const char* name) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return false;
    }
    return !v.isUndefined();
}

} // namespace

int ZQX3DHudItem::ApplyFrom(JS::HandleObject obj) {
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxGetInt32Property(cx, obj, ZQXString("display"), iDisplay);
    zqxGetInt32Property(cx, obj, ZQXString("anchor_h"), iAnchorH);
    zqxGetInt32Property(cx, obj, ZQXString("anchor_v"), iAnchorV);
    zqxGetStringProperty(cx, obj, ZQXString("id"), sId);
    zqxGetInt32Property(cx, obj, ZQXString("callbacks"), iCallbacks);
    zqxGetInt32Property(cx, obj, ZQXString("ui_event"), iUIEvent);
    // Only the top layer takes touches: the taps this item asks for would
    // never come.
    if (iUIEvent && lpLayer && !lpLayer->iTop && ZQXNesting::FirstLine("ui_event")) {
        ZQXScriptPlace::KeyScope place("ui_event");
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        ZQXString(ZQX_T("HUD item \"")) + sId +
                            ZQX_T("\": ui_event on a layer that is not the top layer (top_layer: true, or "
                                  "makeTop()), so it takes no taps until the layer is made top"));
    }
    int range = 0;
    if (zqxGetFixedProperty(cx, obj, ZQXString("view_range"), range) == 0) {
        // A range under 1/65536 would not fit: the farthest test stands.
        const int64_t inv = range ? (int64_t(1) << 32) / range : 0;
        iViewRange = int(inv > INT_MAX ? INT_MAX : inv < INT_MIN ? INT_MIN : inv);
    }
    ReadVector(cx, obj, "pos", iPos);
    JS::RootedValue items(cx);
    if (!JS_GetProperty(cx, obj, "items", &items))
        zqxJSReportPending(cx);
    else if (items.isObject()) {
        JS::RootedObject list(cx, &items.toObject());
        AppendNewChild(list);
    }
    iFade = 0;
    zqxGetInt32Property(cx, obj, ZQXString("fade"), iFade);
    if (iFade) {
        iShowPos = iPos;
        iFadePos = iPos;
        if (HasKey(cx, obj, "fade_pos")) ReadVector(cx, obj, "fade_pos", iFadePos);
        zqxGetFixedProperty(cx, obj, ZQXString("fade_size"), iFadeSize);
        zqxGetFixedProperty(cx, obj, ZQXString("fade_alpha"), iFadeAlpha);
    }
    zqxGetInt32Property(cx, obj, ZQXString("shade"), iShade);
    zqxGetInt32Property(cx, obj, ZQXString("shade_r"), iShadeR);
    zqxGetInt32Property(cx, obj, ZQXString("shade_g"), iShadeG);
    zqxGetInt32Property(cx, obj, ZQXString("shade_b"), iShadeB);
    zqxGetInt32Property(cx, obj, ZQXString("shade_a"), iShadeA);
    zqxGetInt32Property(cx, obj, ZQXString("flash"), iFlash);
    zqxGetFixedProperty(cx, obj, ZQXString("flash_alpha"), iFlashAlpha);
    static const char* const kConsumed[] = {"flash_alpha", "flash", "shade_a", "shade_b", "shade_g", "shade_r",
                                            "shade", "fade", "fade_pos", "fade_size", "fade_alpha", "pos",
                                            "callbacks", "display", "anchor_h", "anchor_v", "items"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

// ---- Plain fields ----

int ZQX3DHudItem::SetDisplay(int display) {
    iDisplay = display;
    return 0;
}

int ZQX3DHudItem::GetPos(ZQXFXVECTOR& pos) {
    pos = iPos;
    return 0;
}

int ZQX3DHudItem::SetPos(const ZQXFXVECTOR& pos) {
    iPos = pos;
    iPlaced = 0;
    return 0;
}

int ZQX3DHudItem::Local2Scr(ZQXFXVECTOR& v) {
    for (ZQX3DHudItem* i = this; i; i = i->lpFather) {
        v.x += i->iPos.x;
        v.y += i->iPos.y;
        v.z += i->iPos.z;
    }
    return 0;
}

int ZQX3DHudItem::Scr2Local(ZQXFXVECTOR& v) {
    for (ZQX3DHudItem* i = this; i; i = i->lpFather) {
        v.x -= i->iPos.x;
        v.y -= i->iPos.y;
        v.z -= i->iPos.z;
    }
    return 0;
}

int ZQX3DHudItem::GetAniTgtPos(ZQXFXVECTOR& pos) {
    pos = iTgtPos;
    return 0;
}

int ZQX3DHudItem::SetAniTgtPos(const ZQXFXVECTOR& pos) {
    iTgtPos = pos;
    return 0;
}

int ZQX3DHudItem::SetAniTgtSize(int size) {
    iTgtSize = size;
    return 0;
}

int ZQX3DHudItem::SetAniTgtAlpha(int alpha) {
    iTgtAlpha = alpha;
    return 0;
}

int ZQX3DHudItem::GetFadePos(ZQXFXVECTOR& pos) {
    pos = iFadePos;
    return 0;
}

int ZQX3DHudItem::SetFadePos(const ZQXFXVECTOR& pos) {
    iFadePos = pos;
    return 0;
}

int ZQX3DHudItem::GetShowPos(ZQXFXVECTOR& pos) {
    pos = iShowPos;
    return 0;
}

int ZQX3DHudItem::SetShowPos(const ZQXFXVECTOR& pos) {
    iShowPos = pos;
    return 0;
}

int ZQX3DHudItem::SetFadeSize(int size) {
    iFadeSize = size;
    return 0;
}

int ZQX3DHudItem::SetFadeAlpha(int alpha) {
    iFadeAlpha = alpha;
    return 0;
}

int ZQX3DHudItem::SetFlash(int mode, int alpha) {
    iFlash = mode;
    iFlashAlpha = alpha;
    return 0;
}

int ZQX3DHudItem::SetId(const ZQXString& id) {
    sId = id;
    return 0;
}

int ZQX3DHudItem::SetAnchorNode(ZQX3DNode* node, const ZQXFXVECTOR&) {
    iPlaced = 0;
    zqxRefAssign(lpAnchorNode, node, "setAnchorNode");
    return 0;
}

int ZQX3DHudItem::Hold_JS() {
    if (iRefCount <= 0) return 0; // being freed: a hold would revive it
    ++iRefCount;
    ++iJSHolds;
    return 0;
}

int ZQX3DHudItem::Release_JS() {
    if (iJSHolds <= 0) return 0;
    --iJSHolds;
    Release();
    return 0;
}

// ---- Tree ----
// Not the scene nodes' list (ZQXTreeLinks.h): a HUD item keeps a last-child
// link, moves the update and touch walks' cursors as items come and go, and
// refuses an item that sits in a layer or is being freed.

int ZQX3DHudItem::HasChild(ZQX3DHudItem* item) {
    if (!item) return 0;
    for (ZQX3DHudItem* f = item->lpFather; f; f = f->lpFather)
        if (f == this) return 1;
    return 0;
}

int ZQX3DHudItem::CanAdopt(ZQX3DHudItem* item, const char* key) {
    // A linked item would leave its list corrupt; this item or an ancestor
    // (also through the list boxes holding entries) would make a cycle; an
    // item being freed would be kept dangling; a tree deeper than the bound
    // would overflow the recursive walks; an item of another layer would be
    // left behind by its own layer's end.
    return item && item->lpLayer == lpLayer && !item->lpFather && !item->iInLayer && !Under(item) &&
           !item->HasChild(this) && zqxMayJoin(this, item, key) && NestFits(item, key);
}

bool ZQX3DHudItem::Under(const ZQX3DHudItem* item) const {
    for (const ZQX3DHudItem* i = this; i; i = i->lpFather ? i->lpFather : i->lpHolder)
        if (i == item) return true;
    return false;
}

int ZQX3DHudItem::NestDepth() const {
    int depth = 1;
    for (const ZQX3DHudItem* i = this; (i = i->lpFather ? i->lpFather : i->lpHolder);)
        ++depth;
    return depth;
}

// Every tree stays within the bound, so this recursion is bounded.
int ZQX3DHudItem::NestHeight() const {
    int most = 0;
    for (const ZQX3DHudItem* c = lpFirstChild; c; c = c->lpNextItem)
        most = std::max(most, c->NestHeight());
    return most + 1;
}

bool ZQX3DHudItem::NestFits(const ZQX3DHudItem* item, const char* key) const {
    if (ZQXNesting::Fits(NestDepth(), item->NestHeight())) return true;
    ZQXNesting::LogTooDeep(key);
    return false;
}

void ZQX3DHudItem::Link(ZQX3DHudItem* item, ZQX3DHudItem* before) {
    ZQX3DHudItem* pre = before ? before->lpPreItem : lpLastChild;
    item->lpPreItem = pre;
    item->lpNextItem = before;
    if (pre)
        pre->lpNextItem = item;
    else
        lpFirstChild = item;
    if (before)
        before->lpPreItem = item;
    else
        lpLastChild = item;
    item->lpFather = this;
    ++item->iRefCount;
    // A forward walk that has passed the end still visits the new item.
    if (!lpNextChild && (!before || !pre)) lpNextChild = item;
}

int ZQX3DHudItem::AppendChild(ZQX3DHudItem* item) {
    if (!CanAdopt(item, "appendChild")) return -1;
    Link(item, nullptr);
    return 0;
}

int ZQX3DHudItem::InsertBefore(ZQX3DHudItem* item, ZQX3DHudItem* before) {
    if (!lpFirstChild || !before) return -1;
    if (before->lpFather != this) return -2;
    if (!CanAdopt(item, "insertBefore")) return -1;
    Link(item, before);
    return 0;
}

int ZQX3DHudItem::RemoveChild(ZQX3DHudItem* item) {
    if (!lpFirstChild || !item) return -1;
    if (item->lpFather != this) return -2;
    if (lpNextChild == item) lpNextChild = item->lpNextItem;
    if (lpPreChild == item) lpPreChild = item->lpPreItem;
    if (item->lpPreItem)
        item->lpPreItem->lpNextItem = item->lpNextItem;
    else
        lpFirstChild = item->lpNextItem;
    if (item->lpNextItem)
        item->lpNextItem->lpPreItem = item->lpPreItem;
    else
        lpLastChild = item->lpPreItem;
    item->lpFather = item->lpPreItem = item->lpNextItem = nullptr;
    item->Release();
    return 0;
}

int ZQX3DHudItem::RemoveAllChild() {
    while (lpFirstChild)
        RemoveChild(lpFirstChild);
    return 0;
}

ZQX3DHudItem* ZQX3DHudItem::GetItemById(const ZQXString& id) {
    if (sId == id) return this;
    // Calls no script, so a plain walk: the cursors belong to update,
    // render and touch walks that a handler's search must not disturb.
    for (ZQX3DHudItem* c = lpFirstChild; c; c = c->lpNextItem)
        if (ZQX3DHudItem* found = c->GetItemById(id)) return found;
    return nullptr;
}

ZQX3DHudItem* ZQX3DHudItem::AppendNewChild(JS::HandleObject desc) {
    return NewChild(desc, nullptr, true);
}

ZQX3DHudItem* ZQX3DHudItem::InsertNewBefore(JS::HandleObject desc, ZQX3DHudItem* before) {
    return NewChild(desc, before, false);
}

void ZQX3DHudItem::NewChildren(JSContext* cx, JS::HandleObject array, ZQX3DHudItem* before, bool append) {
    ZQXNesting::Read read;
    // Each element goes before the same item, so they keep their order.
    zqx3DForEachObject(cx, array, [&](JS::HandleObject element) {
        bool inner = false;
        if (!JS::IsArrayObject(cx, element, &inner)) zqxJSReportPending(cx);
        if (!inner) {
            NewChild(element, before, append);
            return;
        }
        ZQXNesting::Level level("items"); // an array in an array nests as an item does
        if (!level.Refused()) NewChildren(cx, element, before, append);
    });
}

ZQX3DHudItem* ZQX3DHudItem::NewChild(JS::HandleObject desc, ZQX3DHudItem* before, bool append) {
    JSContext* cx = JSCX();
    if (!cx || !desc) return nullptr;
    ZQXNesting::Read read; // appendNewChild is a call of its own
    bool isArray = false;
    if (!JS::IsArrayObject(cx, desc, &isArray)) zqxJSReportPending(cx);
    if (isArray) {
        NewChildren(cx, desc, before, append);
        return nullptr;
    }
    ZQXNesting::Level level("items"); // the item's description may hold items in turn
    if (level.Refused()) return nullptr;
    if (zqxJSReadStopped(cx) || !ZQXNesting::Take("items")) return nullptr;
    // A failed insertion would free the new item at once: make none.
    if (!append && (!before || before->lpFather != this)) return nullptr;
    ZQX3DHudItem* item = MakeItem(lpLayer, cx, desc);
    if (!item) return nullptr;
    // Checked here first so that a refusal names the description's key.
    int linked = -1;
    // A stopped read keeps nothing it was building (nor walks it to check).
    if (!zqxJSRunEnded(cx) && CanAdopt(item, "items")) linked = append ? AppendChild(item) : InsertBefore(item, before);
    item->Release(); // the tree keeps it, or it goes
    return linked == 0 ? item : nullptr;
}
