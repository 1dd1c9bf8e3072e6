#pragma once
// The one exception to the layer's first rule (ZQXJSBinding.h): an owning
// class, whose script object owns its native and gives it up when the
// collector takes the object. Only objects that are the sole handle of their
// native own it: what scripts construct ("XMLHttpRequest", "MetaPost",
// "ZQX3DMatrix", "UISprite", "ZQXAudioItem"), the channel "createDataChannel"
// makes, a "File" of WidgetUtil, and a play's "audioitem", which keeps its
// sound's stub for "lock" and "unlock". A counted native (a ZQXObject) is
// owned by one reference, taken and given back through ZQXRef; any other is
// deleted with its object. Their calls hold the native as any class's do
// (ZQXJSTraits' Hold).
//
//   const JSClass kPlayClass =
//       ZQXJS_OWNING_CLASS("audioitem", (kZQXJSOwnedOps<ZQXResStub, kPlayClass>));
//   zqxJSOwn(obj, zqxProtect(stub));      // the object's reference
#include <js/Class.h>

#include <memory>
#include <type_traits>

#include "ZQXJSBinding.h"
#include "ZQXRef.h"

// Gives up what an owning object held: a counted native's reference, or
// the native itself.
template <class T> void zqxJSDropOwned(T* native) {
    if constexpr (std::is_base_of_v<ZQXObject, T>)
        ZQXRef<T>::Adopt(native).Reset();
    else
        delete native;
}

// The End of a native with nothing to forget or stop.
template <class T> void zqxJSOwnedNoEnd(T*) {}

// The collector hooks of an owning record, which read its native raw: no
// script runs inside the collector, and no page value reaches them.
template <class T, const JSClass& Clasp> struct ZQXJSOwnedHooks {
    // Runs on the engine thread: the object is going, so its slot is
    // cleared, End lets the native forget the object (a weak pointer back
    // to it) or stop what it does for it, and the native is given up.
    // Nothing may call into script here.
    template <void (*End)(T*)> static void Finalize(JS::GCContext*, JSObject* obj) {
        T* native = ZQXJSRawNative::Of<T>(obj, Clasp);
        if (!native) return;
        zqxJSSetNative(obj, nullptr);
        End(native);
        zqxJSDropOwned(native);
    }
    // The object-moved hook (a class extension) of a native that points
    // back at its object: Follow gives it the object's new place.
    template <void (*Follow)(T*, JSObject*)> static size_t Moved(JSObject* obj, JSObject*) {
        if (T* native = ZQXJSRawNative::Of<T>(obj, Clasp)) Follow(native, obj);
        return 0;
    }
};

// The class hooks of an owning record: its finalizer only.
template <class T, const JSClass& Clasp, void (*End)(T*) = zqxJSOwnedNoEnd<T>>
constexpr JSClassOps kZQXJSOwnedOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, ZQXJSOwnedHooks<T, Clasp>::template Finalize<End>,
                                       nullptr, nullptr, nullptr};

// An owning record: the name, the native slot, the finalizer of ops
// (kZQXJSOwnedOps), run on the engine thread.
#define ZQXJS_OWNING_CLASS(name, ops)                                                                        \
    { name, ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &ops, nullptr, nullptr, nullptr }
// The same with slots reserved slots (the native's first) and a class
// extension ext (an object-moved hook for a native that points back:
// ZQXJSOwnedHooks::Moved).
#define ZQXJS_OWNING_CLASS_EXT(name, slots, ops, ext)                                                        \
    { name, JSCLASS_HAS_RESERVED_SLOTS(slots) | JSCLASS_FOREGROUND_FINALIZE, &ops, nullptr, &ext, nullptr }

// Gives obj, an object of an owning record, its native: the reference a
// ZQXRef carries (taken with ZQXRef::Protect, or a new native's own with
// ZQXRef::Adopt), or a plain native. Nothing for an empty one.
template <class T> void zqxJSOwn(JSObject* obj, ZQXRef<T> native) {
    if (native) zqxJSSetNative(obj, native.Detach());
}
template <class T> void zqxJSOwn(JSObject* obj, std::unique_ptr<T> native) {
    if (native) zqxJSSetNative(obj, native.release());
}
