#pragma once
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudScroller.h"
#include "ZQXArrays.h"

// One entry of a list box: its HUD item (one reference), its state flags,
// and its eased drawing size and alpha.
struct ZQX3DHudLBoxItem {
    int iDown = 0;
    int iChecked = 0;
    int iDisabled = 0; // non-zero: dimmed, takes no press
    int iSize = 65536;
    int iAlpha = 65536;
    int iStateSize[4] = {0, 0, 0, 0};  // up, down, checked, dimmed; 0: the list box's
    int iStateAlpha[4] = {0, 0, 0, 0};
    ZQX3DHudItem* lpItem = nullptr;
};

// A scrolling row or column of entries, each a HUD item made by the factory
// from a description and drawn in a fixed-size cell. A finger drags the list
// (it follows, coasts and snaps), presses, cancels and clicks entries, which
// reach scripts as key events of the UI environment carrying the list box's
// "key" and the entry's index. Entries ease their size and alpha towards
// their state's; cells cut by the box's edges fade or fold. Two optional
// side icons pulse while more entries lie before or after the visible ones.
// Factory type "listbox", script class "ZQXHudListBox".
class ZQX3DHudListBox : public ZQX3DHudIconItem {
public:
    enum { kUp = 0, kDown = 1, kChecked = 2, kDimmed = 3 };
    static constexpr int kDragStart = 21; // pixels along the axis before a scrolling list drags

    ZQXTArray<ZQX3DHudLBoxItem*> iItems;
    ZQX3DHudScroller iScroller;
    int iItemW = 0, iItemH = 0; // pixels
    int iStateSize[4] = {65536, 58982, 72089, 65536};
    int iStateAlpha[4] = {65536, 49152, 65536, 65536};
    int iHotCheck = 0;
    int iItemAlign = 0;
    int iHotItem = -1;  // checked index (-1 none)
    int iShowAlign = 1; // 0 leading, 1 centred, 2 trailing (vertical lists)
    int iShowFx = 2;    // cut cells: 0 as they are, 1 faded, 2 folded and faded
    int iMoveGap = 20;
    int iSubEvent = 0;
    bool bToldNoCell = false; // NameMissingCell has spoken
    int iArrange = 0;   // 0 vertical, 1 horizontal
    int iKey = 0;
    int iAudioGroup = 0;
    ZQXResStub* lpAudioStub = nullptr; // locked and referenced while held
    // Touch state.
    int iFingerDown = 0;
    int iPressX = 0, iPressY = 0, iLastX = 0, iLastY = 0;
    int iPressPos = 0;
    int iDownItem = -1;
    int iDragging = 0;
    ZQX3DHudItem* lpSideIcons[2] = {nullptr, nullptr}; // one reference each

    static ZQX3DHudListBox* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudListBox(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}
    ~ZQX3DHudListBox() override;
    int NestHeight() const override;

    // ---- Entries ----
    // Appends an entry for each object element the factory makes an item of.
    virtual int InitItems(JSContext* cx, JS::HandleObject array);
    // The new entry's index, or -1 when the factory makes nothing.
    virtual int AddItem(JSContext* cx, JS::HandleObject desc);
    // At index 0 .. count; -1 when nothing was inserted. The checked and
    // pressed indexes are not shifted.
    virtual int InsertItemAt(JSContext* cx, JS::HandleObject desc, int index);
    virtual int RemoveItem(int index);
    virtual int AddItems(JSContext* cx, JS::HandleObject array);
    // Inserts every element, at index, index + 1, ...
    virtual int InsertItemsAt(JSContext* cx, JS::HandleObject array, int index);
    virtual int ClearItems();
    // The item's own show position stays reachable beside the scroll one.
    using ZQX3DHudItem::GetShowPos;
    using ZQX3DHudItem::SetShowPos;
    virtual int GetShowPos() { return 0; }
    virtual int SetShowPos(int) { return 0; }
    virtual int IsItemShowed(int) { return 0; }
    virtual int ShowItem(int index);
    virtual int ShowItems(int first, int count);
    // The HUD item of the first entry with that id, or null.
    virtual ZQX3DHudItem* IndexOf(const ZQXString& id);
    virtual ZQX3DHudItem* ItemAt(int index);
    virtual int GetDownItemId() { return iDownItem; }
    virtual int GetCheckItemId() { return iHotItem; }
    virtual int SetCheckItemId(int index);
    // which 0: more entries before, 1: more after; -1 for another which.
    virtual int SetSideIcon(int which, ZQX3DHudItem* icon);
    virtual ZQX3DHudItem* GetSideIcon(int which);
    // 1 enabled, 0 disabled, -1 bad index.
    virtual int IsItemEnable(int index);
    // Stores v as the entry's disabled flag: 1 dims it. 0, or -1 bad index.
    virtual int SetItemEnable(int index, int v);
    // An entry's override (0 unset), or for an index outside the list the
    // list box's value; 0 for an unknown state.
    virtual int GetItemStateSize(int index, int state);
    virtual int SetItemStateSize(int index, int state, int value);
    virtual int GetItemStateAlpha(int index, int state);
    virtual int SetItemStateAlpha(int index, int state, int value);
    // Plays the loaded click sound at volume 256 in the sound group.
    void PlayAudio(int index);

    int Count() const { return iItems.Num(); }
    bool Valid(int index) const { return index >= 0 && index < iItems.Num(); }
    // Cell size and extent along the arrangement's axis, in pixels.
    int Cell() const { return iArrange ? iItemW : iItemH; }
    int Extent() const { return (iArrange ? iW : iH) >> 16; }
    // Redoes the layout of the entries.
    void Layout();
    // Logs once that entries without a cell size along the axis are not
    // drawn, naming the missing key and the call that made them.
    void NameMissingCell();

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override;
    int Paint() override;
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    // The entries' origin: the box's top-left corner from its anchor point (16.16).
    void Origin(int& x0, int& y0) const;
    void PaintItem(int x0, int y0, int index);
    // Offers a touch to one entry's item, (px, py) the pen from the box's top-left.
    void SendTouchToItem(int index, int event, int px, int py, int pass);
    void SendTouchToAll(int event, int px, int py, int pass);
    // The entry under the pen's coordinate along the axis, or -1.
    int IndexAt(int along) const;
    // Clears the pressed entry's down flag and reports the cancel.
    void CancelPress();
    void KeyEvent(int kind, int index); // 0 down, 1 up, 2 repeat; only with a key
    void DropSound();
    void DropItems();
    ZQX3DHudItem* MakeEntryItem(JSContext* cx, JS::HandleObject desc);
    int InsertEntry(ZQX3DHudItem* item, int index);
    // Releases the entry's item and deletes the entry.
    void DropEntry(ZQX3DHudLBoxItem* entry);
};
