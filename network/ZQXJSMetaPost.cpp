#include <js/Class.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXMetaPost.h"

namespace {

ZQXMetaPost* Native(const JS::CallArgs& args) {
    if (!args.thisv().isObject()) return nullptr;
    return zqxJSNative<ZQXMetaPost>(&args.thisv().toObject(), ZQXJSMetaPost::kClass);
}

// Argument i as text; a missing one converts as undefined.
ZQXString Text(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString out;
    zqxJSVAL2String(cx, i < args.length() ? args[i] : JS::UndefinedHandleValue, out);
    return out;
}

void Finalize(JS::GCContext*, JSObject* obj) {
    auto* native = zqxJSNative<ZQXMetaPost>(obj, ZQXJSMetaPost::kClass);
    if (!native) return;
    native->iJSObj = nullptr; // no callback may reach the dying object
    zqxJSSetNative(obj, nullptr);
    native->Free(); // the request in flight goes with it
    native->Release();
}

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &ZQXJSMetaPost::kClass, args));
    if (!obj) return false;
    if (ZQXEngine* engine = zqxJSEngine(cx))
        if (ZQXMetaPost* native = ZQXMetaPost::Create(engine, cx, obj)) zqxJSSetNative(obj, native);
    args.rval().setObject(*obj);
    return true;
}

bool setRequestHeader(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXMetaPost* p = Native(args)) p->SetRequestHeader(Text(cx, args, 0), Text(cx, args, 1));
    zqxJSReportPending(cx);
    return true;
}

bool setParameter(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXMetaPost* p = Native(args)) p->SetParameter(Text(cx, args, 0), Text(cx, args, 1));
    zqxJSReportPending(cx);
    return true;
}

// The file is an object whose "value" is the path (a file input's form);
// anything else gives an empty path.
bool setFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXMetaPost* p = Native(args);
    if (!p || args.length() < 2) return true;
    ZQXString path;
    if (args[1].isObject()) {
        JS::RootedObject file(cx, &args[1].toObject());
        JS::RootedValue value(cx);
        if (JS_GetProperty(cx, file, "value", &value)) zqxJSVAL2String(cx, value, path);
    }
    p->SetFile(Text(cx, args, 0), path);
    zqxJSReportPending(cx);
    return true;
}

bool post(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXMetaPost* p = Native(args);
    if (!p) return true;
    const ZQXString url = Text(cx, args, 0);
    JS::RootedValue callback(cx, args.length() > 1 ? args[1] : JS::NullValue());
    JS::RootedObject thisObj(cx, args.length() > 2 && args[2].isObject() ? &args[2].toObject() : nullptr);
    p->Post(url, callback, thisObj);
    zqxJSReportPending(cx);
    return true;
}

bool cancel(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXMetaPost* p = Native(args)) p->Cancel();
    return true;
}

const JSFunctionSpec kMethods[] = {JS_FN("setRequestHeader", setRequestHeader, 0, 0),
                                   JS_FN("setParameter", setParameter, 0, 0), JS_FN("setFile", setFile, 0, 0),
                                   JS_FN("post", post, 0, 0), JS_FN("cancel", cancel, 0, 0), JS_FS_END};

const JSClassOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Finalize, nullptr, nullptr, nullptr};

} // namespace

// Like XMLHttpRequest, these objects own their native: the class has a
// finalizer, run on the engine thread.
const JSClass ZQXJSMetaPost::kClass = {"MetaPost", ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &kOps,
                                       nullptr,    nullptr,                                           nullptr};

JSObject* ZQXJSMetaPost::InitClass(JSContext* cx, JS::HandleObject global) {
    JSObject* proto =
        JS_InitClass(cx, global, nullptr, &kClass, Construct, 0, nullptr, kMethods, nullptr, nullptr);
    if (!proto) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    JS_AddWeakPointerZonesCallback(cx, &ZQXMetaPost::SweepWeakPointers, cx);
    return proto;
}

int ZQXJSMetaPost::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}
