#pragma once
// Script arguments shared by the weapon and store classes and the armed
// units' getters: a missing, undefined or unconvertible argument reads as
// absent, so a setter given one changes nothing.
#include "ZQX3DHudItem.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameUnit.h"
#include "ZQXWarMac.h"

namespace zqxwarmac {

inline bool IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (i >= args.length() || args[i].isUndefined()) return false;
    int v = 0;
    if (zqxJSToInt32(cx, args[i], v) != 0) {
        JS_ClearPendingException(cx);
        return false;
    }
    out = v;
    return true;
}

inline bool FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (i >= args.length() || args[i].isUndefined()) return false;
    int v = 0;
    if (zqxJSToFixed(cx, args[i], v) != 0) {
        JS_ClearPendingException(cx);
        return false;
    }
    out = v;
    return true;
}

// Argument i as a live HUD item; anything else is none.
inline ZQX3DHudItem* HudArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? ZQX3DHudItem::ItemOf(&args[i].toObject()) : nullptr;
}

// Runs body on the native of `this` (found by of) with its unit held:
// callbacks may drop the unit's last reference. Nothing without a native.
template <class T, class Of, class Body> bool With(unsigned argc, JS::Value* vp, Of of, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    if (T* native = of(&args.thisv().toObject())) {
        ZQXRef<ZQXSGameUnit> hold =
            zqxProtect<ZQXSGameUnit>(native->lpWarMac ? native->lpWarMac->GetWarMacOwnerUnit() : nullptr);
        body(*native, args);
    }
    return true;
}

// "bindToHud"(item, index) and "unbindFmHud"(item) of a value source
// class: their integer results; an argument that is no live HUD item is
// none.
template <class T, T* (*Of)(JSObject*)> bool BindToHud(JSContext* cx, unsigned argc, JS::Value* vp) {
    return With<T>(argc, vp, Of, [cx](T& source, JS::CallArgs& args) {
        int index = 0;
        IntArg(cx, args, 1, index);
        args.rval().setInt32(source.BindToHud(HudArg(args, 0), index));
    });
}

template <class T, T* (*Of)(JSObject*)> bool UnbindFmHud(JSContext*, unsigned argc, JS::Value* vp) {
    return With<T>(argc, vp, Of,
                   [](T& source, JS::CallArgs& args) { args.rval().setInt32(source.UnbindFmHud(HudArg(args, 0))); });
}

} // namespace zqxwarmac
