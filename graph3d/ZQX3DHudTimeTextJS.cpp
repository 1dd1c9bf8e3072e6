/*
 * Exposes the clock to scripts as a class whose methods read and set its integer state. A script
 * call to a setter goes through SetBody, which converts the first argument and hands it to the C++
 * setter; getters are bound straight from the table. CreateJSObject makes the script object and
 * names InitClass as the function that builds the shared prototype, while SetupDynaPSandFS
 * supplies the method tables, base class first.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudTimeText.h"
#include "ZQX3DHudValueKit.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudTime": the textured item's methods, then the clock's,
// all with integer arguments and results.

ZQXJS_TRAITS(ZQX3DHudTimeText, ZQXJSDerivedTraits<ZQX3DHudTimeText, ZQX3DHudItem>);

namespace {

const JSClass kTimeClass = ZQXJS_CLASS("ZQXHudTime");

// The setter's result, or -1 (nothing changed) for a bad argument.
template <int (ZQX3DHudTimeText::*Set)(int)>
void SetBody(JSContext* cx, const JS::CallArgs& args, ZQX3DHudTimeText* self) {
    // Filled only when the conversion succeeds, so it must not be read on the failing branch.
    int v;
    args.rval().setInt32(zqxJSArgHudInt(cx, args, 0, v) ? (self->*Set)(v) : -1);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setCountDown) {
    SetBody<&ZQX3DHudTimeText::SetCountDown>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setShowMSec) {
    SetBody<&ZQX3DHudTimeText::SetShowMSec>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setShowHour) {
    SetBody<&ZQX3DHudTimeText::SetShowHour>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setTime) {
    SetBody<&ZQX3DHudTimeText::SetTime>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setPause) {
    SetBody<&ZQX3DHudTimeText::SetPause>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setTimeByFrame) {
    SetBody<&ZQX3DHudTimeText::SetTimeByFrame>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudTimeText, setTimeMark) {
    SetBody<&ZQX3DHudTimeText::SetTimeMark>(cx, args, self);
}

// The names here are what scripts call; renaming one breaks scripts even though the C++ still
// builds.
const JSFunctionSpec kTimeFS[] = {
    ZQXJS_GET("isCountDown", ZQX3DHudTimeText, IsCountDown),
    ZQXJS_FN("setCountDown", setCountDown),
    ZQXJS_GET("hasMSec", ZQX3DHudTimeText, HasMSec),
    ZQXJS_FN("setShowMSec", setShowMSec),
    ZQXJS_GET("hasHour", ZQX3DHudTimeText, HasHour),
    ZQXJS_FN("setShowHour", setShowHour),
    ZQXJS_GET("getTime", ZQX3DHudTimeText, GetTime),
    ZQXJS_FN("setTime", setTime),
    ZQXJS_GET("isPaused", ZQX3DHudTimeText, IsPaused),
    ZQXJS_FN("setPause", setPause),
    ZQXJS_GET("isTimeByFrame", ZQX3DHudTimeText, IsTimeByFrame),
    ZQXJS_FN("setTimeByFrame", setTimeByFrame),
    ZQXJS_GET("getTimeMark", ZQX3DHudTimeText, GetTimeMark),
    ZQXJS_FN("setTimeMark", setTimeMark),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudTimeText::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kTimeClass, &ZQX3DHudTimeText::InitClass);
}

ZQXJS_BOUND_CLASS(ZQX3DHudTimeText, kTimeClass);

JSObject* ZQX3DHudTimeText::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kTimeClass);
    // Rooted because defining the constants below can allocate, and a garbage collection may then
    // run while the prototype is in use here.
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQX3DHudTimeText>(cx, global, kTimeClass));
    if (!proto) return nullptr;
    static const struct {
        const char* name;
        // The values are separate bits (1, 2, 4). They are defined on the prototype, so instances
        // see them by inheritance, and scripts can neither change nor delete them.
        int value;
    } kConstants[] = {{"MOVE_START", 1}, {"MOVE_STOP", 2}, {"MOVE_COLIDE", 4}};
    for (const auto& c : kConstants)
        if (!JS_DefineProperty(cx, proto, c.name, c.value, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            zqxJSReportPending(cx);
    return proto;
}

int ZQX3DHudTimeText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base tables go in first, and the clock's own methods are added after them.
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTimeFS);
}
