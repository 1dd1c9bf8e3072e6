#pragma once
#include <jsapi.h>

#include <functional>

#include "ZQXJSBinding.h"

class ZQX3DEnv;

// The script context of env's UI environment, or null.
JSContext* zqx3DJSCX(ZQX3DEnv* env);

// Calls obj's function-valued property name with obj as this and args. A
// missing or non-function property calls nothing; a throwing handler is
// reported and cleared. 0 when called, -1 otherwise.
int zqx3DCallHandler(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args);

// A new object of clasp for native; initClass registers the class in the
// current runtime on first use.
JSObject* zqx3DNewJSObject(JSContext* cx, const JSClass& clasp, void* native,
                           JSObject* (*initClass)(JSContext*, JS::HandleObject));

// The script object kept in root; when there is none and create is
// non-zero, make(cx) with env's context, kept (and rooted) in root.
template <class Make> JSObject* zqx3DCachedJSObject(ZQX3DEnv* env, ZQXJSRoot& root, int create, Make make) {
    if (JSObject* obj = root.Get()) return obj;
    JSContext* cx = create ? zqx3DJSCX(env) : nullptr;
    if (!cx) return nullptr;
    JSObject* obj = make(cx);
    if (obj) root.Set(cx, obj);
    return obj;
}

// Calls f(element) for each object element of array when it is an array
// object; other elements are skipped. Failed reads are reported.
int zqx3DForEachObject(JSContext* cx, JS::HandleObject array, const std::function<void(JS::HandleObject)>& f);
