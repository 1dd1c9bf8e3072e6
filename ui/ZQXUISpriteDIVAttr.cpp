/*
 * Reads the sprite's own keys once the base item has had its turn, and turns elements of the list
 * under "items" into children. A known key gives 1 even if its value was unusable, and the old
 * setting then stays.
 */
#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSUISprite.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXUISprite.h"
#include "ZQXUIKeys.h"
#include "ZQXUISpriteDIV.h"
#include "ZQXUIValue.h"

int ZQXUISpriteDIV::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    if (ZQXUIItem::ApplyAttr(key, v, pass)) return 1;
    if (pass != 3) return 0;
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    int n = 0;
    if (key == ZQXString("sprite")) {
        if (!v.isObject()) return 1;
        JS::RootedObject obj(cx, &v.toObject());
        // A plain object describes a sprite and is turned into one first.
        if (!ZQXJSUISprite::IsSprite(cx, obj)) obj = ZQXJSUISprite::CreateBaseOnObj(cx, obj);
        // SetSprite puts iIndex back to 0, so a "frame" applied earlier gives way to it.
        if (auto sprite = zqxJSNativeOf<ZQXUISprite>(obj.get())) SetSprite(sprite);
        return 1;
    }
    if (key == ZQXString("autofree")) {
        if (zqxUIInt(cx, v, n)) iAutoFree = n;
        return 1;
    }
    if (key == ZQXString("frame")) {
        if (zqxUIInt(cx, v, n)) iIndex = n;
        return 1;
    }
    return key == ZQXString("transform") ? 1 : 0;
}

bool ZQXUISpriteDIV::ItemsOf(JSContext*, ZQXUIKeys& keys, JS::MutableHandleObject list) {
    const JS::Value items = keys.Get("items");
    if (!items.isObject()) return false;
    list.set(&items.toObject());
    return true;
}

ZQXUIItem* ZQXUISpriteDIV::MakeChild(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject element,
                                     ZQXUIKeys& keys, int, bool& more) {
    if (!v.isObject()) return nullptr;
    element.set(&v.toObject());
    // The keys are read from what ApplyCSS returns, not from the page's own object.
    element.set(ApplyCSS(cx, element));
    if (!keys.Read(element)) return nullptr;
    JS::RootedValue type(cx, keys.Get("type"));
    if (!type.isString()) return nullptr;
    return AppendBuilt(cx, zqxUIText(cx, type).ToLowerCase(), false, more);
}
