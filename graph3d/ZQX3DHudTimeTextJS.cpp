#include "ZQX3DHudJS.h"
#include "ZQX3DHudTimeText.h"
#include "ZQX3DHudValueKit.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudTime": the textured item's methods, then the clock's,
// all with integer arguments and results.

namespace {

const JSClass kTimeClass = ZQXJS_CLASS("ZQXHudTime");

ZQX3DHudTimeText* ThisTime(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudTimeText*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_TIME_GETTER(name, call)                                                                          \
    ZQX_HUD_METHOD(ZQX3DHudTimeText, ThisTime, name) {                                                       \
        args.rval().setInt32(item->call());                                                                  \
    }
// The setter's result, or -1 (nothing changed) for a bad argument.
#define ZQX_TIME_SETTER(name, call)                                                                          \
    ZQX_HUD_METHOD(ZQX3DHudTimeText, ThisTime, name) {                                                       \
        int v;                                                                                               \
        args.rval().setInt32(zqxHudIntArg(cx, args, 0, #name, v) ? item->call(v) : -1);                     \
    }

ZQX_TIME_GETTER(isCountDown, IsCountDown)
ZQX_TIME_SETTER(setCountDown, SetCountDown)
ZQX_TIME_GETTER(hasMSec, HasMSec)
ZQX_TIME_SETTER(setShowMSec, SetShowMSec)
ZQX_TIME_GETTER(hasHour, HasHour)
ZQX_TIME_SETTER(setShowHour, SetShowHour)
ZQX_TIME_GETTER(getTime, GetTime)
ZQX_TIME_SETTER(setTime, SetTime)
ZQX_TIME_GETTER(isPaused, IsPaused)
ZQX_TIME_SETTER(setPause, SetPause)
ZQX_TIME_GETTER(isTimeByFrame, IsTimeByFrame)
ZQX_TIME_SETTER(setTimeByFrame, SetTimeByFrame)
ZQX_TIME_GETTER(getTimeMark, GetTimeMark)
ZQX_TIME_SETTER(setTimeMark, SetTimeMark)

#undef ZQX_TIME_GETTER
#undef ZQX_TIME_SETTER

const JSFunctionSpec kTimeFS[] = {
    JS_FN("isCountDown", isCountDown, 0, 0),     JS_FN("setCountDown", setCountDown, 1, 0),
    JS_FN("hasMSec", hasMSec, 0, 0),             JS_FN("setShowMSec", setShowMSec, 1, 0),
    JS_FN("hasHour", hasHour, 0, 0),             JS_FN("setShowHour", setShowHour, 1, 0),
    JS_FN("getTime", getTime, 0, 0),             JS_FN("setTime", setTime, 1, 0),
    JS_FN("isPaused", isPaused, 0, 0),           JS_FN("setPause", setPause, 1, 0),
    JS_FN("isTimeByFrame", isTimeByFrame, 0, 0), JS_FN("setTimeByFrame", setTimeByFrame, 1, 0),
    JS_FN("getTimeMark", getTimeMark, 0, 0),     JS_FN("setTimeMark", setTimeMark, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudTimeText::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kTimeClass, &ZQX3DHudTimeText::InitClass);
}

JSObject* ZQX3DHudTimeText::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kTimeClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQX3DHudTimeText>(cx, global, kTimeClass));
    if (!proto) return nullptr;
    static const struct {
        const char* name;
        int value;
    } kConstants[] = {{"MOVE_START", 1}, {"MOVE_STOP", 2}, {"MOVE_COLIDE", 4}};
    for (const auto& c : kConstants)
        if (!JS_DefineProperty(cx, proto, c.name, c.value, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            zqxJSReportPending(cx);
    return proto;
}

int ZQX3DHudTimeText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTimeFS);
}
