#include <js/Class.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXXMLHttpRequest.h"

namespace {

ZQXXMLHttpRequest* Native(const JS::CallArgs& args) {
    if (!args.thisv().isObject()) return nullptr;
    return zqxJSNative<ZQXXMLHttpRequest>(&args.thisv().toObject(), ZQXJSXMLHttpRequest::kClass);
}

// Argument i as text; empty when missing.
ZQXString Text(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString out;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], out);
    return out;
}

JSString* NewString(JSContext* cx, const ZQXString& text, JS::CallArgs& args) {
    JSString* s = zqxJSNewString(cx, text);
    if (s)
        args.rval().setString(s);
    else
        zqxJSReportPending(cx);
    return s;
}

void Finalize(JS::GCContext*, JSObject* obj) {
    auto* native = zqxJSNative<ZQXXMLHttpRequest>(obj, ZQXJSXMLHttpRequest::kClass);
    if (!native) return;
    native->iJSObj = nullptr; // no callback may reach the dying object
    zqxJSSetNative(obj, nullptr);
    native->Release();
}

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &ZQXJSXMLHttpRequest::kClass, args));
    if (!obj) return false;
    if (ZQXEngine* engine = zqxJSEngine(cx))
        if (ZQXXMLHttpRequest* native = ZQXXMLHttpRequest::Create(engine, cx, obj)) zqxJSSetNative(obj, native);
    args.rval().setObject(*obj);
    return true;
}

bool open(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXXMLHttpRequest* x = Native(args);
    if (!x) return true;
    int async = 0;
    double flags = 0;
    if (args.length() > 2) async = zqxJSToInt32Or(cx, args[2], 0);
    if (args.length() > 3 && zqxJSToNumber(cx, args[3], flags) != 0) flags = 0;
    x->Open(Text(cx, args, 0), Text(cx, args, 1), async, JS::ToUint32(flags));
    zqxJSReportPending(cx);
    return true;
}

bool setRequestHeader(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXXMLHttpRequest* x = Native(args)) x->SetRequestHeader(Text(cx, args, 0), Text(cx, args, 1));
    zqxJSReportPending(cx);
    return true;
}

bool send(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXXMLHttpRequest* x = Native(args)) x->Send(Text(cx, args, 0));
    zqxJSReportPending(cx);
    return true;
}

bool abort(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXXMLHttpRequest* x = Native(args)) x->Abort();
    return true;
}

bool getAllResponseHeaders(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXXMLHttpRequest* x = Native(args)) NewString(cx, x->GetAllResponseHeaders(), args);
    return true;
}

bool getResponseHeader(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXXMLHttpRequest* x = Native(args)) NewString(cx, x->GetResponseHeader(Text(cx, args, 0)), args);
    zqxJSReportPending(cx);
    return true;
}

const JSFunctionSpec kMethods[] = {JS_FN("open", open, 0, 0),
                                   JS_FN("setRequestHeader", setRequestHeader, 0, 0),
                                   JS_FN("send", send, 0, 0),
                                   JS_FN("abort", abort, 0, 0),
                                   JS_FN("getAllResponseHeaders", getAllResponseHeaders, 0, 0),
                                   JS_FN("getResponseHeader", getResponseHeader, 0, 0),
                                   JS_FS_END};

const JSClassOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Finalize, nullptr, nullptr, nullptr};

} // namespace

// Unlike the engine's other bindings, these objects own their native: the
// class has a finalizer, run on the engine thread.
const JSClass ZQXJSXMLHttpRequest::kClass = {"XMLHttpRequest",
                                             ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &kOps,
                                             nullptr, nullptr, nullptr};

JSObject* ZQXJSXMLHttpRequest::InitClass(JSContext* cx, JS::HandleObject global) {
    JSObject* proto = JS_InitClass(cx, global, nullptr, &kClass, Construct, 0, nullptr, kMethods,
                                   nullptr, nullptr);
    if (!proto) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    JS_AddWeakPointerZonesCallback(cx, &ZQXXMLHttpRequest::SweepWeakPointers, cx);
    return proto;
}

int ZQXJSXMLHttpRequest::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}
