#include "ZQX3DHudCDIcon.h"
#include "ZQX3DHudJS.h"
#include "ZQX3DHudValueKit.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudCDIcon": the icon's methods, then the cool-down's.

namespace {

const JSClass kCDIconClass = ZQXJS_CLASS("ZQXHudCDIcon");

ZQX3DHudCDIcon* ThisCDIcon(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudCDIcon*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_CD_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudCDIcon, ThisCDIcon, name)

ZQX_CD_METHOD(isFull) {
    args.rval().setInt32(item->IsFull());
}
ZQX_CD_METHOD(getMode) {
    args.rval().setInt32(item->GetMode());
}
// A bad argument changes nothing.
ZQX_CD_METHOD(setCurVal) {
    int v;
    if (zqxHudFixedArg(cx, args, 0, "setCurVal", v)) item->SetCurVal(v);
}
ZQX_CD_METHOD(setValSpeed) {
    int v;
    if (zqxHudFixedArg(cx, args, 0, "setValSpeed", v)) item->SetValSpeed(v);
}
ZQX_CD_METHOD(setFullVal) {
    int v;
    if (zqxHudFixedArg(cx, args, 0, "setFullVal", v)) item->SetFullVal(v);
}
ZQX_CD_METHOD(getCurVal) {
    args.rval().setNumber(zqxHudNumber(item->GetCurVal()));
}
ZQX_CD_METHOD(getValSpeed) {
    args.rval().setNumber(zqxHudNumber(item->GetValSpeed()));
}
ZQX_CD_METHOD(getFullVal) {
    args.rval().setNumber(zqxHudNumber(item->GetFullVal()));
}

#undef ZQX_CD_METHOD

const JSFunctionSpec kCDIconFS[] = {
    JS_FN("isFull", isFull, 0, 0),           JS_FN("getMode", getMode, 0, 0),
    JS_FN("setCurVal", setCurVal, 1, 0),     JS_FN("setValSpeed", setValSpeed, 1, 0),
    JS_FN("setFullVal", setFullVal, 1, 0),   JS_FN("getCurVal", getCurVal, 0, 0),
    JS_FN("getValSpeed", getValSpeed, 0, 0), JS_FN("getFullVal", getFullVal, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudCDIcon::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kCDIconClass, &ZQX3DHudCDIcon::InitClass);
}

JSObject* ZQX3DHudCDIcon::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kCDIconClass);
    return zqxJSInitDynaClass<ZQX3DHudCDIcon>(cx, global, kCDIconClass);
}

int ZQX3DHudCDIcon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kCDIconFS);
}
