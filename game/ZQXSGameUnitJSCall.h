#pragma once
// The natives of the static unit's class family ("ZQXSGStaticUnit",
// "ZQXSGStoneUnit" and the kinds that extend them): `this` must be a live
// unit of kind U, held while the native runs; nothing happens (success)
// otherwise. Integer and number setters whose argument cannot be converted
// leave their field as it is.
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"
#include "ZQXSGameUnit.h"

template <class U, class Body> bool zqxWithGameUnit(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    U* unit = dynamic_cast<U*>(ZQXSGameUnit::GameUnitOf(&args.thisv().toObject()));
    if (unit) {
        ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(unit); // the native's callbacks may drop the unit
        body(*unit, args);
    }
    return true;
}

// Argument i as a 32-bit integer; false (nothing to set) when missing or not
// convertible.
inline bool zqxGameIntArgOf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (args.length() <= i) return false;
    JS::RootedValue v(cx, args[i]);
    if (zqxJSToInt32(cx, v, out) == 0) return true;
    JS_ClearPendingException(cx);
    return false;
}

// Argument i as a 16.16 number; false when missing or the conversion throws.
inline bool zqxGameFixedArgOf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (args.length() <= i) return false;
    JS::RootedValue v(cx, args[i]);
    return zqxJSToFixed(cx, v, out) == 0;
}

template <class U, int (U::*Set)(int)> bool zqxGameSetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxWithGameUnit<U>(argc, vp, [cx](U& u, JS::CallArgs& args) {
        int v;
        if (zqxGameIntArgOf(cx, args, 0, v)) (u.*Set)(v);
    });
}

template <class U, int (U::*Get)()> bool zqxGameGetInt(JSContext*, unsigned argc, JS::Value* vp) {
    return zqxWithGameUnit<U>(argc, vp, [](U& u, JS::CallArgs& args) { args.rval().setInt32((u.*Get)()); });
}

template <class U, int (U::*Set)(int)> bool zqxGameSetFixed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxWithGameUnit<U>(argc, vp, [cx](U& u, JS::CallArgs& args) {
        int v;
        if (zqxGameFixedArgOf(cx, args, 0, v)) (u.*Set)(v);
    });
}

template <class U, int (U::*Get)()> bool zqxGameGetFixed(JSContext*, unsigned argc, JS::Value* vp) {
    return zqxWithGameUnit<U>(
        argc, vp, [](U& u, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue((u.*Get)())); });
}
