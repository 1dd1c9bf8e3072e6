#pragma once
// Script globals of the UI environment defined outside its application file.
#include <jsapi.h>

bool zqxAddEventHandlerNative(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxRemoveEventHandlerNative(JSContext* cx, unsigned argc, JS::Value* vp);
