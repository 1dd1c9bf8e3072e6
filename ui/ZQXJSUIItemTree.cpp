/*
 * Natives for what an item is and where it stands in the tree: identity, display, selection and
 * focus, parent, children and neighbours, the two four-sided boxes and the click handler.
 * Navigation answers with script objects through PutItem, so a missing neighbour is null. The
 * boxes travel as arrays through PutRect and ArgRect. The click handler is kept as a property of
 * the script object, while the native item is told only whether it is a function.
 */
#include <js/Conversions.h>

#include "ZQXJSConvert.h"
#include "ZQXJSFail.h"
#include "ZQXJSUIItem.h"

// Identity, display, selection, focus, tree navigation and editing, spaces
// and the click handler. On a freed item all but "setOnClick" raise an
// error.

namespace {

typedef ZQXUIItem Item;

ZQXJS_METHOD(Item, getId) {
    zqxJSPutText(cx, args, self->GetId());
}

ZQXJS_METHOD(Item, setId) {
    // The count is checked so that setId() without an argument does not replace the id.
    if (args.length() > 0) self->SetId(zqxJSArgText(cx, args, 0));
}

ZQXJS_METHOD(Item, getName) {
    zqxJSPutText(cx, args, self->GetName());
}

ZQXJS_METHOD(Item, setName) {
    if (args.length() > 0) self->SetName(zqxJSArgText(cx, args, 0));
}

ZQXJS_METHOD(Item, getDisplay) {
    zqxJSPutText(cx, args, self->GetDisplayStr());
}

ZQXJS_METHOD(Item, setDisplay) {
    int n = 0;
    ZQXString word;
    // The text form is tried first, so a word reaches the overload of SetDisplay that takes text
    // and only other values are tried as an integer. A value that is neither leaves the display
    // unchanged.
    if (zqxJSArgStringIf(cx, args, 0, word))
        self->SetDisplay(word);
    else if (zqxJSArgIntIf(cx, args, 0, n))
        self->SetDisplay(n);
}

ZQXJS_METHOD(Item, getSelectable) {
    // Scripts get a number here, not a boolean, so a strict comparison with true fails.
    args.rval().setInt32(self->IsCanSelect());
}

ZQXJS_METHOD(Item, setSelectable) {
    // A missing argument must not be taken for false, which would switch selection off.
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetCanSelect(zqxJSArgTruth(args, 0) ? 1 : 0);
}

ZQXJS_METHOD(Item, getFocused) {
    args.rval().setInt32(self->GetFocused());
}

ZQXJS_METHOD(Item, setFocused) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetFocused(zqxJSArgTruth(args, 0) ? 1 : 0);
}

// An argument that is not a UI item object is ignored.
ZQXJS_METHOD(Item, appendChild) {
    if (auto child = zqxJSNativeArg<ZQXUIItem>(args, 0)) args.rval().setInt32(self->AppendChild(child));
}

ZQXJS_METHOD(Item, removeChild) {
    if (auto child = zqxJSNativeArg<ZQXUIItem>(args, 0)) args.rval().setInt32(self->RemoveChild(child));
}

ZQXJS_METHOD(Item, insertBefore) {
    // Only the first argument is required to be a UI item. Without a usable second one,
    // InsertBefore gets a null reference item.
    if (auto child = zqxJSNativeArg<ZQXUIItem>(args, 0))
        args.rval().setInt32(self->InsertBefore(child, zqxJSNativeArg<ZQXUIItem>(args, 1)));
}

ZQXJS_METHOD(Item, getFather) {
    ZQXJSUIItem::PutItem(args, self->GetFather());
}

ZQXJS_METHOD(Item, getFirstChild) {
    ZQXJSUIItem::PutItem(args, self->FirstChild());
}

ZQXJS_METHOD(Item, getPre) {
    ZQXJSUIItem::PutItem(args, self->GetPreItem());
}

ZQXJS_METHOD(Item, getNext) {
    ZQXJSUIItem::PutItem(args, self->GetNextItem());
}

ZQXJS_METHOD(Item, getSpaces) {
    ZQXRect r;
    self->GetSpaces(r);
    // The array is a new one on each call, so changing its elements has no effect on the item
    // until it is passed to setSpaces.
    ZQXJSUIItem::PutRect(cx, args, r);
}

ZQXJS_METHOD(Item, getOutter) {
    ZQXRect r;
    self->GetOutter(r);
    ZQXJSUIItem::PutRect(cx, args, r);
}

// The setters of the four-sided boxes fail on anything but an array of four
// integers.
bool SetBox(JSContext* cx, const JS::CallArgs& args, Item* item, bool outter) {
    ZQXRect r;
    // The rectangle is complete before a setter runs, so a bad array raises the error with the
    // item's box untouched. The flag picks both the setter and the method name in the message.
    if (!ZQXJSUIItem::ArgRect(cx, args, 0, r))
        return zqxJSFail(cx, outter ? "setOutter" : "setSpaces", "wants an array of four integers");
    if (outter)
        item->SetOutter(r);
    else
        item->SetSpaces(r);
    return true;
}

bool setSpaces(JSContext* cx, unsigned argc, JS::Value* vp) {
    // The body returns a bool, unlike those of the plain methods, so that the failure from SetBox
    // gets back to the engine.
    return zqxJSWith<Item>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Item* item) {
        return SetBox(cx, args, item, false);
    });
}

bool setOutter(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Item>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Item* item) {
        return SetBox(cx, args, item, true);
    });
}

ZQXJS_METHOD(Item, getOnClick) {
    // toObject() requires an object. That holds because the body runs only after `this` has been
    // matched to an item.
    JS::RootedObject obj(cx, &args.thisv().toObject());
    if (!JS_GetProperty(cx, obj, "onClick", args.rval())) {
        zqxJSReportPending(cx);
        // The script goes on after a failed read, so it is given a definite undefined.
        args.rval().setUndefined();
    }
}

ZQXJS_METHOD_FREED(Item, setOnClick, ZQXJSFreed::kNothing) {
    if (args.length() < 1) return;
    JS::RootedObject obj(cx, &args.thisv().toObject());
    // Permanent but not read-only: scripts cannot delete the property, yet a later setOnClick can
    // still replace its value.
    if (!JS_DefineProperty(cx, obj, "onClick", zqxJSArgValue(args, 0), JSPROP_ENUMERATE | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    const bool isFunction = zqxJSArgFunction(args, 0) != nullptr;
    // A value that is not a function, such as null, is stored as well but clears the flag. That is
    // how a script removes its handler.
    self->SetHasOnClick(isFunction ? 1 : 0);
}

} // namespace

namespace zqxjsitem {

const JSFunctionSpec kTreeFS[] = {
    ZQXJS_FN("getId", getId),
    ZQXJS_FN("setId", setId),
    ZQXJS_FN("getName", getName),
    ZQXJS_FN("setName", setName),
    ZQXJS_FN("getDisplay", getDisplay),
    ZQXJS_FN("setDisplay", setDisplay),
    ZQXJS_FN("getSelectable", getSelectable),
    ZQXJS_FN("setSelectable", setSelectable),
    ZQXJS_FN("getFocused", getFocused),
    ZQXJS_FN("setFocused", setFocused),
    ZQXJS_FN("appendChild", appendChild),
    ZQXJS_FN("removeChild", removeChild),
    ZQXJS_FN("getFather", getFather),
    ZQXJS_FN("getFirstChild", getFirstChild),
    ZQXJS_FN("insertBefore", insertBefore),
    ZQXJS_FN("getPre", getPre),
    ZQXJS_FN("getNext", getNext),
    ZQXJS_FN("getSpaces", getSpaces),
    ZQXJS_FN("setSpaces", setSpaces),
    ZQXJS_FN("getOutter", getOutter),
    ZQXJS_FN("setOutter", setOutter),
    ZQXJS_FN("getOnClick", getOnClick),
    ZQXJS_FN("setOnClick", setOnClick),
    JS_FS_END,
};

} // namespace zqxjsitem
