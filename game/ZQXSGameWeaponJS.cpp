// Script class "ZQXWeapon": fire switch, tags, callback flags, reload and
// shot, HUD binding, and the FLAG_ and EVENT_ constants. A weapon that has
// been deleted leaves an object whose methods do nothing.
#include "ZQXSGameWeapon.h"
#include "ZQXWarMacJS.h"

namespace {

using W = ZQXSGameWeapon;
using zqxwarmac::IntArg;

template <class Body> bool WithWeapon(unsigned argc, JS::Value* vp, Body body) {
    return zqxwarmac::With<W>(argc, vp, &W::WeaponOf, body);
}

template <int (W::*Get)()> bool GetInt(JSContext*, unsigned argc, JS::Value* vp) {
    return WithWeapon(argc, vp, [](W& w, JS::CallArgs& args) { args.rval().setInt32((w.*Get)()); });
}

template <int (W::*Set)(int)> bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithWeapon(argc, vp, [cx](W& w, JS::CallArgs& args) {
        int v;
        if (IntArg(cx, args, 0, v)) (w.*Set)(v);
    });
}

bool FireOn(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithWeapon(argc, vp, [cx](W& w, JS::CallArgs& args) {
        // No tag is tag 0; a tag that cannot be read switches nothing.
        int tag = 0;
        if (args.length() > 0 && !args[0].isUndefined() && !IntArg(cx, args, 0, tag)) return;
        args.rval().setInt32(w.FireOn(tag));
    });
}

const JSFunctionSpec kWeaponFS[] = {
    JS_FN("fireOn", FireOn, 1, 0),
    JS_FN("fireOff", GetInt<&W::FireOff>, 0, 0),
    JS_FN("getTag", GetInt<&W::GetTag>, 0, 0),
    JS_FN("setTag", SetInt<&W::SetTag>, 1, 0),
    JS_FN("getFireTag", GetInt<&W::GetFireTag>, 0, 0),
    JS_FN("setFireTag", SetInt<&W::SetFireTag>, 1, 0),
    JS_FN("getCallbacks", GetInt<&W::GetCallbacks>, 0, 0),
    JS_FN("setCallbacks", SetInt<&W::SetCallbacks>, 1, 0),
    JS_FN("isCanFire", GetInt<&W::IsCanFire>, 0, 0),
    JS_FN("reloadClip", GetInt<&W::ReloadClip>, 0, 0),
    JS_FN("shoot", GetInt<&W::Shoot>, 0, 0),
    JS_FN("bindToHud", (zqxwarmac::BindToHud<W, &W::WeaponOf>), 2, 0),
    JS_FN("unbindFmHud", (zqxwarmac::UnbindFmHud<W, &W::WeaponOf>), 1, 0),
    JS_FS_END};

const ZQXJSIntConstant kWeaponConstants[] = {
    {"FLAG_LASTBURST", W::FLAG_LASTBURST}, {"FLAG_SHOOT", W::FLAG_SHOOT},
    {"FLAG_NOAMMO", W::FLAG_NOAMMO},       {"FLAG_RELOAD", W::FLAG_RELOAD},
    {"FLAG_CANTFIRE", W::FLAG_CANTFIRE},   {"EVENT_LASTBURST", W::EVENT_LASTBURST},
    {"EVENT_SHOOT", W::EVENT_SHOOT},       {"EVENT_NOAMMO", W::EVENT_NOAMMO},
    {"EVENT_RELOAD", W::EVENT_RELOAD},     {"EVENT_NOTARGET", W::EVENT_NOTARGET},
    {"EVENT_TOOFAR", W::EVENT_TOOFAR},     {"EVENT_TOONEAR", W::EVENT_TOONEAR},
    {"EVENT_NOANGLE", W::EVENT_NOANGLE},   {"EVENT_FIREOFF", W::EVENT_FIREOFF},
};

} // namespace

const JSClass ZQXSGameWeapon::kClass = ZQXJS_CLASS("ZQXWeapon");

int ZQXSGameWeapon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kWeaponFS);
}

int ZQXSGameWeapon::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    return zqxJSDefineConstants(cx, proto, kWeaponConstants);
}

JSObject* ZQXSGameWeapon::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameWeapon>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

ZQXSGameWeapon* ZQXSGameWeapon::WeaponOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQXSGameWeapon>(obj, kClass) : nullptr;
}
