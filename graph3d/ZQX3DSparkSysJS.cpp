// The "ZQXSparks" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DSparkSys.h"
#include "ZQX3DTypeTableJS.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kSparksClass = ZQXJS_CLASS("ZQXSparks");

ZQX3DSparkSys* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DSparkSys>(cx, args, kSparksClass);
}

using Table = ZQX3DTypeTableJS<ZQX3DSparkSys, &This>;

bool AddTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DSparkSys* sys = This(cx, args);
    if (!sys) return true;
    JS::RootedObject array(cx, zqx3DObjectArg(args, 0));
    if (array) sys->AddTypes(cx, array);
    args.rval().setInt32(0);
    return true;
}

const JSFunctionSpec kSparksFS[] = {
    JS_FN("reset", Table::Reset, 0, 0),
    JS_FN("addType", Table::AddType, 0, 0),
    JS_FN("addTypes", AddTypes, 0, 0),
    JS_FN("getType", Table::GetType, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DSparkSys::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kSparksClass, nullptr, kSparksFS);
}

ZQX3DSparkSys* ZQX3DSparkSys::SparksOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DSparkSys>(obj, kSparksClass) : nullptr;
}

JSObject* ZQX3DSparkSys::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kSparksClass, this, &ZQX3DSparkSys::InitClass);
}
