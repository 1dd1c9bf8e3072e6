#include "ZQX3DJSHandler.h"
#include "ZQXCloudGnd.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

ZQXCloudGnd* Cloud(const JS::CallArgs& args) {
    return static_cast<ZQXCloudGnd*>(zqxJSThis<ZQXGround>(nullptr, args, kZQXCloudGroundClass));
}

bool AddMarkType(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXCloudGnd* cloud = Cloud(args);
    if (!cloud) return true;
    ZQXString url;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], url);
    // A value that does not convert is kept as 0.
    args.rval().setInt32(cloud->AddMarkType(url, zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2),
                                            zqxJSArgFixed(cx, args, 3), zqxJSArgFixed(cx, args, 4)));
    return true;
}

// The cloud's mark methods place, end and find nothing.
bool NoMark(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Cloud(args)) args.rval().setInt32(0);
    return true;
}

bool GetMark(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Cloud(args)) args.rval().setNull();
    return true;
}

const JSFunctionSpec kCloudGroundFS[] = {
    JS_FN("addMarkType", AddMarkType, 0, 0), JS_FN("addMark", NoMark, 0, 0),
    JS_FN("addMarkByNode", NoMark, 0, 0),    JS_FN("removeMark", NoMark, 0, 0),
    JS_FN("getMark", GetMark, 0, 0),         JS_FS_END};

} // namespace

int ZQXCloudGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    instance.AddFS(kZQXFlatGroundFS);
    return instance.AddFS(kCloudGroundFS);
}

JSObject* ZQXCloudGnd::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXCloudGnd>(cx, global, kZQXCloudGroundClass);
}

JSObject* ZQXCloudGnd::CreateJSObject(JSContext* cx) {
    return zqxNewFlatGroundObject(cx, kZQXCloudGroundClass, this, &ZQXCloudGnd::InitClass);
}

JSObject* ZQXCloudGnd::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
