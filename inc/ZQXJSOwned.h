#pragma once
// The one exception to the layer's first rule (ZQXJSBinding.h): an owning
// class, whose script object holds one reference on its native and gives it
// back when the collector takes the object. Only objects a script keeps as
// the sole handle of their native are owning: the network requests scripts
// construct ("XMLHttpRequest", "MetaPost") and a play's "audioitem", which
// keeps its sound's stub for "lock" and "unlock". Their calls hold the
// native with ZQXRef like any class's (ZQXJSTraits' Hold).
//
//   const JSClass kPlayClass =
//       ZQXJS_OWNING_CLASS("audioitem", (kZQXJSOwnedOps<ZQXResStub, kPlayClass>));
//   zqxJSOwn(obj, zqxProtect(stub));      // the object's reference
#include <js/Class.h>

#include "ZQXJSBinding.h"
#include "ZQXRef.h"

// Runs inside the collector, on the engine thread: the object is going, so
// its slot is cleared, End (when given) stops what the native does for the
// object, and the object's reference is given back. Nothing may call into
// script here.
template <class T, const JSClass& Clasp, void (*End)(T*) = nullptr>
void zqxJSOwnedFinalize(JS::GCContext*, JSObject* obj) {
    ZQXRef<T> native = ZQXRef<T>::Adopt(zqxJSNative<T>(obj, Clasp));
    if (!native) return;
    zqxJSSetNative(obj, nullptr);
    if constexpr (End != nullptr) End(native.Get());
}

// The class hooks of an owning record: its finalizer only.
template <class T, const JSClass& Clasp, void (*End)(T*) = nullptr>
constexpr JSClassOps kZQXJSOwnedOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, zqxJSOwnedFinalize<T, Clasp, End>,
                                       nullptr, nullptr, nullptr};

// An owning record: the name, the native slot, the finalizer of ops
// (kZQXJSOwnedOps), run on the engine thread.
#define ZQXJS_OWNING_CLASS(name, ops)                                                                        \
    { name, ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &ops, nullptr, nullptr, nullptr }

// Gives obj, an object of an owning record, the reference native carries
// (taken with ZQXRef::Protect, or a new native's own with ZQXRef::Adopt);
// nothing for an empty one.
template <class T> void zqxJSOwn(JSObject* obj, ZQXRef<T> native) {
    if (native) zqxJSSetNative(obj, native.Detach());
}
