#include <js/Object.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kAdjusterClass = ZQXJS_CLASS("ZQXTMAdjuster");
const JSClass kMoverClass = ZQXJS_CLASS("ZQXTMMover");

ZQX3DTMAdjuster* ThisAdjuster(const JS::CallArgs& args) {
    return args.thisv().isObject() ? ZQX3DTMAdjuster::AdjusterOf(&args.thisv().toObject()) : nullptr;
}

// The mover of a "ZQXTMMover" `this` (its native is stored as its adjuster
// part, the first base).
ZQX3DTMMover* ThisMover(JSContext* cx, const JS::CallArgs& args) {
    return static_cast<ZQX3DTMMover*>(zqxJSThis<ZQX3DTMAdjuster>(cx, args, kMoverClass));
}

JSObject* ObjectOf(ZQX3DTMAdjuster* adj) {
    return adj ? adj->GetJSObject(1) : nullptr;
}

// Only a "ZQX3DMatrix" is taken; anything else does nothing.
bool SetTM(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DTMAdjuster* adj = ThisAdjuster(args);
    ZQX3DMatrix* m = args.length() > 0 ? ZQX3DMatrix::MatrixOf(args[0]) : nullptr;
    if (adj && m) adj->SetTM(m->iTM);
    return true;
}

bool GetPre(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DTMAdjuster* adj = ThisAdjuster(args)) zqx3DSetObjectResult(args, ObjectOf(adj->GetPre()));
    return true;
}

bool GetNext(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DTMAdjuster* adj = ThisAdjuster(args)) zqx3DSetObjectResult(args, ObjectOf(adj->GetNext()));
    return true;
}

const JSFunctionSpec kAdjusterFS[] = {
    JS_FN("setTM", SetTM, 1, 0),
    JS_FN("getPre", GetPre, 0, 0),
    JS_FN("getNext", GetNext, 0, 0),
    JS_FS_END,
};

// Each mover method body gets the mover of `this` (never null).
#define ZQX_MOVER_METHOD(name)                                                                               \
    void name##Body(JSContext* cx, const JS::CallArgs& args, ZQX3DTMMover* mover);                           \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        JS::CallArgs args = zqxJSArgs(argc, vp);                                                              \
        if (ZQX3DTMMover* mover = ThisMover(cx, args)) name##Body(cx, args, mover);                           \
        return true;                                                                                         \
    }                                                                                                        \
    void name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,              \
                    [[maybe_unused]] ZQX3DTMMover* mover)

ZQX_MOVER_METHOD(startAni) {
    ZQXFXVECTOR target;
    if (zqx3DVectorArg(cx, args, 1, target)) mover->StartAni(zqx3DIntArg(cx, args, 0), target, zqx3DIntArg(cx, args, 2));
}
ZQX_MOVER_METHOD(stop) {
    mover->Stop();
}
ZQX_MOVER_METHOD(getMode) {
    args.rval().setInt32(mover->GetMode());
}
ZQX_MOVER_METHOD(getCurValue) {
    ZQXFXVECTOR v;
    mover->GetCurValue(v);
    zqx3DFillArg(cx, args, 0, v);
}
ZQX_MOVER_METHOD(setCurValue) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) mover->SetCurValue(v);
}
ZQX_MOVER_METHOD(getTgtValue) {
    ZQXFXVECTOR v;
    mover->GetTgtValue(v);
    zqx3DFillArg(cx, args, 0, v);
}
ZQX_MOVER_METHOD(getUpdate) {
    args.rval().setInt32(mover->GetUpdate());
}
// Any value that is no 3D layer stands for no layer.
ZQX_MOVER_METHOD(setUpdate) {
    JSObject* layer = args.length() > 1 && args[1].isObject() ? &args[1].toObject() : nullptr;
    mover->SetUpdate(zqx3DIntArg(cx, args, 0), zqx3DUpdateHostOf(layer));
}
ZQX_MOVER_METHOD(getMaxLimit) {
    ZQXFXVECTOR v;
    args.rval().setInt32(mover->GetMaxLimit(v));
    zqx3DFillArg(cx, args, 0, v);
}
ZQX_MOVER_METHOD(setMaxLimit) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 1, v)) mover->SetMaxLimit(zqx3DIntArg(cx, args, 0), v);
}
ZQX_MOVER_METHOD(getMinLimit) {
    ZQXFXVECTOR v;
    args.rval().setInt32(mover->GetMinLimit(v));
    zqx3DFillArg(cx, args, 0, v);
}
ZQX_MOVER_METHOD(setMinLimit) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 1, v)) mover->SetMinLimit(zqx3DIntArg(cx, args, 0), v);
}
ZQX_MOVER_METHOD(getFactor) {
    args.rval().setNumber(double(float(mover->GetFactor(zqx3DIntArg(cx, args, 0))) / 65536.0f));
}
ZQX_MOVER_METHOD(setFactor) {
    mover->SetFactor(zqx3DIntArg(cx, args, 0), zqx3DFixedArg(cx, args, 1));
}
ZQX_MOVER_METHOD(getFilter) {
    args.rval().setInt32(mover->GetFilter());
}
ZQX_MOVER_METHOD(setFilter) {
    mover->SetFilter(zqx3DIntArg(cx, args, 0));
}

#undef ZQX_MOVER_METHOD

const JSFunctionSpec kMoverFS[] = {
    JS_FN("startAni", startAni, 3, 0),       JS_FN("stop", stop, 0, 0),
    JS_FN("getMode", getMode, 0, 0),         JS_FN("getCurValue", getCurValue, 1, 0),
    JS_FN("setCurValue", setCurValue, 1, 0), JS_FN("getTgtValue", getTgtValue, 1, 0),
    JS_FN("getUpdate", getUpdate, 0, 0),     JS_FN("setUpdate", setUpdate, 2, 0),
    JS_FN("getMaxLimit", getMaxLimit, 1, 0), JS_FN("setMaxLimit", setMaxLimit, 2, 0),
    JS_FN("getMinLimit", getMinLimit, 1, 0), JS_FN("setMinLimit", setMinLimit, 2, 0),
    JS_FN("getFactor", getFactor, 1, 0),     JS_FN("setFactor", setFactor, 2, 0),
    JS_FN("getFilter", getFilter, 0, 0),     JS_FN("setFilter", setFilter, 1, 0),
    JS_FS_END,
};

} // namespace

// Both store the adjuster part as their native (a mover's is its first base).
JSObject* ZQX3DTMAdjuster::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kAdjusterClass, static_cast<ZQX3DTMAdjuster*>(this), &ZQX3DTMAdjuster::InitClass);
}

JSObject* ZQX3DTMMover::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kMoverClass, static_cast<ZQX3DTMAdjuster*>(this), &ZQX3DTMMover::InitClass);
}

JSObject* ZQX3DTMAdjuster::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMAdjuster>(cx, global, kAdjusterClass);
}

JSObject* ZQX3DTMMover::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMMover>(cx, global, kMoverClass);
}

// Both classes carry adjuster natives: a mover is an adjuster.
ZQX3DTMAdjuster* ZQX3DTMAdjuster::AdjusterOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    if (clasp == &kAdjusterClass) return zqxJSNative<ZQX3DTMAdjuster>(obj, kAdjusterClass);
    // The mover's native is stored as its adjuster part.
    if (clasp == &kMoverClass) return zqxJSNative<ZQX3DTMAdjuster>(obj, kMoverClass);
    return nullptr;
}

ZQX3DTMAdjuster* ZQX3DTMAdjuster::AdjusterOf(JS::HandleValue v) {
    return v.isObject() ? AdjusterOf(&v.toObject()) : nullptr;
}

int ZQX3DTMAdjuster::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kAdjusterFS);
}

// The adjuster's methods, then the mover's.
int ZQX3DTMMover::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DTMAdjuster::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kMoverFS);
}
