#include "ZQXJSRandom.h"

#include <js/Object.h>

#include "ZQXDate.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXMath.h"

const JSClass zqxJSRandomClass = ZQXJS_CLASS("ZQXRandom");

namespace {

// The stored seed as it reads back: bit 0 cleared, and the two seeds whose
// stored form was the old library's undefined value read as 0.
int32_t StateOf(JSObject* obj) {
    const JS::Value& v = JS::GetReservedSlot(obj, ZQXJS_NATIVE_SLOT);
    if (!v.isInt32()) return 0;
    uint32_t s = static_cast<uint32_t>(v.toInt32()) & ~1u;
    return s == 0x80000000u ? 0 : static_cast<int32_t>(s);
}

void SetState(JSObject* obj, int32_t seed) {
    JS::SetReservedSlot(obj, ZQXJS_NATIVE_SLOT, JS::Int32Value(seed));
}

JSObject* RandomThis(const JS::CallArgs& args) {
    if (!args.thisv().isObject()) return nullptr;
    JSObject* obj = &args.thisv().toObject();
    return JS::GetClass(obj) == &zqxJSRandomClass ? obj : nullptr;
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
    int seed;
    if (!zqxJSIsScriptInt(args.get(0), seed)) seed = static_cast<int32_t>(ZQXDate::Timer());
    SetState(obj, seed);
    args.rval().setObject(*obj);
    return true;
}

bool SetSeed(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    int seed;
    if (argc > 0 && zqxJSIsScriptInt(args[0], seed)) {
        if (JSObject* obj = RandomThis(args)) SetState(obj, seed);
    }
    return true;
}

bool GetValue(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JSObject* obj = RandomThis(args);
    if (!obj) return true;
    int seed = StateOf(obj);
    int value = ZQXMath::Rand(seed);
    SetState(obj, seed);
    args.rval().setInt32(value);
    return true;
}

const JSFunctionSpec kMethods[] = {JS_FN("setSeed", SetSeed, 0, 0), JS_FN("getValue", GetValue, 0, 0),
                                   JS_FS_END};

} // namespace

int InitJSRandom(JSContext* cx) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return -1;
    if (!JS_InitClass(cx, global, nullptr, &zqxJSRandomClass, Construct, 0, nullptr, kMethods, nullptr,
                      nullptr)) {
        zqxJSReportPending(cx);
        return -1;
    }
    return 0;
}
