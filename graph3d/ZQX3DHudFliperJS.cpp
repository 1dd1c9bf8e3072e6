#include "ZQX3DHudFliper.h"
#include "ZQX3DHudJS.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudFliper": the key's methods, then the fliper's.

namespace {

const JSClass kFliperClass = ZQXJS_CLASS("ZQXHudFliper");

ZQX3DHudFliper* ThisFliper(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudFliper*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_FLIPER_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudFliper, ThisFliper, name)

ZQX_FLIPER_METHOD(setSubKeyItem) {
    ZQX3DHudItem* key = args.length() > 1 && args[1].isObject() ? ZQX3DHudItem::ItemOf(&args[1].toObject()) : nullptr;
    // Only key items are driven as keys.
    item->SetSubKeyItem(zqx3DIntArg(cx, args, 0), dynamic_cast<ZQX3DHudKeyItem*>(key));
    args.rval().setNull();
}
ZQX_FLIPER_METHOD(gSubKeyItem) {
    ZQX3DHudKeyItem* key = item->GSubKeyItem(zqx3DIntArg(cx, args, 0));
    zqx3DSetObjectResult(args, key ? key->GetJSObject(1) : nullptr);
}
ZQX_FLIPER_METHOD(setMinDelta) {
    item->SetMinDelta(zqx3DIntArg(cx, args, 0));
}
ZQX_FLIPER_METHOD(getMinDelta) {
    args.rval().setInt32(item->GetMinDelta());
}

#undef ZQX_FLIPER_METHOD

const JSFunctionSpec kFliperFS[] = {
    JS_FN("setSubKeyItem", setSubKeyItem, 2, 0), JS_FN("gSubKeyItem", gSubKeyItem, 1, 0),
    JS_FN("setMinDelta", setMinDelta, 1, 0),     JS_FN("getMinDelta", getMinDelta, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudFliper::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kFliperClass, &ZQX3DHudFliper::InitClass);
}

JSObject* ZQX3DHudFliper::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kFliperClass);
    return zqxJSInitDynaClass<ZQX3DHudFliper>(cx, global, kFliperClass);
}

int ZQX3DHudFliper::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudKeyItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kFliperFS);
}
