#include <js/Array.h>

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
        if (ZQXUISprite* sprite = obj ? ZQXJSUISprite::SpriteOf(obj) : nullptr) SetSprite(sprite);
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
    JS::RootedValue items(cx, keys->Get("items")), v(cx), prop(cx);
    JS::RootedObject arr(cx), element(cx);
    bool isArray = false;
    uint32_t n = 0;
    if (items.isObject()) {
        arr = &items.toObject();
        if (!JS::IsArrayObject(cx, arr, &isArray) || (isArray && !JS::GetArrayLength(cx, arr, &n)))
            zqxJSReportPending(cx);
    }
    for (uint32_t i = 0; isArray && i < n; ++i) {
        if (zqxJSReadStopped(cx)) return 0;
        if (!JS_GetElement(cx, arr, i, &v)) zqxJSReportPending(cx);
        if (!v.isObject()) continue;
        element = &v.toObject();
        ApplyCSS(cx, element);
        ZQXUIKeys childKeys(cx);
        if (!childKeys.Read(element)) continue;
        prop = childKeys.Get("type");
        if (!prop.isString()) continue;
        if (zqxJSReadStopped(cx) || !ZQXNesting::Take("items")) return 0;
        ZQXUIItem* child = lpEnv->CreateItemByType(zqxUIText(cx, prop).ToLowerCase());
        if (!child) continue;
        if (AppendChild(child) != 0) { // too deep: neither it nor its items are built
            child->Release();
            continue;
        }
        child->ApplyFrom(element, childKeys);
        prop = childKeys.Get("onLoad");
        if (prop.isObject() && JS_ObjectIsFunction(&prop.toObject()) && !zqxJSReadStopped(cx)) {
            JS::RootedObject self(cx, child->GetJSObject(1));
            JS::RootedValue ignored(cx);
            zqxJSCall(cx, self, prop, JS::HandleValueArray::empty(), &ignored);
        }
        child->Release();
    }
    return 0;
}
