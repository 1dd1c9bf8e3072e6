#pragma once
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudScroller.h"
#include "ZQXArrays.h"

class ZQX3DHudMenuDock;

// One entry of a menu dock: a textured quad with a look per state, its own
// texture request, and the flags the dock's finger sets.
class ZQX3DHudMenuItem : public ZQXResListener {
public:
    enum { kUp = 0, kDown = 1, kChecked = 2, kDimmed = 3, kDimChecked = 4 };

    ZQX3DHudMenuDock* lpDock;
    ZQXString sId;
    int iDown = 0;
    int iChecked = 0;
    int iDisabled = 0;
    ZQX3DHudTexState iStates[5]; // up, down, checked, dimmed, dimmed and checked
    int iExState = 0;
    int iKeyCode = 0;
    int iW = 0, iH = 0; // current size, 16.16
    ZQXString sTexURL;
    ZQXResStub* lpTexStub = nullptr; // one reference and a lock while held
    ZQX3DTex* lpTexture = nullptr;

    // Every state starts at the dock's cell size, white, with an empty rectangle.
    explicit ZQX3DHudMenuItem(ZQX3DHudMenuDock* dock);
    virtual ~ZQX3DHudMenuItem();
    ZQX3DHudMenuItem(const ZQX3DHudMenuItem&) = delete;
    ZQX3DHudMenuItem& operator=(const ZQX3DHudMenuItem&) = delete;

    int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Drops the texture and its request; a non-empty URL is requested anew.
    int SetTexURL(const ZQXString& url);
    // The state shown: dimmed-and-checked, dimmed, checked, down, else up.
    int State() const;
    // side 0 folded left, 1 flat, 2 folded right; t the fold (16.16).
    void Paint(int side, int t);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
};

// A horizontal strip of menu entries drawn from their own textures, that
// scrolls with a finger like the list box, folds entries cut by its edges
// like pages, can check one entry and reports taps to the UI environment as
// key-up events carrying its "key" and the entry's index (dimmed entries
// included). Factory type "menu_dock", script class "ZQXHudMenuDock".
class ZQX3DHudMenuDock : public ZQX3DHudIconItem {
public:
    static constexpr int kDragGap = 20; // pixels a finger moves before the strip drags

    int iItemW = 0, iItemH = 0; // pixels
    int iItemAlign = 0;
    int iHotCheck = 0;
    int iHotItem = -1;
    int iKey = 0;
    int iExPosX = 0, iExPosY = 0;
    ZQXTArray<ZQX3DHudMenuItem*> iItems; // owned
    ZQXTCArray<ZQX3DHudTexState> iExStates;
    ZQX3DHudScroller iScroller;
    int iDragging = 0;
    int iFingerDown = 0;
    int iPressX = 0, iPressY = 0, iLastX = 0, iLastY = 0;
    int iDownItem = -1;
    int iPressPos = 0;

    static ZQX3DHudMenuDock* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudMenuDock(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}
    ~ZQX3DHudMenuDock() override;

    virtual int InitItems(JSContext* cx, JS::HandleObject array);
    virtual int InitExStates(JSContext* cx, JS::HandleObject array);
    // The index of the first entry with that id, or -1.
    virtual int IndexOf(const ZQXString& id);
    // The new entry's index; -1 when nothing was added. The layout stays.
    virtual int AddItem(JSContext* cx, JS::HandleObject desc);
    virtual int InsertItemAt(JSContext* cx, JS::HandleObject desc, int index);
    // Removes and frees the entry; the layout stays. 0, or -1 bad index.
    virtual int RemoveItem(int index);
    virtual int IsItemChecked(int index);
    virtual int SetItemChecked(int index, int v);
    virtual int IsItemDimmed(int index);
    virtual int SetItemDimmed(int index, int v);
    virtual int IsItemVisible(int) { return 1; }
    virtual int SetItemVisible(int, int) { return 0; }
    // The item's own show position stays reachable beside the scroll one.
    using ZQX3DHudItem::GetShowPos;
    using ZQX3DHudItem::SetShowPos;
    virtual int GetShowPos() { return 0; }
    virtual int SetShowPos(int) { return 0; }
    virtual int IsItemShowed(int) { return 0; }
    virtual int ShowItem(int index);

    int Count() const { return iItems.Num(); }
    bool Valid(int index) const { return index >= 0 && index < iItems.Num(); }
    // The dock's colour with its alpha under the layer's (16.16 alpha).
    int DrawAlpha() const;

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override;
    int Paint() override;
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    ZQX3DHudMenuItem* NewItem(JSContext* cx, JS::HandleObject desc);
    int IndexAt(int x) const;
    void DropItems();
};
