#pragma once
// "bindToHud"(item, index) and "unbindFmHud"(item) of the script classes
// whose natives are game value sources (hit points, stores, weapons, gear
// engines): their integer results. An argument that is no live HUD item is
// none; a missing index is 0.
#include "ZQX3DHudItem.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

template <class T> bool zqxJSBindToHud(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, T* self) {
        args.rval().setInt32(self->BindToHud(zqxJSNativeArg<ZQX3DHudItem>(args, 0), zqxJSArgInt(cx, args, 1)));
    });
}

template <class T> bool zqxJSUnbindFmHud(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, T* self) {
        args.rval().setInt32(self->UnbindFmHud(zqxJSNativeArg<ZQX3DHudItem>(args, 0)));
    });
}
