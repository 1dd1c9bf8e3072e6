#include "ZQXGameJSArgs.h"

#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

JS::Value zqxGameFixedValue(int v) {
    return JS::NumberValue(double(float(v) / 65536.0f));
}

JSObject* zqxGameArrayArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    if (args.length() <= i || !args[i].isObject()) return nullptr;
    JS::RootedObject obj(cx, &args[i].toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return isArray ? obj.get() : nullptr;
}

int zqxGameReadVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v) {
    JS::RootedObject array(cx, zqxGameArrayArg(cx, args, i));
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
        if (!JS_SetElement(cx, array, k, zqxGameFixedValue(xyz[k]).toNumber())) {
            zqxJSReportPending(cx);
            return;
        }
    }
}

ZQXFXVECTOR zqxGamePositionArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXFXVECTOR p{0, 0, 0};
    zqxGameReadVector(cx, args, i, p);
    return p;
}

int zqxGameIntArg(const JS::CallArgs& args, unsigned i, int def) {
    int v = def;
    if (args.length() <= i || !zqxJSIsScriptInt(args[i], v)) return def;
    return v;
}
