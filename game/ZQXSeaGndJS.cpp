#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSeaGnd.h"

namespace {

ZQXSeaGnd* Sea(const JS::CallArgs& args) {
    ZQXGround* ground = zqxJSThis<ZQXGround>(nullptr, args, kZQXSeaGroundClass);
    return static_cast<ZQXSeaGnd*>(ground);
}

// Only a "ZQX3DNode" object is a node; anything else is none.
ZQX3DNode* NodeArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i ? ZQX3DNode::NodeOf(args[i]) : nullptr;
}

bool AddMarkType(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXSeaGnd* sea = Sea(args);
    if (!sea) return true;
    ZQXString url;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], url);
    args.rval().setInt32(sea->AddMarkType(url, zqxGameIntArg(args, 1, 0)));
    return true;
}

// A kind that is not a script integer is no kind: -1.
bool AddMark(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args))
        args.rval().setInt32(sea->AddMark_JS(zqxGameIntArg(args, 0, -1), zqxGamePositionArg(cx, args, 1),
                                             zqxJSArgFixed(cx, args, 2)));
    return true;
}

bool AddMarkByNode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args))
        args.rval().setInt32(
            sea->AddMarkByNode_JS(zqxGameIntArg(args, 0, -1), NodeArg(args, 1), zqxJSArgFixed(cx, args, 2)));
    return true;
}

bool RemoveMark(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args)) {
        if (ZQXGroundMark* mark = sea->GetMark(zqxGameIntArg(args, 0, -1))) sea->RemoveMark(mark);
    }
    return true;
}

bool GetMark(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args)) {
        ZQXGroundMark* mark = sea->GetMark(zqxGameIntArg(args, 0, -1));
        args.rval().setObjectOrNull(mark ? mark->GetJSObject(1) : nullptr);
    }
    return true;
}

bool SetHotNode(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args)) sea->SetHotNode(NodeArg(args, 0));
    return true;
}

bool SetHotPos(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXSeaGnd* sea = Sea(args)) args.rval().setInt32(sea->SetHotPos(zqxGamePositionArg(cx, args, 0)));
    return true;
}

// Both values are converted; the sea has no fog to change.
bool SetFogRange(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Sea(args)) {
        zqxJSArgFixed(cx, args, 0);
        zqxJSArgFixed(cx, args, 1);
        args.rval().setInt32(0);
    }
    return true;
}

const JSFunctionSpec kSeaGroundFS[] = {JS_FN("addMarkType", AddMarkType, 0, 0),
                                       JS_FN("addMark", AddMark, 0, 0),
                                       JS_FN("addMarkByNode", AddMarkByNode, 0, 0),
                                       JS_FN("removeMark", RemoveMark, 0, 0),
                                       JS_FN("getMark", GetMark, 0, 0),
                                       JS_FN("setHotNode", SetHotNode, 0, 0),
                                       JS_FN("setHotPos", SetHotPos, 0, 0),
                                       JS_FN("setFogRange", SetFogRange, 0, 0),
                                       JS_FS_END};

} // namespace

int ZQXSeaGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    instance.AddFS(kZQXFlatGroundFS);
    return instance.AddFS(kSeaGroundFS);
}

JSObject* ZQXSeaGnd::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXSeaGnd>(cx, global, kZQXSeaGroundClass);
}

JSObject* ZQXSeaGnd::CreateJSObject(JSContext* cx) {
    return zqxNewFlatGroundObject(cx, kZQXSeaGroundClass, this, &ZQXSeaGnd::InitClass);
}

JSObject* ZQXSeaGnd::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
