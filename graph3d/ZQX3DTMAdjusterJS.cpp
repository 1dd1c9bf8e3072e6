/*
 * Gives scripts access to transform adjusters and movers as two classes. Both store a
 * ZQX3DTMAdjuster pointer as their native, so adjuster methods work on either class, and a mover
 * method first casts back down to ZQX3DTMMover. Script arguments are converted here and passed on
 * to the native methods, and vectors are returned by filling an object the script passes in.
 */
#include <js/Object.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"
#include "ZQXJSEnding.h"

const JSClass kAdjusterClass = ZQXJS_CLASS("ZQXTMAdjuster");
const JSClass kMoverClass = ZQXJS_CLASS("ZQXTMMover");
// A mover's native is stored as its adjuster part, the first base.
struct ZQXJSMoverTraits : ZQXJSSlotTraits<ZQX3DTMAdjuster, kMoverClass, ZQXRef<ZQX3DTMAdjuster>> {
protected:
    friend class ZQXJSTraitsFrom;
    static ZQX3DTMMover* From(JSObject& obj) {
        // The downcast holds because ZQX3DTMMover::CreateJSObject fills this class's slot and
        // stores a mover's adjuster part there.
        return static_cast<ZQX3DTMMover*>(ZQXJSMoverTraits::ZQXJSSlotTraits::From(obj));
    }
};
ZQXJS_TRAITS(ZQX3DTMMover, ZQXJSMoverTraits);

namespace {

JSObject* TMAdjusterObjectOf(ZQX3DTMAdjuster* adj) {
    // No neighbour becomes null in the script; an existing one is asked to create its script
    // object if needed.
    return adj ? adj->GetJSObject(1) : nullptr;
}

// Only a "ZQX3DMatrix" is taken; anything else does nothing.
ZQXJS_METHOD(ZQX3DTMAdjuster, SetTM) {
    if (auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 0)) self->SetTM(m->iTM);
}
ZQXJS_METHOD(ZQX3DTMAdjuster, GetPre) {
    args.rval().setObjectOrNull(TMAdjusterObjectOf(self->GetPre()));
}
ZQXJS_METHOD(ZQX3DTMAdjuster, GetNext) {
    args.rval().setObjectOrNull(TMAdjusterObjectOf(self->GetNext()));
}

const JSFunctionSpec kAdjusterFS[] = {
    ZQXJS_FN("setTM", SetTM),
    ZQXJS_FN("getPre", GetPre),
    ZQXJS_FN("getNext", GetNext),
    JS_FS_END,
};

ZQXJS_METHOD(ZQX3DTMMover, startAni) {
    if (ZQXJSEnding::Refused("startAni")) return;
    ZQXFXVECTOR target;
    // The arguments are mode, target and step count. Without a vector in second place the current
    // animation goes on unchanged.
    if (zqxJSArgVector(cx, args, 1, target))
        self->StartAni(zqxJSArgInt(cx, args, 0), target, zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DTMMover, stop) {
    // Ends without onAniDone, because Stop just clears the mode.
    self->Stop();
}
ZQXJS_METHOD(ZQX3DTMMover, getCurValue) {
    ZQXFXVECTOR v;
    self->GetCurValue(v);
    // The result goes into the object given as first argument, not into the return value.
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DTMMover, setCurValue) {
    ZQXFXVECTOR v;
    // Takes effect at once: SetCurValue rebuilds the matrix without waiting for a step.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetCurValue(v);
}
ZQXJS_METHOD(ZQX3DTMMover, getTgtValue) {
    ZQXFXVECTOR v;
    self->GetTgtValue(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
// Any value that is no 3D layer stands for no layer.
ZQXJS_METHOD(ZQX3DTMMover, setUpdate) {
    ZQXRef<ZQXObject> layer;
    // The reference keeps the layer's object alive while SetUpdate uses the host pointer.
    ZQX3DUpdateHost* host = zqx3DUpdateHostOf(zqxJSArgObject(args, 1), layer);
    self->SetUpdate(zqxJSArgInt(cx, args, 0), host);
}
ZQXJS_METHOD(ZQX3DTMMover, getMaxLimit) {
    ZQXFXVECTOR v;
    // The on/off flag is the return value, and the limit itself fills the first argument.
    args.rval().setInt32(self->GetMaxLimit(v));
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DTMMover, setMaxLimit) {
    ZQXFXVECTOR v;
    // Flag first, then the vector. Without a vector the flag is not changed either, so switching a
    // limit off needs one too.
    if (zqxJSArgVector(cx, args, 1, v)) self->SetMaxLimit(zqxJSArgInt(cx, args, 0), v);
}
ZQXJS_METHOD(ZQX3DTMMover, getMinLimit) {
    ZQXFXVECTOR v;
    args.rval().setInt32(self->GetMinLimit(v));
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DTMMover, setMinLimit) {
    ZQXFXVECTOR v;
    if (zqxJSArgVector(cx, args, 1, v)) self->SetMinLimit(zqxJSArgInt(cx, args, 0), v);
}
ZQXJS_METHOD(ZQX3DTMMover, getFactor) {
    // An index outside the factor table gives 0.
    args.rval().setNumber(zqxJSHudNumber(self->GetFactor(zqxJSArgInt(cx, args, 0))));
}
// Without a factor nothing changes.
ZQXJS_METHOD(ZQX3DTMMover, setFactor) {
    if (zqxJSArgGiven(args, 1)) self->SetFactor(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}

const JSFunctionSpec kMoverFS[] = {
    ZQXJS_FN("startAni", startAni),
    ZQXJS_FN("stop", stop),
    ZQXJS_GET("getMode", ZQX3DTMMover, GetMode),
    ZQXJS_FN("getCurValue", getCurValue),
    ZQXJS_FN("setCurValue", setCurValue),
    ZQXJS_FN("getTgtValue", getTgtValue),
    ZQXJS_GET("getUpdate", ZQX3DTMMover, GetUpdate),
    ZQXJS_FN("setUpdate", setUpdate),
    ZQXJS_FN("getMaxLimit", getMaxLimit),
    ZQXJS_FN("setMaxLimit", setMaxLimit),
    ZQXJS_FN("getMinLimit", getMinLimit),
    ZQXJS_FN("setMinLimit", setMinLimit),
    ZQXJS_FN("getFactor", getFactor),
    ZQXJS_FN("setFactor", setFactor),
    ZQXJS_GET("getFilter", ZQX3DTMMover, GetFilter),
    ZQXJS_SET("setFilter", ZQX3DTMMover, SetFilter),
    JS_FS_END,
};

} // namespace

// Both store the adjuster part as their native (a mover's is its first base).
JSObject* ZQX3DTMAdjuster::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kAdjusterClass, static_cast<ZQX3DTMAdjuster*>(this),
                               &ZQX3DTMAdjuster::InitClass);
}

JSObject* ZQX3DTMMover::CreateJSObject(JSContext* cx) {
    // The cast must stay: the slot is read back as a ZQX3DTMAdjuster pointer, so that is the type
    // that has to go in.
    return zqxJSNewClassObject(cx, kMoverClass, static_cast<ZQX3DTMAdjuster*>(this),
                               &ZQX3DTMMover::InitClass);
}

JSObject* ZQX3DTMAdjuster::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMAdjuster>(cx, global, kAdjusterClass);
}

JSObject* ZQX3DTMMover::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMMover>(cx, global, kMoverClass);
}

ZQXJS_BOUND_CLASS(ZQX3DTMAdjuster, kAdjusterClass);
ZQXJS_BOUND_CLASS(ZQX3DTMMover, kMoverClass);

// Both classes carry adjuster natives: a mover is an adjuster.
ZQX3DTMAdjuster* ZQX3DTMAdjuster::AdjusterOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    if (clasp == &kAdjusterClass) return ZQXJSLookup<ZQX3DTMAdjuster>::Of<ZQX3DTMAdjuster>(obj, kAdjusterClass);
    // The mover's native is stored as its adjuster part.
    if (clasp == &kMoverClass) return ZQXJSLookup<ZQX3DTMAdjuster>::Of<ZQX3DTMAdjuster>(obj, kMoverClass);
    // Classes are compared by exact pointer, so the slot of an object of another class is not read
    // as an adjuster.
    return nullptr;
}

int ZQX3DTMAdjuster::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kAdjusterFS);
}

// The adjuster's methods, then the mover's.
int ZQX3DTMMover::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // Adds setTM, getPre and getNext, which a mover object would otherwise lack.
    ZQX3DTMAdjuster::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kMoverFS);
}
