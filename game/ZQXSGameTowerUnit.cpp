// The tower unit: release, description keys, the step, the target lock,
// the events and its arms (ammunition stores and weapons).
#include "ZQXSGameTowerUnit.h"

#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"

ZQXSGameTowerUnit* ZQXSGameTowerUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameTowerUnit(env);
}

void ZQXSGameTowerUnit::Free() {
    iStub.Clear();
    iArms.Clear();
    ZQXSGameSubNodeUnit::Free();
}

int ZQXSGameTowerUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGameSubNodeUnit::ApplyFrom(cx, desc) != 0) return -1;
    zqxGetFixedProperty(cx, desc, ZQXString("lock_range"), iLockRange);
    zqxGetFixedProperty(cx, desc, ZQXString("angle_aimed"), iAimedAngle);
    zqxGetFixedProperty(cx, desc, ZQXString("angle_limit"), iAngleLimit);
    zqxGetFixedProperty(cx, desc, ZQXString("rot_max_speed"), iMaxRotSpeed);
    zqxGetFixedProperty(cx, desc, ZQXString("rot_acc_speed"), iAccRotSpeed);
    zqxGetInt32Property(cx, desc, ZQXString("rot_mode"), iRotMode);
    JS::RootedObject ammos(cx, zqxGameListProperty(cx, desc, "ammos"));
    if (ammos) InitAmmos(cx, ammos);
    JS::RootedObject weapons(cx, zqxGameListProperty(cx, desc, "weapons"));
    if (weapons) InitWeapons(cx, weapons);
    for (const char* key : {"rot_mode", "ammos", "weapons", "rot_acc_speed", "rot_max_speed", "angle_limit",
                            "angle_aimed", "lock_range"})
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

int ZQXSGameTowerUnit::Update() {
    // Scripts called from the step may drop the tower's last reference.
    ZQXRef<ZQXSGameTowerUnit> hold = zqxProtect(this);
    iArms.Update();
    UpdateRot();
    // The game unit's step ends with UpdateNetwork: the rotation is sent
    // from there, once per step.
    return ZQXSGameSubNodeUnit::Update();
}

// ---- Events and the target ----

int ZQXSGameTowerUnit::JSAICallback(int code) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return 0;
    ZQXRef<ZQXSGameTowerUnit> hold = zqxProtect(this); // "onAIEvent" may drop the tower's last reference
    JS::RootedObject obj(cx, raw);
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(code);
    zqx3DCallHandler(cx, obj, "onTowerEvent", argv);
    return 0;
}

int ZQXSGameTowerUnit::TgtOutOfRange() {
    iTgtRotSpeed = 0;
    if (iLocked) {
        iLocked = 0;
        JSAICallback(EVENT_OUTOFRANGE);
    }
    return 0;
}

int ZQXSGameTowerUnit::TgtLost() {
    iTgtRotSpeed = 0;
    JSAICallback(EVENT_TGTLOST);
    return 0;
}

int ZQXSGameTowerUnit::LockOnTgt(ZQXSGameUnit* unit) {
    iAimed = 0;
    iLocked = 1;
    iStub.Clear();
    if (unit && !unit->IsCrashed() && !unit->IsDead()) iStub.ChaseOn(unit);
    return 0;
}

ZQXSGameUnit* ZQXSGameTowerUnit::LockTgt(int groupMask) {
    ZQX3DGridUnitMap* map = lpEnv ? lpEnv->GetUnitMap() : nullptr;
    if (!map || !lpSubNode) return nullptr;
    ZQXFXMATRIX world;
    lpSubNode->GetWorldTM(world);
    const ZQXFXVECTOR pos = {world.m[12], world.m[13], world.m[14]};
    ZQXFXVECTOR axis = {world.m[0], world.m[1], world.m[2]};
    // Only game units can be chased.
    auto* found = dynamic_cast<ZQXSGameUnit*>(map->GetUnitByDit(groupMask, pos, axis, iLockRange, 0));
    LockOnTgt(found);
    return found;
}
