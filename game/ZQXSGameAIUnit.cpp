// The AI unit: its description keys, the mode rules run before the user
// unit's movement (stop, goto, aim at the target or a position), the
// waypoint, the events and the position messages it follows.
#include "ZQXSGameAIUnit.h"

#include <cstdlib>

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXStream.h"
#include "ZQXUI3DLayer.h"

namespace {

// Subtracts in 64 bits and saturates, because two coordinates of opposite sign can lie further
// apart than an int holds; a wrapped difference would turn the unit the wrong way.
int SGameAIUnitDiff(int a, int b) {
    return zqxGameSaturate(int64_t(a) - b);
}

} // namespace

ZQXSGameAIUnit::ZQXSGameAIUnit(ZQXS3DGame* env) : ZQXSGameUserUnit(env) {
    iAimPhase = lp3DEnv ? ZQXMath::Rand(lp3DEnv->iRandSeed) : 0;
}

ZQXSGameAIUnit* ZQXSGameAIUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameAIUnit(env);
}

ZQXSGameAIUnit::~ZQXSGameAIUnit() {
    SetWayPointUnit(nullptr);
}

void ZQXSGameAIUnit::Free() {
    // Gives up the waypoint here and not only in the destructor, so two units that follow each
    // other do not keep each other alive by their references. The second call in the destructor
    // then finds nothing to do.
    SetWayPointUnit(nullptr);
    ZQXSGameUserUnit::Free();
}

int ZQXSGameAIUnit::StepCount() const {
    return lpLayer ? lpLayer->GetStepCount() : 0;
}

// ---- Description ----

int ZQXSGameAIUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // The base reads its keys first; if it refuses the description, no AI key is read or deleted.
    if (ZQXSGameUserUnit::ApplyFrom(cx, desc) != 0) return -1;
    zqxGetInt32Property(cx, desc, ZQXString("ai_callbacks"), iAICallbacks);
    const struct {
        const char* key;
        // Each entry binds a key to the member itself, so the loop below writes straight into the
        // unit.
        int& field;
    } fixed[] = {{"rot_gap", iTurnGap},     {"rot_speed", iTurnSpeed},   {"rot_acc", iTurnAcc},
                 {"power_move", iMovePower}, {"power_rot", iTurnFrcn},   {"frcn_move", iMoveFrcn},
                 {"frcn_stop", iStopFrcn},   {"aim_range", iAimRange},   {"aim_cos", iAimCos},
                 {"dcmove_gap", iNetGap},    {"dcmove_range", iNetRange}};
    for (const auto& f : fixed)
        zqxGetFixedProperty(cx, desc, ZQXString(f.key), f.field);
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "auto_aim", &v)) zqxJSReportPending(cx);
    // "auto_aim" may be true or false, stored as kOne or 0, or else a fixed-point number.
    // UpdateMove tests only whether it is zero.
    if (v.isBoolean())
        iAutoAim = v.toBoolean() ? kOne : 0;
    else
        zqxGetFixedProperty(cx, desc, ZQXString("auto_aim"), iAutoAim);
    zqxGetInt32Property(cx, desc, ZQXString("dcmove_frame"), iNetFrame);
    for (const char* key : {"ai_callbacks", "rot_gap", "rot_speed", "rot_acc", "power_move", "power_rot", "frcn_move",
                            "frcn_stop", "aim_range", "aim_cos", "auto_aim", "dcmove_gap", "dcmove_range",
                            "dcmove_frame"})
        zqx3DDeleteKey(cx, desc, key);
    iGotoPos = iPos;
    return 0;
}

// ---- Commands ----

int ZQXSGameAIUnit::StopMove() {
    // Only the mode and the aim flags change. A unit with iAutoAim set goes on aiming at its
    // target while stopped, and a held waypoint is not followed outside MODE_GOTO.
    iAimed = iTargetInRange = 0;
    iMode = MODE_STOP;
    return 0;
}

int ZQXSGameAIUnit::AimTarget() {
    iAimed = iTargetInRange = 0;
    iMode = MODE_AIMTARGET;
    return 0;
}

int ZQXSGameAIUnit::AimPos(const ZQXFXVECTOR& p) {
    iAimPos = p;
    iAimed = iTargetInRange = 0;
    iMode = MODE_AIMPOS;
    return 0;
}

int ZQXSGameAIUnit::GotoPoint(const ZQXFXVECTOR& p, int distance) {
    // The old waypoint must go, or Steer would overwrite the new point with that unit's position
    // on the next step.
    SetWayPointUnit(nullptr);
    iGotoPos = p;
    iGotoDist = distance;
    iMode = MODE_GOTO;
    return 0;
}

int ZQXSGameAIUnit::GotoUnit(ZQXSGameUnit* unit, int distance) {
    // Without a unit the command is ignored: the current mode, waypoint and distance stay.
    if (!unit) return 0;
    SetWayPointUnit(unit);
    unit->GetPos(iGotoPos);
    iGotoDist = distance;
    iMode = MODE_GOTO;
    return 0;
}

int ZQXSGameAIUnit::SetWayPointUnit(ZQXSGameUnit* unit) {
    if (unit == lpWayPoint) return 0;
    // The counted reference keeps a waypoint that has died readable until Steer sees IsDead and
    // reports WPLOST.
    zqxRefAssign(lpWayPoint, unit);
    return 0;
}

int ZQXSGameAIUnit::SetTarget(ZQXSGameUnit* unit) {
    ZQXSGameUserUnit::SetTarget(unit);
    // Cleared even when the same target is set again, so TARGETINRANGE and AIMEDON are reported
    // afresh.
    iAimed = iTargetInRange = 0;
    return 0;
}

int ZQXSGameAIUnit::ChaseTargetLost(ZQXSGameChaseStub* stub) {
    // The chase's "onTargetLost" and "onAIEvent" may drop the unit.
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this);
    ZQXSGameUserUnit::ChaseTargetLost(stub);
    JSAICallback(TARGETLOST, nullptr, nullptr, 0);
    return 0;
}

int ZQXSGameAIUnit::JSAICallback(int event, ZQX3DGameUnit* unit, ZQXFXVECTOR* pos, int value) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    // A unit without a script object or context answers 0, which WayPointArrived takes as "not
    // handled".
    if (!cx) return 0;
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this); // "onAIEvent" may drop the unit's last reference
    JS::RootedObject obj(cx, raw);
    JS::RootedObject other(cx, unit ? unit->GetJSObject(1) : nullptr);
    return zqxGameCallEvent(cx, obj, "onAIEvent", event, other, pos, value);
}

// ---- Arrival ----

void ZQXSGameAIUnit::HoldStill() {
    SetFrcnFactor(iStopFrcn);
    SetAccRotSpeed(3 * iTurnAcc);
    SetTgtRotSpeed(0);
    iEngine.SetPowerLevel(0);
}

int ZQXSGameAIUnit::WayPointArrived() {
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this); // "onAIEvent" may drop the unit
    // Mode and waypoint are reset before the event, so a new goto given by the handler survives. A
    // handler that returns non-zero has taken over, and HoldStill is skipped so as not to undo its
    // settings.
    iMode = MODE_STOP;
    SetWayPointUnit(nullptr);
    if (JSAICallback(WPARRIVED, nullptr, nullptr, 0) != 0) return 0;
    HoldStill();
    return 0;
}

int ZQXSGameAIUnit::WayPointLost() {
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this); // "onAIEvent" may drop the unit
    iMode = MODE_STOP;
    SetWayPointUnit(nullptr);
    // Unlike on arrival, the unit is halted before the event and the handler's answer is ignored;
    // whatever the handler orders comes last and stands.
    HoldStill();
    JSAICallback(WPLOST, nullptr, nullptr, 0);
    return 0;
}

// ---- The rules ----

ZQXSGameAIUnit::Bearing ZQXSGameAIUnit::BearingOf(int dx, int dy) {
    Bearing b;
    // Squares are taken in 64 bits and shifted back to 16.16: an offset of 3.0 and 4.0 (196608 and
    // 262144) gives 589824 + 1048576 = 1638400, which is 25.0.
    b.l2 = ((int64_t(dx) * dx) >> 16) + ((int64_t(dy) * dy) >> 16);
    const int64_t length = b.l2 > 0 ? zqxGameSqrt64(b.l2) : 0;
    // Components all below 256 raw square to 0: there is no direction to
    // turn to, and the caller counts the position as reached.
    b.valid = length > 0;
    b.dot = b.cross = 0;
    if (!b.valid) return b;
    const int64_t nx = int64_t(dx) * 65536 / length;
    const int64_t ny = int64_t(dy) * 65536 / length;
    const int64_t c = ZQXMath::CosB(iHeadDit), s = ZQXMath::SinB(iHeadDit);
    // With the offset scaled to length 1, dot is the cosine of the angle between heading and
    // target, and the sign of cross tells the side. Heading along +x with the target on +y gives a
    // dot of 0 and a negative cross.
    b.dot = int(((nx * c) >> 16) + ((ny * s) >> 16));
    b.cross = int(((nx * s) >> 16) - ((ny * c) >> 16));
    return b;
}

void ZQXSGameAIUnit::StopTurning() {
    SetAccRotSpeed(3 * iTurnAcc);
    SetTgtRotSpeed(0);
}

void ZQXSGameAIUnit::TurnTowards(const Bearing& b) {
    // A cross of exactly 0, straight ahead or straight behind, takes the positive speed, so a
    // target right behind still starts a turn.
    SetTgtRotSpeed(b.cross > 0 ? -iTurnSpeed : iTurnSpeed);
}

void ZQXSGameAIUnit::AimAtTarget() {
    // Power and friction are set before the IsAimStep test, so the unit brakes on every step while
    // the costlier aiming runs only on some.
    iEngine.SetPowerLevel(0);
    SetFrcnFactor(iStopFrcn);
    if (!IsAimStep()) return;
    ZQXSGameUnit* target = GetTarget();
    if (!target) {
        StopTurning();
        return;
    }
    ZQXFXVECTOR at;
    target->GetPos(at);
    const int dx = SGameAIUnitDiff(at.x, iPos.x), dy = SGameAIUnitDiff(at.y, iPos.y);
    // The sum of both offsets stands in for the distance and is never shorter than it: a target at
    // 3.0 and 4.0 counts as 7.0 away, not 5.0, so diagonal targets leave iAimRange sooner.
    const int64_t rough = std::llabs(dx) + std::llabs(dy);
    if (rough <= kDeadZone) {
        StopTurning();
        return;
    }
    if (rough > iAimRange) {
        StopTurning();
        JSAICallback(TARGETOUTRANGE, target, nullptr, 0);
        return;
    }
    if (!iTargetInRange) {
        // Set before the event: a handler that picks a new target clears the flag through
        // SetTarget, and setting it afterwards would undo that.
        iTargetInRange = 1;
        JSAICallback(TARGETINRANGE, target, nullptr, 0);
        // The handler may have changed the target or the mode.
        target = GetTarget();
        if (!target || iMode == MODE_GOTO || iMode == MODE_AIMPOS) return;
    }
    const Bearing b = BearingOf(dx, dy);
    // iAimCos is a cosine, so a larger value means a narrower cone: 32768 (0.5) accepts 60 degrees
    // to either side. A target too close to have a direction counts as aimed at.
    if (!b.valid || b.dot >= iAimCos) {
        StopTurning();
        if (!iAimed) {
            iAimed = 1;
            JSAICallback(AIMEDON, target, nullptr, 0);
        }
        return;
    }
    TurnTowards(b);
    if (iAimed) {
        iAimed = 0;
        JSAICallback(AIMEDOFF, target, nullptr, 0);
    }
}

void ZQXSGameAIUnit::AimAtPos() {
    iEngine.SetPowerLevel(0);
    SetFrcnFactor(iStopFrcn);
    if (!IsAimStep()) return;
    int dx = SGameAIUnitDiff(iAimPos.x, iPos.x), dy = SGameAIUnitDiff(iAimPos.y, iPos.y);
    int64_t rough = std::llabs(dx) + std::llabs(dy);
    if (rough <= kDeadZone) {
        StopTurning();
        return;
    }
    // A negative or tiny range would halve for ever: the halving ends at 0.
    while (rough > iAimRange && rough > 0) {
        dx >>= 1;
        dy >>= 1;
        rough >>= 1;
    }
    const Bearing b = BearingOf(dx, dy);
    if (!b.valid || b.dot >= iAimCos)
        StopTurning();
    else
        TurnTowards(b);
}

void ZQXSGameAIUnit::Steer() {
    if (lpWayPoint) {
        if (lpWayPoint->IsDead()) {
            WayPointLost();
            return;
        }
        // Read again on each step, so the goto point follows a moving unit.
        lpWayPoint->GetPos(iGotoPos);
    }
    int dx = SGameAIUnitDiff(iGotoPos.x, iPos.x), dy = SGameAIUnitDiff(iGotoPos.y, iPos.y);
    int64_t rough = std::llabs(dx) + std::llabs(dy);
    // Tested before IsSteerStep, so arrival is noticed on any step. A distance of 0 never passes
    // here; such a goto ends below, once the offset is too small to have a direction.
    if (rough < iGotoDist) {
        WayPointArrived();
        return;
    }
    if (!IsSteerStep()) return;
    int shift = 0;
    // Dot and cross depend on direction alone, so far offsets can be quartered until they fit
    // kFarSteer.
    while (rough > kFarSteer) {
        dx >>= 2;
        dy >>= 2;
        rough >>= 2;
        shift += 2;
    }
    const Bearing b = BearingOf(dx, dy);
    const int64_t near = (int64_t(iGotoDist) * iGotoDist) >> 16;
    if (!b.valid || (iGotoDist > 2 * rough && (b.l2 << shift) < near)) {
        WayPointArrived();
        return;
    }
    iEngine.SetPowerLevel(iMovePower);
    // iTurnGap is a cosine like iAimCos: inside it the unit runs straight on, outside it turns
    // while still under power.
    if (b.dot >= iTurnGap) {
        StopTurning();
        SetFrcnFactor(iMoveFrcn);
        return;
    }
    SetAccRotSpeed(3 * iTurnAcc);
    TurnTowards(b);
    // Friction in a turn is the product of two 16.16 factors: 32768 (0.5) times 49152 (0.75) gives
    // 24576 (0.375).
    SetFrcnFactor(int((int64_t(iTurnFrcn) * iMoveFrcn) >> 16));
}

int ZQXSGameAIUnit::UpdateMove() {
    // Steering reports run "onAIEvent", which may drop the unit.
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this);
    // The rules only set power, friction and turn speed; the base's UpdateMove at the end does the
    // moving, so they have to run first.
    switch (iMode) {
    case MODE_GOTO:
        Steer();
        break;
    case MODE_AIMTARGET:
        AimAtTarget();
        break;
    case MODE_AIMPOS:
        AimAtPos();
        break;
    default:
        if (iAutoAim) {
            AimAtTarget();
        } else {
            iEngine.SetPowerLevel(0);
            SetFrcnFactor(iStopFrcn);
            StopTurning();
        }
        break;
    }
    return ZQXSGameUserUnit::UpdateMove();
}

// ---- Network ----

int ZQXSGameAIUnit::HandleNetworkMsg(int id, ZQXDataBuf& buf) {
    if (id != kMsgPosition) return ZQXSGameUserUnit::HandleNetworkMsg(id, buf);
    // A cut message would read zeros and drive the unit to the origin: it
    // is taken (the message was this unit's) without effect.
    if (buf.iBufSize - buf.Tell() < 24) return 1;
    int p[3], v[3];
    for (int& x : p)
        x = buf.ReadInt();
    for (int& x : v)
        x = buf.ReadInt();
    // Placing the unit runs its move handlers, which may drop it.
    ZQXRef<ZQXSGameAIUnit> hold = zqxProtect(this);
    const int64_t gap =
        std::llabs(int64_t(p[0]) - iPos.x) + std::llabs(int64_t(p[1]) - iPos.y) + std::llabs(int64_t(p[2]) - iPos.z);
    // Small differences are steered out by the goto below; only a gap above iNetGap makes the unit
    // jump, facing along the received movement.
    if (gap > iNetGap) {
        ZQXFXVECTOR at = {p[0], p[1], p[2]};
        Place(at, ZQXMath::ATan2(v[0], v[1]));
    }
    // Aims five movement vectors past the reported position, so the unit keeps going between
    // messages: 10.0 with a movement of 0.5 gives 12.5. The sum is made in 64 bits and saturated,
    // as received numbers can be of any size.
    const ZQXFXVECTOR ahead = {zqxGameSaturate(p[0] + 5 * int64_t(v[0])), zqxGameSaturate(p[1] + 5 * int64_t(v[1])),
                               zqxGameSaturate(p[2] + 5 * int64_t(v[2]))};
    // This replaces whatever command was running: the waypoint is dropped and the mode becomes
    // MODE_GOTO.
    GotoPoint(ahead, iNetRange);
    return 1;
}
