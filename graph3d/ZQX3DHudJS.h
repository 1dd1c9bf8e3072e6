#pragma once
// What the HUD script classes share: the method pattern, argument readers
// and results in the HUD's number rule (16.16 through single precision).
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSConvert.h"

// A HUD method whose body gets the item of `this` of type T (never null);
// `this` of another class, or of a freed item, does nothing.
#define ZQX_HUD_METHOD(T, thisOf, name)                                                                      \
    void name##Body(JSContext* cx, const JS::CallArgs& args, T* item);                                       \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        JS::CallArgs args = zqxJSArgs(argc, vp);                                                              \
        if (T* item = thisOf(cx, args)) name##Body(cx, args, item);                                          \
        return true;                                                                                         \
    }                                                                                                        \
    void name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,              \
                    [[maybe_unused]] T* item)

// A 16.16 value as a script number: single precision times 1/65536.
inline double zqxHudNumber(int fixed) {
    return double(float(fixed) * (1.0f / 65536.0f));
}

// Writes v into elements 0 to 2 of the array argument i (nothing when it is
// no object), as numbers of the HUD's rule.
void zqxHudFillVector(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v);
// Writes count integers into elements 0 .. count - 1 of the array argument i.
void zqxHudFillInts(JSContext* cx, const JS::CallArgs& args, unsigned i, const int* values, int count);
// Argument i as an array of count numbers read as integers; false when it is no object.
bool zqxHudIntsArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int* values, int count);
