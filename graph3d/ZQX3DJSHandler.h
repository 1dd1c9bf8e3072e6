#pragma once
#include <jsapi.h>

class ZQX3DEnv;

// The script context of env's UI environment, or null.
JSContext* zqx3DJSCX(ZQX3DEnv* env);

// Calls obj's function-valued property name with obj as this and args. A
// missing or non-function property calls nothing; a throwing handler is
// reported and cleared. 0 when called, -1 otherwise.
int zqx3DCallHandler(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args);
