#pragma once
#include "ZQXSGameChaseStub.h"
#include "ZQXSGameLegAni.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXWarMac.h"
#include "ZQXWarMacArms.h"

// The local copy of a unit another device moves: a stone unit that does not
// steer itself. Each position message (0x20000002: position, move
// direction, speed, heading) gives it a target position led a few steps
// along the sender's motion, a target heading and a speed; every step it
// turns towards the heading with a capped, accelerating rotation, and sets
// its speed towards the target (1.5 times in the outer band, the plain
// speed nearer, coasting to a stop closest), jumping when too far behind.
// It carries a leg animation chosen by its move direction, and the weapons
// and ammunition stores of a war machine without a target. Engine thread
// only. No script class of its own (the stone unit's); description type
// "ntmove".
class ZQXSGameNTUnit : public ZQXSGameStoneUnit, public ZQXSGameChaseStubOwner, public ZQXWarMac {
public:
    static constexpr int kMsgPosition = 0x20000002;
    static constexpr int kMinMoveSpeed = 512;
    static constexpr int kQuarterTurn = 102943; // pi / 2, truncated
    static constexpr int kCoast = 39321;        // 0.6: the speed kept per step inside the stop distance

    int iAccRotSpeed = 1310;    // "dcmove_accrot" (ApplyFrom: a quarter of the maximum unless given)
    int iRotSpeed = 0;
    int iMaxRotSpeed = 3276;    // "dcmove_maxrot"
    int iRot2Ya = 0;            // body tilt per 1.0 of rotation speed
    ZQXSGameLegAni iLeg;
    ZQXWarMacArms iArms;
    ZQXFXVECTOR iTgtPos = {0, 0, 0};
    int iMoveSpeed = 0;         // the last message's, at least 512
    int iTgtHead = 0;
    int iSnapDist = 131072;     // "dcmove_gap": farther (|dx| + |dy|) jumps
    int iLeadSteps = 5;         // "dcmove_frame"
    int iStopDist = 3276;       // "dcmove_range": nearer coasts to a stop

    static ZQXSGameNTUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }
    ~ZQXSGameNTUnit() override;
    // Stores and weapons deleted, then the stone unit's Free.
    void Free() override;

    // The stone unit's keys, then "rot2ya", "dcmove_gap", "dcmove_range",
    // "dcmove_frame", "dcmove_maxrot", "dcmove_accrot", "ammos", "weapons"
    // and "leg_ani" (kept); moving turns on at the end. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // Nothing before ApplyFrom; then stores, weapons and the stone unit's
    // step. 0.
    int Update() override;
    // The heading ramp, the speed by band, the leg animation, then the
    // stone unit's movement. 0.
    int UpdateMove() override;
    // 0x20000002 (a whole payload only): jumps when farther than the snap
    // distance, then the new target position, heading and speed; 1. Other
    // messages go to the game unit.
    int HandleNetworkMsg(int id, ZQXDataBuf& buf) override;
    // As the user unit's: the z mode, then the model by the up mode with
    // the body tilted by the rotation speed. 0.
    int Place(ZQXFXVECTOR& pos, int dit) override { return PlaceUpright(pos, dit, iRot2Ya, iRotSpeed); }
    // As the user unit's.
    int OnNodeLoaded(ZQX3DNode* node) override { return ArmedModelLoaded(node, iLeg, iArms); }
    int SetUnitNode(const ZQXString& url) override;
    int CreateUnitNode(JSContext* cx, JS::HandleObject desc) override;
    int OnColideResolve(ZQColideChecker* query) override { return ZQXSGameStoneUnit::OnColideResolve(query); }

    virtual int InitLegAni(JSContext* cx, JS::HandleObject desc) { return iLeg.ApplyFrom(cx, desc), 0; }
    // The type by speed and move direction against the heading. 0.
    virtual int UpdateLegAni();
    virtual int SetLegAniType(int type) { return iLeg.SetType(type), 0; }
    virtual int GetRotSpeed() { return iRotSpeed; }
    virtual int GetMaxRotSpeed() { return iMaxRotSpeed; }
    virtual int SetMaxRotSpeed(int v) { return iMaxRotSpeed = v, 0; }
    virtual int GetAccRotSpeed() { return iAccRotSpeed; }
    virtual int SetAccRotSpeed(int v) { return iAccRotSpeed = v, 0; }
    virtual int InitAmmos(JSContext* cx, JS::HandleObject array) { return iArms.InitAmmos(cx, array); }
    virtual int InitWeapons(JSContext* cx, JS::HandleObject array) { return iArms.InitWeapons(cx, array); }
    virtual ZQXSGameAmmo* GetAmmo(const ZQXString& name) { return iArms.GetAmmo(name); }
    virtual ZQXSGameWeapon* GetWeapon(const ZQXString& name) { return iArms.GetWeapon(name); }
    virtual ZQXSGameAmmo* GetAmmoById(int i) { return iArms.GetAmmoById(i); }
    virtual ZQXSGameWeapon* GetWeaponById(int i) { return iArms.GetWeaponById(i); }

    // It never chases anything.
    int ChaseTargetLost(ZQXSGameChaseStub*) override { return 0; }
    ZQXSGameUnit* GetWarMacOwnerUnit() override { return this; }
    ZQXSGameUnit* GetWarMacTarget() override { return nullptr; }
    ZQXSGameAmmo* GetWarMacAmmo(const ZQXString& name) override { return GetAmmo(name); }
    ZQXSGameWeapon* GetWarMacWeapon(const ZQXString& name) override { return GetWeapon(name); }

    // The two halves of the step before the legs: the heading ramp
    // (heading and target heading normalised, the negative turn never
    // overshooting) and the speed by band.
    void TurnToHeading();
    void SpeedToTarget();

protected:
    explicit ZQXSGameNTUnit(ZQXS3DGame* env);

private:
    // The model is replaced or let go: nothing keeps pointing into it.
    void ForgetModel();
};
