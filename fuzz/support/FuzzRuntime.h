#pragma once
// One script context for a fuzz target's whole process, with the engine's
// global class and a quiet debug log.
#include <js/Initialization.h>

#include "FuzzFlags.h"
#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSStaticData.h"

struct FuzzRuntime {
    JSContext* cx;
    JS::PersistentRootedObject* global;
    FuzzRuntime() {
        zqxJSProcessInit();
        cx = JS_NewContext(64 * 1024 * 1024);
        JS::InitSelfHostedCode(cx);
        JS::RealmOptions options;
        global = new JS::PersistentRootedObject(
            cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        JS::EnterRealm(cx, *global);
        ZQXDebug::SetCapture(Quiet, nullptr);
    }
    static void Quiet(void*, int, const char*, size_t) {}
};
