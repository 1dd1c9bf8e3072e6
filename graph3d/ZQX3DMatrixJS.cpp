// The "ZQX3DMatrix" script class: constructible, each object owns its matrix.
#include <js/Class.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

// Runs inside the collector: frees the matrix, nothing else.
void Finalize(JS::GCContext*, JSObject* obj) {
    const JS::Value& v = JS::GetReservedSlot(obj, ZQXJS_NATIVE_SLOT);
    if (!v.isUndefined()) delete static_cast<ZQX3DMatrix*>(v.toPrivate());
}

const JSClassOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Finalize, nullptr, nullptr, nullptr};
const JSClass kMatrixClass = {"ZQX3DMatrix", ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &kOps, nullptr,
                              nullptr, nullptr};

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Called without `new` there is no object to own a matrix.
    if (!args.isConstructing()) {
        args.rval().setUndefined();
        return true;
    }
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &kMatrixClass, args));
    if (!obj) return false;
    zqxJSSetNative(obj, new ZQX3DMatrix());
    args.rval().setObject(*obj);
    return true;
}

ZQX3DMatrix* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DMatrix>(cx, args, kMatrixClass);
}

bool Load(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMatrix* m = This(cx, args);
    if (!m || args.length() < 1 || !args[0].isObject()) return true;
    JS::RootedObject arr(cx, &args[0].toObject());
    int words[16];
    zqxGetFixedArrayItems(cx, arr, 0, 16, words);
    m->Load(words);
    return true;
}

template <void (ZQX3DMatrix::*Op)()> bool Plain(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMatrix* m = This(cx, args)) (m->*Op)();
    return true;
}

bool Copy(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMatrix* m = This(cx, args);
    if (!m || args.length() < 1 || !args[0].isObject()) return true;
    JS::RootedObject other(cx, &args[0].toObject());
    m->Copy(cx, other);
    return true;
}

bool SetRow(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMatrix* m = This(cx, args);
    ZQXFXVECTOR v;
    if (m && zqx3DVectorArg(cx, args, 1, v)) m->SetRow(zqx3DIntArg(cx, args, 0), v);
    return true;
}

// The raw 16.16 words, as integers.
bool GetRow(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMatrix* m = This(cx, args);
    const int row = zqx3DIntArg(cx, args, 0);
    if (!m || row < 0 || row > 3 || args.length() < 2 || !args[1].isObject()) return true;
    ZQXFXVECTOR v;
    m->GetRow(row, v);
    JS::RootedObject arr(cx, &args[1].toObject());
    const int c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, arr, k, c[k])) {
            zqxJSReportPending(cx);
            break;
        }
    return true;
}

template <void (ZQX3DMatrix::*Op)(const ZQXFXVECTOR&)> bool Vector(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMatrix* m = This(cx, args);
    ZQXFXVECTOR v;
    if (m && zqx3DVectorArg(cx, args, 0, v)) (m->*Op)(v);
    return true;
}

template <void (ZQX3DMatrix::*Op)(int)> bool Angle(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMatrix* m = This(cx, args)) (m->*Op)(zqx3DFixedArg(cx, args, 0));
    return true;
}

const JSFunctionSpec kMatrixFS[] = {
    JS_FN("load", Load, 1, 0),
    JS_FN("setZero", Plain<&ZQX3DMatrix::SetZero>, 0, 0),
    JS_FN("setIdentity", Plain<&ZQX3DMatrix::SetIdentity>, 0, 0),
    JS_FN("copy", Copy, 1, 0),
    JS_FN("setRow", SetRow, 2, 0),
    JS_FN("getRow", GetRow, 2, 0),
    JS_FN("transL", Vector<&ZQX3DMatrix::TransL>, 1, 0),
    JS_FN("transR", Vector<&ZQX3DMatrix::TransR>, 1, 0),
    JS_FN("rotXL", Angle<&ZQX3DMatrix::RotXL>, 1, 0),
    JS_FN("rotXR", Angle<&ZQX3DMatrix::RotXR>, 1, 0),
    JS_FN("rotYL", Angle<&ZQX3DMatrix::RotYL>, 1, 0),
    JS_FN("rotYR", Angle<&ZQX3DMatrix::RotYR>, 1, 0),
    JS_FN("rotZL", Angle<&ZQX3DMatrix::RotZL>, 1, 0),
    JS_FN("rotZR", Angle<&ZQX3DMatrix::RotZR>, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DMatrix::InitClass(JSContext* cx, JS::HandleObject global) {
    JSObject* proto = JS_InitClass(cx, global, nullptr, &kMatrixClass, Construct, 0, nullptr, kMatrixFS, nullptr,
                                   nullptr);
    if (!proto) zqxJSReportPending(cx);
    return proto;
}

ZQX3DMatrix* ZQX3DMatrix::MatrixOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DMatrix>(obj, kMatrixClass) : nullptr;
}

ZQX3DMatrix* ZQX3DMatrix::MatrixOf(JS::HandleValue v) {
    return v.isObject() ? MatrixOf(&v.toObject()) : nullptr;
}
