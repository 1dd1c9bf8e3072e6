#include "ZQXFlatGroundJS.h"

#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"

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

ZQXJS_METHOD(ZQXGround, getZ) {
    args.rval().set(zqxGameFixedValue(self->GetZ(zqxGamePositionArg(cx, args, 0))));
}
ZQXJS_METHOD(ZQXGround, getN) {
    ZQXFXVECTOR n;
    self->GetN(zqxGamePositionArg(cx, args, 0), n);
    zqxGameWriteVector(cx, args, 1, n);
}
ZQXJS_METHOD(ZQXGround, getAttrib) {
    args.rval().setInt32(self->GetAttrib(zqxGamePositionArg(cx, args, 0), zqxJSArgInt(cx, args, 1)));
}
ZQXJS_METHOD(ZQXGround, getGroundSize) {
    args.rval().set(zqxGameFixedValue(self->GetGroundSize()));
}

} // namespace

const JSFunctionSpec kZQXFlatGroundFS[] = {JS_FN("getZ", getZ, 0, 0), JS_FN("getN", getN, 0, 0),
                                           JS_FN("getAttrib", getAttrib, 0, 0),
                                           JS_FN("getGroundSize", getGroundSize, 0, 0), JS_FS_END};
