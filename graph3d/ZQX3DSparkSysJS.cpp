// The "ZQXSparks" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DSparkSys.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kSparksClass = ZQXJS_CLASS("ZQXSparks");

ZQX3DSparkSys* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DSparkSys>(cx, args, kSparksClass);
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

bool Reset(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DSparkSys* sys = This(cx, args);
    if (!sys) return true;
    // Anything but a description object changes nothing.
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(desc ? sys->Reset_JS(cx, desc) : -1);
    return true;
}

bool AddType(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DSparkSys* sys = This(cx, args);
    if (!sys) return true;
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(desc ? sys->AddType(cx, desc) : -1);
    return true;
}

bool AddTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DSparkSys* sys = This(cx, args);
    if (!sys) return true;
    JS::RootedObject array(cx, ObjectArg(args, 0));
    if (array) sys->AddTypes(cx, array);
    args.rval().setInt32(0);
    return true;
}

bool GetType(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DSparkSys* sys = This(cx, args);
    if (!sys) return true;
    ZQXString name;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], name);
    args.rval().setInt32(sys->GetType(name));
    return true;
}

const JSFunctionSpec kSparksFS[] = {
    JS_FN("reset", Reset, 0, 0),
    JS_FN("addType", AddType, 0, 0),
    JS_FN("addTypes", AddTypes, 0, 0),
    JS_FN("getType", GetType, 0, 0),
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
