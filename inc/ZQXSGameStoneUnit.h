#pragma once
#include "ZQXSGameStaticUnit.h"

class ZQX3DNode;
class ZQXWarMacArms;
struct ZQXSGameLegAni;

// The moving unit of the game world: a static unit with a speed that moves
// itself every simulation step. Each step applies acceleration or thrust,
// friction and gravity on slopes, snaps small speeds to zero, moves through
// the world in collision-tested segments no longer than the maximum step,
// keeps its height by the z mode, rolls its body node like a ball and
// reports start, stop, collision and trigger events ("onMoveEvent"). As an
// obstacle it answers like a static unit; a ball ("accball") is pushed by
// what runs into it and exchanges momentum with another ball. As the
// network host of its state it sends its move every few steps.
// Engine thread only. Script class "ZQXSGStoneUnit"; description type
// "stone".
class ZQXSGameStoneUnit : public ZQXSGameStaticUnit {
public:
    // Move events, and the bits of the move-callback mask.
    enum { MOVE_START = 1, MOVE_STOP = 2, MOVE_COLIDE = 4, MOVE_EVENT = 8 };
    static constexpr uint32_t kMoveKind = 0x1041F; // class 1: point, segment, radius, normal
    static constexpr uint32_t kAskerFactor = 0x10; // the asker's factor scales a ball's restitution
    static constexpr int kMsgMove = 0x10000002;
    static constexpr int kRollMin = 131;                      // 0.002: slower units do not roll
    static constexpr int kAxisLow = 62914, kAxisHigh = 72089; // squared axis lengths left as they are

    int iColideReported = 0; // MOVE_COLIDE already reported this step
    int iAccOn = 0;
    ZQXFXVECTOR iAcc = {0, 0, 0};
    int iThrust = 0;     // set each step by the driven kinds
    int iSpeedValue = 0; // length of iSpeed after the last SetSpeed
    int iMoveDit = 0;    // direction of the horizontal speed
    int iFrcnGap = 0;
    int iFrcnFactor = kOne / 2;
    int iExFrcn = 0; // per-axis friction
    ZQXFXVECTOR iExFrcnGap = {0, 0, 0};
    ZQXFXVECTOR iExFrcnFactor = {kOne / 2, kOne / 2, kOne / 2};
    int iMinSpeed = 655;      // 0.01
    int iMaxStep = 10 * kOne; // longest collision-tested segment; <= 0: no splitting
    int iMoveOn = 0;
    int iBall = 0;       // "accball"
    int iBounce = 1;     // "cld_bounce"
    int iLockZ = 1;      // "lockz"
    int iRollFactor = 0; // radians per unit of distance
    int iMoveCallbacks = 0;
    int iSegFraction = 0; // fraction of the speed the current segment moves
    int iRot2Speed = 0;
    int iFreeZ = 0;
    int iGravity = 0;            // "grv_acc"
    int iGravityGap = 655;       // "grv_gap"
    ZQColideChecker iMoveQuery;  // this unit's own moves
    int iBodyID = 0;             // "body_id"
    ZQX3DNode* lpBody = nullptr; // within lpNode's tree; cleared when that node goes
    int iInMove = 0;
    int iDCSync = 0;
    int iDCSyncGap = 5;
    int iDCSyncCount = 0;

    static ZQXSGameStoneUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }
    void Free() override;

    // The static unit's keys, then "body_id", "accball", "cld_bounce",
    // "lockz", "rotbymove" (divided by the size), "minspeed", "max_spf",
    // "v_frcngap" or "frcngap", "v_frcnfactor" or "frcnfactor",
    // "move_callbacks", "free_z", "grv_acc", "grv_gap"; moving turns on. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // The movement step (when on), then the game unit's update. 0.
    int Update() override;
    // The static unit's answer; a ball is also pushed by segments that
    // touch it and answers another ball with a momentum exchange.
    int ColideTest(ZQColideChecker* query) override;
    // Resolves a hit of the unit's own movement query (others are ignored):
    // a trigger's code is collected, a plain unit stops, a ball bounces or
    // slides; MOVE_COLIDE once per step. 0.
    int OnColideResolve(ZQColideChecker* query) override;
    // The host's move message every gap + 1 steps while connected. 0.
    int UpdateNetwork() override;
    JSObject* CreateJSObject(JSContext* cx) override;
    // The z mode, then (unless a step is moving the unit) the model matrix
    // by the up mode; a rolling upright unit only moves its model. 0.
    int Place(ZQXFXVECTOR& pos, int dit) override;
    // Own node: the body found, "onLoad", the children, the world told (the
    // first step places the unit). A foreign node: the children only.
    int OnNodeLoaded(ZQX3DNode* node) override;
    int SetUnitNode(const ZQXString& url) override;
    int CreateUnitNode(JSContext* cx, JS::HandleObject desc) override;

    // "onMoveEvent"(event, other's script object or null, pos as an array or
    // undefined, param); the callback's integer result, else 0.
    virtual int JSMoveCallback(int event, ZQX3DGameUnit* other, ZQXFXVECTOR* pos, int param);
    virtual int UpdateMove();
    // Moves the fraction f (16.16) of the speed; the hits of the last
    // segment (0 to 4).
    virtual int MoveSeg(int f);
    // The speed (z held with lock z), snapped to 0 at or below the minimum
    // speed; MOVE_START / MOVE_STOP. 0.
    virtual int SetSpeed(const ZQXFXVECTOR& v);
    virtual int GetMoveCallbacks() { return iMoveCallbacks; }
    virtual int SetMoveCallbacks(int m) { return iMoveCallbacks = m, 0; }
    virtual int GetMinSpeed() { return iMinSpeed; }
    virtual int SetMinSpeed(int v) { return iMinSpeed = v, 0; }
    virtual int GetFrcnGap() { return iFrcnGap; }
    virtual int SetFrcnGap(int g) { return iFrcnGap = g, iExFrcn = 0, 0; }
    virtual int GetFrcnFactor() { return iFrcnFactor; }
    virtual int SetFrcnFactor(int f) { return iFrcnFactor = f, iExFrcn = 0, 0; }
    virtual int IsAccSpeedOn() { return iAccOn; }
    virtual int SetAccSpeedOn(int on) { return iAccOn = on, 0; }
    virtual int SetAccSpeed(const ZQXFXVECTOR& a) { return iAcc = a, 0; }
    virtual int GetAccSpeed(ZQXFXVECTOR& a) { return a = iAcc, 0; }
    virtual int SetExFrcn(const ZQXFXVECTOR& gaps, const ZQXFXVECTOR& factors);
    virtual int GetExFrcnGap(ZQXFXVECTOR& v) { return v = iExFrcnGap, 0; }
    virtual int GetExFrcnFactor(ZQXFXVECTOR& v) { return v = iExFrcnFactor, 0; }
    virtual int GetRot2Speed() { return iRot2Speed; }
    virtual int SetRot2Speed(int v) { return iRot2Speed = v, 0; }
    virtual int AddMoveSpeed(const ZQXFXVECTOR& v);
    virtual int GetSpeedValue() { return iSpeedValue; }
    virtual int SetDCSyncMove(int on, int gap);
    virtual int IsDCSyncMove() { return iDCSync; }
    virtual int GetDCSyncMoveFrame() { return iDCSyncGap; }

    // ---- Script class "ZQXSGStoneUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The static unit's constants, then the move events, on proto.
    static int InitStaticJSValues(JSContext* cx, JS::HandleObject proto);

protected:
    explicit ZQXSGameStoneUnit(ZQXS3DGame* env);
    void OnSolidSegment(ZQColideChecker* query, const ZQXFXVECTOR& d1) override;
    // The move mask of the unit's group; 0 for a group outside the world's.
    int MoveMask() const;
    // q_B = 2 mass_A / (mass_A + mass_B) (16.16) of an asker of mass
    // massA, and the reflection term's factor 2 mass_B / (sum); both 0
    // when the masses sum to 0.
    void MassTerms(int massA, int& qB, int& qA) const;
    // A ball's answer to another ball that runs into it.
    int BallAnswer(ZQColideChecker* query);
    // The "onMoveEvent" call with the other party's script object.
    int MoveCallback(int event, JSObject* other, ZQXFXVECTOR* pos, int param);
    // The "ammos" and "weapons" arrays of the units that stand upright (user
    // and networked units) into arms, and "leg_ani" (read from a copy, so it
    // stays on the description; none turns the animation off) into leg.
    void ApplyArmsAndLegs(JSContext* cx, JS::HandleObject desc, ZQXSGameLegAni& leg, ZQXWarMacArms& arms);
    // The placement of the units that stand upright and turn (user and
    // networked units): the z mode; then, outside a move and with a model,
    // the model upright at pos turned by dit, with a separate body following
    // the ground in up mode 1, or tilted about X by rot2ya x rotSpeed in up
    // mode 0. 0.
    int PlaceUpright(ZQXFXVECTOR& pos, int dit, int rot2ya, int rotSpeed);
    // Their model's arrival. Own node: body and leg node found, "onLoad",
    // the weapons told of the model the unit has then, the children, the
    // world. A foreign node: the children only. 0.
    int ArmedModelLoaded(ZQX3DNode* node, ZQXSGameLegAni& leg, ZQXWarMacArms& arms);

private:
    void Friction();
    void Gravity();
    void Roll();
    // A position's height by the z mode; the vertical speed reversed and
    // quartered when a falling unit is lifted (bounce).
    void HoldHeight(ZQXFXVECTOR& p, bool bounce);
};
