// Script class "ZQXSGStoneUnit": the game unit's and the static unit's
// methods, then the speed, friction, acceleration, spin-to-speed and move
// synchronisation methods, with the move-event constants. A vector argument
// that is no array, or a number or integer that cannot be converted, sets
// nothing; "get" methods with a vector argument fill the array given.
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXSGameUnitJSCall.h"

namespace {

using U = ZQXSGameStoneUnit;

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    return zqxWithGameUnit<U>(argc, vp, body);
}

bool SetSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        if (zqxGameReadVector(cx, args, 0, v)) u.SetSpeed(v);
        args.rval().setInt32(0);
    });
}

bool AddMoveSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        if (zqxGameReadVector(cx, args, 0, v)) u.AddMoveSpeed(v);
    });
}

bool SetAccSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        if (zqxGameReadVector(cx, args, 0, v)) u.SetAccSpeed(v);
    });
}

bool SetExFrcn(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        ZQXFXVECTOR gaps = {0, 0, 0}, factors = {0, 0, 0};
        u.GetExFrcnGap(gaps);
        u.GetExFrcnFactor(factors);
        const int read = zqxGameReadVector(cx, args, 0, gaps) + zqxGameReadVector(cx, args, 1, factors);
        args.rval().setInt32(read == 2 ? u.SetExFrcn(gaps, factors) : 0);
    });
}

// A vector getter: the vector written into the array argument.
template <int (U::*Get)(ZQXFXVECTOR&)> bool GetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        (u.*Get)(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

bool SetDCSyncMove(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        int on = u.IsDCSyncMove(), gap = u.GetDCSyncMoveFrame();
        if (!zqxGameIntArgOf(cx, args, 0, on)) return;
        zqxGameIntArgOf(cx, args, 1, gap);
        u.SetDCSyncMove(on, gap);
    });
}

const JSFunctionSpec kStoneUnitFS[] = {
    JS_FN("setSpeed", SetSpeed, 1, 0),
    JS_FN("addMoveSpeed", AddMoveSpeed, 1, 0),
    JS_FN("getSpeedValue", (zqxGameGetFixed<U, &U::GetSpeedValue>), 0, 0),
    JS_FN("getMoveCallbacks", (zqxGameGetInt<U, &U::GetMoveCallbacks>), 0, 0),
    JS_FN("setMoveCallbacks", (zqxGameSetInt<U, &U::SetMoveCallbacks>), 1, 0),
    JS_FN("getMinSpeed", (zqxGameGetFixed<U, &U::GetMinSpeed>), 0, 0),
    JS_FN("setMinSpeed", (zqxGameSetFixed<U, &U::SetMinSpeed>), 1, 0),
    JS_FN("getFrcnGap", (zqxGameGetFixed<U, &U::GetFrcnGap>), 0, 0),
    JS_FN("setFrcnGap", (zqxGameSetFixed<U, &U::SetFrcnGap>), 1, 0),
    JS_FN("getFrcnFactor", (zqxGameGetFixed<U, &U::GetFrcnFactor>), 0, 0),
    JS_FN("setFrcnFactor", (zqxGameSetFixed<U, &U::SetFrcnFactor>), 1, 0),
    JS_FN("setExFrcn", SetExFrcn, 2, 0),
    JS_FN("getExFrcnGap", GetVector<&U::GetExFrcnGap>, 1, 0),
    JS_FN("getExFrcnFactor", GetVector<&U::GetExFrcnFactor>, 1, 0),
    JS_FN("isAccSpeedOn", (zqxGameGetInt<U, &U::IsAccSpeedOn>), 0, 0),
    JS_FN("setAccSpeedOn", (zqxGameSetInt<U, &U::SetAccSpeedOn>), 1, 0),
    JS_FN("setAccSpeed", SetAccSpeed, 1, 0),
    JS_FN("getAccSpeed", GetVector<&U::GetAccSpeed>, 1, 0),
    JS_FN("getRot2Speed", (zqxGameGetFixed<U, &U::GetRot2Speed>), 0, 0),
    JS_FN("setRot2Speed", (zqxGameSetFixed<U, &U::SetRot2Speed>), 1, 0),
    JS_FN("setDCSyncMove", SetDCSyncMove, 2, 0),
    JS_FN("isDCSyncMove", (zqxGameGetInt<U, &U::IsDCSyncMove>), 0, 0),
    JS_FN("getDCSyncMoveFrame", (zqxGameGetInt<U, &U::GetDCSyncMoveFrame>), 0, 0),
    JS_FS_END};

const ZQXJSIntConstant kStoneUnitConstants[] = {
    {"MOVE_START", U::MOVE_START},
    {"MOVE_STOP", U::MOVE_STOP},
    {"MOVE_COLIDE", U::MOVE_COLIDE},
    {"MOVE_EVENT", U::MOVE_EVENT},
};

} // namespace

const JSClass ZQXSGameStoneUnit::kClass = ZQXJS_CLASS("ZQXSGStoneUnit");

int ZQXSGameStoneUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameStaticUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kStoneUnitFS);
}

int ZQXSGameStoneUnit::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    if (ZQXSGameStaticUnit::InitStaticJSValues(cx, proto) != 0) return -1;
    return zqxJSDefineConstants(cx, proto, kStoneUnitConstants);
}

JSObject* ZQXSGameStoneUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameStoneUnit>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGameStoneUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameStoneUnit::InitClass);
}
