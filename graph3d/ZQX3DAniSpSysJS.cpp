// The "ZQX3DAniSpSys" script class: the sprite animation types of the
// render environment, reached through a 3D layer's "getAniSpSys".
#include "ZQX3DAniSpSys.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DTypeTableJS.h"

namespace {

const JSClass kAniSpSysClass = ZQXJS_CLASS("ZQX3DAniSpSys");

ZQX3DAniSpSys* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DAniSpSys>(cx, args, kAniSpSysClass);
}

using Table = ZQX3DTypeTableJS<ZQX3DAniSpSys, &This>;

// Anything but an array adds nothing: -1.
bool AddTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DAniSpSys* sys = This(cx, args);
    if (!sys) return true;
    JS::RootedObject list(cx, zqx3DObjectArg(args, 0));
    args.rval().setInt32(list ? sys->AddTypes(cx, list) : -1);
    return true;
}

bool ClearTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DAniSpSys* sys = This(cx, args);
    if (!sys) return true;
    sys->ClearTypes();
    args.rval().setInt32(0);
    return true;
}

const JSFunctionSpec kAniSpSysFS[] = {
    JS_FN("addType", Table::AddType, 1, 0),
    JS_FN("addTypes", AddTypes, 1, 0),
    JS_FN("clearTypes", ClearTypes, 0, 0),
    JS_FN("getType", Table::GetType, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DAniSpSys::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kAniSpSysClass, nullptr, kAniSpSysFS);
}

ZQX3DAniSpSys* ZQX3DAniSpSys::AniSpSysOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DAniSpSys>(obj, kAniSpSysClass) : nullptr;
}

JSObject* ZQX3DAniSpSys::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kAniSpSysClass, this, &ZQX3DAniSpSys::InitClass);
}
