#pragma once
// Script arguments shared by the weapon and store classes and the armed
// units' getters: a missing, undefined or unconvertible argument reads as
// absent, so a setter given one changes nothing.
#include "ZQX3DHudItem.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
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
        ZQXSGameUnit::Hold hold(native->lpWarMac ? native->lpWarMac->GetWarMacOwnerUnit() : nullptr);
        body(*native, args);
    }
    return true;
}

} // namespace zqxwarmac
