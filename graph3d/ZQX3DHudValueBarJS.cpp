#include "ZQX3DHudJS.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DHudValueBar.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudVBarItem": the icon's methods, then the bar's.

namespace {

const JSClass kBarClass = ZQXJS_CLASS("ZQXHudVBarItem");

ZQX3DHudValueBar* ThisBar(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudValueBar*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_BAR_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudValueBar, ThisBar, name)

ZQX_BAR_METHOD(unbindValue) {
    args.rval().setInt32(item->UnbindValue());
}
ZQX_BAR_METHOD(getMode) {
    args.rval().setInt32(item->GetMode());
}
// The setter's result, or -1 (nothing changed) for a bad argument.
#define ZQX_BAR_SETTER(name, call)                                                                           \
    ZQX_BAR_METHOD(name) {                                                                                   \
        int v;                                                                                               \
        args.rval().setInt32(zqxHudFixedArg(cx, args, 0, #name, v) ? item->call(v) : -1);                   \
    }
ZQX_BAR_SETTER(setValueFactor, SetValueFactor)
ZQX_BAR_SETTER(setValueSpeed, SetValueSpeed)
ZQX_BAR_SETTER(setValue, SetValue)
ZQX_BAR_SETTER(setFullValue, SetFullValue)
#undef ZQX_BAR_SETTER
ZQX_BAR_METHOD(getValueFactor) {
    args.rval().setNumber(zqxHudNumber(item->GetValueFactor()));
}
ZQX_BAR_METHOD(getValueSpeed) {
    args.rval().setNumber(zqxHudNumber(item->GetValueSpeed()));
}
ZQX_BAR_METHOD(getValue) {
    args.rval().setNumber(zqxHudNumber(item->GetValue()));
}
ZQX_BAR_METHOD(getFullValue) {
    args.rval().setNumber(zqxHudNumber(item->GetFullValue()));
}

#undef ZQX_BAR_METHOD

const JSFunctionSpec kBarFS[] = {
    JS_FN("unbindValue", unbindValue, 0, 0),       JS_FN("getMode", getMode, 0, 0),
    JS_FN("setValueFactor", setValueFactor, 1, 0), JS_FN("setValueSpeed", setValueSpeed, 1, 0),
    JS_FN("setValue", setValue, 1, 0),             JS_FN("setFullValue", setFullValue, 1, 0),
    JS_FN("getValueFactor", getValueFactor, 0, 0), JS_FN("getValueSpeed", getValueSpeed, 0, 0),
    JS_FN("getValue", getValue, 0, 0),             JS_FN("getFullValue", getFullValue, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudValueBar::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kBarClass, &ZQX3DHudValueBar::InitClass);
}

JSObject* ZQX3DHudValueBar::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kBarClass);
    return zqxJSInitDynaClass<ZQX3DHudValueBar>(cx, global, kBarClass);
}

int ZQX3DHudValueBar::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kBarFS);
}
