#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUISpriteDIV;

// The script class "ZQXJSUISpriteDiv": the item methods followed by the
// sprite item's own (sprite, state, index, callback). No constructor:
// sprite-item objects come from items.
class ZQXJSUISpriteDIV {
public:
    static const JSClass kClass;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for item (not rooted: the item keeps it).
    static JSObject* Create(JSContext* cx, ZQXUISpriteDIV* item);
};
