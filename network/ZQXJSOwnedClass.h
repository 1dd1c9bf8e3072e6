#pragma once
// The class functions of the network's constructible script classes
// ("XMLHttpRequest", "MetaPost"), owning classes of the layer (ZQXJSOwned.h):
// T is a ZQXObject with Create(engine, cx, obj), a weakly held iJSObj and a
// SweepWeakPointers callback; its record is
// ZQXJS_OWNING_CLASS(name, (kZQXJSOwnedOps<T, Clasp, zqxjsowned::End<T>>)).
#include <js/Class.h>
#include <js/GCAPI.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSOwned.h"
#include "ZQXRef.h"

namespace zqxjsowned {

// The object is going, so no callback may reach it: the request in flight
// ends (with the object's reference, given back after this).
template <class T> void End(T* native) {
    native->iJSObj = nullptr;
    native->Free();
}

// new T(): an object of Clasp with a new native of the current global's
// engine (none without an engine: its methods then do nothing).
template <class T, const JSClass& Clasp> bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &Clasp, args));
    if (!obj) return false;
    if (ZQXEngine* engine = zqxJSEngine(cx)) zqxJSOwn(obj, ZQXRef<T>::Adopt(T::Create(engine, cx, obj)));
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

} // namespace zqxjsowned
