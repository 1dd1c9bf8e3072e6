// The "ZQX3DMatrix" script class: constructible, each object owns its matrix.
#include <js/Class.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQXJSHelper.h"
#include "ZQXJSOwned.h"

// An owning class: collecting the object frees the matrix, nothing else.
const JSClass kMatrixClass = ZQXJS_OWNING_CLASS("ZQX3DMatrix", (kZQXJSOwnedOps<ZQX3DMatrix, kMatrixClass>));

namespace {

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Called without `new` there is no object to own a matrix.
    if (!args.isConstructing()) {
        args.rval().setUndefined();
        return true;
    }
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &kMatrixClass, args));
    // Returning false hands the engine's pending exception on to the script.
    if (!obj) return false;
    // The object takes over the matrix here, so no other code may delete it.
    zqxJSOwn(obj, std::make_unique<ZQX3DMatrix>());
    args.rval().setObject(*obj);
    return true;
}

ZQXJS_METHOD(ZQX3DMatrix, Load) {
    JSObject* obj = zqxJSArgObject(args, 0);
    if (!obj) return;
    // Reading the elements can run script and collect garbage, so the array is rooted first.
    JS::RootedObject arr(cx, obj);
    int words[16];
    zqxGetFixedArrayItems(cx, arr, 0, 16, words);
    self->Load(words);
}

// Op is a template argument, so each operation gets a native function of its own that fits the
// function table, without a wrapper written by hand.
template <void (ZQX3DMatrix::*Op)()> bool Plain(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMatrix>(cx, argc, vp,
                                  [](JSContext*, const JS::CallArgs&, ZQX3DMatrix* self) { (self->*Op)(); });
}

ZQXJS_METHOD(ZQX3DMatrix, Copy) {
    JSObject* obj = zqxJSArgObject(args, 0);
    if (!obj) return;
    JS::RootedObject other(cx, obj);
    // ZQX3DMatrix::Copy checks the object's class itself, so an object that is not a matrix
    // changes nothing.
    self->Copy(cx, other);
}
ZQXJS_METHOD(ZQX3DMatrix, SetRow) {
    ZQXFXVECTOR v;
    // The row number is argument 0 and the vector argument 1. A vector that cannot be read stops
    // the call here; a row outside 0 .. 3 is turned away in ZQX3DMatrix::SetRow.
    if (zqxJSArgVector(cx, args, 1, v)) self->SetRow(zqxJSArgInt(cx, args, 0), v);
}
// The raw 16.16 words, as integers.
ZQXJS_METHOD(ZQX3DMatrix, GetRow) {
    const int row = zqxJSArgInt(cx, args, 0);
    JSObject* obj = zqxJSArgObject(args, 1);
    // The row is checked here as well because ZQX3DMatrix::GetRow returns without filling v for a
    // bad one, and the script's array would then receive meaningless numbers.
    if (row < 0 || row > 3 || !obj) return;
    ZQXFXVECTOR v;
    self->GetRow(row, v);
    JS::RootedObject arr(cx, obj);
    // The words go out unconverted: a component of 1.5 reaches the script as 98304.
    const int c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, arr, k, c[k])) {
            // A failed write ends the copy; the elements written before it keep their new values.
            zqxJSReportPending(cx);
            break;
        }
}

// The counterpart of Plain for operations that take one vector; if the argument cannot be read as
// one, the matrix stays as it is.
template <void (ZQX3DMatrix::*Op)(const ZQXFXVECTOR&)> bool Vector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMatrix>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DMatrix* self) {
                                      ZQXFXVECTOR v;
                                      if (zqxJSArgVector(cx, args, 0, v)) (self->*Op)(v);
                                  });
}

// The rotation entries convert their argument with ZQXJSFixed, while getRow returns raw words, so
// a script has to divide those by 65536 before passing them on as numbers.
const JSFunctionSpec kMatrixFS[] = {
    ZQXJS_FN("load", Load),
    ZQXJS_FN("setZero", Plain<&ZQX3DMatrix::SetZero>),
    ZQXJS_FN("setIdentity", Plain<&ZQX3DMatrix::SetIdentity>),
    ZQXJS_FN("copy", Copy),
    ZQXJS_FN("setRow", SetRow),
    ZQXJS_FN("getRow", GetRow),
    ZQXJS_FN("transL", Vector<&ZQX3DMatrix::TransL>),
    ZQXJS_FN("transR", Vector<&ZQX3DMatrix::TransR>),
    ZQXJS_SET("rotXL", ZQX3DMatrix, RotXL, ZQXJSFixed),
    ZQXJS_SET("rotXR", ZQX3DMatrix, RotXR, ZQXJSFixed),
    ZQXJS_SET("rotYL", ZQX3DMatrix, RotYL, ZQXJSFixed),
    ZQXJS_SET("rotYR", ZQX3DMatrix, RotYR, ZQXJSFixed),
    ZQXJS_SET("rotZL", ZQX3DMatrix, RotZL, ZQXJSFixed),
    ZQXJS_SET("rotZR", ZQX3DMatrix, RotZR, ZQXJSFixed),
    JS_FS_END,
};

} // namespace

// Passing Construct here is what lets a script create a matrix with `new`.
JSObject* ZQX3DMatrix::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitConstructedClass(cx, global, kMatrixClass, Construct, kMatrixFS);
}

ZQXJS_DEFINE_OF(ZQX3DMatrix, MatrixOf, kMatrixClass)
ZQXJS_BOUND_CLASS(ZQX3DMatrix, kMatrixClass);
