#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSFail.h"
#include "ZQXJSOwned.h"

#include <js/GCAPI.h>

namespace {

// The object is going: the weak pointer back to it must not be barriered.
void ForgetObject(ZQXJSAudioItem* native) {
    *native->iJSObj.unsafeGet() = nullptr;
}

} // namespace

// An owning class: collecting the object destroys the native, which
// withdraws its load and releases its sound without calling any script.
const JSClass ZQXJSAudioItem::kClass =
    ZQXJS_OWNING_CLASS("ZQXAudioItem", (kZQXJSOwnedOps<ZQXJSAudioItem, ZQXJSAudioItem::kClass, ForgetObject>));

namespace {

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

ZQXJS_METHOD(ZQXJSAudioItem, Load) {
    if (zqxJSArgURLTooLong(cx, args, 0, "ZQXAudioItem.load")) return;
    self->Load(cx, zqxJSArgValueText(cx, args, 0)); // a missing URL reads as "undefined"
}

const JSFunctionSpec kAudioItemClassFS[] = {ZQXJS_FN("load", Load), JS_FS_END};

} // namespace


void ZQXJSAudioItem::UpdateWeak(JSTracer* trc, void* cx) {
    for (ZQXJSAudioItem* n = lpFirst; n; n = n->lpNext)
        if (n->lpCX == cx && n->iJSObj.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &n->iJSObj);
}

JSObject* ZQXJSAudioItem::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitClass(cx, global, kClass, nullptr, kAudioItemClassFS));
    if (!proto) return nullptr;
    JSFunction* fn = JS_NewFunction(cx, Construct, 0, JSFUN_CONSTRUCTOR, kClass.name);
    JS::RootedObject ctor(cx, fn ? JS_GetFunctionObject(fn) : nullptr);
    if (!ctor || !JS_LinkConstructorAndPrototype(cx, ctor, proto) ||
        !JS_DefineProperty(cx, global, kClass.name, ctor, 0)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    // Registered once per runtime, however often the class is.
    JS_RemoveWeakPointerZonesCallback(cx, UpdateWeak);
    if (!JS_AddWeakPointerZonesCallback(cx, UpdateWeak, cx)) return nullptr;
    return proto;
}

ZQXJS_BOUND_CLASS(ZQXJSAudioItem, ZQXJSAudioItem::kClass);
