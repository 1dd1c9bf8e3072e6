#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUIDiv;

// The script class "ZQXJSUIDiv": the item methods followed by the
// division's own (border, background, pictures, alignment, clipping, key
// blocking, margins, inner ZML, element lookup, sprite pool). No
// constructor: division objects come from items.
class ZQXJSUIDiv {
public:
    static const JSClass kClass;

    // Registers the class on global for this runtime; the prototype, or null.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for div (not rooted: the division keeps it).
    static JSObject* Create(JSContext* cx, ZQXUIDiv* div);
};
