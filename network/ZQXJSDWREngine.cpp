#include "ZQXJSDWREngine.h"

#include <js/Array.h>
#include <js/GlobalObject.h>

#include "ZQXGenDWREngine.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"

const JSClass ZQXJSDWREngine::kClass = ZQXJS_CLASS("ZQXJSDWREngine");

namespace {

ZQXGenDWREngine* Native(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQXGenDWREngine>(cx, args, ZQXJSDWREngine::kClass);
}

// Only a UI page's script object names a page: the UI toolkit recognises
// its own class; any other value is ignored.
bool SetPage(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenDWREngine* dwr = Native(cx, args);
    const ZQXGenDWREngine::PageAccess& pages = ZQXGenDWREngine::GetPageAccess();
    if (!dwr || !args.get(0).isObject() || !pages.lpPageOf) return true;
    if (ZQXUIPage* page = pages.lpPageOf(&args.get(0).toObject())) dwr->SetPage(page);
    return true;
}

bool SetPath(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) {
        ZQXString path;
        zqxJSVAL2String(cx, args.get(0), path);
        dwr->SetPath(path);
    }
    return true;
}

bool SetProxy(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) {
        ZQXString proxy;
        zqxJSVAL2String(cx, args.get(0), proxy);
        dwr->SetProxy(proxy);
    }
    return true;
}

// A function sets the handler and null clears it; other values are ignored.
template <void (ZQXGenDWREngine::*Set)(JSContext*, JSObject*)>
bool SetHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenDWREngine* dwr = Native(cx, args);
    JS::HandleValue v = args.get(0);
    if (!dwr || args.length() == 0) return true;
    if (v.isNull())
        (dwr->*Set)(cx, nullptr);
    else if (v.isObject() && JS::IsCallable(&v.toObject()))
        (dwr->*Set)(cx, &v.toObject());
    return true;
}

bool BeginBatch(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) dwr->BeginBatch();
    return true;
}

template <void (ZQXGenDWREngine::*Call)(JSContext*, const JS::CallArgs&, int&, int&)>
bool CallMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenDWREngine* dwr = Native(cx, args);
    if (!dwr) return true;
    int batchId = -1, callId = -1;
    (dwr->*Call)(cx, args, batchId, callId);
    JS::RootedValueArray<2> ids(cx);
    ids[0].setInt32(batchId);
    ids[1].setInt32(callId);
    JSObject* pair = JS::NewArrayObject(cx, ids);
    if (pair)
        args.rval().setObject(*pair);
    else
        zqxJSReportPending(cx);
    return true;
}

template <void (ZQXGenDWREngine::*Handle)(JSContext*, const JS::CallArgs&)>
bool HandleMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) (dwr->*Handle)(cx, args);
    return true;
}

bool Eval(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) {
        ZQXString text;
        zqxJSVAL2String(cx, args.get(0), text);
        dwr->Eval(text);
    }
    return true;
}

bool RemoteHandleComet(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenDWREngine* dwr = Native(cx, args)) dwr->RemoteHandleComet();
    return true;
}

// Null detaches the client from its channel; only an object made by
// "createDataChannel" attaches it (its class is checked, never assumed).
bool SetDataChannel(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenDWREngine* dwr = Native(cx, args);
    if (!dwr || args.length() == 0) return true;
    JS::HandleValue v = args[0];
    if (v.isNull()) {
        dwr->SetDataChannel(nullptr);
    } else if (v.isObject()) {
        if (ZQXJSDataChannel* channel = ZQXJSDataChannel::FromObject(&v.toObject()))
            dwr->SetDataChannel(channel->GetChannel());
    }
    return true;
}

const JSFunctionSpec kMethods[] = {
    JS_FN("setPage", SetPage, 0, 0),
    JS_FN("setPath", SetPath, 0, 0),
    JS_FN("setErrorHandler", SetHandler<&ZQXGenDWREngine::SetErrorHandler>, 0, 0),
    JS_FN("setWarningHandler", SetHandler<&ZQXGenDWREngine::SetWarningHandler>, 0, 0),
    JS_FN("beginBatch", BeginBatch, 0, 0),
    JS_FN("_execute", CallMethod<&ZQXGenDWREngine::ExecuteCall>, 0, 0),
    JS_FN("executeCall", CallMethod<&ZQXGenDWREngine::CallEx>, 0, 0),
    JS_FN("cancel", HandleMethod<&ZQXGenDWREngine::Cancel>, 0, 0),
    JS_FN("_remoteHandleCallback", HandleMethod<&ZQXGenDWREngine::RemoteHandleCallback>, 0, 0),
    JS_FN("_remoteHandleException", HandleMethod<&ZQXGenDWREngine::RemoteHandleException>, 0, 0),
    JS_FN("_remoteHandleBatchException", HandleMethod<&ZQXGenDWREngine::RemoteHandleBatchException>, 0, 0),
    JS_FN("_eval", Eval, 0, 0),
    JS_FN("_remoteHandleComet", RemoteHandleComet, 0, 0),
    JS_FN("setDataChannel", SetDataChannel, 0, 0),
    JS_FN("setProxy", SetProxy, 0, 0),
    JS_FS_END};

} // namespace

int ZQXJSDWREngine::InitClass(JSContext* cx, ZQXGenDWREngine* dwr) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return -1;
    JS::RootedObject dwrObj(cx, JS_DefineObject(cx, global, "dwr", nullptr, 0));
    JS::RootedObject engine(cx, dwrObj ? JS_DefineObject(cx, dwrObj, "engine", &kClass, 0) : nullptr);
    JS::RootedValue ev(cx, engine ? JS::ObjectValue(*engine) : JS::NullValue());
    if (!engine || !JS_SetProperty(cx, global, "DWREngine", ev) ||
        !JS_DefineFunctions(cx, engine, kMethods)) {
        zqxJSReportPending(cx);
        return -1;
    }
    zqxJSSetNative(engine, dwr);
    if (dwr) dwr->SetJSObject(cx, engine);
    return 0;
}
