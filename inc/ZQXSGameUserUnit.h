#pragma once
#include "ZQXSGameChaseStub.h"
#include "ZQXSGameGearEngine.h"
#include "ZQXSGameLegAni.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXWarMac.h"
#include "ZQXWarMacArms.h"

// The driven unit of the game world, steered by a player (through scripts
// and the HUD) or by the AI: a stone unit with an embedded gear engine
// whose power becomes its thrust (scaled down on slopes), a rotation speed
// that ramps towards a target rate and turns the heading every step, a body
// tilt by the rotation speed, a leg animation (stand, walk, walk backward,
// turn) on one node of its model, a target held through a chase stub
// ("onTargetLost") and locked onto through the unit map, and the weapons
// and ammunition stores of a war machine. Engine thread only. Script class
// "ZQXSGUserUnit"; description type "user".
class ZQXSGameUserUnit : public ZQXSGameStoneUnit, public ZQXSGameChaseStubOwner, public ZQXWarMac {
public:
    static constexpr uint32_t kUserMoveKind = 0x1140F; // a ball (0x1000), the asker's factor unused (0x10)

    ZQXSGameGearEngine iEngine;
    int iPower2Acc = 6553;        // 0.1: thrust per 1.0 of engine power
    int iAccRotSpeed = 3276;      // 0.05 per step
    int iRotSpeed = 0;            // 16.16 radians per step
    int iTgtRotSpeed = 0;
    int iRot2Ya = 0;              // body tilt per 1.0 of rotation speed
    ZQXSGameLegAni iLeg;
    ZQXWarMacArms iArms;
    ZQXSGameChaseStub* lpTarget;  // owned

    static ZQXSGameUserUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }
    ~ZQXSGameUserUnit() override;
    // Dead, target given up, stores and weapons deleted, then the stone
    // unit's Free.
    void Free() override;

    // The stone unit's keys, then "rot2ya", "power2acc", "colidefactor",
    // "engine" (a copy configures the gear engine; what it leaves goes
    // into the engine's script object), "ammos", "weapons" and "leg_ani"
    // (kept on the description); moving turns on at the end. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // Nothing before ApplyFrom; then stores, weapons, the gear engine and
    // the stone unit's step. 0.
    int Update() override;
    // Rotation ramp and heading, thrust from the engine (scaled by the
    // ground's slope with free z), the leg animation, then the stone
    // unit's movement. 0.
    int UpdateMove() override;
    // Height by the z mode; then, outside a move and with a model, the
    // model (and body) matrices by the up mode, with the body tilted by
    // the rotation speed in mode 0. 0.
    int Place(ZQXFXVECTOR& pos, int dit) override { return PlaceUpright(pos, dit, iRot2Ya, iRotSpeed); }
    // Own node: body and leg found, "onLoad", the weapons, the children,
    // then the world. A foreign node: the children only.
    int OnNodeLoaded(ZQX3DNode* node) override { return ArmedModelLoaded(node, iLeg, iArms); }
    int SetUnitNode(const ZQXString& url) override;
    int CreateUnitNode(JSContext* cx, JS::HandleObject desc) override;
    int OnColideResolve(ZQColideChecker* query) override { return ZQXSGameStoneUnit::OnColideResolve(query); }
    JSObject* CreateJSObject(JSContext* cx) override;

    // The "leg_ani" keys (after zqxApplyCSS). 0.
    virtual int InitLegAni(JSContext* cx, JS::HandleObject desc) { return iLeg.ApplyFrom(cx, desc), 0; }
    // Chooses the leg animation by speed, power and rotation and advances
    // its frame; shown on the leg node when there is one. 0.
    virtual int UpdateLegAni();
    // Types 0 to 3 set the type and its first frame; the current type and
    // any other value change nothing. 0.
    virtual int SetLegAniType(int type) { return iLeg.SetType(type), 0; }
    // The gear engine's script object (made on demand).
    virtual JSObject* GetEngine();
    virtual int GetRotSpeed() { return iRotSpeed; }
    virtual int GetTgtRotSpeed() { return iTgtRotSpeed; }
    virtual int SetTgtRotSpeed(int v) { return iTgtRotSpeed = v, 0; }
    virtual int GetAccRotSpeed() { return iAccRotSpeed; }
    virtual int SetAccRotSpeed(int v) { return iAccRotSpeed = v, 0; }
    virtual ZQXSGameUnit* GetTarget();
    // Null clears the target; a dead unit leaves it. 0.
    virtual int SetTarget(ZQXSGameUnit* unit);
    // The nearest unit of the groups in range (within the cone of minCos2
    // around the heading when that is non-zero), other than the current
    // target, becomes the target; it, or null (target kept).
    virtual ZQXSGameUnit* LockTarget(int groupMask, int range, int minCos2);
    virtual int InitAmmos(JSContext* cx, JS::HandleObject array) { return iArms.InitAmmos(cx, array); }
    virtual int InitWeapons(JSContext* cx, JS::HandleObject array) { return iArms.InitWeapons(cx, array); }
    virtual ZQXSGameAmmo* GetAmmo(const ZQXString& name) { return iArms.GetAmmo(name); }
    virtual ZQXSGameWeapon* GetWeapon(const ZQXString& name) { return iArms.GetWeapon(name); }
    virtual ZQXSGameAmmo* GetAmmoById(int i) { return iArms.GetAmmoById(i); }
    virtual ZQXSGameWeapon* GetWeaponById(int i) { return iArms.GetWeaponById(i); }

    // "onTargetLost"() when the script object has it. 0.
    int ChaseTargetLost(ZQXSGameChaseStub* stub) override;
    ZQXSGameUnit* GetWarMacOwnerUnit() override { return this; }
    ZQXSGameUnit* GetWarMacTarget() override { return GetTarget(); }
    ZQXSGameAmmo* GetWarMacAmmo(const ZQXString& name) override { return GetAmmo(name); }
    ZQXSGameWeapon* GetWarMacWeapon(const ZQXString& name) override { return GetWeapon(name); }

    // ---- Script class "ZQXSGUserUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

protected:
    explicit ZQXSGameUserUnit(ZQXS3DGame* env);

private:
    // The model is replaced or let go: nothing keeps pointing into it.
    void ForgetModel();
};
