// Script class "ZQXSGameHP": a unit's hit-point record. A record that has
// been deleted leaves an empty object whose methods do nothing.
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameUnitHP.h"

namespace {

template <class Body> bool WithHP(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    if (ZQXSGameUnitHP* hp = ZQXSGameUnitHP::HPOf(&args.thisv().toObject())) {
        // Callbacks may run: the owning unit (and so the record) stays.
        ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(hp->GetOwner());
        body(*hp, args);
    }
    return true;
}

ZQX3DHudItem* HudArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? ZQX3DHudItem::ItemOf(&args[i].toObject()) : nullptr;
}

#define HP_INT_GETTER(fn, op)                                                                           \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                 \
        return WithHP(argc, vp, [](ZQXSGameUnitHP& hp, JS::CallArgs& args) { args.rval().setInt32(hp.op()); }); \
    }
#define HP_FIXED_GETTER(fn, op)                                                                         \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                 \
        return WithHP(argc, vp,                                                                         \
                      [](ZQXSGameUnitHP& hp, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue(hp.op())); }); \
    }
#define HP_SETTER(fn, op, reader)                                                                       \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                              \
        return WithHP(argc, vp, [cx](ZQXSGameUnitHP& hp, JS::CallArgs& args) { hp.op(reader(cx, args, 0)); }); \
    }
// Per damage type (or mark): the index as an integer, the value 16.16.
#define HP_TYPE_GETTER(fn, op)                                                                          \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                              \
        return WithHP(argc, vp, [cx](ZQXSGameUnitHP& hp, JS::CallArgs& args) {                          \
            args.rval().set(zqxGameFixedValue(hp.op(zqxJSArgInt(cx, args, 0))));                        \
        });                                                                                             \
    }
#define HP_TYPE_SETTER(fn, op)                                                                          \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                              \
        return WithHP(argc, vp, [cx](ZQXSGameUnitHP& hp, JS::CallArgs& args) {                          \
            hp.op(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1));                                \
        });                                                                                             \
    }

HP_INT_GETTER(GetTag, GetTag)
HP_SETTER(SetTag, SetTag, zqxJSArgInt)
HP_INT_GETTER(GetType, GetType)
HP_SETTER(SetType, SetType, zqxJSArgInt)
HP_INT_GETTER(GetLife, GetLife)
HP_SETTER(SetLife, SetLife, zqxJSArgInt)
HP_TYPE_GETTER(GetFactor, GetFactor)
HP_TYPE_SETTER(SetFactor, SetFactor)
HP_TYPE_GETTER(GetWeight, GetWeight)
HP_TYPE_SETTER(SetWeight, SetWeight)
HP_FIXED_GETTER(GetFullHP, GetFullHP)
HP_SETTER(SetFullHP, SetFullHP, zqxJSArgFixed)
HP_FIXED_GETTER(GetHP, GetHP)
HP_SETTER(SetHP, SetHP, zqxJSArgFixed)
HP_SETTER(AddHP, AddHP, zqxJSArgFixed)
HP_FIXED_GETTER(GetRcvSpeed, GetRcvSpeed)
HP_SETTER(SetRcvSpeed, SetRcvSpeed, zqxJSArgFixed)
HP_TYPE_SETTER(SetMark, SetMark)
HP_SETTER(RemoveMark, RemoveMark, zqxJSArgInt)
HP_INT_GETTER(Renew, Renew)

bool TakeDamage(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithHP(argc, vp, [cx](ZQXSGameUnitHP& hp, JS::CallArgs& args) {
        args.rval().set(zqxGameFixedValue(hp.TakeDamage(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1))));
    });
}

bool GetOwner(JSContext*, unsigned argc, JS::Value* vp) {
    return WithHP(argc, vp, [](ZQXSGameUnitHP& hp, JS::CallArgs& args) {
        ZQXSGameUnit* owner = hp.GetOwner();
        args.rval().setObjectOrNull(owner ? owner->GetJSObject(1) : nullptr);
    });
}

bool BindToHud(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithHP(argc, vp, [cx](ZQXSGameUnitHP& hp, JS::CallArgs& args) {
        args.rval().setInt32(hp.BindToHud(HudArg(args, 0), zqxJSArgInt(cx, args, 1)));
    });
}

bool UnbindFmHud(JSContext*, unsigned argc, JS::Value* vp) {
    return WithHP(argc, vp,
                  [](ZQXSGameUnitHP& hp, JS::CallArgs& args) { args.rval().setInt32(hp.UnbindFmHud(HudArg(args, 0))); });
}

const JSFunctionSpec kHPFS[] = {
    JS_FN("takeDamage", TakeDamage, 2, 0),   JS_FN("renew", Renew, 0, 0),
    JS_FN("getOwner", GetOwner, 0, 0),       JS_FN("getTag", GetTag, 0, 0),
    JS_FN("setTag", SetTag, 1, 0),           JS_FN("getType", GetType, 0, 0),
    JS_FN("setType", SetType, 1, 0),         JS_FN("getLife", GetLife, 0, 0),
    JS_FN("setLife", SetLife, 1, 0),         JS_FN("getFactor", GetFactor, 1, 0),
    JS_FN("setFactor", SetFactor, 2, 0),     JS_FN("getWeight", GetWeight, 1, 0),
    JS_FN("setWeight", SetWeight, 2, 0),     JS_FN("getFullHP", GetFullHP, 0, 0),
    JS_FN("setFullHP", SetFullHP, 1, 0),     JS_FN("getHP", GetHP, 0, 0),
    JS_FN("setHP", SetHP, 1, 0),             JS_FN("addHP", AddHP, 1, 0),
    JS_FN("getRcvSpeed", GetRcvSpeed, 0, 0), JS_FN("setRcvSpeed", SetRcvSpeed, 1, 0),
    JS_FN("setMark", SetMark, 2, 0),         JS_FN("removeMark", RemoveMark, 1, 0),
    JS_FN("bindToHud", BindToHud, 2, 0),     JS_FN("unbindFmHud", UnbindFmHud, 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUnitHP::kClass = ZQXJS_CLASS("ZQXSGameHP");

int ZQXSGameUnitHP::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kHPFS);
}

JSObject* ZQXSGameUnitHP::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXSGameUnitHP>(cx, global, kClass);
}

ZQXSGameUnitHP* ZQXSGameUnitHP::HPOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQXSGameUnitHP>(obj, kClass) : nullptr;
}
