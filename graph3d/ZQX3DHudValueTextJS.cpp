#include "ZQX3DHudJS.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DHudValueText.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudValue": the textured item's methods, then the value's.

namespace {

const JSClass kValueClass = ZQXJS_CLASS("ZQXHudValue");

ZQX3DHudValueText* ThisValue(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudValueText*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_VALUE_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudValueText, ThisValue, name)

ZQX_VALUE_METHOD(getValue) {
    args.rval().setNumber(zqxHudNumber(item->GetValue()));
}
ZQX_VALUE_METHOD(setValue) {
    int v;
    if (zqxHudFixedArg(cx, args, 0, "setValue", v)) item->SetValue(v); // a bad argument changes nothing
}

#undef ZQX_VALUE_METHOD

const JSFunctionSpec kValueFS[] = {
    JS_FN("getValue", getValue, 0, 0),
    JS_FN("setValue", setValue, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudValueText::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kValueClass, &ZQX3DHudValueText::InitClass);
}

JSObject* ZQX3DHudValueText::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kValueClass);
    return zqxJSInitDynaClass<ZQX3DHudValueText>(cx, global, kValueClass);
}

int ZQX3DHudValueText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kValueFS);
}
