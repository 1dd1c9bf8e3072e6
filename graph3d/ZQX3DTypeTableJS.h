#pragma once
// Natives the particle and spark script classes share: a system with named
// types that scripts reset, extend and search. Sys has Reset_JS, AddType
// and GetType; This fetches it from the call's `this` (null for an object of
// another class, and the native then does nothing).
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXString.h"

// Argument i when it is an object, else null.
inline JSObject* zqx3DObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

template <class Sys, Sys* (*This)(JSContext*, const JS::CallArgs&)> struct ZQX3DTypeTableJS {
    // Anything but a description object changes nothing: -1.
    static bool Reset(JSContext* cx, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        Sys* sys = This(cx, args);
        if (!sys) return true;
        JS::RootedObject desc(cx, zqx3DObjectArg(args, 0));
        args.rval().setInt32(desc ? sys->Reset_JS(cx, desc) : -1);
        return true;
    }
    static bool AddType(JSContext* cx, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        Sys* sys = This(cx, args);
        if (!sys) return true;
        JS::RootedObject desc(cx, zqx3DObjectArg(args, 0));
        args.rval().setInt32(desc ? sys->AddType(cx, desc) : -1);
        return true;
    }
    static bool GetType(JSContext* cx, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        Sys* sys = This(cx, args);
        if (!sys) return true;
        ZQXString name;
        if (args.length() > 0) zqxJSVAL2String(cx, args[0], name);
        args.rval().setInt32(sys->GetType(name));
        return true;
    }
};
