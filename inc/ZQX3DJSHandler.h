#pragma once
// Script-object helpers shared by the script classes of the 3D scene graph
// and of the grounds: context, handlers, cached objects, colour arrays.
#include <jsapi.h>

#include <functional>

#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

class ZQX3DEnv;

// The script context of env's UI environment, or null.
JSContext* zqx3DJSCX(ZQX3DEnv* env);

// Calls obj's function-valued property name with obj as this and args. A
// missing or non-function property calls nothing; a throwing handler is
// reported and cleared. 0 when called, -1 otherwise.
int zqx3DCallHandler(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args);

// The most types one particle, spark, sprite or bullet system holds: more
// than any effect set names.
constexpr int kZQX3DMaxTypes = 4096;

// The longest description list read (types, units, items, frames): an
// array's length costs the page nothing (a sparse array), its walk does.
constexpr uint32_t kZQX3DMaxListLength = 65536;

// Calls f(element) for each object element of array when it is an array
// object; other elements are skipped. The one list reader
// (zqxJSEachElement): at most kZQX3DMaxListLength elements (key names the
// list in its line), none once the script run was stopped.
int zqx3DForEachObject(JSContext* cx, JS::HandleObject array, const std::function<void(JS::HandleObject)>& f,
                       const char* key = "description list");

// Description objects: deletes a key that has been read (a failure is
// reported), and tells whether any enumerable own key is left.
void zqx3DDeleteKey(JSContext* cx, JS::HandleObject obj, const char* name);
bool zqx3DHasOwnKeys(JSContext* cx, JS::HandleObject obj);

// The HUD's colour arguments (points are the layer's: zqxJSArgVector).
// Writes count integers into elements 0 .. count - 1 of the array argument i.
void zqxHudFillInts(JSContext* cx, const JS::CallArgs& args, unsigned i, const int* values, int count);
// Argument i as an array of count numbers read as integers; false when it is no object.
bool zqxHudIntsArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int* values, int count);
