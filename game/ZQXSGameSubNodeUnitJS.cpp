// Script class "ZQXSGSubUnit": the game unit's methods with "applyFrom"
// appended again (it configures through the unit's own ApplyFrom, the
// tower's for a tower). `this` must be a live unit of the unit family.
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameSubNodeUnit.h"

namespace {

// -1 (nothing applied) when the argument is no object.
bool ApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXSGameUnit* unit = args.thisv().isObject() ? ZQXSGameUnit::GameUnitOf(&args.thisv().toObject()) : nullptr;
    if (!unit) return true;
    // The description's handlers may drop the unit.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(unit);
    JS::RootedObject desc(cx, args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr);
    args.rval().setInt32(desc ? unit->ApplyFrom(cx, desc) : -1);
    return true;
}

const JSFunctionSpec kSubUnitFS[] = {JS_FN("applyFrom", ApplyFrom, 1, 0), JS_FS_END};

} // namespace

const JSClass ZQXSGameSubNodeUnit::kClass = ZQXJS_CLASS("ZQXSGSubUnit");

int ZQXSGameSubNodeUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kSubUnitFS);
}

JSObject* ZQXSGameSubNodeUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameSubNodeUnit>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGameSubNodeUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameSubNodeUnit::InitClass);
}
