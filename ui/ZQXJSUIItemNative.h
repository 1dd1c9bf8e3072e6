#pragma once
// Plumbing shared by the natives of the UI item bindings.
#include <jsapi.h>

#include "ZQXJSFail.h"
#include "ZQXJSUIItem.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"

// The body of an item method: runs with a live item (held for the call).
// It returns false only with an exception pending (zqxJSFail).
typedef bool (*ZQXItemBody)(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item);

// A native over body: a freed item raises an error when failWhenFreed is
// set and lets the script go on otherwise; a foreign `this` does nothing.
template <ZQXItemBody body, bool failWhenFreed>
bool zqxItemNative(JSContext* cx, unsigned argc, JS::Value* vp, const char* name) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIItem* item = nullptr;
    switch (ZQXJSUIItem::ThisItem(cx, args, item)) {
    case ZQXJSUIItem::kFreed:
        return failWhenFreed ? zqxJSFail(cx, name, "its item was removed") : true;
    case ZQXJSUIItem::kForeign:
        return true;
    case ZQXJSUIItem::kItem:
        break;
    }
    ZQXRef<ZQXUIItem> hold = zqxProtect(item); // the method's script may drop the item
    return body(cx, args, item);
}

// Defines the native `name` over a body.
#define ZQX_ITEM_NATIVE(name, body, failWhenFreed)                                                           \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        return zqxItemNative<body, failWhenFreed>(cx, argc, vp, #name);                                      \
    }

// Values handed back to scripts.
void zqxSetItemResult(JS::CallArgs& args, ZQXUIItem* item); // its script object, or null
bool zqxSetTextResult(JSContext* cx, JS::CallArgs& args, const ZQXString& text);
bool zqxSetRectResult(JSContext* cx, JS::CallArgs& args, const ZQXRect& r);
// An array whose elements 0 to 3 can be read, as four integers.
bool zqxReadFourInts(JSContext* cx, JS::HandleValue v, ZQXRect& out);
// The argument as an integer; def when absent or not convertible.
int zqxArgInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int def = 0);
bool zqxIsArray(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out);

// The item natives, in the order of the shared method table.
#define ZQX_UI_ITEM_METHODS(X)                                                                               \
    X(getW) X(setW) X(getH) X(setH) X(getAutoW) X(setAutoW) X(getAutoH) X(setAutoH) X(getMaxW) X(setMaxW)      \
    X(getMinW) X(setMinW) X(getMaxH) X(setMaxH) X(getMinH) X(setMinH) X(getX) X(setX) X(getY) X(setY)          \
    X(getId) X(setId) X(getName) X(setName) X(getDisplay) X(setDisplay) X(getSelectable) X(setSelectable)      \
    X(getFocused) X(setFocused) X(appendChild) X(removeChild) X(getFather) X(getFirstChild) X(insertBefore)    \
    X(getPre) X(getNext) X(getSpaces) X(setSpaces) X(getOutter) X(setOutter) X(getOnClick) X(setOnClick)       \
    X(getClientW) X(setClientW) X(getClientH) X(setClientH) X(getRotate) X(setRotate) X(getOpacity)            \
    X(setOpacity) X(layout) X(getPage) X(genPageURL) X(genAppURL) X(client2Screen) X(screen2Client)             \
    X(local2Screen) X(screen2Local) X(getHCellAlign) X(setHCellAlign) X(getVCellAlign) X(setVCellAlign)        \
    X(getYSort) X(setYSort) X(applyCSS)

namespace zqxjsitem {
#define ZQX_DECLARE_NATIVE(name) bool name(JSContext* cx, unsigned argc, JS::Value* vp);
ZQX_UI_ITEM_METHODS(ZQX_DECLARE_NATIVE)
#undef ZQX_DECLARE_NATIVE
} // namespace zqxjsitem
