#pragma once
#include <jsapi.h>

#include "ZQXJSBinding.h"
#include "ZQXUISprite.h"

// The constructible script class "UISprite". Its object owns one reference
// of its sprite (dropped by the finalizer); the sprite's back pointer to the
// object is weak and follows the object when the collector moves it. The
// prototype carries the program commands STOP ... NOTIFY as read-only,
// permanent, enumerable integers.
class ZQXJSUISprite {
public:
    static const JSClass kClass;

    // Registers the class and its constants on global; the prototype, or null.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // True when obj is a "UISprite" object.
    static bool IsSprite(JSContext* cx, JS::HandleObject obj);
    // A new "UISprite" built from description (its only constructor
    // argument), or null (reported).
    static JSObject* CreateBaseOnObj(JSContext* cx, JS::HandleObject description);

private:
    // The sprite of a "UISprite" object; null for other objects and for one
    // made without arguments.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQXUISprite* SpriteOf(JSObject* obj);
};
// A sprite stays alive while its object does: a call cannot free it.
ZQXJS_TRAITS(ZQXUISprite, ZQXJSOfTraits<ZQXUISprite, &ZQXJSUISprite::SpriteOf, ZQXRef<ZQXUISprite>>);
