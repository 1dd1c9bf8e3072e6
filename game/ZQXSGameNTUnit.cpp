// The networked unit: description keys, the position messages it follows,
// the heading ramp and speed bands of its step, its leg animation,
// placement with the body's tilt and the model's arrival.
#include "ZQXSGameNTUnit.h"

#include <limits>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUserUnit.h"
#include "ZQXStream.h"

namespace {

int Mul(int a, int b) {
    return int((int64_t(a) * b) >> 16);
}

int64_t Abs64(int64_t v) {
    return v < 0 ? -v : v;
}

// A received value far out saturates instead of wrapping round.
int Clamp32(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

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
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "ammos", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject array(cx, &v.toObject());
        InitAmmos(cx, array);
    }
    if (!JS_GetProperty(cx, desc, "weapons", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject array(cx, &v.toObject());
        InitWeapons(cx, array);
    }
    iLeg.iOn = 0;
    if (!JS_GetProperty(cx, desc, "leg_ani", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject src(cx, &v.toObject());
        JS::RootedObject copy(cx, zqxCloneJSObj(cx, src, 1));
        if (copy) InitLegAni(cx, copy);
    }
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
    Hold hold(this);
    if (Abs64(int64_t(p.y) - iPos.y) + Abs64(int64_t(p.x) - iPos.x) > iSnapDist) Place(p, iHeadDit);
    const int64_t lx = (int64_t(v) * ZQXMath::CosA(a)) >> 16, ly = (int64_t(v) * ZQXMath::SinA(a)) >> 16;
    p.x = Clamp32(p.x + lx * iLeadSteps);
    p.y = Clamp32(p.y + ly * iLeadSteps);
    iTgtPos = p;
    iTgtHead = h;
    iMoveSpeed = v < kMinMoveSpeed ? kMinMoveSpeed : v;
    return 1;
}

// ---- The step ----

int ZQXSGameNTUnit::Update() {
    if (!iMoveOn) return 0;
    Hold hold(this);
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
    r = Clamp32(r);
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
    const int64_t m = Abs64(dx) + Abs64(dy);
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
    SetSpeed({Clamp32((ux * w) >> 16), Clamp32((uy * w) >> 16), 0});
}

int ZQXSGameNTUnit::UpdateMove() {
    Hold hold(this);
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

// ---- Placement ----

int ZQXSGameNTUnit::Place(ZQXFXVECTOR& pos, int dit) {
    ApplyZMode(pos);
    iPos = pos;
    iHeadDit = dit;
    if (iInMove || !lpNode) return 0;
    ZQXFXMATRIX upright = ZQX3DMath::IdentityMatrix();
    ZQX3DMath::RotZRA(dit, upright);
    ZQX3DMath::TransR(pos, upright);
    ZQX3DNode* body = lpBody != lpNode ? lpBody : nullptr;
    if (iDitUMode == DITU_BYGROUND) {
        ZQXFXVECTOR n;
        GroundN(pos, n);
        const ZQXFXVECTOR d = {ZQXMath::CosA(dit), ZQXMath::SinA(dit), 0};
        ZQXFXMATRIX m;
        if (body) {
            const ZQXFXVECTOR at = {body->iObjTM.m[12], body->iObjTM.m[13], body->iObjTM.m[14]};
            zqxMakeTMByPosnDit(m, at, d, n);
            body->SetObjTM(m);
            body->iFlags |= ZQX3DNode::OFFSETPOSONLY;
            lpNode->SetObjTM(upright);
        } else {
            zqxMakeTMByPosnDit(m, iPos, d, n);
            lpNode->SetObjTM(m);
        }
    } else if (iDitUMode == DITU_HOVERGROUND || iDitUMode == DITU_NONE) {
        if (iDitUMode == DITU_NONE && lpBody && iRot2Ya != 0) {
            if (iRotSpeed != 0) {
                ZQXFXMATRIX tilt = ZQX3DMath::IdentityMatrix();
                ZQX3DMath::RotXRA(Mul(iRot2Ya, iRotSpeed), tilt);
                lpBody->SetAdjustTM(tilt, 0);
            } else {
                lpBody->DiscardAdjustTM(0);
            }
        }
        lpNode->SetObjTM(upright);
    }
    lpNode->Transform(1);
    return 0;
}

// ---- The model ----

int ZQXSGameNTUnit::OnNodeLoaded(ZQX3DNode* node) {
    Hold hold(this);
    if (!node || node != lpNode) {
        TellChildrenLoaded(node);
        return 0;
    }
    if (iBodyID != 0) lpBody = lpNode->FindNode(iBodyID);
    if (iLeg.iNodeID != 0) iLeg.lpNode = lpNode->FindNode(iLeg.iNodeID);
    if (!lpBody) lpBody = lpNode;
    CallBack("onLoad");
    // "onLoad" may have replaced the model: the weapons look in the one the
    // unit has now.
    iArms.OnNodeLoaded(lpNode == node ? node : nullptr);
    TellChildrenLoaded(node);
    if (lpEnv) lpEnv->UnitLoaded(this);
    return 0;
}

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
