#include "ZQXFlatGroundJS.h"

#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGround.h"

const JSClass kZQXStarGroundClass = ZQXJS_CLASS("ZQXStarGround");
const JSClass kZQXCloudGroundClass = ZQXJS_CLASS("ZQXCloudGround");
const JSClass kZQXSeaGroundClass = ZQXJS_CLASS("ZQXSeaGround");

ZQXGround* zqxFlatGroundOf(JSObject* obj) {
    if (!obj) return nullptr;
    for (const JSClass* clasp : {&kZQXStarGroundClass, &kZQXCloudGroundClass, &kZQXSeaGroundClass})
        if (JS::GetClass(obj) == clasp) return zqxJSNative<ZQXGround>(obj, *clasp);
    return nullptr;
}

JSObject* zqxNewFlatGroundObject(JSContext* cx, const JSClass& clasp, ZQXGround* ground,
                                 JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    return zqxJSNewClassObject(cx, clasp, ground, initClass);
}

namespace {

ZQXGround* This(const JS::CallArgs& args) {
    return args.thisv().isObject() ? zqxFlatGroundOf(&args.thisv().toObject()) : nullptr;
}

bool GetZ(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGround* ground = This(args))
        args.rval().set(zqxGameFixedValue(ground->GetZ(zqxGamePositionArg(cx, args, 0))));
    return true;
}

bool GetN(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGround* ground = This(args);
    if (!ground) return true;
    ZQXFXVECTOR n;
    ground->GetN(zqxGamePositionArg(cx, args, 0), n);
    zqxGameWriteVector(cx, args, 1, n);
    return true;
}

bool GetAttrib(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGround* ground = This(args))
        args.rval().setInt32(ground->GetAttrib(zqxGamePositionArg(cx, args, 0), zqxJSArgInt(cx, args, 1)));
    return true;
}

bool GetGroundSize(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGround* ground = This(args)) args.rval().set(zqxGameFixedValue(ground->GetGroundSize()));
    return true;
}

} // namespace

const JSFunctionSpec kZQXFlatGroundFS[] = {JS_FN("getZ", GetZ, 0, 0), JS_FN("getN", GetN, 0, 0),
                                           JS_FN("getAttrib", GetAttrib, 0, 0),
                                           JS_FN("getGroundSize", GetGroundSize, 0, 0), JS_FS_END};
