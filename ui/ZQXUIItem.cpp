/*
 * Keeps the state an item shares with its env and father: whether it shows, takes clicks or has
 * the focus, and which script object answers for it. The setters for these compare old and new
 * state and pass on only a change that matters, so writing such a field directly can leave the
 * others out of step. Page, root and visibility are found by walking up lpFather, and script
 * handlers are reached by name through CallScript.
 */
#include "ZQXUIItem.h"

#include "ZQXGenUIEnv.h"
#include "ZQXUIDiv.h"
#include "ZQXUIPage.h"

ZQXUIItem::ZQXUIItem(ZQXGenUIEnv* env) : lpEnv(env) {}

ZQXUIItem::~ZQXUIItem() = default;

void ZQXUIItem::Free() {
    // The focus holds no reference: an item going away takes it along.
    if (lpEnv->lpFocusItem == this) lpEnv->lpFocusItem = nullptr;
    // onFree runs while relations and children are still in place, and before the reference to the
    // script object is dropped.
    if (iJSObject.Get()) {
        CallScript("onFree", JS::HandleValueArray::empty());
        iJSObject.Reset();
    }
    iQDIndex = -1;
    ClearRelation();
    while (lpFirstChild)
        RemoveChild(lpFirstChild);
}

int ZQXUIItem::Reset() {
    iMaxSize = ZQXPoint(kUnbounded, kUnbounded);
    iAutoW = iAutoH = iAutoX = iAutoY = 1;
    iCellHAlign = -1;
    iCellVAlign = 2;
    // Setters are used here so that the env hears of a lost click registration or focus. The auto
    // flags are already 1, so an item coming back from none makes its father lay out again.
    SetDisplay(1);
    SetCanSelect(0);
    SetHasOnClick(0);
    SetFocused(0);
    iTreeMode = 0;
    dwFlags = 0;
    iSpaces = ZQXRect();
    iOutter = ZQXRect();
    iFocusMode = 0;
    return 0;
}

int ZQXUIItem::SetDisplay(const ZQXString& s) {
    if (s.StartWith(ZQX_T("n"))) return SetDisplay(DISPLAY_NONE);
    if (s.StartWith(ZQX_T("h"))) return SetDisplay(DISPLAY_HIDDEN);
    return SetDisplay(DISPLAY_SHOWN);
}

int ZQXUIItem::SetDisplay(int v) {
    const int old = iDisplay;
    if (v == DISPLAY_HIDDEN || v == DISPLAY_NONE) {
        iDisplay = v;
        iVisible = 0;
    } else {
        iDisplay = DISPLAY_SHOWN;
        iVisible = 1;
    }
    const bool placeChanged = (old == DISPLAY_SHOWN && iDisplay == DISPLAY_NONE) ||
                              (old == DISPLAY_NONE && iDisplay == DISPLAY_SHOWN);
    if (placeChanged && lpFather) {
        ZQXPoint fc;
        lpFather->GetClientSize(fc);
        // An item placed by hand matters only if an auto-sized father is too small for it: at x
        // 80, 30 wide with 5 of right space, it needs 115, so a client width of 100 brings a new
        // layout.
        if (iAutoX || iAutoY || (lpFather->iAutoW && fc.w < iPos.x + iSize.w + iSpaces.right) ||
            (lpFather->iAutoH && fc.h < iPos.y + iSize.h + iSpaces.bottom))
            lpFather->Layout(nullptr, 1, 1);
    }
    if (!iVisible) {
        ZQXUIItem* focus = lpEnv->GetFocusItem();
        if (focus && Contains(focus)) focus->SetFocused(0);
        ZQXUIItem* top = lpEnv->GetTopPage();
        ZQXUIItem* block = lpEnv->GetKeyBlockDiv();
        if ((top && Contains(top)) || (block && Contains(block))) lpEnv->SeekTopUI();
    }
    return 0;
}

ZQXString ZQXUIItem::GetDisplayStr() {
    if (iDisplay == DISPLAY_HIDDEN) return ZQXString("hidden");
    if (iDisplay == DISPLAY_NONE) return ZQXString("none");
    return ZQXString();
}

int ZQXUIItem::GetUIVisible() {
    if (!iVisible) return 0;
    if (lpFather) return lpFather->GetUIVisible();
    // A tree that does not hang from the env's root page counts as invisible, even if each item in
    // it is shown.
    return static_cast<ZQXUIItem*>(lpEnv->GetRootPage()) == this ? 1 : 0;
}

int ZQXUIItem::SetCanSelect(int v) {
    if (v == iCanSelect) return 0;
    // Both flags share one registration: with select and onclick both on, clearing one keeps the
    // item registered until the other goes too.
    const bool was = iCanSelect || iHasOnClick;
    iCanSelect = v;
    const bool is = iCanSelect || iHasOnClick;
    if (is != was) return is ? lpEnv->AddClickItem(this) : lpEnv->RemoveClickItem(this);
    return 0;
}

int ZQXUIItem::SetHasOnClick(int v) {
    if (v == iHasOnClick) return 0;
    const bool was = iCanSelect || iHasOnClick;
    iHasOnClick = v;
    const bool is = iCanSelect || iHasOnClick;
    if (is != was) return is ? lpEnv->AddClickItem(this) : lpEnv->RemoveClickItem(this);
    return 0;
}

int ZQXUIItem::SetFocused(int v) {
    if (v == iFocused) return 0;
    if (v) return lpEnv->FocusItem(this);
    return lpEnv->UnfocusItem(this, nullptr);
}

int ZQXUIItem::SetId(const ZQXString& s) {
    sId = s;
    return 0;
}

int ZQXUIItem::SetName(const ZQXString& s) {
    sName = s;
    return 0;
}

ZQXUIPage* ZQXUIItem::GetPage() {
    for (ZQXUIItem* p = this; p; p = p->lpFather)
        if (p->IsPage()) return static_cast<ZQXUIPage*>(p);
    return nullptr;
}

ZQXString ZQXUIItem::GenPageURL(const ZQXString& url) {
    ZQXUIPage* page = GetPage();
    return page ? page->GenURL(url) : ZQXString();
}

JSObject* ZQXUIItem::GetJSObject(int) {
    return nullptr;
}

ZQXUIItem* ZQXUIItem::GetRoot() {
    ZQXUIItem* p = this;
    while (p->lpFather)
        p = p->lpFather;
    return p;
}

int ZQXUIItem::CallScript(const char* name, const JS::HandleValueArray& args, int create,
                          JS::MutableHandleValue rval) {
    // Set first, so that every early return leaves the caller a defined value.
    rval.setUndefined();
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    JS::RootedObject obj(cx, GetJSObject(create));
    if (!obj) return -1;
    JS::RootedValue f(cx);
    // The read may run a getter that throws; the exception is reported here and the caller just
    // sees -1.
    if (!JS_GetProperty(cx, obj, name, &f)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (!f.isObject() || !JS::IsCallable(&f.toObject())) return -1;
    return zqxJSCall(cx, obj, f, args, rval);
}

int ZQXUIItem::CallScript(const char* name, const JS::HandleValueArray& args, int create) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    JS::RootedValue ignored(cx);
    return CallScript(name, args, create, &ignored);
}
