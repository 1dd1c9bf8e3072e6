/*
 * Implements a page: a division that fills the screen, carries up to two focus images and can load
 * its content from a URL. When it stops being the top UI it remembers the item that had focus, and
 * gives the focus back on its return. The remembered item and the focus image stubs are held by
 * reference, and both Free and Reset let them go.
 */
#include "ZQXUIPage.h"

#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXJSUIPage.h"
#include "ZQXPageTextRead.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXUIValue.h"
#include <js/Array.h>

ZQXUIPage* ZQXUIPage::Create(ZQXGenUIEnv* env) {
    return new ZQXUIPage(env);
}

ZQXUIPage::ZQXUIPage(ZQXGenUIEnv* env) : ZQXUIDiv(env) {
    iClassID.dwLow = 5;
    iClip = 1;
    lpFont = env->GetFont(0, 0, 16);
}

ZQXUIPage::~ZQXUIPage() {
    // Free clears the pointers it releases, so running it again finds nothing of the page's own
    // left to release.
    ZQXUIPage::Free();
}

// Every request of the page is withdrawn first, so no file or resource
// callback reaches a page that is gone.
void ZQXUIPage::Free() {
    CancelRequests();
    if (lpDomain) {
        lpDomain->Release();
        lpDomain = nullptr;
    }
    DropFocusImage(0);
    DropFocusImage(1);
    if (lpOldHotItem) {
        lpOldHotItem->Release();
        lpOldHotItem = nullptr;
    }
    ZQXUIDiv::Free();
}

void ZQXUIPage::DropFocusImage(int which) {
    // A reference to the slot, so that clearing it below empties the member. The request is
    // cancelled first, while the stub is still held.
    ZQXResStub*& stub = lpFocusStub[which];
    if (stub) {
        stub->Cancel(this, 0);
        if (ZQXResLib* lib = lpEnv->GetEngine()->GetResLib()) lib->UnlockRes(stub);
        stub->Release();
        stub = nullptr;
    }
    // Emptied even without a stub, so that SetFocusFrame does not take the same URL for one
    // already in place.
    sFocusURL[which].Empty();
}

JSObject* ZQXUIPage::GetJSObject(int create) {
    // The script object is made on first demand; without a script context, or if creation fails,
    // the answer is null.
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUIPage::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

int ZQXUIPage::Reset() {
    ZQXUIDiv::Reset();
    DropFocusImage(0);
    DropFocusImage(1);
    if (lpOldHotItem) {
        lpOldHotItem->Release();
        lpOldHotItem = nullptr;
    }
    iFocusSize = iFocusOuter = ZQXRect();
    iLastFocus = ZQXPoint();
    SetSize(lpEnv->iScreenSize.w, lpEnv->iScreenSize.h);
    iPos = iTgtPos = ZQXPoint();
    iScrolling = 0;
    iPageMode = MODE_UI;
    iLoaded = 0;
    return 0;
}

int ZQXUIPage::SetInnerItems(JS::HandleObject arr, int noLayout) {
    // Position and scroll target go back to the origin together before the new items are built, so
    // the old content's scrolling does not carry over.
    iLastFocus = iTgtPos = iPos = ZQXPoint();
    return ZQXUIDiv::SetInnerItems(arr, noLayout);
}

int ZQXUIPage::SetPageMode(int mode) {
    iPageMode = mode;
    lpEnv->SeekTopUI();
    return 0;
}

int ZQXUIPage::SetOldHotItem(ZQXUIItem* item) {
    zqxRefAssign(lpOldHotItem, item);
    return 0;
}

int ZQXUIPage::OnTopUI(int on) {
    if (JSContext* cx = lpEnv->GetJSCX()) {
        JS::RootedValueArray<1> argv(cx);
        argv[0].setInt32(on ? 1 : 0);
        CallScript("onTopUI", argv);
    }
    // Read after the script call, which may itself have moved the focus.
    ZQXUIItem* focus = lpEnv->GetFocusItem();
    if (!on) {
        if (focus && Contains(focus)) {
            // Remembered before the focus is taken away, so the page already holds its reference
            // when UnfocusItem runs.
            SetOldHotItem(focus);
            lpEnv->UnfocusItem(focus, nullptr);
        }
        return 0;
    }
    ZQXUIItem* item = lpOldHotItem;
    // The field's reference passes to the local variable, which releases it at the end. With the
    // field already empty, a new item remembered during FocusItem is not overwritten.
    lpOldHotItem = nullptr;
    if (!item) return 0;
    // The item may have been taken out of the page or hidden meanwhile. It gets the focus back if
    // it is still inside and it and all its ancestors are visible.
    bool shown = Contains(item) && item->iVisible;
    for (ZQXUIItem* f = item->lpFather; shown && f; f = f->lpFather)
        shown = f->iVisible != 0;
    if (shown) lpEnv->FocusItem(item);
    item->Release();
    return 0;
}

int ZQXUIPage::SetFocusFrame(int which, const ZQXString& url, const ZQXRect& size, unsigned long flags, int param) {
    // An unchanged URL leaves everything as it is, iFocusSize included.
    if (which < 0 || which > 1 || url == sFocusURL[which]) return 0;
    DropFocusImage(which);
    sFocusURL[which] = url;
    // An empty URL just removes the image, as the old one was dropped above.
    if (url.Len()) {
        sFocusURL[which] = GenPageURL(url);
        ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
        ZQXResStub* stub = lib ? lib->LoadRes(sFocusURL[which], this, flags, 0, 0, static_cast<unsigned long>(param))
                               : nullptr;
        if (stub) {
            // The lock and the reference taken here are the ones DropFocusImage gives back.
            lib->LockRes(stub);
            zqxRefAssign(lpFocusStub[which], stub);
        }
    }
    iFocusSize = size;
    return 0;
}

namespace {

bool Word(const ZQXString& key, const char* w) {
    return key == ZQXString(w);
}

// A URL string, or [URL, flags, param].
bool ReadImageArg(JSContext* cx, JS::HandleValue v, ZQXString& url, unsigned long& flags, int& param) {
    flags = 0;
    param = 0;
    if (v.isString()) {
        url = zqxUIText(cx, v);
        return true;
    }
    if (!v.isObject()) return false;
    JS::RootedObject arr(cx, &v.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, arr, &isArray) || !isArray) {
        zqxJSReportPending(cx);
        return false;
    }
    uint32_t n = 0;
    zqxJSListLength(cx, arr, n);
    JS::RootedValue e(cx);
    if (n > 0 && JS_GetElement(cx, arr, 0, &e)) url = zqxUIText(cx, e);
    int i = 0;
    // An entry that is absent or does not convert keeps its default: a URL followed by 2 gives
    // flags 2 and param 0. An empty array still succeeds, with an empty URL.
    if (n > 1 && JS_GetElement(cx, arr, 1, &e) && zqxUIInt(cx, e, i)) flags = static_cast<unsigned long>(i);
    if (n > 2 && JS_GetElement(cx, arr, 2, &e) && zqxUIInt(cx, e, i)) param = i;
    zqxJSReportPending(cx);
    return true;
}

bool ReadRect(JSContext* cx, JS::HandleValue v, ZQXRect& r) {
    if (!v.isObject()) return false;
    JS::RootedObject arr(cx, &v.toObject());
    // Gathered apart from r, so a failure at the third number leaves the caller's rectangle
    // untouched.
    int four[4] = {0, 0, 0, 0};
    JS::RootedValue e(cx);
    for (uint32_t i = 0; i < 4; ++i)
        if (!JS_GetElement(cx, arr, i, &e) || !zqxUIInt(cx, e, four[i])) {
            zqxJSReportPending(cx);
            return false;
        }
    r = ZQXRect(four[0], four[1], four[2], four[3]);
    return true;
}

} // namespace

int ZQXUIPage::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    // The base class's answer is what gets returned, whether or not the page used the key too.
    const int base = ZQXUIDiv::ApplyAttr(key, v, pass);
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return base;
    // Sizes are read in pass 1 and images loaded in pass 2, so the size is known whatever order
    // the keys stand in.
    if (pass == 1) {
        if (Word(key, "focus_size")) ReadRect(cx, v, iFocusSize);
        if (Word(key, "focus_outer")) ReadRect(cx, v, iFocusOuter);
    } else if (pass == 2) {
        const int which = Word(key, "focus_image") ? 0 : Word(key, "focus_image2") ? 1 : -1;
        ZQXString url;
        unsigned long flags = 0;
        int param = 0;
        if (which >= 0 && ReadImageArg(cx, v, url, flags, param)) {
            // SetFocusFrame writes its size argument to iFocusSize; handing back the current value
            // keeps what pass 1 read.
            const ZQXRect size = iFocusSize;
            SetFocusFrame(which, url, size, flags, param);
        }
        if (Word(key, "page_mode")) {
            // Case is folded and the first letter decides: "Dialog" gives MODE_DIALOG. Other
            // words, and values that are not strings, give MODE_UI.
            const ZQXString mode = v.isString() ? zqxUIText(cx, v).ToLowerCase() : ZQXString();
            iPageMode = mode.StartWith(ZQXString("p"))   ? MODE_PAGE
                        : mode.StartWith(ZQXString("d")) ? MODE_DIALOG
                        : mode.StartWith(ZQXString("h")) ? MODE_HOVER
                                                         : MODE_UI;
        }
    }
    return base;
}

void ZQXUIPage::ApplyURLOf(JS::HandleObject obj) {
    // Set before anything is read, so a description without a usable URL counts as loaded too.
    iLoaded = 1;
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return;
    JS::RootedValue url(cx);
    if (!JS_GetProperty(cx, obj, "url", &url)) {
        zqxJSReportPending(cx);
        return;
    }
    if (url.isString()) {
        LoadPage(zqxUIText(cx, url), 4, 0, nullptr, 0);
        return;
    }
    if (!url.isObject()) return;
    JS::RootedObject arr(cx, &url.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, arr, &isArray) || !isArray) {
        zqxJSReportPending(cx);
        return;
    }
    uint32_t n = 0;
    zqxJSListLength(cx, arr, n);
    JS::RootedValue e(cx);
    if (n < 1 || !JS_GetElement(cx, arr, 0, &e) || !e.isString()) return;
    const ZQXString target = zqxUIText(cx, e);
    // In the array form, a second entry of false passes 4 to LoadPage, as a plain string does;
    // true or a missing entry passes 0. So a URL with false and 3 loads with 4 and version 3.
    bool check = true;
    int version = 0;
    if (n > 1 && JS_GetElement(cx, arr, 1, &e) && !e.isUndefined()) check = JS::ToBoolean(e);
    if (n > 2 && JS_GetElement(cx, arr, 2, &e) && !zqxUIInt(cx, e, version)) version = 0;
    zqxJSReportPending(cx);
    LoadPage(target, check ? 0 : 4, version, nullptr, 0);
}
