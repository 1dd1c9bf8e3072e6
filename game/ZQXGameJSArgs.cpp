/*
 * Moves vectors between script arrays and 16.16 fields. Failures are reported here and never
 * passed on to the caller.
 */
#include "ZQXGameJSArgs.h"

#include <js/Array.h>

#include "ZQXJSHelper.h"

JSObject* zqxGameArrayArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    // Rooted because the array check may run the collector; the result is unrooted, so callers
    // root it at once.
    JS::RootedObject obj(cx, zqxJSArgObject(args, i));
    if (!obj) return nullptr;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return isArray ? obj.get() : nullptr;
}

int zqxGameReadVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v) {
    JS::RootedObject array(cx, zqxGameArrayArg(cx, args, i));
    // v keeps its value when the argument is no array.
    if (!array) return 0;
    int xyz[3];
    zqxGetFixedArrayItems(cx, array, 0, 3, xyz);
    v = {xyz[0], xyz[1], xyz[2]};
    return 1;
}

void zqxGameWriteVector(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v) {
    JS::RootedObject array(cx, zqxGameArrayArg(cx, args, i));
    if (!array) return;
    const int xyz[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        // Elements written before a failure stay written.
        if (!JS_SetElement(cx, array, k, zqxJSHudNumber(xyz[k]))) {
            zqxJSReportPending(cx);
            return;
        }
    }
}

ZQXFXVECTOR zqxGamePositionArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    // Without an array the answer is the origin; [1, 2.5, 0] gives {65536, 163840, 0}.
    ZQXFXVECTOR p{0, 0, 0};
    zqxGameReadVector(cx, args, i, p);
    return p;
}
