#pragma once
// Natives the particle and spark script classes share: a system with named
// types that scripts reset, extend and search. Sys has Reset_JS, AddType
// and GetType; its binding traits fetch it from the call's `this`.
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXString.h"

template <class Sys> struct ZQX3DTypeTableJS {
    // Anything but a description object changes nothing: -1.
    static bool Reset(JSContext* cx, unsigned argc, JS::Value* vp) {
        return zqxJSWith<Sys>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Sys* sys) {
            JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
            args.rval().setInt32(desc ? sys->Reset_JS(cx, desc) : -1);
        });
    }
    static bool AddType(JSContext* cx, unsigned argc, JS::Value* vp) {
        return zqxJSWith<Sys>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Sys* sys) {
            JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
            args.rval().setInt32(desc ? sys->AddType(cx, desc) : -1);
        });
    }
    static bool GetType(JSContext* cx, unsigned argc, JS::Value* vp) {
        return zqxJSWith<Sys>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Sys* sys) {
            args.rval().setInt32(sys->GetType(zqxJSArgText(cx, args, 0)));
        });
    }
};
