// Script class "ZQXSGameHP": a unit's hit-point record. A record that has
// been deleted leaves an empty object whose methods do nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGameValueSourceJS.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameUnitHP.h"

namespace {

// Setting the HP fires the mark and damage callbacks, which may drop the
// owning unit and so the record: the owner is held.
ZQX3DGameUnit* SGameUnitHPOwner(ZQXSGameUnitHP* hp) {
    return hp->GetOwner();
}

} // namespace

ZQXJS_TRAITS(ZQXSGameUnitHP, ZQXJSSlotTraits<ZQXSGameUnitHP, ZQXSGameUnitHP::kClass,
                                             ZQXGameOwnedHold<ZQXSGameUnitHP, &SGameUnitHPOwner>>);

namespace {

using H = ZQXSGameUnitHP;

// Per damage type (or mark): the index an integer, the value 16.16.
ZQXJS_METHOD(H, getFactor) {
    args.rval().set(zqxGameFixedValue(self->GetFactor(zqxJSArgInt(cx, args, 0))));
}
ZQXJS_METHOD(H, getWeight) {
    args.rval().set(zqxGameFixedValue(self->GetWeight(zqxJSArgInt(cx, args, 0))));
}
// A value of damage type argument 0; without the value nothing changes.
template <int (H::*Set)(int, int)> bool SetByIndex(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<H>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, H* self) {
        if (zqxJSArgGiven(args, 1)) (self->*Set)(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1));
    });
}

ZQXJS_METHOD(H, takeDamage) {
    args.rval().set(zqxGameFixedValue(self->TakeDamage(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1))));
}

ZQXJS_METHOD(H, getOwner) {
    ZQXSGameUnit* owner = self->GetOwner();
    args.rval().setObjectOrNull(owner ? owner->GetJSObject(1) : nullptr);
}

const JSFunctionSpec kHPFS[] = {
    ZQXJS_FN("takeDamage", takeDamage),
    ZQXJS_CALL("renew", H, Renew),
    ZQXJS_FN("getOwner", getOwner),
    ZQXJS_GET("getTag", H, GetTag),
    ZQXJS_SET("setTag", H, SetTag),
    ZQXJS_GET("getType", H, GetType),
    ZQXJS_SET("setType", H, SetType),
    ZQXJS_GET("getLife", H, GetLife),
    ZQXJS_SET("setLife", H, SetLife),
    ZQXJS_FN("getFactor", getFactor),
    ZQXJS_FN("setFactor", SetByIndex<&H::SetFactor>),
    ZQXJS_FN("getWeight", getWeight),
    ZQXJS_FN("setWeight", SetByIndex<&H::SetWeight>),
    ZQXJS_GET("getFullHP", H, GetFullHP, ZQXJSHudFixed),
    ZQXJS_SET("setFullHP", H, SetFullHP, ZQXJSHudFixed),
    ZQXJS_GET("getHP", H, GetHP, ZQXJSHudFixed),
    ZQXJS_SET("setHP", H, SetHP, ZQXJSHudFixed),
    ZQXJS_SET("addHP", H, AddHP, ZQXJSHudFixed),
    ZQXJS_GET("getRcvSpeed", H, GetRcvSpeed, ZQXJSHudFixed),
    ZQXJS_SET("setRcvSpeed", H, SetRcvSpeed, ZQXJSHudFixed),
    ZQXJS_FN("setMark", SetByIndex<&H::SetMark>),
    ZQXJS_SET("removeMark", H, RemoveMark),
    ZQXJS_FN("bindToHud", zqxJSBindToHud<H>),
    ZQXJS_FN("unbindFmHud", zqxJSUnbindFmHud<H>),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUnitHP::kClass = ZQXJS_CLASS("ZQXSGameHP");

int ZQXSGameUnitHP::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kHPFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXSGameUnitHP, kClass)
ZQXJS_DEFINE_CREATE(ZQXSGameUnitHP, kClass)
ZQXJS_DEFINE_GET(ZQXSGameUnitHP, GetJSCX())
ZQXJS_BOUND_CLASS(ZQXSGameUnitHP, ZQXSGameUnitHP::kClass);
