// The "ZQX3DSpMesh" script class. Sprite arguments are "ZQX3DSpMesh"
// objects only: any other value, objects of other classes included, counts
// as null.
#include "ZQX3DJSHandler.h"
#include "ZQX3DSpMesh.h"
#include "ZQX3DTypeTableJS.h"

// Shared by the traits, the function table's class and the creation macros below, so they all have
// to name this same record.
const JSClass kSpMeshClass = ZQXJS_CLASS("ZQX3DSpMesh");
ZQXJS_TRAITS(ZQX3DSpMesh, ZQXJSSlotTraits<ZQX3DSpMesh, kSpMeshClass, ZQXRef<ZQX3DSpMesh>>);

namespace {

// A null sprite gives a null object, so scripts that walk fathers, children or siblings reach null
// at the end of the chain.
JSObject* ObjectOf(ZQX3DSpMesh* sprite) {
    return sprite ? sprite->GetJSObject(1) : nullptr;
}

// Without a frame nothing changes.
ZQXJS_METHOD(ZQX3DSpMesh, spMeshSetFrame) {
    // The result is 0 even for an index outside the list; SetFrame stores such an index and leaves
    // the shown cell as it was.
    if (zqxJSArgGiven(args, 0)) args.rval().setInt32(self->SetFrame(zqxJSArgInt(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshGetFather) {
    args.rval().setObjectOrNull(ObjectOf(self->GetFather()));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshFirstChild) {
    args.rval().setObjectOrNull(ObjectOf(self->FirstChild()));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshGetPreItem) {
    args.rval().setObjectOrNull(ObjectOf(self->GetPreItem()));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshGetNextItem) {
    args.rval().setObjectOrNull(ObjectOf(self->GetNextItem()));
}
ZQXJS_METHOD(ZQX3DSpMesh, appendNewChild) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    if (desc) self->AppendNewChild(cx, desc);
    // Reports only whether an object was passed. A refusal inside AppendNewChild still gives 0.
    args.rval().setInt32(desc ? 0 : -1);
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshAppendChild) {
    args.rval().setInt32(self->AppendChild(zqxJSNativeArg<ZQX3DSpMesh>(args, 0)));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshInsertBefore) {
    // The reference sprite comes first and the new child second, the reverse of the DOM's
    // insertBefore.
    args.rval().setInt32(
        self->InsertBefore(zqxJSNativeArg<ZQX3DSpMesh>(args, 0), zqxJSNativeArg<ZQX3DSpMesh>(args, 1)));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshRemoveChild) {
    args.rval().setInt32(self->RemoveChild(zqxJSNativeArg<ZQX3DSpMesh>(args, 0)));
}
ZQXJS_METHOD(ZQX3DSpMesh, spMeshHasChild) {
    args.rval().setInt32(self->HasChild(zqxJSNativeArg<ZQX3DSpMesh>(args, 0)));
}
ZQXJS_METHOD(ZQX3DSpMesh, findByName) {
    // The search includes the sprite it is called on, so that sprite can be its own result.
    args.rval().setObjectOrNull(ObjectOf(self->FindByName(zqxJSArgText(cx, args, 0))));
}
ZQXJS_METHOD(ZQX3DSpMesh, findById) {
    args.rval().setObjectOrNull(ObjectOf(self->FindById(zqxJSArgInt(cx, args, 0))));
}
ZQXJS_METHOD(ZQX3DSpMesh, getPos) {
    zqxJSFillVectorArg(cx, args, 0, self->iPos);
}
ZQXJS_METHOD(ZQX3DSpMesh, setPos) {
    ZQXFXVECTOR v;
    // An argument that cannot be read as a vector leaves the position unchanged.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetPos(v);
}

// Setters differ in reach: "setW" and "setH" go through methods that rebuild the quad, while
// "setFrameSpeed" only stores a field that Update adds on each step. "getAction" gives the
// requested action, which may not be the one playing if the type lacks it. "getSpriteIndex" reads
// the list at the current index, whereas "getFrameId" gives the stored id, negative when nothing
// is to be drawn.
const JSFunctionSpec kSpMeshFS[] = {
    ZQXJS_FN("getFather", spMeshGetFather),
    ZQXJS_FN("firstChild", spMeshFirstChild),
    ZQXJS_FN("getPreItem", spMeshGetPreItem),
    ZQXJS_FN("getNextItem", spMeshGetNextItem),
    ZQXJS_FN("appendNewChild", appendNewChild),
    ZQXJS_FN("appendChild", spMeshAppendChild),
    ZQXJS_FN("insertBefore", spMeshInsertBefore),
    ZQXJS_FN("removeChild", spMeshRemoveChild),
    ZQXJS_FN("hasChild", spMeshHasChild),
    ZQXJS_FN("findByName", findByName),
    ZQXJS_FN("findById", findById),
    ZQXJS_CALL_SET("setAction", ZQX3DSpMesh, SetAction),
    ZQXJS_GET("getAction", ZQX3DSpMesh, iAction),
    ZQXJS_FN("setFrame", spMeshSetFrame),
    ZQXJS_GET("getFrame", ZQX3DSpMesh, iFrameIndex),
    ZQXJS_GET("getSpriteIndex", ZQX3DSpMesh, GetSpriteIndex),
    ZQXJS_GET("getFrameId", ZQX3DSpMesh, iFrameId),
    ZQXJS_SET("setFrameSpeed", ZQX3DSpMesh, iFrameSpeed, ZQXJSFixed),
    ZQXJS_GET("getFrameSpeed", ZQX3DSpMesh, iFrameSpeed, ZQXJSHudFixed),
    ZQXJS_FN("getPos", getPos),
    ZQXJS_FN("setPos", setPos),
    ZQXJS_GET("getW", ZQX3DSpMesh, GetW, ZQXJSHudFixed),
    ZQXJS_GET("getH", ZQX3DSpMesh, GetH, ZQXJSHudFixed),
    ZQXJS_SET("setW", ZQX3DSpMesh, SetW, ZQXJSFixed),
    ZQXJS_SET("setH", ZQX3DSpMesh, SetH, ZQXJSFixed),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DSpMesh, kSpMeshClass, kSpMeshFS)

ZQXJS_DEFINE_CREATE(ZQX3DSpMesh, kSpMeshClass)
ZQXJS_DEFINE_GET(ZQX3DSpMesh, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DSpMesh, kSpMeshClass);
