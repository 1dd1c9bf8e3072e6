#include "ZQXJSDWREngine.h"

#include <js/Array.h>
#include <js/GlobalObject.h>

#include "ZQXGenDWREngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"
#include "ZQXRef.h"
#include "ZQXJSEnding.h"

const JSClass ZQXJSDWREngine::kClass = ZQXJS_CLASS("ZQXJSDWREngine");

// Each call holds the client: reply scripts run inside "_eval" and the
// "_remoteHandle..." methods, and their handlers may reset the client and
// let the engine drop it.
ZQXJS_TRAITS(ZQXGenDWREngine, ZQXJSSlotTraits<ZQXGenDWREngine, ZQXJSDWREngine::kClass, ZQXRef<ZQXGenDWREngine>>);

namespace {

// Only a UI page's script object names a page: the UI toolkit recognises
// its own class; any other value is ignored.
ZQXJS_METHOD(ZQXGenDWREngine, SetPage) {
    const ZQXGenDWREngine::PageAccess& pages = ZQXGenDWREngine::GetPageAccess();
    JSObject* obj = zqxJSArgObject(args, 0);
    if (!obj || !pages.lpWithPage) return;
    pages.lpWithPage(obj, [self](ZQXUIPage* page) { self->SetPage(page); });
}

ZQXJS_METHOD(ZQXGenDWREngine, SetPath) {
    if (!zqxJSArgURLTooLong(cx, args, 0, "DWREngine.setPath")) self->SetPath(zqxJSArgValueText(cx, args, 0));
}

ZQXJS_METHOD(ZQXGenDWREngine, SetProxy) {
    if (!zqxJSArgURLTooLong(cx, args, 0, "DWREngine.setProxy")) self->SetProxy(zqxJSArgValueText(cx, args, 0));
}

// A function sets the handler and null clears it; other values are ignored.
template <void (ZQXGenDWREngine::*Set)(JSContext*, JSObject*)>
bool SetHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenDWREngine>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXGenDWREngine* self) {
        if (zqxJSArgValue(args, 0).isNull())
            (self->*Set)(cx, nullptr);
        else if (JSObject* fn = zqxJSArgFunction(args, 0))
            (self->*Set)(cx, fn);
    });
}

ZQXJS_METHOD(ZQXGenDWREngine, BeginBatch) { self->BeginBatch(); }

// The call's batch and call ids as a pair [batch, call] (-1 when refused).
template <void (ZQXGenDWREngine::*Call)(JSContext*, const JS::CallArgs&, int&, int&)>
bool CallMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenDWREngine>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXGenDWREngine* self) {
        int batchId = -1, callId = -1;
        if (!ZQXJSEnding::Refused("remote call") && !zqxJSArgURLTooLong(cx, args, 0, "DWREngine.executeCall"))
            (self->*Call)(cx, args, batchId, callId);
        JS::RootedValueArray<2> ids(cx);
        ids[0].setInt32(batchId);
        ids[1].setInt32(callId);
        if (JSObject* pair = JS::NewArrayObject(cx, ids))
            args.rval().setObject(*pair);
        else
            zqxJSReportPending(cx);
    });
}

template <void (ZQXGenDWREngine::*Handle)(JSContext*, const JS::CallArgs&)>
bool HandleMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenDWREngine>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args,
                                                      ZQXGenDWREngine* self) { (self->*Handle)(cx, args); });
}

ZQXJS_METHOD(ZQXGenDWREngine, Eval) { self->Eval(zqxJSArgValueText(cx, args, 0)); }

ZQXJS_METHOD(ZQXGenDWREngine, RemoteHandleComet) { self->RemoteHandleComet(); }

// Null detaches the client from its channel; only an object made by
// "createDataChannel" attaches it (its class is checked, never assumed).
ZQXJS_METHOD(ZQXGenDWREngine, SetDataChannel) {
    if (zqxJSArgValue(args, 0).isNull()) {
        self->SetDataChannel(nullptr);
    } else if (auto channel = zqxJSNativeArg<ZQXJSDataChannel>(args, 0)) {
        self->SetDataChannel(channel->GetChannel());
    }
}

const JSFunctionSpec kMethods[] = {
    ZQXJS_FN("setPage", SetPage),
    ZQXJS_FN("setPath", SetPath),
    ZQXJS_FN("setErrorHandler", SetHandler<&ZQXGenDWREngine::SetErrorHandler>),
    ZQXJS_FN("setWarningHandler", SetHandler<&ZQXGenDWREngine::SetWarningHandler>),
    ZQXJS_FN("beginBatch", BeginBatch),
    ZQXJS_FN("_execute", CallMethod<&ZQXGenDWREngine::ExecuteCall>),
    ZQXJS_FN("executeCall", CallMethod<&ZQXGenDWREngine::CallEx>),
    ZQXJS_FN("cancel", HandleMethod<&ZQXGenDWREngine::Cancel>),
    ZQXJS_FN("_remoteHandleCallback", HandleMethod<&ZQXGenDWREngine::RemoteHandleCallback>),
    ZQXJS_FN("_remoteHandleException", HandleMethod<&ZQXGenDWREngine::RemoteHandleException>),
    ZQXJS_FN("_remoteHandleBatchException", HandleMethod<&ZQXGenDWREngine::RemoteHandleBatchException>),
    ZQXJS_FN("_eval", Eval),
    ZQXJS_FN("_remoteHandleComet", RemoteHandleComet),
    ZQXJS_FN("setDataChannel", SetDataChannel),
    ZQXJS_FN("setProxy", SetProxy),
    JS_FS_END};

} // namespace

JSObject* ZQXJSDWREngine::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kClass, nullptr, kMethods);
}

// "dwr.engine" is the class's prototype itself, carrying the client.
int ZQXJSDWREngine::InitClass(JSContext* cx, ZQXGenDWREngine* dwr) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return -1;
    JS::RootedObject engine(cx, InitClass(cx, global));
    if (!engine) return -1;
    JS::RootedObject dwrObj(cx, JS_DefineObject(cx, global, "dwr", nullptr, 0));
    JS::RootedValue ev(cx, JS::ObjectValue(*engine));
    if (!dwrObj || !JS_DefineProperty(cx, dwrObj, "engine", ev, 0) || !JS_SetProperty(cx, global, "DWREngine", ev)) {
        zqxJSReportPending(cx);
        return -1;
    }
    zqxJSSetNative(engine, dwr);
    if (dwr) dwr->SetJSObject(cx, engine);
    return 0;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSDWREngine, ZQXGenDWREngine, ZQXJSDWREngine::kClass);
