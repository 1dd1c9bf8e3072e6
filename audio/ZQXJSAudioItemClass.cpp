#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSFail.h"

#include <js/GCAPI.h>

namespace {

// The object owns its native: collecting it destroys the native, which
// withdraws its load and releases its sound without calling any script.
void Finalize(JS::GCContext*, JSObject* obj) {
    auto* native = zqxJSNative<ZQXJSAudioItem>(obj, ZQXJSAudioItem::kClass);
    if (!native) return;
    // The object is going: the weak pointer must not be barriered.
    *native->iJSObj.unsafeGet() = nullptr;
    delete native;
}

const JSClassOps kOps = {nullptr, nullptr,  nullptr, nullptr, nullptr,
                         nullptr, Finalize, nullptr, nullptr, nullptr};

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    auto* native = new ZQXJSAudioItem();
    JSObject* obj = native->CreateJSObject(cx);
    if (!obj) {
        delete native;
        return zqxJSFail(cx, "ZQXAudioItem", "out of memory");
    }
    args.rval().setObject(*obj);
    return true;
}

bool Load(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXJSAudioItem* native = zqxJSThis<ZQXJSAudioItem>(cx, args, ZQXJSAudioItem::kClass);
    if (!native) return true;
    ZQXString url;
    zqxJSVAL2String(cx, args.get(0), url);
    native->Load(cx, url);
    return true;
}

const JSFunctionSpec kFS[] = {JS_FN("load", Load, 1, 0), JS_FS_END};

} // namespace

const JSClass ZQXJSAudioItem::kClass = {
    "ZQXAudioItem", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kOps, nullptr, nullptr,
    nullptr};

void ZQXJSAudioItem::UpdateWeak(JSTracer* trc, void* cx) {
    for (ZQXJSAudioItem* n = lpFirst; n; n = n->lpNext)
        if (n->lpCX == cx && n->iJSObj.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &n->iJSObj);
}

int ZQXJSAudioItem::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitClass(cx, global, kClass, nullptr, kFS));
    if (!proto) return -1;
    JSFunction* fn = JS_NewFunction(cx, Construct, 0, JSFUN_CONSTRUCTOR, kClass.name);
    JS::RootedObject ctor(cx, fn ? JS_GetFunctionObject(fn) : nullptr);
    if (!ctor || !JS_LinkConstructorAndPrototype(cx, ctor, proto) ||
        !JS_DefineProperty(cx, global, kClass.name, ctor, 0)) {
        zqxJSReportPending(cx);
        return -1;
    }
    // Registered once per runtime, however often the class is.
    JS_RemoveWeakPointerZonesCallback(cx, UpdateWeak);
    if (!JS_AddWeakPointerZonesCallback(cx, UpdateWeak, cx)) return -1;
    return 0;
}
