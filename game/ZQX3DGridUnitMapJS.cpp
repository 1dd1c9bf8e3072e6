// Script class "UnitMap": unit look-ups by id, name, distance and
// direction. Units come back as their script objects (null when none is
// found); an excluded unit is taken only from an object of the unit class
// family.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXUI3DLayer.h"

namespace {

// The world of the layer the map is drawn in: the map's owner.
ZQXSGameEnv* MapWorld(ZQX3DGridUnitMap* map) {
    return map->lpLayer ? map->lpLayer->lpGame : nullptr;
}

} // namespace

// The world stays for the call: an argument's conversion or an array
// element's getter may drop the page's last reference on it, which deletes
// the map.
ZQXJS_TRAITS(ZQX3DGridUnitMap, ZQXJSSlotTraits<ZQX3DGridUnitMap, ZQX3DGridUnitMap::kClass,
                                               ZQXGameWorldHold<ZQX3DGridUnitMap, MapWorld>>);

namespace {

void SetUnit(const JS::CallArgs& args, ZQX3DGameUnit* unit) {
    args.rval().setObjectOrNull(unit ? unit->GetJSObject(1) : nullptr);
}

// The look-up by range; with exclude, argument 3 names the unit left out.
template <bool Exclude> void ByRange(JSContext* cx, const JS::CallArgs& args, ZQX3DGridUnitMap* map) {
    auto excluded = zqxJSNativeArg<ZQX3DGameUnit>(args, Exclude ? 3 : args.length());
    const ZQXFXVECTOR pos = zqxJSArgPoint(cx, args, 1);
    SetUnit(args,
            map->GetNewUnitByRange(zqxJSArgInt(cx, args, 0), pos, zqxJSArgFixed(cx, args, 2), excluded));
}

// The look-up by direction (written back as used); with exclude, argument 5
// names the unit left out.
template <bool Exclude> void ByDit(JSContext* cx, const JS::CallArgs& args, ZQX3DGridUnitMap* map) {
    auto excluded = zqxJSNativeArg<ZQX3DGameUnit>(args, Exclude ? 5 : args.length());
    const ZQXFXVECTOR pos = zqxJSArgPoint(cx, args, 1);
    ZQXFXVECTOR dir = zqxJSArgPoint(cx, args, 2);
    ZQX3DGameUnit* unit = map->GetNewUnitByDit(zqxJSArgInt(cx, args, 0), pos, dir, zqxJSArgFixed(cx, args, 3),
                                               zqxJSArgFixed(cx, args, 4), excluded);
    zqxJSFillVectorArg(cx, args, 2, dir);
    SetUnit(args, unit);
}

template <void (*F)(JSContext*, const JS::CallArgs&, ZQX3DGridUnitMap*)>
bool Lookup(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DGridUnitMap>(cx, argc, vp, F);
}

ZQXJS_METHOD(ZQX3DGridUnitMap, getUnitById) {
    SetUnit(args, self->GetUnitById(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1)));
}
ZQXJS_METHOD(ZQX3DGridUnitMap, getUnitByName) {
    SetUnit(args, args.length() > 0 ? self->GetUnitByName(zqxJSArgText(cx, args, 0)) : nullptr);
}

const JSFunctionSpec kUnitMapFS[] = {ZQXJS_FN("getUnitByRange", Lookup<ByRange<false>>),
                                     ZQXJS_FN("getUnitByDit", Lookup<ByDit<false>>),
                                     ZQXJS_FN("getUnitById", getUnitById),
                                     ZQXJS_FN("getUnitByName", getUnitByName),
                                     ZQXJS_FN("getNewUnitByRange", Lookup<ByRange<true>>),
                                     ZQXJS_FN("getNewUnitByDit", Lookup<ByDit<true>>),
                                     JS_FS_END};

} // namespace

const JSClass ZQX3DGridUnitMap::kClass = ZQXJS_CLASS("UnitMap");

int ZQX3DGridUnitMap::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kUnitMapFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQX3DGridUnitMap, kClass)
ZQXJS_DEFINE_CREATE(ZQX3DGridUnitMap, kClass)
ZQXJS_DEFINE_GET(ZQX3DGridUnitMap, zqx3DJSCX(lp3DEnv))
ZQXJS_BOUND_CLASS(ZQX3DGridUnitMap, ZQX3DGridUnitMap::kClass);
