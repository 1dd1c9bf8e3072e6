// The "ZQX3DNode" script class.
#include "ZQX3DNode.h"

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

const JSClass kNodeClass = ZQXJS_CLASS("ZQX3DNode");

namespace {

// Gives 1 when any bit of the mask is set, not only when all are: flags 5 with mask 6 leave 4, so
// the answer is 1.
ZQXJS_METHOD(ZQX3DNode, isNodeFlagSet) {
    args.rval().setInt32((self->iFlags & zqxJSArgInt(cx, args, 0)) ? 1 : 0);
}
// Raising a flag does not touch iChangeCount, so NOOFFSETTM or OFFSETPOSONLY set here reaches the
// world matrix only when a later Transform rebuilds it.
ZQXJS_METHOD(ZQX3DNode, setNodeFlag) {
    self->iFlags |= zqxJSArgInt(cx, args, 0);
}
ZQXJS_METHOD(ZQX3DNode, desetNodeFlag) {
    self->iFlags &= ~zqxJSArgInt(cx, args, 0);
}
// Takes RENDERABLE and UPDATE away too: the node's own mesh is no longer drawn, and Update returns
// before it reaches the children.
ZQXJS_METHOD(ZQX3DNode, clearNodeFlag) {
    self->iFlags = 0;
}
ZQXJS_METHOD(ZQX3DNode, getFather) {
    args.rval().setObjectOrNull(self->GetFather_JS());
}
ZQXJS_METHOD(ZQX3DNode, firstChild) {
    args.rval().setObjectOrNull(self->FirstChild_JS());
}
ZQXJS_METHOD(ZQX3DNode, getPreItem) {
    args.rval().setObjectOrNull(self->GetPreItem_JS());
}
ZQXJS_METHOD(ZQX3DNode, getNextItem) {
    args.rval().setObjectOrNull(self->GetNextItem_JS());
}
// The matrix, second argument, becomes the child's placement; without one nothing is linked and no
// result is set here. A child that CanAdopt refuses gives -1.
ZQXJS_METHOD(ZQX3DNode, appendChild) {
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 1))
        args.rval().setInt32(self->AppendChild(zqxJSNativeArg<ZQX3DNode>(args, 0), m->iTM));
}
// Takes the sibling first, then the new child, then its matrix. A refused sibling gives the tree
// check's code, a refused child -4, and success 0.
ZQXJS_METHOD(ZQX3DNode, insertBefore) {
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 2))
        args.rval().setInt32(self->InsertBefore(zqxJSNativeArg<ZQX3DNode>(args, 0),
                                                zqxJSNativeArg<ZQX3DNode>(args, 1), m->iTM));
}
ZQXJS_METHOD(ZQX3DNode, removeChild) {
    args.rval().setInt32(self->RemoveChild(zqxJSNativeArg<ZQX3DNode>(args, 0)));
}
ZQXJS_METHOD(ZQX3DNode, hasChild) {
    args.rval().setInt32(self->HasChild(zqxJSNativeArg<ZQX3DNode>(args, 0)) ? 1 : 0);
}
// The reference the detached child keeps belongs to the script now.
ZQXJS_METHOD(ZQX3DNode, detachChild) {
    auto child = zqxJSNativeArg<ZQX3DNode>(args, 0);
    // DetachChild leaves one reference over on success; booking it as a script reference is what
    // lets a later release drop it. After a refusal there is none to book.
    if (self->DetachChild(child) == 0) child->AddScriptRef();
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQX3DNode, transform) {
    self->Transform(zqxJSArgInt(cx, args, 0));
    args.rval().setInt32(0);
}

// Matrix methods: a first argument that is no "ZQX3DMatrix" does nothing.
template <int (ZQX3DNode::*Op)(ZQXFXMATRIX&, int)>
void MatrixIntBody(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* self) {
    // Op works on the script matrix's own iTM. The integer matters only to SetOffsetTM, as its
    // changed argument; PreTransform and PreAdjustOffset ignore it.
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 0)) {
        (self->*Op)(m->iTM, zqxJSArgInt(cx, args, 1));
        args.rval().setInt32(0);
    }
}
// Multiplies the world matrix directly, so the effect lasts only until the next rebuild from
// iObjTM.
ZQXJS_METHOD(ZQX3DNode, preTransform) {
    return MatrixIntBody<&ZQX3DNode::PreTransform>(cx, args, self);
}
// Changes iObjTM itself, so unlike preTransform the effect survives later rebuilds.
ZQXJS_METHOD(ZQX3DNode, preAdjustOffset) {
    return MatrixIntBody<&ZQX3DNode::PreAdjustOffset>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DNode, setOffsetTM) {
    return MatrixIntBody<&ZQX3DNode::SetOffsetTM>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DNode, getAdjustTM) {
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 0)) {
        self->GetAdjustTM(m->iTM);
        args.rval().setInt32(0);
    }
}
ZQXJS_METHOD(ZQX3DNode, setAdjustTM) {
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 0)) {
        self->SetAdjustTM(m->iTM, zqxJSArgInt(cx, args, 1));
        args.rval().setInt32(0);
    }
}
ZQXJS_METHOD(ZQX3DNode, discardAdjustTM) {
    self->DiscardAdjustTM(zqxJSArgInt(cx, args, 0));
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQX3DNode, getMesh) {
    // The cast lets only a ZQX3DMesh out to the script; geometry of another type gives null, just
    // as no mesh does.
    auto* mesh = dynamic_cast<ZQX3DMesh*>(self->GetMesh(zqxJSArgInt(cx, args, 0)));
    args.rval().setObjectOrNull(mesh ? mesh->GetJSObject(1) : nullptr);
}
ZQXJS_METHOD(ZQX3DNode, isAnimated) {
    args.rval().setInt32(self->IsAnimated() ? 1 : 0);
}
ZQXJS_METHOD(ZQX3DNode, setAniFrame) {
    self->SetAniFrame(zqxJSArgFixed(cx, args, 0), zqxJSArgInt(cx, args, 1));
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQX3DNode, getAniFrame) {
    args.rval().setNumber(zqxJSFixedNumber(self->GetAniFrame()));
}
ZQXJS_METHOD(ZQX3DNode, findNode) {
    args.rval().setObjectOrNull(self->FindNode_JS(zqxJSArgInt(cx, args, 0)));
}
// The system argument counts only while the node has no spark stub. With one, BindSpark just sets
// the stub's type and resumes it, whatever system is passed.
ZQXJS_METHOD(ZQX3DNode, bindSpark) {
    self->BindSpark(zqxJSNativeArg<ZQX3DSparkSys>(args, 0), zqxJSArgInt(cx, args, 1));
    args.rval().setInt32(0);
}
// Stops the stub but leaves it on the node, so a later bindSpark can resume it.
ZQXJS_METHOD(ZQX3DNode, unbindSpark) {
    self->UnbindSpark();
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQX3DNode, hold) {
    // Both counts rise together: iRefCount keeps the node alive, and the script count lets release
    // tell a held reference from one too many.
    ++self->iRefCount;
    self->AddScriptRef();
}
// Drops one reference the script holds (more releases than holds do
// nothing); the last one frees the node.
ZQXJS_METHOD(ZQX3DNode, release) {
    // The script count is dropped first because Release may free the node, after which self must
    // not be touched.
    if (self->DropScriptRef()) self->Release();
}
ZQXJS_METHOD(ZQX3DNode, getLocalPos) {
    // The vector goes in as a point in the node's own space and comes back in world space; the
    // argument itself is rewritten.
    zqxJSRewriteVectorArg(cx, args, 0, [self](ZQXFXVECTOR& v) { self->GetLocalPos(v); });
}
ZQXJS_METHOD(ZQX3DNode, setBlink) {
    if (!zqxJSArgGiven(args, 0)) return;
    int rgba[4] = {0, 0, 0, 0};
    if (JSObject* colour = zqxJSArgObject(args, 1)) {
        // Reading the items can run script and so collect garbage; the root keeps the array valid.
        JS::RootedObject arr(cx, colour);
        zqxGetIntArrayItems(cx, arr, 0, 4, rgba);
    }
    // SetBlink packs alpha on top: [255, 0, 0, 128] is stored as 0x80FF0000. A positive count
    // falls by one at each Render of a displayed node; a negative one blinks until it is set
    // again.
    self->SetBlink(zqxJSArgInt(cx, args, 0), rgba);
}
ZQXJS_METHOD(ZQX3DNode, getBlinkColor) {
    args.rval().setInt32(zqxJSInt31(self->iBlinkColor));
}
template <int (ZQX3DNode::*Get)(ZQXFXVECTOR&)>
void WorldBody(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* self) {
    zqxJSRewriteVectorArg(cx, args, 0, [self](ZQXFXVECTOR& v) { (self->*Get)(v); });
}
// The axes are rows of the world matrix as last computed, not normalised, so any scale shows in
// their length.
ZQXJS_METHOD(ZQX3DNode, getTMAxisX) {
    return WorldBody<&ZQX3DNode::GetWorldXAxis>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DNode, getTMAxisY) {
    return WorldBody<&ZQX3DNode::GetWorldYAxis>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DNode, getTMAxisZ) {
    return WorldBody<&ZQX3DNode::GetWorldZAxis>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DNode, getTMPos) {
    return WorldBody<&ZQX3DNode::GetWorldPos>(cx, args, self);
}

JSObject* AdjusterObject(ZQX3DTMAdjuster* adj) {
    return adj ? adj->GetJSObject(1) : nullptr;
}
ZQXJS_METHOD(ZQX3DNode, getFirstAdTM) {
    args.rval().setObjectOrNull(AdjusterObject(self->GetFirstAdTM()));
}
// Position decides order: the first adjuster acts on a vertex before the later ones, as Transform
// multiplies from last to first.
ZQXJS_METHOD(ZQX3DNode, addAdTMFirst) {
    args.rval().setObjectOrNull(AdjusterObject(self->AddAdTMFirst(zqxJSArgText(cx, args, 0))));
}
ZQXJS_METHOD(ZQX3DNode, addAdTMLast) {
    args.rval().setObjectOrNull(AdjusterObject(self->AddAdTMLast(zqxJSArgText(cx, args, 0))));
}
ZQXJS_METHOD(ZQX3DNode, insertAdTM) {
    args.rval().setObjectOrNull(AdjusterObject(
        self->InsertAdTM(zqxJSArgText(cx, args, 0), zqxJSNativeArg<ZQX3DTMAdjuster>(args, 1))));
}
ZQXJS_METHOD(ZQX3DNode, removeAdTM) {
    self->RemoveAdTM(zqxJSNativeArg<ZQX3DTMAdjuster>(args, 0));
}
ZQXJS_METHOD(ZQX3DNode, getMtl) {
    ZQX3DMtl* mtl = self->GetMtl(zqxJSArgInt(cx, args, 0));
    args.rval().setObjectOrNull(mtl ? mtl->GetJSObject(1) : nullptr);
}

// ZQXJS_SET and ZQXJS_GET entries name a field or getter directly and need no body above. So
// isBlink gives the blink count left, not just 0 or 1, and setDisplay with 0 hides the children
// too, since Render returns before it reaches them. JS_FS_END must stay last: it ends the table.
const JSFunctionSpec kNodeFS[] = {
    ZQXJS_FN("isNodeFlagSet", isNodeFlagSet),
    ZQXJS_FN("setNodeFlag", setNodeFlag),
    ZQXJS_FN("desetNodeFlag", desetNodeFlag),
    ZQXJS_FN("clearNodeFlag", clearNodeFlag),
    ZQXJS_SET("setDisplay", ZQX3DNode, iDisplay),
    ZQXJS_GET("getDisplay", ZQX3DNode, iDisplay),
    ZQXJS_SET("setEnvMap", ZQX3DNode, iEnvMap),
    ZQXJS_GET("getEnvMap", ZQX3DNode, iEnvMap),
    ZQXJS_FN("getFather", getFather),
    ZQXJS_FN("firstChild", firstChild),
    ZQXJS_FN("getPreItem", getPreItem),
    ZQXJS_FN("getNextItem", getNextItem),
    ZQXJS_FN("appendChild", appendChild),
    ZQXJS_FN("insertBefore", insertBefore),
    ZQXJS_FN("removeChild", removeChild),
    ZQXJS_FN("hasChild", hasChild),
    ZQXJS_FN("detachChild", detachChild),
    ZQXJS_FN("transform", transform),
    ZQXJS_FN("preTransform", preTransform),
    ZQXJS_FN("preAdjustOffset", preAdjustOffset),
    ZQXJS_FN("setOffsetTM", setOffsetTM),
    ZQXJS_FN("getAdjustTM", getAdjustTM),
    ZQXJS_FN("setAdjustTM", setAdjustTM),
    ZQXJS_FN("discardAdjustTM", discardAdjustTM),
    ZQXJS_FN("getMesh", getMesh),
    ZQXJS_FN("isAnimated", isAnimated),
    ZQXJS_GET("getAniRange", ZQX3DNode, GetAniRange),
    ZQXJS_FN("setAniFrame", setAniFrame),
    ZQXJS_FN("getAniFrame", getAniFrame),
    ZQXJS_FN("findNode", findNode),
    ZQXJS_FN("bindSpark", bindSpark),
    ZQXJS_FN("unbindSpark", unbindSpark),
    ZQXJS_FN("hold", hold),
    ZQXJS_FN("release", release),
    ZQXJS_FN("getLocalPos", getLocalPos),
    ZQXJS_FN("setBlink", setBlink),
    ZQXJS_GET("isBlink", ZQX3DNode, iBlink),
    ZQXJS_FN("getBlinkColor", getBlinkColor),
    ZQXJS_FN("getTMAxisX", getTMAxisX),
    ZQXJS_FN("getTMAxisY", getTMAxisY),
    ZQXJS_FN("getTMAxisZ", getTMAxisZ),
    ZQXJS_FN("getTMPos", getTMPos),
    ZQXJS_FN("getFirstAdTM", getFirstAdTM),
    ZQXJS_FN("addAdTMFirst", addAdTMFirst),
    ZQXJS_FN("addAdTMLast", addAdTMLast),
    ZQXJS_FN("insertAdTM", insertAdTM),
    ZQXJS_FN("removeAdTM", removeAdTM),
    ZQXJS_FN("getMtl", getMtl),
    JS_FS_END,
};

// The class functions hand a new URL-loaded node to the script with its
// creation reference, which the script drops with "release".
bool HandNodeToScript(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* node) {
    // Null is set first and stands for every failure below; true is still returned, so the script
    // sees null and not an exception.
    args.rval().setNull();
    if (!node) return true;
    // A run stopped while the description was read never gets the node, so
    // nothing would drop its creation reference.
    JSObject* obj = zqxJSRunEnded(cx) ? nullptr : node->GetJSObject(1);
    // GetJSObject can come back empty too; without an object the script could never call release.
    if (!obj) {
        node->Release();
        return true;
    }
    // Books the creation reference as the script's without raising iRefCount, where hold raises
    // both.
    node->AddScriptRef();
    args.rval().setObject(*obj);
    return true;
}

// "create"(url): a node loaded from the model at url; null for no url text.
bool NodeCreate(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        ZQXString url;
        if (zqxJSArgURLTooLong(cx, args, 0, "ZQX3DNode.create") || !zqxJSArgStringIf(cx, args, 0, url)) {
            args.rval().setNull();
            return true;
        }
        return HandNodeToScript(cx, args, ZQX3DNode::Create(cx, url));
    });
}

// "createByCSS"(description): a node configured from the description (its
// "url" loads the model); null for anything but an object.
bool NodeCreateByCSS(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        JSObject* description = zqxJSArgObject(args, 0);
        if (!description) {
            args.rval().setNull();
            return true;
        }
        return HandNodeToScript(cx, args, ZQX3DNode::CreateByCSS(cx, description));
    });
}

const JSFunctionSpec kNodeClassFS[] = {
    ZQXJS_FN("create", NodeCreate),
    ZQXJS_FN("createByCSS", NodeCreateByCSS),
    JS_FS_END,
};

// Defined on the prototype, so scripts reach them through any node and combine them into masks for
// the flag methods.
const ZQXJSIntConstant kNodeFlags[] = {
    {"RENDERABLE", ZQX3DNode::RENDERABLE},
    {"NOOFFSETTM", ZQX3DNode::NOOFFSETTM},
    {"SOCKET", ZQX3DNode::SOCKET},
    {"JOINTSOCKET", ZQX3DNode::JOINTSOCKET},
    {"USEDEFAULTTEXTURE", ZQX3DNode::USEDEFAULTTEXTURE},
    {"FLIPFACEMODE", ZQX3DNode::FLIPFACEMODE},
    {"SUPERANI", ZQX3DNode::SUPERANI},
    {"COLORKEY", ZQX3DNode::COLORKEY},
    {"OFFSETPOSONLY", ZQX3DNode::OFFSETPOSONLY},
    {"LODNODE", ZQX3DNode::LODNODE},
    {"BIILLBOARD", ZQX3DNode::BIILLBOARD},
    {"ZBIILLBOARD", ZQX3DNode::ZBIILLBOARD},
    {"UPDATE", ZQX3DNode::UPDATE},
};

} // namespace

JSObject* ZQX3DNode::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQX3DNode>(cx, global, kNodeClass));
    if (!proto || zqxJSDefineConstants(cx, proto, kNodeFlags) != 0) return nullptr;
    return proto;
}

// Derived node classes append their methods after these.
int ZQX3DNode::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // A plain | runs both calls even if the first one fails, and the result is nonzero if either
    // one is.
    return instance.AddFS(kNodeFS) | statics.AddFS(kNodeClassFS);
}

ZQXJS_DEFINE_OF(ZQX3DNode, NodeOf, kNodeClass)

ZQXJS_DEFINE_CREATE(ZQX3DNode, kNodeClass)
ZQXJS_DEFINE_GET(ZQX3DNode, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DNode, kNodeClass, kNodeClassFS);

// Null for a root. No script reference is booked here, so a script that wants to keep the node
// calls hold.
JSObject* ZQX3DNode::GetFather_JS() {
    return lpFather ? lpFather->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::FirstChild_JS() {
    return lpFirstChild ? lpFirstChild->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::GetPreItem_JS() {
    return lpPre ? lpPre->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::GetNextItem_JS() {
    return lpNext ? lpNext->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::FindNode_JS(int id) {
    ZQX3DNode* node = FindNode(id);
    return node ? node->GetJSObject(1) : nullptr;
}
