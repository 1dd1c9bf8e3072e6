// The "ZQX3DNode" script class.
#include "ZQX3DNode.h"

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kNodeClass = ZQXJS_CLASS("ZQX3DNode");

ZQX3DNode* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DNode>(cx, args, kNodeClass);
}

ZQX3DNode* NodeArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() ? ZQX3DNode::NodeOf(args[i]) : nullptr;
}

ZQX3DTMAdjuster* AdjusterArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() ? ZQX3DTMAdjuster::AdjusterOf(args[i]) : nullptr;
}

ZQX3DMatrix* MatrixArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() ? ZQX3DMatrix::MatrixOf(args[i]) : nullptr;
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString s;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], s);
    return s;
}

// Each method body gets the node of `this` (never null) and the arguments.
#define ZQX_NODE_METHOD(name)                                                                                \
    bool name##Body(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* node);                               \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        JS::CallArgs args = zqxJSArgs(argc, vp);                                                              \
        ZQX3DNode* node = This(cx, args);                                                                     \
        return node ? name##Body(cx, args, node) : true;                                                      \
    }                                                                                                        \
    bool name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,              \
                    [[maybe_unused]] ZQX3DNode* node)

ZQX_NODE_METHOD(isNodeFlagSet) {
    args.rval().setInt32((node->iFlags & zqx3DIntArg(cx, args, 0)) ? 1 : 0);
    return true;
}
ZQX_NODE_METHOD(setNodeFlag) {
    node->iFlags |= zqx3DIntArg(cx, args, 0);
    return true;
}
ZQX_NODE_METHOD(desetNodeFlag) {
    node->iFlags &= ~zqx3DIntArg(cx, args, 0);
    return true;
}
ZQX_NODE_METHOD(clearNodeFlag) {
    node->iFlags = 0;
    return true;
}
ZQX_NODE_METHOD(setDisplay) {
    node->iDisplay = zqx3DIntArg(cx, args, 0);
    return true;
}
ZQX_NODE_METHOD(getDisplay) {
    args.rval().setInt32(node->iDisplay);
    return true;
}
ZQX_NODE_METHOD(setEnvMap) {
    node->iEnvMap = zqx3DIntArg(cx, args, 0);
    return true;
}
ZQX_NODE_METHOD(getEnvMap) {
    args.rval().setInt32(node->iEnvMap);
    return true;
}
ZQX_NODE_METHOD(getFather) {
    zqx3DSetObjectResult(args, node->GetFather_JS());
    return true;
}
ZQX_NODE_METHOD(firstChild) {
    zqx3DSetObjectResult(args, node->FirstChild_JS());
    return true;
}
ZQX_NODE_METHOD(getPreItem) {
    zqx3DSetObjectResult(args, node->GetPreItem_JS());
    return true;
}
ZQX_NODE_METHOD(getNextItem) {
    zqx3DSetObjectResult(args, node->GetNextItem_JS());
    return true;
}
ZQX_NODE_METHOD(appendChild) {
    if (ZQX3DMatrix* m = MatrixArg(args, 1)) args.rval().setInt32(node->AppendChild(NodeArg(args, 0), m->iTM));
    return true;
}
ZQX_NODE_METHOD(insertBefore) {
    if (ZQX3DMatrix* m = MatrixArg(args, 2))
        args.rval().setInt32(node->InsertBefore(NodeArg(args, 0), NodeArg(args, 1), m->iTM));
    return true;
}
ZQX_NODE_METHOD(removeChild) {
    args.rval().setInt32(node->RemoveChild(NodeArg(args, 0)));
    return true;
}
ZQX_NODE_METHOD(hasChild) {
    args.rval().setInt32(node->HasChild(NodeArg(args, 0)) ? 1 : 0);
    return true;
}
// The reference the detached child keeps belongs to the script now.
ZQX_NODE_METHOD(detachChild) {
    ZQX3DNode* child = NodeArg(args, 0);
    if (node->DetachChild(child) == 0) ++child->iScriptRefs;
    args.rval().setInt32(0);
    return true;
}
ZQX_NODE_METHOD(transform) {
    node->Transform(zqx3DIntArg(cx, args, 0));
    args.rval().setInt32(0);
    return true;
}

// Matrix methods: a first argument that is no "ZQX3DMatrix" does nothing.
template <int (ZQX3DNode::*Op)(ZQXFXMATRIX&, int)>
bool MatrixIntBody(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* node) {
    if (ZQX3DMatrix* m = MatrixArg(args, 0)) {
        (node->*Op)(m->iTM, zqx3DIntArg(cx, args, 1));
        args.rval().setInt32(0);
    }
    return true;
}
ZQX_NODE_METHOD(preTransform) {
    return MatrixIntBody<&ZQX3DNode::PreTransform>(cx, args, node);
}
ZQX_NODE_METHOD(preAdjustOffset) {
    return MatrixIntBody<&ZQX3DNode::PreAdjustOffset>(cx, args, node);
}
ZQX_NODE_METHOD(setOffsetTM) {
    return MatrixIntBody<&ZQX3DNode::SetOffsetTM>(cx, args, node);
}
ZQX_NODE_METHOD(getAdjustTM) {
    if (ZQX3DMatrix* m = MatrixArg(args, 0)) {
        node->GetAdjustTM(m->iTM);
        args.rval().setInt32(0);
    }
    return true;
}
ZQX_NODE_METHOD(setAdjustTM) {
    if (ZQX3DMatrix* m = MatrixArg(args, 0)) {
        node->SetAdjustTM(m->iTM, zqx3DIntArg(cx, args, 1));
        args.rval().setInt32(0);
    }
    return true;
}
ZQX_NODE_METHOD(discardAdjustTM) {
    node->DiscardAdjustTM(zqx3DIntArg(cx, args, 0));
    args.rval().setInt32(0);
    return true;
}
ZQX_NODE_METHOD(getMesh) {
    auto* mesh = dynamic_cast<ZQX3DMesh*>(node->GetMesh(zqx3DIntArg(cx, args, 0)));
    zqx3DSetObjectResult(args, mesh ? mesh->GetJSObject(1) : nullptr);
    return true;
}
ZQX_NODE_METHOD(isAnimated) {
    args.rval().setInt32(node->IsAnimated() ? 1 : 0);
    return true;
}
ZQX_NODE_METHOD(getAniRange) {
    args.rval().setInt32(node->GetAniRange());
    return true;
}
ZQX_NODE_METHOD(setAniFrame) {
    node->SetAniFrame(zqx3DFixedArg(cx, args, 0), zqx3DIntArg(cx, args, 1));
    args.rval().setInt32(0);
    return true;
}
ZQX_NODE_METHOD(getAniFrame) {
    args.rval().setNumber(double(node->GetAniFrame()) / 65536.0);
    return true;
}
ZQX_NODE_METHOD(findNode) {
    zqx3DSetObjectResult(args, node->FindNode_JS(zqx3DIntArg(cx, args, 0)));
    return true;
}
ZQX_NODE_METHOD(bindSpark) {
    ZQX3DSparkSys* sys = nullptr;
    if (args.length() > 0 && args[0].isObject()) sys = ZQX3DSparkSys::SparksOf(&args[0].toObject());
    node->BindSpark(sys, zqx3DIntArg(cx, args, 1));
    args.rval().setInt32(0);
    return true;
}
ZQX_NODE_METHOD(unbindSpark) {
    node->UnbindSpark();
    args.rval().setInt32(0);
    return true;
}
ZQX_NODE_METHOD(hold) {
    ++node->iRefCount;
    ++node->iScriptRefs;
    return true;
}
// Drops one reference the script holds (more releases than holds do
// nothing); the last one frees the node.
ZQX_NODE_METHOD(release) {
    if (node->iScriptRefs <= 0) return true;
    --node->iScriptRefs;
    node->Release();
    return true;
}
ZQX_NODE_METHOD(getLocalPos) {
    zqx3DRewriteVector(cx, args, 0, [node](ZQXFXVECTOR& v) { node->GetLocalPos(v); });
    return true;
}
ZQX_NODE_METHOD(setBlink) {
    int rgba[4] = {0, 0, 0, 0};
    if (args.length() > 1 && args[1].isObject()) {
        JS::RootedObject arr(cx, &args[1].toObject());
        zqxGetIntArrayItems(cx, arr, 0, 4, rgba);
    }
    node->SetBlink(zqx3DIntArg(cx, args, 0), rgba);
    return true;
}
ZQX_NODE_METHOD(isBlink) {
    args.rval().setInt32(node->iBlink);
    return true;
}
ZQX_NODE_METHOD(getBlinkColor) {
    args.rval().setInt32(zqxJSInt31(node->iBlinkColor));
    return true;
}
template <int (ZQX3DNode::*Get)(ZQXFXVECTOR&)> bool WorldBody(JSContext* cx, const JS::CallArgs& args, ZQX3DNode* node) {
    zqx3DRewriteVector(cx, args, 0, [node](ZQXFXVECTOR& v) { (node->*Get)(v); });
    return true;
}
ZQX_NODE_METHOD(getTMAxisX) {
    return WorldBody<&ZQX3DNode::GetWorldXAxis>(cx, args, node);
}
ZQX_NODE_METHOD(getTMAxisY) {
    return WorldBody<&ZQX3DNode::GetWorldYAxis>(cx, args, node);
}
ZQX_NODE_METHOD(getTMAxisZ) {
    return WorldBody<&ZQX3DNode::GetWorldZAxis>(cx, args, node);
}
ZQX_NODE_METHOD(getTMPos) {
    return WorldBody<&ZQX3DNode::GetWorldPos>(cx, args, node);
}

JSObject* AdjusterObject(ZQX3DTMAdjuster* adj) {
    return adj ? adj->GetJSObject(1) : nullptr;
}
ZQX_NODE_METHOD(getFirstAdTM) {
    zqx3DSetObjectResult(args, AdjusterObject(node->GetFirstAdTM()));
    return true;
}
ZQX_NODE_METHOD(addAdTMFirst) {
    zqx3DSetObjectResult(args, AdjusterObject(node->AddAdTMFirst(TextArg(cx, args, 0))));
    return true;
}
ZQX_NODE_METHOD(addAdTMLast) {
    zqx3DSetObjectResult(args, AdjusterObject(node->AddAdTMLast(TextArg(cx, args, 0))));
    return true;
}
ZQX_NODE_METHOD(insertAdTM) {
    zqx3DSetObjectResult(args, AdjusterObject(node->InsertAdTM(TextArg(cx, args, 0), AdjusterArg(args, 1))));
    return true;
}
ZQX_NODE_METHOD(removeAdTM) {
    node->RemoveAdTM(AdjusterArg(args, 0));
    return true;
}
ZQX_NODE_METHOD(getMtl) {
    ZQX3DMtl* mtl = node->GetMtl(zqx3DIntArg(cx, args, 0));
    zqx3DSetObjectResult(args, mtl ? mtl->GetJSObject(1) : nullptr);
    return true;
}

#undef ZQX_NODE_METHOD

#define ZQX_NODE_FN(name, n) JS_FN(#name, name, n, 0)
const JSFunctionSpec kNodeFS[] = {
    ZQX_NODE_FN(isNodeFlagSet, 1),  ZQX_NODE_FN(setNodeFlag, 1),     ZQX_NODE_FN(desetNodeFlag, 1),
    ZQX_NODE_FN(clearNodeFlag, 0),  ZQX_NODE_FN(setDisplay, 1),      ZQX_NODE_FN(getDisplay, 0),
    ZQX_NODE_FN(setEnvMap, 1),      ZQX_NODE_FN(getEnvMap, 0),       ZQX_NODE_FN(getFather, 0),
    ZQX_NODE_FN(firstChild, 0),     ZQX_NODE_FN(getPreItem, 0),      ZQX_NODE_FN(getNextItem, 0),
    ZQX_NODE_FN(appendChild, 2),    ZQX_NODE_FN(insertBefore, 3),    ZQX_NODE_FN(removeChild, 1),
    ZQX_NODE_FN(hasChild, 1),       ZQX_NODE_FN(detachChild, 1),     ZQX_NODE_FN(transform, 1),
    ZQX_NODE_FN(preTransform, 2),   ZQX_NODE_FN(preAdjustOffset, 2), ZQX_NODE_FN(setOffsetTM, 2),
    ZQX_NODE_FN(getAdjustTM, 1),    ZQX_NODE_FN(setAdjustTM, 2),     ZQX_NODE_FN(discardAdjustTM, 1),
    ZQX_NODE_FN(getMesh, 1),        ZQX_NODE_FN(isAnimated, 0),      ZQX_NODE_FN(getAniRange, 0),
    ZQX_NODE_FN(setAniFrame, 2),    ZQX_NODE_FN(getAniFrame, 0),     ZQX_NODE_FN(findNode, 1),
    ZQX_NODE_FN(bindSpark, 2),      ZQX_NODE_FN(unbindSpark, 0),     ZQX_NODE_FN(hold, 0),
    ZQX_NODE_FN(release, 0),        ZQX_NODE_FN(getLocalPos, 1),     ZQX_NODE_FN(setBlink, 2),
    ZQX_NODE_FN(isBlink, 0),        ZQX_NODE_FN(getBlinkColor, 0),   ZQX_NODE_FN(getTMAxisX, 1),
    ZQX_NODE_FN(getTMAxisY, 1),     ZQX_NODE_FN(getTMAxisZ, 1),      ZQX_NODE_FN(getTMPos, 1),
    ZQX_NODE_FN(getFirstAdTM, 0),   ZQX_NODE_FN(addAdTMFirst, 1),    ZQX_NODE_FN(addAdTMLast, 1),
    ZQX_NODE_FN(insertAdTM, 2),     ZQX_NODE_FN(removeAdTM, 1),      ZQX_NODE_FN(getMtl, 1),
    JS_FS_END,
};
#undef ZQX_NODE_FN

// The class functions hand a new URL-loaded node to the script with its
// creation reference, which the script drops with "release".
bool HandNodeToScript(const JS::CallArgs& args, ZQX3DNode* node) {
    args.rval().setNull();
    if (!node) return true;
    JSObject* obj = node->GetJSObject(1);
    if (!obj) {
        node->Release();
        return true;
    }
    node->iScriptRefs = 1;
    args.rval().setObject(*obj);
    return true;
}

// "create"(url): a node loaded from the model at url; null for no url text.
bool NodeCreate(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    ZQXString url;
    if (args.length() < 1 || !args[0].isString() || zqxJSStringToText(cx, args[0].toString(), url) != 0) {
        args.rval().setNull();
        return true;
    }
    return HandNodeToScript(args, ZQX3DNode::Create(cx, url));
}

// "createByCSS"(description): a node configured from the description (its
// "url" loads the model); null for anything but an object.
bool NodeCreateByCSS(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() < 1 || !args[0].isObject()) {
        args.rval().setNull();
        return true;
    }
    return HandNodeToScript(args, ZQX3DNode::CreateByCSS(cx, &args[0].toObject()));
}

const JSFunctionSpec kNodeClassFS[] = {
    JS_FN("create", NodeCreate, 1, 0),
    JS_FN("createByCSS", NodeCreateByCSS, 1, 0),
    JS_FS_END,
};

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
    return instance.AddFS(kNodeFS) | statics.AddFS(kNodeClassFS);
}

ZQX3DNode* ZQX3DNode::NodeOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DNode>(obj, kNodeClass) : nullptr;
}

ZQX3DNode* ZQX3DNode::NodeOf(JS::HandleValue v) {
    return v.isObject() ? NodeOf(&v.toObject()) : nullptr;
}

JSObject* ZQX3DNode::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kNodeClass, this, &ZQX3DNode::InitClass);
}

JSObject* ZQX3DNode::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}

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
