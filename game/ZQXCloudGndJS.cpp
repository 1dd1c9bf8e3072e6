// Script class "ZQXCloudGround": the flat ground's queries, mark kinds,
// and mark methods that place, end and find nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXCloudGnd.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

// The script object stores a ZQXGround pointer, so the cloud is looked up through the traits of
// ZQXGround.
ZQXJS_TRAITS(ZQXCloudGnd, ZQXJSDerivedTraits<ZQXCloudGnd, ZQXGround>);

namespace {

// A number that does not convert is kept as 0.
ZQXJS_METHOD(ZQXCloudGnd, cloudGndAddMarkType) {
    args.rval().setInt32(self->AddMarkType(zqxJSArgText(cx, args, 0), zqxJSArgFixed(cx, args, 1),
                                           zqxJSArgFixed(cx, args, 2), zqxJSArgFixed(cx, args, 3),
                                           zqxJSArgFixed(cx, args, 4)));
}
ZQXJS_METHOD(ZQXCloudGnd, noMark) {
    // The arguments are never read, so calling one of the three names bound here converts nothing.
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQXCloudGnd, cloudGndGetMark) {
    args.rval().setNull();
}

// New entries go before JS_FS_END, which ends the table.
const JSFunctionSpec kCloudGroundFS[] = {ZQXJS_FN("addMarkType", cloudGndAddMarkType),
                                         ZQXJS_FN("addMark", noMark),
                                         ZQXJS_FN("addMarkByNode", noMark),
                                         ZQXJS_FN("removeMark", noMark),
                                         ZQXJS_FN("getMark", cloudGndGetMark),
                                         JS_FS_END};

} // namespace

int ZQXCloudGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // The shared queries go in first, then the cloud's own functions; only the result of the
    // second call is returned. The other parameter stays untouched, as the class adds nothing to
    // it.
    instance.AddFS(kZQXFlatGroundFS);
    return instance.AddFS(kCloudGroundFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXCloudGnd, kZQXCloudGroundClass)

JSObject* ZQXCloudGnd::CreateJSObject(JSContext* cx) {
    // The class object must be the one defined beside GroundOf, which recognises a ground by the
    // address of its class.
    return zqxNewFlatGroundObject(cx, kZQXCloudGroundClass, this, &ZQXCloudGnd::InitClass);
}

ZQXJS_DEFINE_GET(ZQXCloudGnd, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQXCloudGnd, kZQXCloudGroundClass);
