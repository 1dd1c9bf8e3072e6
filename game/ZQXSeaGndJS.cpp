// Script class "ZQXSeaGround": the flat ground's queries, the hot point,
// mark kinds and marks. Kinds and identifiers are script integers (anything
// else names none); sizes are 16.16.
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXSeaGnd.h"

// Script sees ZQXGround as the base class, although the C++ constructor goes through ZQXLayerGnd.
ZQXJS_TRAITS(ZQXSeaGnd, ZQXJSDerivedTraits<ZQXSeaGnd, ZQXGround>);

namespace {

ZQXJS_METHOD(ZQXSeaGnd, seaGndAddMarkType) {
    // Without a second argument the kind is not additive, as the default is 0.
    args.rval().setInt32(self->AddMarkType(zqxJSArgText(cx, args, 0), zqxJSArgScriptInt(cx, args, 1, 0)));
}
ZQXJS_METHOD(ZQXSeaGnd, seaGndAddMark) {
    // A missing kind reads as -1, which fails the range test in AddMark_JS: script gets -1 and no
    // record is taken from the pool.
    args.rval().setInt32(self->AddMark_JS(zqxJSArgScriptInt(cx, args, 0, -1), zqxJSArgPoint(cx, args, 1),
                                          zqxJSArgFixed(cx, args, 2)));
}
ZQXJS_METHOD(ZQXSeaGnd, seaGndAddMarkByNode) {
    // AddMark refuses a null node as well as a bad kind, and both reach script as -1.
    args.rval().setInt32(self->AddMarkByNode_JS(
        zqxJSArgScriptInt(cx, args, 0, -1), zqxJSNativeArg<ZQX3DNode>(args, 1), zqxJSArgFixed(cx, args, 2)));
}
ZQXJS_METHOD(ZQXSeaGnd, seaGndRemoveMark) {
    // The identifier is looked up first, so one that names no mark changes nothing.
    if (ZQXGroundMark* mark = self->GetMark(zqxJSArgScriptInt(cx, args, 0, -1))) self->RemoveMark(mark);
}
ZQXJS_METHOD(ZQXSeaGnd, seaGndGetMark) {
    ZQXGroundMark* mark = self->GetMark(zqxJSArgScriptInt(cx, args, 0, -1));
    // An identifier without a mark gives null, so script can test the result before using it.
    args.rval().setObjectOrNull(mark ? mark->GetJSObject(1) : nullptr);
}
ZQXJS_METHOD(ZQXSeaGnd, seaGndSetHotNode) {
    self->SetHotNode(zqxJSNativeArg<ZQX3DNode>(args, 0));
}
ZQXJS_METHOD(ZQXSeaGnd, setHotPos) {
    args.rval().setInt32(self->SetHotPos(zqxJSArgPoint(cx, args, 0)));
}
// Both values are converted; the sea has no fog to change.
ZQXJS_METHOD(ZQXSeaGnd, seaGndSetFogRange) {
    zqxJSArgFixed(cx, args, 0);
    zqxJSArgFixed(cx, args, 1);
    args.rval().setInt32(0);
}

// JS_FS_END must stay last: the engine reads entries until it meets it.
const JSFunctionSpec kSeaGroundFS[] = {ZQXJS_FN("addMarkType", seaGndAddMarkType),
                                       ZQXJS_FN("addMark", seaGndAddMark),
                                       ZQXJS_FN("addMarkByNode", seaGndAddMarkByNode),
                                       ZQXJS_FN("removeMark", seaGndRemoveMark),
                                       ZQXJS_FN("getMark", seaGndGetMark),
                                       ZQXJS_FN("setHotNode", seaGndSetHotNode),
                                       ZQXJS_FN("setHotPos", setHotPos),
                                       ZQXJS_FN("setFogRange", seaGndSetFogRange),
                                       JS_FS_END};

} // namespace

int ZQXSeaGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // The shared flat ground functions go in first, then the sea's own. Only the second call's
    // result is returned.
    instance.AddFS(kZQXFlatGroundFS);
    return instance.AddFS(kSeaGroundFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXSeaGnd, kZQXSeaGroundClass)

JSObject* ZQXSeaGnd::CreateJSObject(JSContext* cx) {
    // This ground is handed over as the native behind the new object.
    return zqxNewFlatGroundObject(cx, kZQXSeaGroundClass, this, &ZQXSeaGnd::InitClass);
}

// The script context is taken from lpEnv, the same environment that Render and PostRender set
// their styles on.
ZQXJS_DEFINE_GET(ZQXSeaGnd, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQXSeaGnd, kZQXSeaGroundClass);
