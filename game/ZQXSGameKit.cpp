/*
 * Gives the game classes 16.16 fixed-point maths and guarded access to script objects. Lengths go
 * through the integer square root, and angles are brought into one turn before their differences
 * are folded. The script helpers report a failed property lookup at once and hand back 0 or null,
 * so callers need no exception handling of their own. Events are packed into four arguments and
 * take the same call path as plain calls. No state is kept between calls.
 */
#include "ZQXSGameKit.h"

#include <cstdint>

#include <js/Array.h>

#include "ZQX3DMath.h"
#include "ZQXFxOps.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {
const int kOne = 65536;
} // namespace

// Bisects for the root of a 16.16 value, to within one raw unit on either side. The root of s /
// 65536, scaled back up, is the root of s * 65536, hence the target: 262144 (4.0) gives 131072
// (2.0). The target and squares can outgrow 64 bits.
int64_t zqxGameSqrt64(int64_t s) {
    if (s <= 0) return 0;
    if (s == kOne) return kOne;
    // The root lies between the value and 1.0, whichever of the two is larger.
    int64_t low = s < kOne ? s : kOne;
    int64_t high = s < kOne ? kOne : s;
    const __int128 target = __int128(s) << 16;
    int64_t mid = s; // the answer when the bounds start 1 apart
    while (high - low > 1) {
        mid = (low + high) >> 1;
        const __int128 sq = __int128(mid) * mid;
        if (sq > target)
            high = mid;
        else if (sq < target)
            low = mid;
        else
            break;
    }
    return mid;
}

int zqxGameSqrt(int s) {
    return int(zqxGameSqrt64(s));
}

int zqxGameLength(int x, int y, int z) {
    // Each square is scaled down before the sum, so a component under 256 raw adds nothing: 255 *
    // 255 is 65025, which shifts to 0. The cap on the sum limits the length to about 181.0.
    const int64_t sum = ((int64_t(x) * x) >> 16) + ((int64_t(y) * y) >> 16) + ((int64_t(z) * z) >> 16);
    return zqxGameSqrt(sum > INT32_MAX ? INT32_MAX : int(sum));
}

int zqxGameSaturate(int64_t v) {
    return ZQXFx::Saturate(v);
}

int zqxGameNormAngle(int a) {
    if (a < 0) a += ZQXMath::kFullTurn;
    // An angle more than a turn below 0 is still negative here: the
    // remainder brings it into range as well.
    if (a < 0 || a > ZQXMath::kFullTurn - 1) {
        a %= ZQXMath::kFullTurn;
        if (a < 0) a += ZQXMath::kFullTurn;
    }
    return a;
}

// Corrects by one turn at most, so it expects the difference of two angles already normalised. In
// degrees, 350 - 10 = 340 becomes -20; exactly half a turn keeps its sign.
int zqxGameNormAngleDiff(int d) {
    if (d < -ZQXMath::kHalfTurn)
        d += ZQXMath::kFullTurn;
    else if (d > ZQXMath::kHalfTurn)
        d -= ZQXMath::kFullTurn;
    return d;
}

int zqxGameHasFunction(JSContext* cx, JS::HandleObject obj, const char* name) {
    if (!cx || !obj) return 0;
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, obj, name, &fn)) {
        zqxJSReportPending(cx);
        return 0;
    }
    return fn.isObject() && JS::IsCallable(&fn.toObject()) ? 1 : 0;
}

int zqxGameCallInt(JSContext* cx, JS::HandleObject obj, const char* name, int* called) {
    return zqxGameCallInt(cx, obj, name, JS::HandleValueArray::empty(), called);
}

int zqxGameCallInt(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args,
                   int* called) {
    if (called) *called = 0;
    if (!cx || !obj) return 0;
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, obj, name, &fn)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return 0;
    // Set before the call, so a function that throws still counts as called; this tells a missing
    // function from one that returned 0.
    if (called) *called = 1;
    JS::RootedValue rval(cx);
    if (zqxJSCall(cx, obj, fn, args, &rval) != 0) return 0;
    if (rval.isInt32()) return rval.toInt32();
    if (rval.isDouble()) {
        const double d = rval.toDouble();
        // The range test comes first because converting an out-of-range double to int is
        // undefined. A result of 3.0 gives 3, while 2.5 gives 0.
        if (d >= INT32_MIN && d <= INT32_MAX && double(int32_t(d)) == d) return int32_t(d);
    }
    return 0;
}

int zqxGameCallEvent(JSContext* cx, JS::HandleObject obj, const char* name, int event, JSObject* other,
                     const ZQXFXVECTOR* pos, int value) {
    if (!cx || !obj) return 0;
    JS::RootedValueArray<4> argv(cx);
    argv[0].setInt32(event);
    argv[1].setObjectOrNull(other);
    // Without a position the third argument stays undefined; if the array cannot be made it is
    // null.
    if (pos) {
        JS::RootedValueArray<3> xyz(cx);
        xyz[0].set(zqxGameFixedValue(pos->x));
        xyz[1].set(zqxGameFixedValue(pos->y));
        xyz[2].set(zqxGameFixedValue(pos->z));
        JSObject* array = JS::NewArrayObject(cx, xyz);
        if (!array) zqxJSReportPending(cx);
        argv[2].setObjectOrNull(array);
    }
    argv[3].setInt32(value);
    return zqxGameCallInt(cx, obj, name, argv);
}

JSObject* zqxGameObjectProperty(JSContext* cx, JS::HandleObject obj, const char* name) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return v.isObject() ? &v.toObject() : nullptr;
}

JSObject* zqxGameListProperty(JSContext* cx, JS::HandleObject obj, const char* name) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    if (v.isNullOrUndefined()) return nullptr;
    bool isArray = false;
    if (v.isObject()) {
        JS::RootedObject o(cx, &v.toObject());
        if (!JS::IsArrayObject(cx, o, &isArray)) zqxJSReportPending(cx);
    }
    if (!isArray) zqxReportNotArray(cx, ZQXString(name), v);
    // An object that is no array is logged yet still returned, so the caller must not take the
    // result for a real array.
    return v.isObject() ? &v.toObject() : nullptr;
}

int zqxGameVectorProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& v) {
    bool has = false;
    if (!JS_HasProperty(cx, obj, name, &has)) zqxJSReportPending(cx);
    if (!has) return 0;
    const ZQXString key(name);
    zqxGetFixedArrayProperty(cx, obj, key, 0, v.x);
    zqxGetFixedArrayProperty(cx, obj, key, 1, v.y);
    zqxGetFixedArrayProperty(cx, obj, key, 2, v.z);
    // Says that the key exists, not that three numbers were read from it.
    return 1;
}

void zqxGamePosKeys(JSContext* cx, JS::HandleObject obj, ZQXFXVECTOR& pos) {
    pos = {0, 0, 0};
    zqxGetFixedProperty(cx, obj, ZQXString("x"), pos.x);
    zqxGetFixedProperty(cx, obj, ZQXString("y"), pos.y);
    zqxGetFixedProperty(cx, obj, ZQXString("z"), pos.z);
}
