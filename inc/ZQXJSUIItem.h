#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"

// The script methods every UI item shares ("getW" ... "applyCSS"). Each
// item binding puts them first on its prototype (SetupDynaPSandFS of this
// class, then its own), and registers its class record here so that item
// methods and item arguments recognise its objects.
//
// A method called on an object whose item has been freed does nothing; the
// geometry, tree, identity, display and focus methods then raise the script
// error "<method>: its item was removed", the others let the script go on.
// The item kinds' own methods all go on.
class ZQXJSUIItem {
public:
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // Makes the objects of clasp UI item objects (their native is a
    // ZQXUIItem*). Registering twice is harmless.
    static void RegisterClass(const JSClass* clasp);
    // Whether obj, which has no live item, is a UI item object whose item
    // was freed (a prototype never had one).
    static bool IsFreedItem(JSContext* cx, JSObject& obj);
    // A new UI item object of clasp for item: its prototype, the native,
    // and "zqx" holding the global object.
    static JSObject* NewItemObject(JSContext* cx, const JSClass& clasp, ZQXUIItem* item);

    // Results: the item's script object (made when needed) or null; a new
    // array [left, top, right, bottom].
    static void PutItem(const JS::CallArgs& args, ZQXUIItem* item);
    static void PutRect(JSContext* cx, const JS::CallArgs& args, const ZQXRect& r);
    // Argument i as an array whose elements 0 to 3 convert to integers;
    // false (out untouched) for anything else.
    static bool ArgRect(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXRect& out);

private:
    // The item behind obj when obj is a UI item object whose item is alive.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the item for the call.
    friend struct ZQXJSUIItemTraits;
    static ZQXUIItem* ItemOf(JSObject* obj);
};

// An item is held for the call: a handler the method runs may remove it.
// An item whose "onFree" handler is running (its count already 0) still
// answers its handler's calls, without being revived.
struct ZQXJSUIItemHold {
    ZQXRef<ZQXUIItem> ref;
    static ZQXJSUIItemHold Protect(ZQXUIItem* item) { return {zqxProtect(item)}; }
    explicit operator bool() const { return true; }
};

struct ZQXJSUIItemTraits {
    using Hold = ZQXJSUIItemHold;
    static constexpr ZQXJSFreed kFreed = ZQXJSFreed::kFail;
    static const char* FreedWhy(JSContext* cx, JSObject& obj) {
        return ZQXJSUIItem::IsFreedItem(cx, obj) ? "its item was removed" : nullptr;
    }

protected:
    friend class ZQXJSTraitsFrom;
    static ZQXUIItem* From(JSObject& obj) { return ZQXJSUIItem::ItemOf(&obj); }
};
ZQXJS_TRAITS(ZQXUIItem, ZQXJSUIItemTraits);

// The item methods' rows, in the order of the shared table: sizes and
// places, identity and tree, client size to opacity, layout to styles.
namespace zqxjsitem {
extern const JSFunctionSpec kSizeFS[];
extern const JSFunctionSpec kTreeFS[];
extern const JSFunctionSpec kClientFS[];
extern const JSFunctionSpec kPlaceFS[];
} // namespace zqxjsitem
