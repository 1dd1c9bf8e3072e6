// Script class "ZQXGridGround": the quad-tree terrain's script object.
// Numbers are 16.16, kinds and identifiers script integers (anything else
// names no kind or mark), positions arrays of three numbers.
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DQPatch.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGroundMark.h"
#include "ZQXJSHelper.h"

namespace {
// Creation, PatchOf and the binding macros at the end are all given this one class.
const JSClass kGridGroundClass = ZQXJS_CLASS("ZQXGridGround");
}

namespace {

// Only x and y matter: GetZ hands just these to HeightAt, so the point's third number has no
// effect.
ZQXJS_METHOD(ZQX3DQPatch, getZ) {
    args.rval().set(zqxGameFixedValue(self->GetZ(zqxJSArgPoint(cx, args, 0))));
}
// The normal is written into the script's second argument instead of being returned. On flat
// ground it comes out as 0, 0, 65536, a unit vector in 16.16.
ZQXJS_METHOD(ZQX3DQPatch, getN) {
    ZQXFXVECTOR n;
    self->GetN(zqxJSArgPoint(cx, args, 0), n);
    zqxJSFillVectorArg(cx, args, 1, n);
}
ZQXJS_METHOD(ZQX3DQPatch, getGroundSize) {
    args.rval().set(zqxGameFixedValue(self->GetGroundSize()));
}
// null clears the hot node.
ZQXJS_METHOD(ZQX3DQPatch, setHotNode) {
    // Render moves the mesh's centre to this node's cell. After a clear, the mesh stays centred
    // where it last was.
    self->SetHotNode(zqxJSNativeArg<ZQX3DNode>(args, 0));
    args.rval().setInt32(0);
}
// A value that is missing or does not convert leaves that end of the range.
ZQXJS_METHOD(ZQX3DQPatch, setFogRange) {
    // The ends go straight into the fields that BeginScene reads, and show only if the description
    // turned fog on.
    zqxJSArgFixedIf(cx, args, 0, self->iFogMin);
    zqxJSArgFixedIf(cx, args, 1, self->iFogMax);
    args.rval().setInt32(0);
}
// The number answered is what addMark takes as its kind. A second argument other than 0 selects
// render style 3 instead of 2.
ZQXJS_METHOD(ZQX3DQPatch, addMarkType) {
    args.rval().setInt32(self->AddMarkType(zqxJSArgText(cx, args, 0), zqxJSArgScriptInt(cx, args, 1, 0)));
}
// Answers the mark's identifier, for getMark and removeMark, or -1 when the kind is out of range
// or marks are off.
ZQXJS_METHOD(ZQX3DQPatch, addMark) {
    args.rval().setInt32(self->AddMark_JS(zqxJSArgScriptInt(cx, args, 0, -1), zqxJSArgPoint(cx, args, 1),
                                          zqxJSArgFixed(cx, args, 2)));
}
// Without a node nothing is added (-1).
ZQXJS_METHOD(ZQX3DQPatch, addMarkByNode) {
    args.rval().setInt32(self->AddMarkByNode_JS(
        zqxJSArgScriptInt(cx, args, 0, -1), zqxJSNativeArg<ZQX3DNode>(args, 1), zqxJSArgFixed(cx, args, 2)));
}
// The answer is 0 whether or not a mark had this identifier.
ZQXJS_METHOD(ZQX3DQPatch, removeMark) {
    args.rval().setInt32(self->RemoveMark_JS(zqxJSArgScriptInt(cx, args, 0, -1)));
}
// Makes the mark's script object if it has none yet. An identifier without a record gives null.
ZQXJS_METHOD(ZQX3DQPatch, getMark) {
    ZQXGroundMark* mark = self->GetMark(zqxJSArgScriptInt(cx, args, 0, -1));
    args.rval().setObjectOrNull(mark ? mark->GetJSObject(1) : nullptr);
}

const JSFunctionSpec kGridGroundFS[] = {ZQXJS_FN("getZ", getZ),
                                        ZQXJS_FN("getN", getN),
                                        ZQXJS_FN("getGroundSize", getGroundSize),
                                        ZQXJS_FN("addMarkType", addMarkType),
                                        ZQXJS_FN("addMark", addMark),
                                        ZQXJS_FN("addMarkByNode", addMarkByNode),
                                        ZQXJS_FN("removeMark", removeMark),
                                        ZQXJS_FN("getMark", getMark),
                                        ZQXJS_FN("setHotNode", setHotNode),
                                        ZQXJS_FN("setFogRange", setFogRange),
                                        JS_FS_END};

} // namespace

// The first table gets the functions; the second is left untouched.
int ZQX3DQPatch::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kGridGroundFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQX3DQPatch, kGridGroundClass)
ZQXJS_DEFINE_OF(ZQX3DQPatch, PatchOf, kGridGroundClass)
ZQXJS_DEFINE_CREATE(ZQX3DQPatch, kGridGroundClass)
ZQXJS_DEFINE_GET(ZQX3DQPatch, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DQPatch, kGridGroundClass);
