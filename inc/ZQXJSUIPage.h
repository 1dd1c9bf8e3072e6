#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUIPage;

// The script class "ZQXUIPage": the item and division methods followed by
// the page's own (location, navigation, URL resolution and completion,
// cookies and session, page mode, scrolling, styles, item creation, the
// focused item). No constructor: page objects come from pages.
class ZQXJSUIPage {
public:
    static const JSClass kClass;

    // Registers the class on global for this runtime; the prototype, or null.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for page (not rooted: the page keeps it).
    static JSObject* Create(JSContext* cx, ZQXUIPage* page);
};
