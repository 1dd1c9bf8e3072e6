#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUIInput;

// The script class "ZQXJSUIInput": the text item's methods followed by
// "startInput" and "stopInput". No constructor: input objects come from
// items.
class ZQXJSUIInput {
public:
    static const JSClass kClass;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for input (not rooted: the item keeps it).
    static JSObject* Create(JSContext* cx, ZQXUIInput* input);
};
