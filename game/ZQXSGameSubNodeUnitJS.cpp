// Script class "ZQXSGSubUnit": the game unit's methods with "applyFrom"
// appended again (it configures through the unit's own ApplyFrom, the
// tower's for a tower). `this` must be a live unit of the unit family.
#include "ZQX3DJSHandler.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameSubNodeUnit.h"

ZQXJS_TRAITS(ZQXSGameSubNodeUnit, ZQXJSDerivedTraits<ZQXSGameSubNodeUnit, ZQX3DGameUnit>);

namespace {

// The description's handlers may drop the unit (it is held). -1 (nothing
// applied) when the argument is no object.
ZQXJS_METHOD(ZQXSGameUnit, sGameSubNodeUnitApplyFrom) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}

const JSFunctionSpec kSubUnitFS[] = {ZQXJS_FN("applyFrom", sGameSubNodeUnitApplyFrom), JS_FS_END};

} // namespace

const JSClass ZQXSGameSubNodeUnit::kClass = ZQXJS_CLASS("ZQXSGSubUnit");

int ZQXSGameSubNodeUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kSubUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameSubNodeUnit, &InitStaticJSValues)
ZQXJS_BOUND_CLASS(ZQXSGameSubNodeUnit, ZQXSGameSubNodeUnit::kClass);
