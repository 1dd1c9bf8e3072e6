// Script class "ZQXGearEngine": a driven unit's engine and gearbox. An
// object whose engine has gone does nothing and returns nothing.
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameGearEngine.h"

namespace {

template <class Body> bool WithEngine(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    if (ZQXSGameGearEngine* engine = ZQXSGameGearEngine::EngineOf(&args.thisv().toObject())) body(*engine, args);
    return true;
}

ZQX3DHudItem* HudArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? ZQX3DHudItem::ItemOf(&args[i].toObject()) : nullptr;
}

#define ENGINE_INT(fn, expr)                                                                             \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                               \
        return WithEngine(argc, vp, [cx](ZQXSGameGearEngine& e, JS::CallArgs& args) {                    \
            (void)cx;                                                                                    \
            args.rval().setInt32(expr);                                                                  \
        });                                                                                              \
    }
#define ENGINE_FIXED(fn, op)                                                                             \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                  \
        return WithEngine(argc, vp,                                                                      \
                          [](ZQXSGameGearEngine& e, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue(e.op())); }); \
    }

// A throttle that is no number, or a gear that is no whole number, changes
// nothing.
ENGINE_INT(SetPowerLevel, args.get(0).isNumber() ? e.SetPowerLevel(zqxJSArgFixed(cx, args, 0)) : 0)
ENGINE_FIXED(GetPowerLevel, GetPowerLevel)
ENGINE_INT(ShiftTo, e.ShiftTo(zqxGameIntArg(args, 0, -1)))
ENGINE_INT(GearUp, e.GearUp())
ENGINE_INT(GearDown, e.GearDown())
ENGINE_FIXED(GetCurPower, GetCurPower)
ENGINE_INT(GetCurGear, e.GetCurGear())
ENGINE_FIXED(GetCurRPM, GetCurRPM)
ENGINE_INT(BindToHud, e.BindToHud(HudArg(args, 0), zqxJSArgInt(cx, args, 1)))
ENGINE_INT(UnbindFmHud, e.UnbindFmHud(HudArg(args, 0)))
// No script object stands for a 3D environment, so whatever is passed the
// engine keeps the one it has.
ENGINE_INT(Reset, e.Reset(e.lpEnv))

bool ApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithEngine(argc, vp, [cx](ZQXSGameGearEngine& e, JS::CallArgs& args) {
        JS::RootedObject desc(cx, args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr);
        // Without a description nothing changes (ApplyFrom would reset).
        args.rval().setInt32(desc ? e.ApplyFrom(cx, desc) : 0);
    });
}

const JSFunctionSpec kEngineFS[] = {
    JS_FN("applyFrom", ApplyFrom, 1, 0),         JS_FN("reset", Reset, 1, 0),
    JS_FN("setPowerLevel", SetPowerLevel, 1, 0), JS_FN("getPowerLevel", GetPowerLevel, 0, 0),
    JS_FN("shiftTo", ShiftTo, 1, 0),             JS_FN("gearUp", GearUp, 0, 0),
    JS_FN("gearDown", GearDown, 0, 0),           JS_FN("getCurPower", GetCurPower, 0, 0),
    JS_FN("getCurGear", GetCurGear, 0, 0),       JS_FN("getCurRPM", GetCurRPM, 0, 0),
    JS_FN("bindToHud", BindToHud, 2, 0),         JS_FN("unbindFmHud", UnbindFmHud, 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameGearEngine::kClass = ZQXJS_CLASS("ZQXGearEngine");

int ZQXSGameGearEngine::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kEngineFS);
}

JSObject* ZQXSGameGearEngine::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXSGameGearEngine>(cx, global, kClass);
}

ZQXSGameGearEngine* ZQXSGameGearEngine::EngineOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQXSGameGearEngine>(obj, kClass) : nullptr;
}
