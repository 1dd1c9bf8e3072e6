/*
 * Keeps a scrolling list of HUD items that script fills from descriptions, and updates it each
 * frame. Each entry record owns one reference to its item, while iScroller holds the position and
 * target that showing, drawing and touch share. A new item comes from MakeEntryItem, which may run
 * script, and goes in through InsertEntry; a removed one leaves iItems before DropEntry releases
 * it, so handlers never find a dying entry in the list. Adding, inserting, removing and clearing
 * then lay the scroller out again, because its range depends on the count and the cell size.
 */
#include "ZQX3DHudListBox.h"

#include <js/Array.h>

#include <algorithm>

#include "ZQX3DEnv.h"
#include "ZQX3DHudSound.h"
#include "ZQX3DJSHandler.h"
#include "ZQXDebug.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIEnv.h"

// Entries, description, layout and the frame update of the list box.

ZQX3DHudListBox* ZQX3DHudListBox::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudListBox(layer);
}

ZQX3DHudListBox::~ZQX3DHudListBox() {
    DropItems();
    DropSound();
}

void ZQX3DHudListBox::Free() {
    DropItems();
    DropSound();
    ZQX3DHudIconItem::Free();
}

void ZQX3DHudListBox::DropItems() {
    // Detach first: an item's "onFree" handler may call back into the list.
    ZQXTArray<ZQX3DHudLBoxItem*> items;
    for (int i = 0; i < iItems.Num(); ++i) items.AddItem(iItems[i]);
    iItems.Remove(0, iItems.Num());
    for (int i = 0; i < items.Num(); ++i) DropEntry(items[i]);
    for (ZQX3DHudItem*& icon : lpSideIcons)
        zqxRefAssign<ZQX3DHudItem>(icon, nullptr);
}

// ---- Sound ----

void ZQX3DHudListBox::DropSound() {
    zqxHudDropSound(lpEnv, lpAudioStub, this);
}

int ZQX3DHudListBox::OnResError(ZQXResStub* stub, unsigned long param) {
    // Without the null test, a failure reported with no stub would match a list that has no sound.
    // The base class hears of the failure in either case.
    if (stub && stub == lpAudioStub) DropSound();
    return ZQX3DHudIconItem::OnResError(stub, param);
}

// The entry's index is ignored: all entries share the list's one sound and audio group.
void ZQX3DHudListBox::PlayAudio(int) {
    zqxHudPlaySound(lpEnv, lpAudioStub, iAudioGroup);
}

void ZQX3DHudListBox::KeyEvent(int kind, int index) {
    ZQXUIEnv* env = lpEnv ? lpEnv->lpUIEnv : nullptr;
    // A key of 0 means the list sends no key events at all.
    if (!iKey || !env) return;
    // The touch code sends 0 for a press, 1 for a release or cancel and 2 for a click, so a click
    // arrives as OnKeyRepeat with the entry's index.
    if (kind == 0)
        env->OnKeyDown(iKey, index);
    else if (kind == 1)
        env->OnKeyUp(iKey, index);
    else
        env->OnKeyRepeat(iKey, index);
}

// ---- Entries ----

ZQX3DHudItem* ZQX3DHudListBox::MakeEntryItem(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return nullptr;
    ZQXNesting::Read read; // an entry added alone is a call of its own
    ZQXNesting::Level level("line_items"); // an entry's description may hold entries in turn
    // The tests run from left to right, so an entry refused for its depth or by a stopped read is
    // not counted by Take.
    if (level.Refused() || zqxJSReadStopped(cx) || !ZQXNesting::Take("line_items")) return nullptr;
    JS::RootedObject clone(cx, zqxCloneJSObj(cx, desc, 0)); // the caller's description stays whole
    ZQX3DHudItem* item = clone ? ZQX3DHudItem::CreateItem(lpLayer, cx, clone) : nullptr;
    // A stopped read keeps nothing it was building (nor walks it to check).
    if (item && (zqxJSRunEnded(cx) || !NestFits(item, "line_items"))) { // the walks over entries recurse too
        item->Release();
        return nullptr;
    }
    return item;
}

// Takes over the caller's reference to the item; DropEntry gives it back. The index must already
// lie between 0 and the count, and the caller must lay out afterwards.
int ZQX3DHudListBox::InsertEntry(ZQX3DHudItem* item, int index) {
    auto* entry = new ZQX3DHudLBoxItem;
    entry->lpItem = item;
    item->lpHolder = this;
    return iItems.InsertItem(index, entry);
}

// Call this only once the entry is out of iItems: Release may run an "onFree" handler that walks
// the list.
void ZQX3DHudListBox::DropEntry(ZQX3DHudLBoxItem* entry) {
    if (ZQX3DHudItem* item = entry->lpItem) {
        // The item may outlive the list through other references, so its back pointer must go; a
        // holder set since by someone else is left alone.
        if (item->lpHolder == this) item->lpHolder = nullptr;
        item->Release();
    }
    delete entry;
}

int ZQX3DHudListBox::NestHeight() const {
    // The list's own level is taken off here and put back at the end, so that entries compete with
    // the base's children on equal terms. With a base height of 2 and an entry of height 3, max(1,
    // 3) + 1 gives 4.
    int most = ZQX3DHudIconItem::NestHeight() - 1;
    for (int i = 0; i < iItems.Num(); ++i)
        if (const ZQX3DHudItem* item = iItems[i]->lpItem) most = std::max(most, item->NestHeight());
    return most + 1;
}

int ZQX3DHudListBox::InitItems(JSContext* cx, JS::HandleObject array) {
    if (!cx || !array) return 0;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) {
        // The count is read after the item is made, so the entry still goes to the end if its
        // creation ran script that changed the list. A description that yields no item is skipped,
        // and the caller does the layout.
        if (ZQX3DHudItem* item = MakeEntryItem(cx, desc)) InsertEntry(item, iItems.Num());
    }, "line_items");
    return 0;
}

int ZQX3DHudListBox::AddItem(JSContext* cx, JS::HandleObject desc) {
    return InsertItemAt(cx, desc, iItems.Num());
}

int ZQX3DHudListBox::InsertItemAt(JSContext* cx, JS::HandleObject desc, int index) {
    // An index equal to the count is allowed and appends, which is what AddItem relies on.
    if (index < 0 || index > iItems.Num()) return -1;
    ZQX3DHudItem* item = MakeEntryItem(cx, desc);
    if (!item) return -1;
    // The factory may have run script that changed the list.
    if (index > iItems.Num()) index = iItems.Num();
    const int at = InsertEntry(item, index);
    Layout();
    return at;
}

int ZQX3DHudListBox::RemoveItem(int index) {
    if (!Valid(index)) return 0;
    ZQX3DHudLBoxItem* entry = iItems[index];
    iItems.Remove(index, 1);
    // Layout comes before the release, so a handler run by DropEntry sees the shorter list with
    // its scroll range already settled.
    Layout();
    DropEntry(entry);
    return 0;
}

namespace {

bool IsArray(JSContext* cx, JS::HandleObject obj) {
    bool array = false;
    // A failed check leaves an exception pending, which is reported here; the answer then stays
    // false, as it does for a null object.
    if (obj && !JS::IsArrayObject(cx, obj, &array)) zqxJSReportPending(cx);
    return array;
}

} // namespace

int ZQX3DHudListBox::AddItems(JSContext* cx, JS::HandleObject array) {
    if (!cx || !IsArray(cx, array)) return -1;
    ZQXNesting::Read read; // the list's own layout line belongs to the call too
    InitItems(cx, array);
    Layout();
    return 0;
}

int ZQX3DHudListBox::InsertItemsAt(JSContext* cx, JS::HandleObject array, int index) {
    if (!cx || !IsArray(cx, array)) return -1;
    ZQXNesting::Read read; // the entries and theirs are one call: one total
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) {
        // The index moves on only after a success, which keeps the order without gaps: with A, a
        // bad description and C inserted at 2, A lands at 2 and C at 3.
        if (InsertItemAt(cx, desc, index) >= 0) ++index;
    }, "list box items");
    return 0;
}

// Detaches the entries first, as DropItems does, but keeps the side icons and lays out the empty
// list before any item is released.
int ZQX3DHudListBox::ClearItems() {
    ZQXTArray<ZQX3DHudLBoxItem*> items;
    for (int i = 0; i < iItems.Num(); ++i) items.AddItem(iItems[i]);
    iItems.Remove(0, iItems.Num());
    Layout();
    for (int i = 0; i < items.Num(); ++i) DropEntry(items[i]);
    return 0;
}

// Returns the item itself, not its position: the first one whose id matches, or null.
ZQX3DHudItem* ZQX3DHudListBox::IndexOf(const ZQXString& id) {
    for (int i = 0; i < iItems.Num(); ++i)
        if (iItems[i]->lpItem && iItems[i]->lpItem->GetId() == id) return iItems[i]->lpItem;
    return nullptr;
}

ZQX3DHudItem* ZQX3DHudListBox::ItemAt(int index) {
    return Valid(index) ? iItems[index]->lpItem : nullptr;
}

int ZQX3DHudListBox::SetCheckItemId(int index) {
    if (iHotCheck && Valid(iHotItem)) iItems[iHotItem]->iChecked = 0;
    // Stored even when no such entry exists, so -1 leaves nothing checked. The old entry had to be
    // unchecked above, while iHotItem still named it.
    iHotItem = index;
    if (iHotCheck && Valid(index)) iItems[index]->iChecked = 1;
    return 0;
}

int ZQX3DHudListBox::SetSideIcon(int which, ZQX3DHudItem* icon) {
    if (which != 0 && which != 1) return -1;
    zqxRefAssign(lpSideIcons[which], icon);
    return 0;
}

ZQX3DHudItem* ZQX3DHudListBox::GetSideIcon(int which) {
    return which == 0 || which == 1 ? lpSideIcons[which] : nullptr;
}

// There are three answers: 1 for enabled, 0 for disabled and -1 for no such entry, so a plain
// non-zero test is not enough.
int ZQX3DHudListBox::IsItemEnable(int index) {
    if (!Valid(index)) return -1;
    return iItems[index]->iDisabled ? 0 : 1;
}

int ZQX3DHudListBox::SetItemEnable(int index, int v) {
    if (!Valid(index)) return -1;
    iItems[index]->iDisabled = v;
    return 0;
}

namespace {

bool ValidState(int state) {
    return state >= 0 && state < 4;
}

} // namespace

int ZQX3DHudListBox::GetItemStateSize(int index, int state) {
    if (!ValidState(state)) return 0;
    // An index outside the list reads the list's default. An entry's own 0 comes back as 0,
    // although drawing then uses the list's value in its place.
    return Valid(index) ? iItems[index]->iStateSize[state] : iStateSize[state];
}

int ZQX3DHudListBox::SetItemStateSize(int index, int state, int value) {
    if (Valid(index) && ValidState(state)) iItems[index]->iStateSize[state] = value;
    return 0;
}

int ZQX3DHudListBox::GetItemStateAlpha(int index, int state) {
    if (!ValidState(state)) return 0;
    return Valid(index) ? iItems[index]->iStateAlpha[state] : iStateAlpha[state];
}

int ZQX3DHudListBox::SetItemStateAlpha(int index, int state, int value) {
    if (Valid(index) && ValidState(state)) iItems[index]->iStateAlpha[state] = value;
    return 0;
}

// ---- Showing entries ----

int ZQX3DHudListBox::ShowItem(int index) {
    const int n = iItems.Num(), cell = Cell();
    if (n == 0 || cell <= 0) return 0;
    index = index < 0 ? 0 : index >= n ? n - 1 : index;
    // Positions are 16.16 pixels, widened to 64 bits because a long list's offset can pass the int
    // range.
    const int64_t c = int64_t(index) * cell * 65536, s = int64_t(cell) * 65536;
    const int64_t extent = int64_t(Extent()) * 65536;
    ZQX3DHudScroller& sc = iScroller;
    // An entry's top edge lies at c + iTarget. With cells of 20 in a box of 50, entry 3 starts at
    // 60, so the target becomes 50 - 20 - 60 = -30 and the entry fills 30 to 50. An entry already
    // in full view changes neither target nor mode.
    if (c + sc.iTarget < 0) {
        sc.iTarget = ZQX3DHudScroller::ToFixed(-c);
        sc.iMode = ZQX3DHudScroller::kFollow;
    } else if (extent - (c + sc.iTarget) < s) {
        sc.iTarget = ZQX3DHudScroller::ToFixed(extent - s - c);
        sc.iMode = ZQX3DHudScroller::kFollow;
    }
    return 0;
}

int ZQX3DHudListBox::ShowItems(int first, int count) {
    const int n = iItems.Num(), cell = Cell();
    if (n == 0 || cell <= 0) return 0;
    int last = first + count - 1;
    first = first < 0 ? 0 : first >= n ? n - 1 : first;
    // The last index is clamped after the first, so a count of 0 or less still shows one entry.
    last = last < first ? first : last >= n ? n - 1 : last;
    const int64_t s = int64_t(cell) * 65536, extent = int64_t(Extent()) * 65536;
    // The end is exclusive. Entries 2 to 4 with cells of 20 span 40 to 100; in a box of 70 the
    // target becomes -30, which puts them at 10 to 70.
    const int64_t top = first * s, end = (last + 1) * s;
    ZQX3DHudScroller& sc = iScroller;
    if (top + sc.iTarget < 0)
        sc.iTarget = ZQX3DHudScroller::ToFixed(-top);
    else if (end + sc.iTarget > extent)
        sc.iTarget = ZQX3DHudScroller::ToFixed(extent - end);
    sc.iMode = ZQX3DHudScroller::kFollow;
    return 0;
}

// ---- Description and layout ----

void ZQX3DHudListBox::Layout() {
    // A horizontal list passes 1 here, so show_align matters only to a vertical one.
    iScroller.Layout(iItems.Num(), Extent(), Cell(), iArrange ? 1 : iShowAlign);
    NameMissingCell();
}

void ZQX3DHudListBox::NameMissingCell() {
    if (bToldNoCell || iItems.Num() == 0 || Cell() > 0) return;
    // Set before the FirstLine test, so a list kept quiet in this call stays quiet later too.
    bToldNoCell = true;
    const char* key = iArrange ? "item_w" : "item_h";
    // One call may build thousands of nested list boxes: the first says so.
    if (!ZQXNesting::FirstLine(key)) return;
    ZQX_DPF(1, "List box \"%S\": no %s (a %s list's cell size), so its entries are not drawn%s", GetId(), key,
            iArrange ? "horizontal" : "vertical", ZQXScriptPlace::Suffix(key).c_str());
}

int ZQX3DHudListBox::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    static const char* const kInts[] = {"arrange", "item_align", "show_align", "show_fx", "item_w",  "item_h",
                                        "hot_check", "hot_item", "key",       "move_gap", "sub_event"};
    int* const ints[] = {&iArrange, &iItemAlign, &iShowAlign, &iShowFx, &iItemW,   &iItemH,
                         &iHotCheck, &iHotItem,  &iKey,       &iMoveGap, &iSubEvent};
    // The two arrays are paired by position: a new key needs its field at the same place in ints,
    // and its name in kConsumed below.
    for (int i = 0; i < int(sizeof kInts / sizeof *kInts); ++i) zqxGetInt32Property(cx, obj, ZQXString(kInts[i]), *ints[i]);
    iItemW = ZQX3DHudScroller::CellPixels(iItemW);
    iItemH = ZQX3DHudScroller::CellPixels(iItemH);
    static const char* const kStates[] = {"up", "down", "check", "dimmed"};
    static const int kOrder[] = {kUp, kDown, kChecked, kDimmed};
    // kOrder maps the script's state names to the indexes of the state arrays, so the two tables
    // must keep the same order.
    for (int i = 0; i < 4; ++i)
        zqxGetFixedProperty(cx, obj, ZQXString("item_alpha_") + ZQXString(kStates[i]), iStateAlpha[kOrder[i]]);
    for (int i = 0; i < 4; ++i)
        zqxGetFixedProperty(cx, obj, ZQXString("item_size_") + ZQXString(kStates[i]), iStateSize[kOrder[i]]);
    JS::RootedValue lines(cx);
    if (!JS_GetProperty(cx, obj, "line_items", &lines)) zqxJSReportPending(cx);
    // A value that is not an object becomes null, which IsArray turns down, so the list simply
    // gets no entries.
    JS::RootedObject list(cx, lines.isObject() ? &lines.toObject() : nullptr);
    if (IsArray(cx, list)) InitItems(cx, list);
    zqxGetInt32Property(cx, obj, ZQXString("audio_group"), iAudioGroup);
    ZQXString audio;
    if (zqxGetStringProperty(cx, obj, ZQXString("audio"), audio) == 0) zqxHudLoadSound(lpEnv, lpAudioStub, audio, this);
    static const char* const kConsumed[] = {
        "arrange",         "item_align",      "show_align",       "show_fx",         "item_w",
        "item_h",          "hot_check",       "hot_item",         "key",             "move_gap",
        "sub_event",       "item_alpha_up",   "item_alpha_down",  "item_alpha_check", "item_alpha_dimmed",
        "item_size_up",    "item_size_down",  "item_size_check",  "item_size_dimmed", "line_items",
        "audio_group",     "audio"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    // Has to follow the reading of the cell size, the direction and the entries, since it takes
    // all three.
    iScroller.LayoutFresh(iItems.Num(), Extent(), Cell(), iArrange ? 1 : iShowAlign);
    NameMissingCell();
    // hot_item was read before the entries existed, so its check mark can be set only now.
    if (iHotCheck && Valid(iHotItem)) iItems[iHotItem]->iChecked = 1;
    return 0;
}

// ---- Frame update ----

int ZQX3DHudListBox::Update() {
    // An entry's update may run script that changes the list (or removes
    // the entry itself): walk by index, each entry held while it updates.
    for (int i = 0; i < iItems.Num(); ++i)
        if (ZQX3DHudItem* item = iItems[i]->lpItem) {
            ZQXRef<ZQX3DHudItem> hold = zqxProtect(item); // its handlers may remove the entry
            item->Update();
        }
    ZQX3DHudScroller& sc = iScroller;
    sc.Step(Cell(), iItemAlign, iFingerDown);
    const bool fading = iAnimating && iKind != 0;
    if (!sc.iScroll || iFingerDown) {
        for (ZQX3DHudItem* icon : lpSideIcons)
            if (icon) icon->SetDisplay(0);
    } else if (iDisplay && !fading) {
        // Each side icon shows only while the position is at least one pixel (kOne) away from its
        // end of the range, so a list resting at an end hides that end's icon.
        const int show[2] = {sc.iPos <= sc.iMax - kOne, sc.iPos >= sc.iMin + kOne};
        for (int i = 0; i < 2; ++i)
            if (ZQX3DHudItem* icon = lpSideIcons[i]) {
                icon->SetDisplay(show[i]);
                icon->SetFlash(2, 32678);
            }
    }
    UpdateAni();
    return UpdateChildren();
}
