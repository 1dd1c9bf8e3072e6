#pragma once
#include "ZQXSGameChaseStub.h"
#include "ZQXSGameSubNodeUnit.h"
#include "ZQXWarMac.h"
#include "ZQXWarMacArms.h"

// A turret: a sub-node unit that turns its sub-node about that node's Z
// axis. Rotation mode 0 tracks and locks a target by itself, mode 1 turns
// at a speed scripts set, mode 2 follows an angle received over the data
// channel; every mode stays within the angle limit. It is a war machine
// with its own ammunition stores and weapons, keeps its target through a
// chase stub, tells its script object "onTowerEvent" (0 aimed, 1 aim lost,
// 2 locked, 3 out of range, 4 target lost) and, as network host, sends its
// rotation as message 0x10000003. Angles are 16.16 radians (a turn is
// 411774), speeds 16.16 radians per step. Engine thread only. Script class
// "ZQXSGTowerUnit"; description type "tower".
class ZQXSGameTowerUnit : public ZQXSGameSubNodeUnit, public ZQXSGameChaseStubOwner, public ZQXWarMac {
public:
    enum { EVENT_AIMED = 0, EVENT_AIMLOST = 1, EVENT_LOCKED = 2, EVENT_OUTOFRANGE = 3, EVENT_TGTLOST = 4 };
    static constexpr int kMsgRotSend = 0x10000003;
    static constexpr int kMsgRotReceived = 0x20000003;
    static constexpr int kNeverSent = 0x70000000; // far from any angle a tower reaches
    static constexpr int kDeadZone = 500;         // |dx| + |dy| below this: no tracking step

    int iRotMode = 0;              // "rot_mode"
    int iAimed = 0;
    int iLocked = 0;
    ZQXSGameChaseStub iStub{this}; // its target is the tower's target
    ZQXWarMacArms iArms{this};     // ammunition stores and weapons
    int iAimedAngle = 65208;       // "angle_aimed": cosine, 0.995
    int iLockRange = 10 * kOne;    // "lock_range": |dx| + |dy|
    int iAngleLimit = 0;           // "angle_limit"; 0: none
    int iCurAngle = 0;
    int iMaxRotSpeed = 3276;       // "rot_max_speed"
    int iAccRotSpeed = 655;        // "rot_acc_speed"
    int iCurRotSpeed = 0;
    int iTgtRotSpeed = 0;
    int iTgtRotAng = 0;            // what mode 2 turns to
    int iDCSyncRot = 0;
    int iSyncFrameGap = 5;
    int iSyncFrameCount = 0;
    int iSyncAngleGap = 3276;
    int iLastSentAngle = 0;

    static ZQXSGameTowerUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }

    // The stub cleared, stores and weapons deleted, then the sub-node
    // unit's release.
    void Free() override;
    // The sub-node unit's keys, then "lock_range", "angle_aimed",
    // "angle_limit", "rot_max_speed", "rot_acc_speed", "rot_mode", "ammos"
    // and "weapons" (all deleted). 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // Stores, weapons, rotation, then the game unit's step (which sends the
    // rotation once). 0.
    int Update() override;
    // Sends the rotation when due (host, channel, sync on, sub-node; frame
    // gap passed and the angle moved beyond the angle gap). 0.
    int UpdateNetwork() override;
    // 0x20000003 with a whole payload (angle, speed): the angle mode 2
    // turns to becomes angle + speed x frame gap. 1. Other ids: the game
    // unit's.
    int HandleNetworkMsg(int id, ZQXDataBuf& buf) override;
    JSObject* CreateJSObject(JSContext* cx) override;

    // "onTowerEvent"(code) when the script object has it. 0.
    virtual int JSAICallback(int code);
    virtual int TgtOutOfRange();
    virtual int TgtLost();
    // One step of the current rotation mode; nothing without a sub-node.
    virtual int UpdateRot();
    virtual int SetRotMode(int m) { return iRotMode = m, 0; }
    virtual int GetRotMode() { return iRotMode; }
    virtual int SetAimedAngle(int v) { return iAimedAngle = v, 0; }
    virtual int GetAimedAngle() { return iAimedAngle; }
    virtual int SetLockRange(int v) { return iLockRange = v, 0; }
    virtual int GetLockRange() { return iLockRange; }
    // a normalised into 0 .. 411773, then shifted by -pi, limited, shown. 0.
    virtual int SetCurAngle(int a);
    virtual int GetCurAngle() { return iCurAngle; }
    virtual int SetMaxRotSpeed(int v) { return iMaxRotSpeed = v, 0; }
    virtual int GetMaxRotSpeed() { return iMaxRotSpeed; }
    virtual int SetAccRotSpeed(int v) { return iAccRotSpeed = v, 0; }
    virtual int GetAccRotSpeed() { return iAccRotSpeed; }
    virtual int SetTgtRotSpeed(int v) { return iTgtRotSpeed = v, 0; }
    virtual int GetTgtRotSpeed() { return iTgtRotSpeed; }
    virtual int SetCurRotSpeed(int v) { return iCurRotSpeed = v, 0; }
    virtual int GetCurRotSpeed() { return iCurRotSpeed; }
    virtual int SetTgtRotAng(int v) { return iTgtRotAng = v, 0; }
    virtual int GetTgtRotAng() { return iTgtRotAng; }
    virtual int SetTgtAngle(int) { return 0; }
    virtual int GetTgtAngle() { return 0; }
    virtual int SetDCSyncRot(int on, int frameGap, int angleGap);
    virtual int IsDCSyncRot() { return iDCSyncRot; }
    virtual int GetDCSyncRotFrame() { return iSyncFrameGap; }
    virtual int GetDCSyncRotGap() { return iSyncAngleGap; }
    // New stores (weapons) from the object elements of array. 0.
    virtual int InitAmmos(JSContext* cx, JS::HandleObject array) { return iArms.InitAmmos(cx, array); }
    virtual int InitWeapons(JSContext* cx, JS::HandleObject array) { return iArms.InitWeapons(cx, array); }
    // The first of that name, else null.
    virtual ZQXSGameAmmo* GetAmmo(const ZQXString& name) { return iArms.GetAmmo(name); }
    virtual ZQXSGameWeapon* GetWeapon(const ZQXString& name) { return iArms.GetWeapon(name); }
    // Element i, null outside the list.
    virtual ZQXSGameAmmo* GetAmmoById(int i) { return iArms.GetAmmoById(i); }
    virtual ZQXSGameWeapon* GetWeaponById(int i) { return iArms.GetWeaponById(i); }
    // Locked on unit (chased unless crashed or dead; null: locked without a
    // target), not aimed. 0.
    virtual int LockOnTgt(ZQXSGameUnit* unit);
    // The nearest unit of the mask within the lock range around the turret,
    // locked as LockOnTgt does; the unit found (also a crashed or dead one,
    // which is not chased) or null. Nothing without unit map or sub-node.
    virtual ZQXSGameUnit* LockTgt(int groupMask);
    virtual ZQXSGameUnit* GetTarget() { return iStub.lpTarget; }

    int ChaseTargetLost(ZQXSGameChaseStub*) override { return TgtLost(); }
    ZQXSGameUnit* GetWarMacOwnerUnit() override { return this; }
    ZQXSGameUnit* GetWarMacTarget() override { return iStub.lpTarget; }
    ZQXSGameAmmo* GetWarMacAmmo(const ZQXString& name) override { return GetAmmo(name); }
    ZQXSGameWeapon* GetWarMacWeapon(const ZQXString& name) override { return GetWeapon(name); }

    // ---- Script class "ZQXSGTowerUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

protected:
    explicit ZQXSGameTowerUnit(ZQXS3DGame* env) : ZQXSGameSubNodeUnit(env) {}
    // Every weapon finds its muzzle under the sub-node.
    void OnSubNodeFound(ZQX3DNode* subNode) override { iArms.OnNodeLoaded(subNode); }

private:
    void TrackStep();
    void FollowStep();
    // The angle advanced by the current speed (modes 0 and 1), limited and
    // shown on the sub-node.
    void Turn();
    void ShowAngle();
};
