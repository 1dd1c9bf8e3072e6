#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUIItem;

// The script methods every UI item shares ("getW" ... "applyCSS"). Each
// item binding puts them first on its prototype (SetupDynaPSandFS of this
// class, then its own), and registers its class record here so that item
// methods and item arguments recognise its objects.
//
// A method called on an object whose item has been freed does nothing; the
// geometry, tree, identity, display and focus methods then end the running
// script (failure without an exception), the others let it go on.
class ZQXJSUIItem {
public:
    enum ThisKind { kItem, kFreed, kForeign };

    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // Makes the objects of clasp UI item objects (their native is a
    // ZQXUIItem*). Registering twice is harmless.
    static void RegisterClass(const JSClass* clasp);
    // The item behind obj when obj is a UI item object whose item is alive.
    static ZQXUIItem* ItemOf(JSObject* obj);
    static ZQXUIItem* ItemOf(JS::HandleValue v);
    // What the call's `this` is: an item (item set), a UI item object whose
    // item was freed, or anything else (a prototype included).
    static ThisKind ThisItem(JSContext* cx, const JS::CallArgs& args, ZQXUIItem*& item);
    // A new UI item object of clasp for item: its prototype, the native,
    // and "zqx" holding the global object.
    static JSObject* NewItemObject(JSContext* cx, const JSClass& clasp, ZQXUIItem* item);
};
