/*
 * Defines the three flat ground classes and the queries they have in common. A query finds its
 * ground through GroundOf, converts the script arguments, asks the ground and hands the 16.16
 * answer back as a script number.
 */
#include "ZQXFlatGroundJS.h"

#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"

const JSClass kZQXStarGroundClass = ZQXJS_CLASS("ZQXStarGround");
const JSClass kZQXCloudGroundClass = ZQXJS_CLASS("ZQXCloudGround");
const JSClass kZQXSeaGroundClass = ZQXJS_CLASS("ZQXSeaGround");

ZQXGround* ZQXFlatGroundJS::GroundOf(JSObject* obj) {
    if (!obj) return nullptr;
    // Classes are compared by address, so a new flat ground needs its class in this list before
    // the shared queries accept it.
    for (const JSClass* clasp : {&kZQXStarGroundClass, &kZQXCloudGroundClass, &kZQXSeaGroundClass})
        if (JS::GetClass(obj) == clasp) return ZQXJSLookup<ZQXFlatGroundJS>::Of<ZQXGround>(obj, *clasp);
    return nullptr;
}

JSObject* zqxNewFlatGroundObject(JSContext* cx, const JSClass& clasp, ZQXGround* ground,
                                 JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    return zqxJSNewClassObject(cx, clasp, ground, initClass);
}

namespace {

ZQXJS_METHOD(ZQXGround, flatGroundGetZ) {
    // A height of 98304 reaches the script as 1.5.
    args.rval().set(zqxGameFixedValue(self->GetZ(zqxJSArgPoint(cx, args, 0))));
}
ZQXJS_METHOD(ZQXGround, flatGroundGetN) {
    ZQXFXVECTOR n;
    self->GetN(zqxJSArgPoint(cx, args, 0), n);
    // The normal is written into the caller's array, the second argument; the upright normal {0,
    // 0, 65536} arrives there as 0, 0, 1.
    zqxJSFillVectorArg(cx, args, 1, n);
}
ZQXJS_METHOD(ZQXGround, getAttrib) {
    args.rval().setInt32(self->GetAttrib(zqxJSArgPoint(cx, args, 0), zqxJSArgInt(cx, args, 1)));
}
ZQXJS_METHOD(ZQXGround, flatGroundGetGroundSize) {
    args.rval().set(zqxGameFixedValue(self->GetGroundSize()));
}

} // namespace

const JSFunctionSpec kZQXFlatGroundFS[] = {
    ZQXJS_FN("getZ", flatGroundGetZ), ZQXJS_FN("getN", flatGroundGetN),
    ZQXJS_FN("getAttrib", getAttrib), ZQXJS_FN("getGroundSize", flatGroundGetGroundSize), JS_FS_END};
