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
        if (!ZQXJSUISprite::IsSprite(cx, obj)) obj = ZQXJSUISprite::CreateBaseOnObj(cx, obj);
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

int ZQXUISpriteDIV::ApplyFrom(JS::HandleObject obj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return 0;
    ZQXRef<ZQXUISpriteDIV> hold = zqxProtect(this); // children's callbacks run script
    ZQXNesting::Read read;
    ZQXUIKeys local(cx);
    ZQXUIKeys* keys = KeysOf(cx, obj, local);
    if (!keys) return 0;
    ApplyKeys(*keys);
    JS::RootedValue items(cx, keys->Get("items")), prop(cx);
    JS::RootedObject element(cx);
    if (!items.isObject()) return 0;
    JS::RootedObject arr(cx, &items.toObject());
    zqxJSEachElement(cx, arr, {"items", ZQXNesting::kMostItems}, [&](uint32_t, JS::HandleValue v) {
        if (!v.isObject()) return true;
        element = &v.toObject();
        element = ApplyCSS(cx, element);
        ZQXUIKeys childKeys(cx);
        if (!childKeys.Read(element)) return true;
        prop = childKeys.Get("type");
        if (!prop.isString()) return true;
        if (zqxJSReadStopped(cx) || !ZQXNesting::Take("items")) return false;
        ZQXUIItem* child = lpEnv->CreateItemByType(zqxUIText(cx, prop).ToLowerCase());
        if (!child) return true;
        if (AppendChild(child) != 0) { // too deep: neither it nor its items are built
            child->Release();
            return true;
        }
        child->ApplyFrom(element, childKeys);
        prop = childKeys.Get("onLoad");
        if (zqxJSIsHandler(prop) && !zqxJSReadStopped(cx)) {
            JS::RootedObject self(cx, child->GetJSObject(1));
            JS::RootedValue ignored(cx);
            zqxJSCall(cx, self, prop, JS::HandleValueArray::empty(), &ignored);
        }
        child->Release();
        return true;
    });
    return 0;
}
