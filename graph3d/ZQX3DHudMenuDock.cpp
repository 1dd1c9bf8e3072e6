/*
 * Keeps a row of menu entries and turns script descriptions, touches and frame updates into a
 * scrolled, painted strip. ApplyFrom reads the cell size first, then builds the entries, then lays
 * out the scroller that OnTouchEvent, ShowItem, Update and Paint share. Touches and ShowItem set a
 * target or a mode there; Update moves iPos by one step, and Paint and IndexAt read the result.
 * iPos and iW are 16.16, while iItemW and pen positions are whole pixels. The dock owns its
 * entries, which reach back through it for the environment, colour and default texture.
 */
#include "ZQX3DHudMenuDock.h"

#include <js/Array.h>

#include <algorithm>
#include <cstdlib>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXUIEnv.h"

// The menu dock: entries, description, scrolling, drawing and the finger.

namespace {

// The array under name, or null.
JSObject* ArrayProperty(JSContext* cx, JS::HandleObject obj, const char* name) {
    JS::RootedValue v(cx);
    // A read that fails, say in a throwing getter, is reported and then ends as null, just as a
    // missing key does.
    if (!JS_GetProperty(cx, obj, name, &v)) zqxJSReportPending(cx);
    if (!v.isObject()) return nullptr;
    JS::RootedObject o(cx, &v.toObject());
    bool array = false;
    if (!JS::IsArrayObject(cx, o, &array)) zqxJSReportPending(cx);
    return array ? o.get() : nullptr;
}

} // namespace

ZQX3DHudMenuDock* ZQX3DHudMenuDock::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudMenuDock(layer);
}

ZQX3DHudMenuDock::~ZQX3DHudMenuDock() {
    DropItems();
}

void ZQX3DHudMenuDock::Free() {
    // Entries go before the base is freed, because their destructors look up the resource library
    // through this dock's lpEnv.
    DropItems();
    ZQX3DHudIconItem::Free();
}

void ZQX3DHudMenuDock::DropItems() {
    for (int i = 0; i < iItems.Num(); ++i) delete iItems[i];
    iItems.Remove(0, iItems.Num());
    iExStates.Remove(0, iExStates.Num());
}

// ---- Entries ----

ZQX3DHudMenuItem* ZQX3DHudMenuDock::NewItem(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return nullptr;
    ZQXNesting::Read read; // counted with the HUD items around it
    // Null is a normal result here (reading stopped, or Take refused the entry), so callers must
    // test for it. An entry that is returned belongs to the caller until it is in iItems.
    if (zqxJSReadStopped(cx) || !ZQXNesting::Take("menu_items")) return nullptr;
    JS::RootedObject clone(cx, zqxCloneJSObj(cx, desc, 0));
    if (!clone) return nullptr;
    auto* item = new ZQX3DHudMenuItem(this);
    item->ApplyFrom(cx, clone);
    return item;
}

int ZQX3DHudMenuDock::InitItems(JSContext* cx, JS::HandleObject array) {
    if (!cx || !array) return 0;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) {
        // Appends to whatever the list already holds, whereas InitExStates starts by emptying its
        // own.
        if (ZQX3DHudMenuItem* item = NewItem(cx, desc)) iItems.AddItem(item);
    }, "menu dock list");
    return 0;
}

int ZQX3DHudMenuDock::InitExStates(JSContext* cx, JS::HandleObject array) {
    iExStates.Remove(0, iExStates.Num());
    if (!cx || !array) return 0;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) {
        ZQX3DHudTexState state;
        // Later states start as copies of the first one, not of the one just before them.
        if (iExStates.Num() > 0) state = iExStates[0];
        state.ApplyFrom(cx, desc);
        iExStates.AddItem(state);
    }, "menu dock list");
    return 0;
}

int ZQX3DHudMenuDock::IndexOf(const ZQXString& id) {
    for (int i = 0; i < iItems.Num(); ++i)
        if (iItems[i]->sId == id) return i;
    return -1;
}

int ZQX3DHudMenuDock::AddItem(JSContext* cx, JS::HandleObject desc) {
    return InsertItemAt(cx, desc, iItems.Num());
}

int ZQX3DHudMenuDock::InsertItemAt(JSContext* cx, JS::HandleObject desc, int index) {
    // An index equal to the count is allowed and appends, which is how AddItem uses it.
    if (index < 0 || index > iItems.Num()) return -1;
    ZQX3DHudMenuItem* item = NewItem(cx, desc);
    if (!item) return -1;
    // The description's getters may have emptied the list.
    return iItems.InsertItem(std::min(index, iItems.Num()), item);
}

// The entry is freed with its slot: the dock is its only owner.
int ZQX3DHudMenuDock::RemoveItem(int index) {
    if (!Valid(index)) return -1;
    ZQX3DHudMenuItem* item = iItems[index];
    iItems.Remove(index, 1);
    delete item;
    return 0;
}

int ZQX3DHudMenuDock::IsItemChecked(int index) {
    // An index out of range reads as 0, the same as an unchecked entry; the setter tells the two
    // apart with -1.
    return Valid(index) ? iItems[index]->iChecked : 0;
}

int ZQX3DHudMenuDock::SetItemChecked(int index, int v) {
    if (!Valid(index)) return -1;
    iItems[index]->iChecked = v;
    return 0;
}

int ZQX3DHudMenuDock::IsItemDimmed(int index) {
    return Valid(index) ? iItems[index]->iDisabled : 0;
}

int ZQX3DHudMenuDock::SetItemDimmed(int index, int v) {
    if (!Valid(index)) return -1;
    iItems[index]->iDisabled = v;
    return 0;
}

int ZQX3DHudMenuDock::ShowItem(int index) {
    ZQX3DHudScroller& sc = iScroller;
    const int64_t cell = int64_t(iItemW) * 65536, c = index * cell, width = int64_t(iW);
    // Scrolls just far enough to show the whole cell, and leaves a fully visible one alone. With
    // 100 pixel cells in a 300 pixel strip at iPos 0, entry 4 starts at 400, so the target is 300
    // - 100 - 400 = -200 and the entry ends up at 200..300. Step ignores the target when the list
    // does not scroll.
    if (c + sc.iPos < 0) {
        sc.iTarget = ZQX3DHudScroller::ToFixed(-c);
        sc.iMode = ZQX3DHudScroller::kFollow;
    } else if (width - (c + sc.iPos) < cell) {
        sc.iTarget = ZQX3DHudScroller::ToFixed(width - cell - c);
        sc.iMode = ZQX3DHudScroller::kFollow;
    }
    return 0;
}

// ---- Description and layout ----

int ZQX3DHudMenuDock::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    static const char* const kInts[] = {"item_align", "item_w",    "item_h",   "expos_x",
                                        "expos_y",    "hot_check", "hot_item", "key"};
    int* const ints[] = {&iItemAlign, &iItemW, &iItemH, &iExPosX, &iExPosY, &iHotCheck, &iHotItem, &iKey};
    for (int i = 0; i < int(sizeof kInts / sizeof *kInts); ++i) zqxGetInt32Property(cx, obj, ZQXString(kInts[i]), *ints[i]);
    iItemW = ZQX3DHudScroller::CellPixels(iItemW);
    iItemH = ZQX3DHudScroller::CellPixels(iItemH);
    // Must follow the cell size, since each entry's constructor copies iItemW and iItemH as its
    // starting size.
    JS::RootedObject list(cx, ArrayProperty(cx, obj, "menu_items"));
    if (list) InitItems(cx, list);
    list = ArrayProperty(cx, obj, "ex_states");
    if (list) InitExStates(cx, list);
    static const char* const kConsumed[] = {"item_align", "item_w",   "item_h", "expos_x",    "expos_y",
                                            "hot_check",  "hot_item", "key",    "menu_items", "ex_states"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    // Needs the final entry count. The strip's width goes in as whole pixels, so an iW of 300 *
    // 65536 counts as 300.
    iScroller.LayoutFresh(iItems.Num(), iW >> 16, iItemW, 1);
    if (iHotCheck && Valid(iHotItem)) iItems[iHotItem]->iChecked = 1;
    return 0;
}

// Scrolling only: the dock runs no animation and no children.
int ZQX3DHudMenuDock::Update() {
    // iItemAlign is the scroller's snap flag: when nonzero, a list at rest settles on a cell
    // boundary.
    iScroller.Step(iItemW, iItemAlign, iFingerDown);
    return 0;
}

// ---- Drawing ----

int ZQX3DHudMenuDock::DrawAlpha() const {
    return zqxHudAlpha(dwColor, lpEnv ? lpEnv->iHudAlpha : 65536);
}

int ZQX3DHudMenuDock::Paint() {
    ZQX3DHudIconItem::Paint();
    // Every entry draws in the dock's colour and alpha (the folded ones
    // reset to it after their own fade).
    zqxHudColour(dwColor, DrawAlpha());
    const int n = iItems.Num();
    if (n == 0 || iItemW <= 0) return 0;
    // The origin is the centre of the first cell, because an entry draws itself around its own
    // middle.
    const int x0 = zqxHudOrigin(iAnchorH, iW) + iItemW * 65536 / 2;
    const int y0 = zqxHudOrigin(iAnchorV, iH) + iH / 2;
    const int64_t s = int64_t(iItemW) * 65536, width = iW;
    auto paint = [&](int i) {
        // o is the cell's left edge within the strip. A cell cut by an end gets the hidden share
        // as its fold: with 100 pixel cells, o at -25 pixels gives side 0 and 25 * 65536 / 100 =
        // 16384, a quarter.
        const int64_t o = i * s + iScroller.iPos;
        if (o + s <= 0 || o >= width) return; // wholly outside the strip
        ZQXGL::PushMatrix();
        ZQXGL::Translatex(int(x0 + o), y0, 0);
        if (o < 0)
            iItems[i]->Paint(0, int(-o * 65536 / s));
        else if (o + s > width)
            iItems[i]->Paint(2, int((o + s - width) * 65536 / s));
        else
            iItems[i]->Paint(1, 0);
        ZQXGL::PopMatrix();
    };
    ZQX3DHudScroller::EachCheckedLast(n, iHotCheck ? iHotItem : -1, paint);
    return 0;
}

// ---- Touches ----

int ZQX3DHudMenuDock::IndexAt(int x) const {
    // Takes the scroll off first: at position -150 with 100 pixel cells, x = 30 gives 180 and so
    // entry 1. Zero or less is no entry, which also keeps the division from rounding small
    // negatives to 0.
    const int rel = x - iScroller.PosPixels();
    if (iItemW <= 0 || rel <= 0) return -1;
    const int index = rel / iItemW;
    return Valid(index) ? index : -1;
}

int ZQX3DHudMenuDock::OnTouchEvent(int type, int x, int y, int, int pass) {
    if (!iDisplay) return 0;
    ZQXRef<ZQX3DHudMenuDock> hold = zqxProtect(this); // a key handler may remove the dock
    ZQXFXVECTOR pen;
    const bool inside = GetPenPos(x, y, pen);
    ZQX3DHudScroller& sc = iScroller;
    auto release = [&] {
        if (Valid(iDownItem)) iItems[iDownItem]->iDown = 0;
        iDownItem = -1;
    };
    // A press is type 0 with pass 1, and the same type with pass 0 cancels it. Moves are type 1
    // with pass 1, and lifting is type 2 with pass 0. The last three count only while iFingerDown
    // is set.
    if (type == 0 && pass == 1 && !iFingerDown && inside) {
        iFingerDown = 1;
        iPressX = iLastX = pen.x;
        iPressY = iLastY = pen.y;
        iPressPos = sc.iPos;
        iDragging = 0;
        release();
        iDownItem = IndexAt(pen.x);
        if (iDownItem >= 0) iItems[iDownItem]->iDown = 1;
        // A list that cannot scroll has no use for a press between entries, so the finger is let
        // go and its later moves are ignored.
        if (!sc.iScroll && iDownItem < 0) iFingerDown = 0;
    } else if (type == 0 && pass == 0 && iFingerDown) {
        iFingerDown = 0;
        release();
        iDragging = 0;
        sc.iMode = ZQX3DHudScroller::kIdle;
    } else if (type == 1 && pass == 1 && iFingerDown) {
        iLastX = pen.x;
        iLastY = pen.y;
        if (sc.iScroll) {
            // Small movements still count as a tap. Past kDragGap the press becomes a drag for
            // good and the entry is released, so lifting the finger will not choose it.
            if (!iDragging && std::abs(pen.x - iPressX) > kDragGap) {
                iDragging = 1;
                release();
            }
            if (iDragging) {
                // Measured from where the press began, so rounding does not build up: pressed at x
                // = 200 with the list at -50 pixels, a pen at 170 aims for -80.
                sc.iTarget = ZQX3DHudScroller::ToFixed(int64_t(pen.x - iPressX) * 65536 + iPressPos);
                sc.iMode = ZQX3DHudScroller::kFollow;
            }
        } else if ((inside ? IndexAt(pen.x) : -1) != iDownItem) {
            // Sliding off the pressed entry drops it for the rest of the touch; coming back does
            // not press it again, as iDownItem is now -1.
            release();
        }
    } else if (type == 2 && pass == 0 && iFingerDown) {
        // Set before ShowItem below, whose kFollow has to win when the chosen entry is partly
        // hidden. Otherwise the list coasts on the speed left by the last follow step.
        sc.iMode = ZQX3DHudScroller::kCoast;
        const int index = iDownItem;
        if (!iDragging && Valid(index)) {
            iItems[index]->iDown = 0;
            if (iHotCheck) {
                if (Valid(iHotItem)) iItems[iHotItem]->iChecked = 0;
                iItems[index]->iChecked = 1;
                iHotItem = index;
                ShowItem(index);
            }
            // The press is fully cleared before OnKeyUp runs, so a handler that changes the dock
            // finds no touch in progress; index keeps the entry's number for the call.
            iDownItem = -1;
            iFingerDown = 0;
            iDragging = 0;
            ZQXUIEnv* env = lpEnv ? lpEnv->lpUIEnv : nullptr;
            if (iKey && env) env->OnKeyUp(iKey, index);
        }
        release();
        iFingerDown = 0;
        iDragging = 0;
    }
    return 0;
}
