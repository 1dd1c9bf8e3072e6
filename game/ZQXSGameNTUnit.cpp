// The networked unit: description keys, the position messages it follows,
// the heading ramp and speed bands of its step and the choice of its leg
// animation (placement and the model's arrival are the user unit's, in
// ZQXSGameStoneUnitUpright.cpp).
#include "ZQXSGameNTUnit.h"

#include <cstdlib>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUserUnit.h"
#include "ZQXStream.h"

ZQXSGameNTUnit::ZQXSGameNTUnit(ZQXS3DGame* env) : ZQXSGameStoneUnit(env), iArms(this) {
    iMoveQuery.dwKind = ZQXSGameUserUnit::kUserMoveKind;
}

ZQXSGameNTUnit* ZQXSGameNTUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameNTUnit(env);
}

ZQXSGameNTUnit::~ZQXSGameNTUnit() = default;

void ZQXSGameNTUnit::Free() {
    iArms.Clear();
    iLeg.lpNode = nullptr;
    ZQXSGameStoneUnit::Free();
}

// ---- Description ----

int ZQXSGameNTUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGameStoneUnit::ApplyFrom(cx, desc) != 0) return -1;
    // The unit stays still until the whole description is read.
    iMoveOn = 0;
    zqxGetFixedProperty(cx, desc, ZQXString("rot2ya"), iRot2Ya);
    zqxGetFixedProperty(cx, desc, ZQXString("dcmove_gap"), iSnapDist);
    zqxGetFixedProperty(cx, desc, ZQXString("dcmove_range"), iStopDist);
    zqxGetInt32Property(cx, desc, ZQXString("dcmove_frame"), iLeadSteps);
    zqxGetFixedProperty(cx, desc, ZQXString("dcmove_maxrot"), iMaxRotSpeed);
    // A quarter of the maximum unless the description names it.
    iAccRotSpeed = iMaxRotSpeed >> 2;
    zqxGetFixedProperty(cx, desc, ZQXString("dcmove_accrot"), iAccRotSpeed);
    ApplyArmsAndLegs(cx, desc, iLeg, iArms);
    for (const char* key : {"dcmove_maxrot", "dcmove_accrot", "dcmove_gap", "dcmove_range", "dcmove_frame", "rot2ya",
                            "minspeed", "frcngap", "frcnfactor", "colidefactor", "ammos", "weapons"})
        zqx3DDeleteKey(cx, desc, key);
    iMoveQuery.iRadius = iSize;
    iMoveOn = 1;
    return 0;
}

// ---- Network ----

int ZQXSGameNTUnit::HandleNetworkMsg(int id, ZQXDataBuf& buf) {
    if (id != kMsgPosition) return ZQXSGameStoneUnit::HandleNetworkMsg(id, buf);
    // A cut message would read zeros and pull the unit to the origin.
    if (buf.iBufSize - buf.Tell() < 24) return 0;
    ZQXFXVECTOR p;
    p.x = buf.ReadInt();
    p.y = buf.ReadInt();
    p.z = buf.ReadInt();
    const int a = buf.ReadInt();
    const int v = buf.ReadInt();
    const int h = buf.ReadInt();
    // Placing the unit runs its move handlers, which may drop it.
    ZQXRef<ZQXSGameNTUnit> hold = zqxProtect(this);
    if (std::llabs(int64_t(p.y) - iPos.y) + std::llabs(int64_t(p.x) - iPos.x) > iSnapDist) Place(p, iHeadDit);
    const int64_t lx = (int64_t(v) * ZQXMath::CosA(a)) >> 16, ly = (int64_t(v) * ZQXMath::SinA(a)) >> 16;
    p.x = zqxGameSaturate(p.x + lx * iLeadSteps);
    p.y = zqxGameSaturate(p.y + ly * iLeadSteps);
    iTgtPos = p;
    iTgtHead = h;
    iMoveSpeed = v < kMinMoveSpeed ? kMinMoveSpeed : v;
    return 1;
}

// ---- The step ----

int ZQXSGameNTUnit::Update() {
    if (!iMoveOn) return 0;
    ZQXRef<ZQXSGameNTUnit> hold = zqxProtect(this); // weapon and move handlers may drop the unit
    iArms.Update();
    return ZQXSGameStoneUnit::Update();
}

void ZQXSGameNTUnit::TurnToHeading() {
    const int t = iTgtHead = zqxGameNormAngle(iTgtHead);
    int h = iHeadDit = zqxGameNormAngle(iHeadDit);
    const int d = zqxGameNormAngleDiff(t - h);
    int64_t cap = iMaxRotSpeed;
    if (d > 4 * cap) cap *= 2;
    int64_t r = iRotSpeed;
    const int64_t acc = iAccRotSpeed;
    if (d > 0) {
        if (d <= r) {
            h = t;
            r = 0;
        } else if (r < cap) {
            r += acc;
        } else if (r > cap) {
            r -= acc;
        }
    } else if (d == 0) {
        r = 0;
    } else {
        if (d >= -r) {
            h = t;
            r = 0;
        } else if (r > -cap) {
            r -= acc;
        } else if (r < -cap) {
            r += acc;
        }
    }
    r = zqxGameSaturate(r);
    h = int(uint32_t(h) + uint32_t(int(r)));
    // The negative turn never overshoots.
    if (d <= 0 && zqxGameNormAngleDiff(zqxGameNormAngle(t) - zqxGameNormAngle(h)) >= 0) {
        h = t;
        r = 0;
    }
    iHeadDit = h;
    iRotSpeed = int(r);
}

void ZQXSGameNTUnit::SpeedToTarget() {
    const int64_t dx = int64_t(iTgtPos.x) - iPos.x, dy = int64_t(iTgtPos.y) - iPos.y;
    const int64_t m = std::llabs(dx) + std::llabs(dy);
    if (m > iSnapDist) {
        iPos = iTgtPos;
        SetSpeed({0, 0, 0});
        return;
    }
    const int64_t s = ((dx * dx) >> 16) + ((dy * dy) >> 16);
    const int64_t r = s > 0 ? zqxGameSqrt64(s) : 0;
    // Components all below 256 raw give no direction: coast as when near.
    if (m < iStopDist || r == 0) {
        SetSpeed({int((int64_t(iSpeed.x) * kCoast) >> 16), int((int64_t(iSpeed.y) * kCoast) >> 16),
                  int((int64_t(iSpeed.z) * kCoast) >> 16)});
        return;
    }
    const int64_t w = m > (iSnapDist >> 1) ? (3 * int64_t(iMoveSpeed) * 32768) >> 16 : iMoveSpeed;
    const int64_t ux = (dx * 65536) / r, uy = (dy * 65536) / r;
    SetSpeed({zqxGameSaturate((ux * w) >> 16), zqxGameSaturate((uy * w) >> 16), 0});
}

int ZQXSGameNTUnit::UpdateMove() {
    ZQXRef<ZQXSGameNTUnit> hold = zqxProtect(this); // move handlers may drop the unit
    TurnToHeading();
    SpeedToTarget();
    UpdateLegAni();
    return ZQXSGameStoneUnit::UpdateMove();
}

int ZQXSGameNTUnit::UpdateLegAni() {
    if (!iLeg.iOn) return 0;
    const int v = iSpeedValue;
    int w = iMoveSpeed;
    const int e = zqxGameNormAngleDiff(zqxGameNormAngle(iHeadDit) - zqxGameNormAngle(iMoveDit));
    if (e < -kQuarterTurn || e > kQuarterTurn) w = -w;
    int type = ZQXSGameLegAni::STOP;
    if (v > 0 && w > 0)
        type = ZQXSGameLegAni::WALK;
    else if (v > 0 && w < 0)
        type = ZQXSGameLegAni::BACK;
    else if (v == 0 && iRotSpeed != 0)
        type = ZQXSGameLegAni::TURN;
    iLeg.Step(type);
    return 0;
}

// ---- The model ----

void ZQXSGameNTUnit::ForgetModel() {
    iLeg.lpNode = nullptr;
    iArms.OnNodeLoaded(nullptr);
}

int ZQXSGameNTUnit::SetUnitNode(const ZQXString& url) {
    ForgetModel();
    return ZQXSGameStoneUnit::SetUnitNode(url);
}

int ZQXSGameNTUnit::CreateUnitNode(JSContext* cx, JS::HandleObject desc) {
    ForgetModel();
    return ZQXSGameStoneUnit::CreateUnitNode(cx, desc);
}
