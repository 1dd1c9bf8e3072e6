/*
 * Lets scripts read and change a UI item that shows a sprite. ZQXJS_METHOD hands each body the
 * native item as self along with cx and args, and the bodies then work on the item's fields or
 * pass a sprite or callback on to it. The method table goes on top of the base item's own set, and
 * Create makes the script object for a native item that already exists.
 */
#include "ZQXJSUISpriteDIV.h"

#include "ZQXJSConvert.h"
#include "ZQXJSUIItem.h"
#include "ZQXJSUISprite.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"

const JSClass ZQXJSUISpriteDIV::kClass = ZQXJS_CLASS("ZQXJSUISpriteDiv");

// Sprite-item methods never end the script: on a freed item or a foreign
// `this` they do nothing.
ZQXJS_TRAITS(ZQXUISpriteDIV, ZQXJSDerivedTraits<ZQXUISpriteDIV, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUISpriteDIV SpriteItem;

ZQXJS_METHOD(SpriteItem, getSprite) {
    JSObject* obj = self->lpSprite ? self->lpSprite->GetJSObject(0) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

// A first argument that is missing, null or not a UISprite returns early, so the current sprite
// and index both stay; null does not remove a sprite.
ZQXJS_METHOD(SpriteItem, setSprite) {
    JS::RootedObject obj(cx, zqxJSArgObject(args, 0));
    if (!obj) return;
    if (!ZQXJSUISprite::IsSprite(cx, obj)) return;
    self->SetSprite(zqxJSNativeArg<ZQXUISprite>(args, 0));
    int n = 0;
    // Written after SetSprite, so a given index has the last word over whatever SetSprite leaves
    // in iIndex.
    if (args.length() > 1 && zqxJSArgIntIf(cx, args, 1, n)) self->iIndex = n;
}

// State and index read null without a sprite.
ZQXJS_METHOD(SpriteItem, getState) {
    if (self->lpSprite)
        args.rval().setInt32(self->iState);
    else
        args.rval().setNull();
}

ZQXJS_METHOD(SpriteItem, setState) {
    int n = 0;
    if (zqxJSArgIntIf(cx, args, 0, n)) self->iState = n;
}

ZQXJS_METHOD(SpriteItem, getIndex) {
    if (self->lpSprite)
        args.rval().setInt32(self->iIndex);
    else
        args.rval().setNull();
}

ZQXJS_METHOD(SpriteItem, setIndex) {
    int n = 0;
    if (zqxJSArgIntIf(cx, args, 0, n)) {
        self->iIndex = n;
        // The count restarts with each index set here, even when it is the index the item already
        // had.
        self->iStayCount = 0;
    }
}

ZQXJS_METHOD(SpriteItem, setCallback) {
    JS::RootedObject thisObj(cx, zqxJSArgObject(args, 1));
    self->SetCallback(zqxJSArgValue(args, 0), thisObj);
}

const JSFunctionSpec kSpriteItemFS[] = {
    ZQXJS_FN("getSprite", getSprite),
    ZQXJS_FN("setSprite", setSprite),
    ZQXJS_FN("getState", getState),
    ZQXJS_FN("setState", setState),
    ZQXJS_FN("getIndex", getIndex),
    ZQXJS_FN("setIndex", setIndex),
    ZQXJS_FN("setCallback", setCallback),
    JS_FS_END,
};

} // namespace

int ZQXJSUISpriteDIV::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kSpriteItemFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUISpriteDIV, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUISpriteDIV::Create(JSContext* cx, ZQXUISpriteDIV* item) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, item);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUISpriteDIV, ZQXUISpriteDIV, ZQXJSUISpriteDIV::kClass);
