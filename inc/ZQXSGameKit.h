#pragma once
// Routines every part of the game simulation shares: the 16.16 square root,
// angle normalisation and integer-valued script callbacks.
#include <jsapi.h>

#include <cstdint>

struct ZQXFXVECTOR;

// The 16.16 square root of the 16.16 value s by integer bisection (no
// floating point, no table): 0 for s <= 0, 1.0 for s = 1.0. A root of 0
// comes back for any s <= 0, so callers that divide by it check it first.
int zqxGameSqrt(int s);
// The same bisection for 16.16 values past 32 bits (squares in 128 bits).
int64_t zqxGameSqrt64(int64_t s);
// Length of (x, y, z) in 16.16, through zqxGameSqrt (squares in 64 bits,
// a sum beyond 32 bits saturates).
int zqxGameLength(int x, int y, int z);

// A 64-bit value brought into the 32-bit range, saturating at either end
// (a value far out must not wrap round to the other side).
int zqxGameSaturate(int64_t v);

// A 16.16-radian angle brought into 0 .. 411773 (a full turn is 411774).
int zqxGameNormAngle(int a);
// A difference of two such angles brought into -205887 .. 205887.
int zqxGameNormAngleDiff(int d);

// Whether i indexes a table of n entries (0 <= i < n).
inline bool zqxGameInRange(int i, int n) {
    return unsigned(i) < unsigned(n);
}

// Calls obj's property name with obj as this and no arguments when it is a
// function. The result is the call's integer value (a number that is not a
// whole 32-bit integer, or anything else, gives 0); 0 when nothing was
// called. called (when given) tells whether a function ran. A throwing
// callback is reported and cleared.
int zqxGameCallInt(JSContext* cx, JS::HandleObject obj, const char* name, int* called = nullptr);
// The same with arguments.
int zqxGameCallInt(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args,
                   int* called = nullptr);
// A unit's event handler name ("onMoveEvent", "onAIEvent") called as above
// with (event, other's script object or null, pos as an array of three
// numbers or undefined without pos, value).
int zqxGameCallEvent(JSContext* cx, JS::HandleObject obj, const char* name, int event, JSObject* other,
                     const ZQXFXVECTOR* pos, int value);
// 1 when obj's property name is a function.
int zqxGameHasFunction(JSContext* cx, JS::HandleObject obj, const char* name);

// The value of obj's property name as an object, else null (reported when
// the read fails). A section or description that is not an object is none.
JSObject* zqxGameObjectProperty(JSContext* cx, JS::HandleObject obj, const char* name);
// The same for a key that holds a list: a value that is present but no
// array is logged with the key's name (an object is still answered).
JSObject* zqxGameListProperty(JSContext* cx, JS::HandleObject obj, const char* name);
// When obj has the key name: elements 0 to 2 of the array it holds as 16.16
// numbers into v (an element that is missing leaves its part) and 1; else 0
// with v untouched.
int zqxGameVectorProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& v);
// A description's place: its keys "x", "y" and "z" as 16.16 numbers, each
// 0 when missing.
void zqxGamePosKeys(JSContext* cx, JS::HandleObject obj, ZQXFXVECTOR& pos);
