#pragma once
// The class functions of the network's constructible script classes
// ("XMLHttpRequest", "MetaPost"), whose objects own their native: T is a
// ZQXObject with Create(engine, cx, obj), a weakly held iJSObj and a
// SweepWeakPointers callback; Clasp is its record, with
// Finalize<T, Clasp> as its finalizer.
#include <js/Class.h>
#include <js/GCAPI.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"

namespace zqxjsowned {

// Runs inside the collector: the object is going, so no callback may reach
// it; the request in flight goes with the native's reference.
template <class T, const JSClass& Clasp> void Finalize(JS::GCContext*, JSObject* obj) {
    auto* native = zqxJSNative<T>(obj, Clasp);
    if (!native) return;
    native->iJSObj = nullptr;
    zqxJSSetNative(obj, nullptr);
    native->Free();
    native->Release();
}

// new T(): an object of Clasp with a new native of the current global's
// engine (none without an engine: its methods then do nothing).
template <class T, const JSClass& Clasp> bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &Clasp, args));
    if (!obj) return false;
    if (ZQXEngine* engine = zqxJSEngine(cx))
        if (T* native = T::Create(engine, cx, obj)) zqxJSSetNative(obj, native);
    args.rval().setObject(*obj);
    return true;
}

// Registers Clasp with its constructor and methods fs; the prototype, or
// null (reported). The weak-pointer callback is registered once per
// runtime, however often the class is.
template <class T, const JSClass& Clasp>
JSObject* InitClass(JSContext* cx, JS::HandleObject global, const JSFunctionSpec* fs) {
    JSObject* proto = zqxJSInitConstructedClass(cx, global, Clasp, Construct<T, Clasp>, fs);
    if (!proto) return nullptr;
    JS_RemoveWeakPointerZonesCallback(cx, &T::SweepWeakPointers);
    JS_AddWeakPointerZonesCallback(cx, &T::SweepWeakPointers, cx);
    return proto;
}

template <class T, const JSClass& Clasp>
const JSClassOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Finalize<T, Clasp>,
                         nullptr, nullptr, nullptr};

} // namespace zqxjsowned
