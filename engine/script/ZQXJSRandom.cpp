#include "ZQXJSRandom.h"

#include <js/Object.h>

#include "ZQXDate.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXMath.h"

const JSClass zqxJSRandomClass = ZQXJS_CLASS("ZQXRandom");

// The native of a "ZQXRandom" object is the object itself: its state is the
// value in its slot, not a pointer.
struct ZQXJSRandom {
    static ZQXJSRandom* Of(JSObject* obj) {
        return JS::GetClass(obj) == &zqxJSRandomClass ? reinterpret_cast<ZQXJSRandom*>(obj) : nullptr;
    }
    JSObject* Object() { return reinterpret_cast<JSObject*>(this); }
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
};
// No hold: the object is `this` for the call, and nothing is freed.
ZQXJS_TRAITS(ZQXJSRandom, ZQXJSOfTraits<ZQXJSRandom, &ZQXJSRandom::Of,
                                        ZQXJS_NO_HOLD(ZQXJSRandom, "its state is its script object, which the call keeps alive")>);

namespace {

// The stored seed as it reads back: bit 0 cleared, and the two seeds whose
// stored form was the old library's undefined value read as 0.
int32_t StateOf(JSObject* obj) {
    const JS::Value& v = zqxJSNativeSlot(*obj);
    if (!v.isInt32()) return 0;
    uint32_t s = static_cast<uint32_t>(v.toInt32()) & ~1u;
    return s == 0x80000000u ? 0 : static_cast<int32_t>(s);
}

// The slot is a fixed slot (zqxJSNativeSlot); an int32 written over a value
// that is no GC thing needs no barrier, so it is stored straight, without
// asking the shape where the slot lies.
void SetState(JSObject* obj, int32_t seed) {
    JS::Value& slot = reinterpret_cast<JS::shadow::Object*>(obj)->fixedSlots()[ZQXJS_NATIVE_SLOT];
    if (!slot.isGCThing())
        slot = JS::Int32Value(seed);
    else
        JS::SetReservedSlot(obj, ZQXJS_NATIVE_SLOT, JS::Int32Value(seed));
}

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSObject* callee;
    JS::CallArgs args = zqxJSCalleeArgs(argc, vp, callee);
    JS::RootedObject ctor(cx, callee);
    JS::RootedValue proto(cx);
    // With or without new, the state goes into a new object of this class.
    if (!JS_GetProperty(cx, ctor, "prototype", &proto)) return zqxJSReportPending(cx), true;
    JS::RootedObject protoObj(cx, proto.isObject() ? &proto.toObject() : nullptr);
    JSObject* obj = JS_NewObjectWithGivenProto(cx, &zqxJSRandomClass, protoObj);
    if (!obj) return zqxJSReportPending(cx), true;
    const int seed = zqxJSArgScriptInt(cx, args, 0, static_cast<int32_t>(ZQXDate::Timer()));
    SetState(obj, seed);
    args.rval().setObject(*obj);
    return true;
}

// Only a script integer seeds; anything else leaves the state.
ZQXJS_METHOD(ZQXJSRandom, SetSeed) {
    int seed;
    if (zqxJSArgScriptIntIf(cx, args, 0, seed)) SetState(self->Object(), seed);
}

ZQXJS_METHOD(ZQXJSRandom, GetValue) {
    int seed = StateOf(self->Object());
    const int value = ZQXMath::Rand(seed);
    SetState(self->Object(), seed);
    args.rval().setInt32(value);
}

const JSFunctionSpec kMethods[] = {ZQXJS_FN("setSeed", SetSeed), ZQXJS_FN("getValue", GetValue),
                                   JS_FS_END};

} // namespace

JSObject* ZQXJSRandom::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitConstructedClass(cx, global, zqxJSRandomClass, Construct, kMethods);
}

int InitJSRandom(JSContext* cx) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    return global && ZQXJSRandom::InitClass(cx, global) ? 0 : -1;
}

ZQXJS_BOUND_CLASS(ZQXJSRandom, zqxJSRandomClass);
