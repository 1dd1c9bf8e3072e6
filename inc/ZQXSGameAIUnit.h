#pragma once
#include "ZQXSGameUserUnit.h"

// A user unit steered by native rules that scripts command: drive to a
// point or follow a unit (goto), turn to face the target and report when it
// is aimed, in range or out of range (aim), aim at the target while idle
// (auto-aim), or stop. It drives only through the user unit's controls
// (engine power, target rotation speed, rotation acceleration) and the
// stone unit's friction factor. Aiming runs on one step in four and
// steering on one in eight, the units spread over the steps by an aim phase
// drawn from the 3D environment's seed. Events go to "onAIEvent"; position
// messages (0x20000002: position and speed) make it drive after the sender.
// Engine thread only. Script class "ZQXSGAIUnit"; description type "ai".
class ZQXSGameAIUnit : public ZQXSGameUserUnit {
public:
    enum { MODE_STOP = 0, MODE_GOTO = 1, MODE_AIMTARGET = 2, MODE_AIMPOS = 3 };
    enum {
        WPARRIVED = 1,
        BEENLOCKED = 2,
        WPLOST = 4,
        AIMEDON = 8,
        AIMEDOFF = 16,
        TARGETINRANGE = 64,
        TARGETOUTRANGE = 128,
        TARGETLOST = 256,
        TARGETDOWN = 512
    };
    static constexpr int kMsgPosition = 0x20000002;
    static constexpr int kDeadZone = 499;        // raw: closer targets are neither aimed at nor reported
    static constexpr int kFarSteer = 6553600;    // 100.0: farther goto offsets are scaled down

    int iAICallbacks = 0;       // "ai_callbacks"; kept for scripts
    int iMode = MODE_STOP;
    int iAutoAim = 0;
    int iAimed = 0;
    int iTargetInRange = 0;
    int iAimCos = 64880;        // 0.99
    int iAimRange = 655360;     // 10.0 raw, measured as |dx| + |dy|
    int iTurnGap = 52428;       // 0.8
    int iTurnSpeed = 6553;      // 0.1
    int iTurnAcc = 655;         // 0.01
    int iTurnFrcn = 32768;      // 0.5, on the move friction while turning
    int iMovePower = 65536;
    int iMoveFrcn = 62259;      // 0.95
    int iStopFrcn = 52428;      // 0.8
    ZQXFXVECTOR iAimPos = {0, 0, 0};
    ZQXFXVECTOR iGotoPos = {0, 0, 0};
    int iGotoDist = 131072;     // 2.0
    ZQXSGameUnit* lpWayPoint = nullptr; // counted
    int iNetGap = 131072;       // "dcmove_gap": farther messages place the unit at once
    int iNetRange = 32768;      // "dcmove_range": arrival distance of a followed message
    int iNetFrame = 5;          // "dcmove_frame"
    int iAimPhase;

    static ZQXSGameAIUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }
    ~ZQXSGameAIUnit() override;
    // The waypoint let go, then the user unit's Free.
    void Free() override;

    // The user unit's keys, then the AI keys (all deleted); the goto point
    // becomes the unit's position. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // The rules of the mode, then the user unit's movement. 0.
    int UpdateMove() override;
    // 0x20000002 (a whole payload only): placed when farther than the
    // network gap, then driving after the point five steps ahead; 1. Other
    // messages go to the game unit.
    int HandleNetworkMsg(int id, ZQXDataBuf& buf) override;
    int SetTarget(ZQXSGameUnit* unit) override;
    // "onTargetLost", then TARGETLOST.
    int ChaseTargetLost(ZQXSGameChaseStub* stub) override;
    JSObject* CreateJSObject(JSContext* cx) override;

    // "onAIEvent"(event, unit's script object or null, pos as an array or
    // undefined, value); its integer result, else 0.
    virtual int JSAICallback(int event, ZQX3DGameUnit* unit, ZQXFXVECTOR* pos, int value);
    virtual int WayPointArrived();
    virtual int WayPointLost();
    // Holds unit (null: none) and lets the previous one go. 0.
    virtual int SetWayPointUnit(ZQXSGameUnit* unit);
    virtual int StopMove();
    virtual int AimTarget();
    virtual int AimPos(const ZQXFXVECTOR& p);
    virtual int GotoPoint(const ZQXFXVECTOR& p, int distance);
    // Null changes nothing. 0.
    virtual int GotoUnit(ZQXSGameUnit* unit, int distance);
    virtual int GetAutoAim() { return iAutoAim; }
    virtual int SetAutoAim(int v) { return iAutoAim = v, 0; }
    virtual int GetAimAngle() { return iAimCos; }
    virtual int SetAimAngle(int v) { return iAimCos = v, 0; }
    virtual int GetAimRange() { return iAimRange; }
    virtual int SetAimRange(int v) { return iAimRange = v, 0; }
    virtual int IsAimed() { return iAimed; }
    virtual int IsTargetInRange() { return iTargetInRange; }
    virtual int GetAAGap() { return iTurnGap; }
    virtual int SetAAGap(int v) { return iTurnGap = v, 0; }
    virtual int GetAARotSpeed() { return iTurnSpeed; }
    virtual int SetAARotSpeed(int v) { return iTurnSpeed = v, 0; }
    virtual int GetAARotAcc() { return iTurnAcc; }
    virtual int SetAARotAcc(int v) { return iTurnAcc = v, 0; }
    virtual int GetRotEP() { return iTurnFrcn; }
    virtual int SetRotEP(int v) { return iTurnFrcn = v, 0; }
    virtual int GetMoveEP() { return iMovePower; }
    virtual int SetMoveEP(int v) { return iMovePower = v, 0; }
    virtual int GetMoveFrcn() { return iMoveFrcn; }
    virtual int SetMoveFrcn(int v) { return iMoveFrcn = v, 0; }
    virtual int GetStopFrcn() { return iStopFrcn; }
    virtual int SetStopFrcn(int v) { return iStopFrcn = v, 0; }

    // The step counter of the unit's layer (0 without one).
    int StepCount() const;
    bool IsAimStep() const { return (StepCount() & 3) == (iAimPhase & 3); }
    bool IsSteerStep() const { return (StepCount() & 7) == (iAimPhase & 7); }

    // ---- Script class "ZQXSGAIUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

protected:
    explicit ZQXSGameAIUnit(ZQXS3DGame* env);

private:
    // How an offset lies against the heading.
    struct Bearing {
        int64_t l2;  // squared length (16.16)
        int dot;
        int cross;
        bool valid;  // false: the length came out 0 (no direction)
    };
    Bearing BearingOf(int dx, int dy);
    void StopTurning();
    void TurnTowards(const Bearing& b);
    void HoldStill();
    void AimAtTarget();
    void AimAtPos();
    void Steer();
};
