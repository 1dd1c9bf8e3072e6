// Script class "ZQXAmmo": configuration, count, charging, marks and HUD
// binding of an ammunition store. A store that has been deleted leaves an
// object whose methods do nothing; an argument that is missing or cannot
// be read changes nothing.
#include "ZQXGameJSArgs.h"
#include "ZQXSGameAmmo.h"
#include "ZQXWarMacJS.h"

namespace {

using A = ZQXSGameAmmo;
using zqxwarmac::FixedArg;
using zqxwarmac::IntArg;

template <class Body> bool WithAmmo(unsigned argc, JS::Value* vp, Body body) {
    return zqxwarmac::With<A>(argc, vp, &A::AmmoOf, body);
}

template <int (A::*Get)()> bool GetInt(JSContext*, unsigned argc, JS::Value* vp) {
    return WithAmmo(argc, vp, [](A& a, JS::CallArgs& args) { args.rval().setInt32((a.*Get)()); });
}

template <int (A::*Get)()> bool GetFixed(JSContext*, unsigned argc, JS::Value* vp) {
    return WithAmmo(argc, vp, [](A& a, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue((a.*Get)())); });
}

// Set takes argument 0 read by Read; the result is Set's unless the
// method returns nothing.
template <int (A::*Set)(int), bool (*Read)(JSContext*, const JS::CallArgs&, unsigned, int&), bool Result>
bool SetWith(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithAmmo(argc, vp, [cx](A& a, JS::CallArgs& args) {
        int v;
        if (!Read(cx, args, 0, v)) {
            if (Result) args.rval().setInt32(0);
            return;
        }
        const int r = (a.*Set)(v);
        if (Result) args.rval().setInt32(r);
    });
}

bool ApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithAmmo(argc, vp, [cx](A& a, JS::CallArgs& args) {
        if (args.length() < 1 || !args[0].isObject()) {
            args.rval().setInt32(-1);
            return;
        }
        JS::RootedObject desc(cx, &args[0].toObject());
        args.rval().setInt32(a.ApplyFrom(cx, desc));
    });
}

bool SetMark(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithAmmo(argc, vp, [cx](A& a, JS::CallArgs& args) {
        int index, value;
        if (IntArg(cx, args, 0, index) && FixedArg(cx, args, 1, value)) a.SetMark(index, value);
    });
}

const JSFunctionSpec kAmmoFS[] = {
    JS_FN("applyFrom", ApplyFrom, 1, 0),
    JS_FN("setAmmo", (SetWith<&A::SetAmmo, IntArg, true>), 1, 0),
    JS_FN("useAmmo", (SetWith<&A::UseAmmo, FixedArg, true>), 1, 0),
    JS_FN("getNum", GetFixed<&A::GetNum>, 0, 0),
    JS_FN("getIntNum", GetInt<&A::GetIntNum>, 0, 0),
    JS_FN("reload", (SetWith<&A::Reload, FixedArg, true>), 1, 0),
    JS_FN("reloadTo", (SetWith<&A::ReloadTo, FixedArg, true>), 1, 0),
    JS_FN("isCharging", GetInt<&A::IsCharging>, 0, 0),
    JS_FN("setCharging", (SetWith<&A::SetCharging, IntArg, false>), 1, 0),
    JS_FN("getChargeSpeed", GetFixed<&A::GetChargeSpeed>, 0, 0),
    JS_FN("setChargeSpeed", (SetWith<&A::SetChargeSpeed, FixedArg, false>), 1, 0),
    JS_FN("setMark", SetMark, 2, 0),
    JS_FN("removeMark", (SetWith<&A::RemoveMark, IntArg, false>), 1, 0),
    JS_FN("bindToHud", (zqxwarmac::BindToHud<A, &A::AmmoOf>), 2, 0),
    JS_FN("unbindFmHud", (zqxwarmac::UnbindFmHud<A, &A::AmmoOf>), 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameAmmo::kClass = ZQXJS_CLASS("ZQXAmmo");

int ZQXSGameAmmo::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kAmmoFS);
}

JSObject* ZQXSGameAmmo::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXSGameAmmo>(cx, global, kClass);
}

ZQXSGameAmmo* ZQXSGameAmmo::AmmoOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQXSGameAmmo>(obj, kClass) : nullptr;
}
