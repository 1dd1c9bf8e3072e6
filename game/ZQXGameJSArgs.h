#pragma once
// Script arguments and results the grounds' script classes share: 16.16
// numbers and position arrays.
#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"

// A 16.16 value as a script number, divided in single precision.
JS::Value zqxGameFixedValue(int v);
// Argument i when it is an array, else null.
JSObject* zqxGameArrayArg(JSContext* cx, const JS::CallArgs& args, unsigned i);
// Elements 0 to 2 of array argument i as 16.16 numbers into v; v stays
// without an array. 1 when read.
int zqxGameReadVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v);
// Writes v as numbers into elements 0 to 2 of array argument i, if any.
void zqxGameWriteVector(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v);
// Elements 0 to 2 of array argument i as a 16.16 position; (0, 0, 0)
// without an array.
ZQXFXVECTOR zqxGamePositionArg(JSContext* cx, const JS::CallArgs& args, unsigned i);
// Argument i as a script integer (a whole number within 30 bits); def for
// anything else.
int zqxGameIntArg(const JS::CallArgs& args, unsigned i, int def);
