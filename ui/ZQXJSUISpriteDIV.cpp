#include "ZQXJSUISpriteDIV.h"

#include "ZQXJSUIItemNative.h"
#include "ZQXJSUISprite.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUISpriteDIV::kClass = ZQXJS_CLASS("ZQXJSUISpriteDiv");

// Sprite-item methods never end the script: on a freed item or a foreign
// `this` they do nothing.

namespace {

typedef bool (*SpriteBody)(JSContext* cx, JS::CallArgs& args, ZQXUISpriteDIV* item);

template <SpriteBody body> bool SpriteItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if ((item->iClassID.dwLow & 0xFFFF) != 3) return true;
    return body(cx, args, static_cast<ZQXUISpriteDIV*>(item));
}

// Integers that scripts pass as integer values; other values are converted.
bool ScriptInt(JSContext* cx, JS::HandleValue v, int& out) {
    return zqxJSIsScriptInt(v, out) || zqxUIInt(cx, v, out);
}

bool GetSprite(JSContext*, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    JSObject* obj = item->lpSprite ? item->lpSprite->GetJSObject(0) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
    return true;
}

bool SetSprite(JSContext* cx, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    if (!args.get(0).isObject()) return true;
    JS::RootedObject obj(cx, &args[0].toObject());
    if (!ZQXJSUISprite::IsSprite(cx, obj)) return true;
    item->SetSprite(ZQXJSUISprite::SpriteOf(obj));
    int n = 0;
    if (args.length() > 1 && zqxUIInt(cx, args[1], n)) item->iIndex = n;
    return true;
}

bool GetState(JSContext*, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    if (item->lpSprite)
        args.rval().setInt32(item->iState);
    else
        args.rval().setNull();
    return true;
}

bool SetState(JSContext* cx, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    int n = 0;
    if (ScriptInt(cx, args.get(0), n)) item->iState = n;
    return true;
}

bool GetIndex(JSContext*, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    if (item->lpSprite)
        args.rval().setInt32(item->iIndex);
    else
        args.rval().setNull();
    return true;
}

bool SetIndex(JSContext* cx, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    int n = 0;
    if (ScriptInt(cx, args.get(0), n)) {
        item->iIndex = n;
        item->iStayCount = 0;
    }
    return true;
}

bool SetCallback(JSContext* cx, JS::CallArgs& args, ZQXUISpriteDIV* item) {
    JS::RootedObject self(cx, args.get(1).isObject() ? &args[1].toObject() : nullptr);
    item->SetCallback(args.get(0), self);
    return true;
}

#define ZQX_SPRITE_METHODS(X)                                                                                \
    X(getSprite, GetSprite) X(setSprite, SetSprite) X(getState, GetState) X(setState, SetState)              \
    X(getIndex, GetIndex) X(setIndex, SetIndex) X(setCallback, SetCallback)

#define ZQX_SPRITE_NATIVE(name, body) ZQX_ITEM_NATIVE(name, SpriteItemBody<body>, false)
ZQX_SPRITE_METHODS(ZQX_SPRITE_NATIVE)
#undef ZQX_SPRITE_NATIVE

} // namespace

int ZQXJSUISpriteDIV::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_SPRITE_FS(name, body) JS_FN(#name, name, 0, 0),
        ZQX_SPRITE_METHODS(ZQX_SPRITE_FS)
#undef ZQX_SPRITE_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUISpriteDIV::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUISpriteDIV>(cx, global, kClass);
}

JSObject* ZQXJSUISpriteDIV::Create(JSContext* cx, ZQXUISpriteDIV* item) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, item);
}
