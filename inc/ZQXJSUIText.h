#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUIText;

// The script class "ZQXJSUIText": the item methods followed by the text's
// own (colours, flash, outline, shadow, font, text, wrap, spacing). No
// constructor: text objects come from items. The input binding appends its
// methods to these.
class ZQXJSUIText {
public:
    static const JSClass kClass;

    // Registers the class on global for this runtime; the prototype, or null.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for text (not rooted: the item keeps it).
    static JSObject* Create(JSContext* cx, ZQXUIText* text);
};
