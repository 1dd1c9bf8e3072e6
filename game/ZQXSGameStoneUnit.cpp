// The stone unit's movement: description keys, the speed with its snapping
// and start/stop events, forces (acceleration, thrust, friction, gravity on
// slopes), collision-tested segments, placement and rolling.
#include "ZQXSGameStoneUnit.h"

#include <cstdlib>
#include <vector>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DUINode.h"
#include "ZQXFxOps.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"

namespace {

// v divided by its length; v itself when it has none.
ZQXFXVECTOR Unit(const ZQXFXVECTOR& v) {
    const int len = zqxGameLength(v.x, v.y, v.z);
    if (len <= 0) return v;
    return {int(int64_t(v.x) * 65536 / len), int(int64_t(v.y) * 65536 / len),
            int(int64_t(v.z) * 65536 / len)};
}

} // namespace

ZQXSGameStoneUnit::ZQXSGameStoneUnit(ZQXS3DGame* env) : ZQXSGameStaticUnit(env) {
    iColideFactor = kOne / 2;
    iMoveQuery.dwKind = kMoveKind;
    iMoveQuery.lpAsker = this;
    iMoveQuery.lpResolver = this;
}

ZQXSGameStoneUnit* ZQXSGameStoneUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameStoneUnit(env);
}

void ZQXSGameStoneUnit::Free() {
    lpBody = nullptr;
    ZQXSGameStaticUnit::Free();
}

int ZQXSGameStoneUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGameStaticUnit::ApplyFrom(cx, desc) != 0) return -1;
    zqxGetInt32Property(cx, desc, ZQXString("body_id"), iBodyID);
    zqxGetInt32Property(cx, desc, ZQXString("accball"), iBall);
    zqxGetInt32Property(cx, desc, ZQXString("cld_bounce"), iBounce);
    zqxGetFixedProperty(cx, desc, ZQXString("lockz"), iLockZ);
    zqxGetFixedProperty(cx, desc, ZQXString("rotbymove"), iRollFactor);
    zqxGetFixedProperty(cx, desc, ZQXString("minspeed"), iMinSpeed);
    zqxGetFixedProperty(cx, desc, ZQXString("max_spf"), iMaxStep);
    // Per-axis friction ends on exactly when per-axis factors are given.
    iExFrcn = 0;
    if (zqxGameVectorProperty(cx, desc, "v_frcngap", iExFrcnGap) == 0)
        zqxGetFixedProperty(cx, desc, ZQXString("frcngap"), iFrcnGap);
    if (zqxGameVectorProperty(cx, desc, "v_frcnfactor", iExFrcnFactor) == 1)
        iExFrcn = 1;
    else
        zqxGetFixedProperty(cx, desc, ZQXString("frcnfactor"), iFrcnFactor);
    zqxGetInt32Property(cx, desc, ZQXString("move_callbacks"), iMoveCallbacks);
    zqxGetInt32Property(cx, desc, ZQXString("free_z"), iFreeZ);
    zqxGetFixedProperty(cx, desc, ZQXString("grv_acc"), iGravity);
    zqxGetFixedProperty(cx, desc, ZQXString("grv_gap"), iGravityGap);
    for (const char* key : {"cld_bounce", "free_z", "grv_acc", "body_id", "accball", "lockz", "rotbymove",
                            "minspeed", "frcngap", "max_spf", "frcnfactor", "move_callbacks"})
        zqx3DDeleteKey(cx, desc, key);
    iMoveQuery.iRadius = iSize;
    iMoveQuery.iMess = iMess;
    if (iBall) iMoveQuery.dwKind |= ZQColideChecker::WANT_REFLECT;
    if (iRollFactor != 0) iRollFactor = iSize != 0 ? int(int64_t(iRollFactor) * 65536 / iSize) : 0;
    iMoveOn = 1;
    return 0;
}

// ---- Speed ----

int ZQXSGameStoneUnit::SetSpeed(const ZQXFXVECTOR& v) {
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this); // "onMoveEvent" for the new speed may drop the unit
    const int old = iSpeedValue;
    iSpeed = v;
    if (iLockZ) iSpeed.z = 0;
    iSpeedValue = zqxGameLength(iSpeed.x, iSpeed.y, iSpeed.z);
    const bool snapped = iSpeedValue <= iMinSpeed && iThrust == 0 && iMinSpeed > 0;
    if (snapped) {
        iSpeedValue = 0;
        iSpeed = {0, 0, 0};
        iMoveDit = iHeadDit;
    } else {
        iMoveDit = ZQXMath::ATan2(iSpeed.x, iSpeed.y);
    }
    if (old != 0 && iSpeedValue == 0 && (iMoveCallbacks & MOVE_STOP))
        JSMoveCallback(MOVE_STOP, nullptr, nullptr, 0);
    // A start from rest is reported even at zero speed when nothing snaps it.
    if (old == 0 && !snapped && (iMoveCallbacks & MOVE_START))
        JSMoveCallback(MOVE_START, nullptr, nullptr, 0);
    return 0;
}

int ZQXSGameStoneUnit::AddMoveSpeed(const ZQXFXVECTOR& v) {
    return SetSpeed({iSpeed.x + v.x, iSpeed.y + v.y, iSpeed.z + v.z});
}

int ZQXSGameStoneUnit::SetExFrcn(const ZQXFXVECTOR& gaps, const ZQXFXVECTOR& factors) {
    iExFrcnGap = gaps;
    iExFrcnFactor = factors;
    iExFrcn = 1;
    return 0;
}

int ZQXSGameStoneUnit::SetDCSyncMove(int on, int gap) {
    iDCSync = on;
    iDCSyncGap = gap;
    iDCSyncCount = 0;
    return 0;
}

// ---- The movement step ----

int ZQXSGameStoneUnit::Update() {
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this); // move handlers may drop the unit
    if (iMoveOn) UpdateMove();
    return ZQXSGameStaticUnit::Update();
}

void ZQXSGameStoneUnit::Friction() {
    if (iExFrcn) {
        int* c[3] = {&iSpeed.x, &iSpeed.y, &iSpeed.z};
        const int gap[3] = {iExFrcnGap.x, iExFrcnGap.y, iExFrcnGap.z};
        const int factor[3] = {iExFrcnFactor.x, iExFrcnFactor.y, iExFrcnFactor.z};
        for (int i = 0; i < 3; ++i)
            if (std::abs(*c[i]) > gap[i]) *c[i] = ZQXMath::FxMul(*c[i], factor[i]);
        return;
    }
    // The speed value of the last SetSpeed: this step's forces do not count.
    if (iSpeedValue > iFrcnGap)
        iSpeed = {ZQXMath::FxMul(iSpeed.x, iFrcnFactor), ZQXMath::FxMul(iSpeed.y, iFrcnFactor),
                  ZQXMath::FxMul(iSpeed.z, iFrcnFactor)};
}

void ZQXSGameStoneUnit::Gravity() {
    const int g = iGravity;
    ZQXFXVECTOR n;
    GroundN(iPos, n);
    if (std::abs(n.x) + std::abs(n.y) > 6553) {
        // The downhill direction: the slope's level tangent crossed with n.
        const ZQXFXVECTOR t = Unit({-n.y, n.x, 0});
        const ZQXFXVECTOR d = Unit({ZQXMath::FxMul(t.y, n.z), -ZQXMath::FxMul(t.x, n.z),
                                    ZQXMath::FxMul(t.x, n.y) - ZQXMath::FxMul(t.y, n.x)});
        const int a = ZQXMath::FxMul(g, -d.z);
        if (a > iGravityGap) {
            iSpeed.x += ZQXMath::FxMul(a - iGravityGap, d.x);
            iSpeed.y += ZQXMath::FxMul(a - iGravityGap, d.y);
        }
    }
    iSpeed.z -= g;
}

int ZQXSGameStoneUnit::UpdateMove() {
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this); // collision and move handlers may drop the unit
    iColideReported = 0;
    if (iAccOn) {
        iSpeed = {iSpeed.x + iAcc.x, iSpeed.y + iAcc.y, iSpeed.z + iAcc.z};
        Friction();
        if (iFreeZ) Gravity();
    } else if (iThrust != 0) {
        ZQXFXVECTOR d = {ZQXMath::CosA(iHeadDit), ZQXMath::SinA(iHeadDit), 0};
        ZQX3DNode* body = lpBody ? lpBody : lpNode;
        // A free unit pushes along its body's X axis, up or down hills.
        if (iFreeZ && body) d = {body->iWorldTM.m[0], body->iWorldTM.m[1], body->iWorldTM.m[2]};
        iSpeed = {iSpeed.x + ZQXMath::FxMul(iThrust, d.x), iSpeed.y + ZQXMath::FxMul(iThrust, d.y),
                  iSpeed.z + ZQXMath::FxMul(iThrust, d.z)};
        if (iFreeZ) Gravity();
        Friction();
    } else {
        Friction();
        if (iFreeZ) Gravity();
    }
    const ZQXFXVECTOR v = iSpeed;
    SetSpeed(v);
    if (iSpeedValue == 0) return Place(iPos, iHeadDit);
    iInMove = 1;
    Roll();
    if (lpEnv) lpEnv->iMoveEvents.Remove(0, lpEnv->iMoveEvents.Num());
    MoveSeg(kOne);
    iInMove = 0;
    Place(iPos, iHeadDit);
    if (!lpEnv || lpEnv->iMoveEvents.Num() == 0) return 0;
    // Copied: the callbacks may move other units, which empty the list.
    std::vector<int> codes(lpEnv->iMoveEvents.Data(), lpEnv->iMoveEvents.Data() + lpEnv->iMoveEvents.Num());
    for (int code : codes)
        if (JSMoveCallback(MOVE_EVENT, nullptr, nullptr, code) != 0) break;
    return 0;
}

void ZQXSGameStoneUnit::Roll() {
    if (iRollFactor == 0 || !lpNode || iSpeedValue <= kRollMin || !lpBody) return;
    const ZQXFXMATRIX r =
        ZQX3DMath::RotateMatrixA({iSpeed.y, -iSpeed.x, 0}, ZQXMath::FxMul(iRollFactor, iSpeedValue), 0);
    ZQXFXMATRIX m;
    lpBody->GetAdjustTM(m);
    m = ZQX3DMath::MatrixMultS(m, r);
    // Rounding drifts the axes; each is brought back to length 1.0 once it
    // leaves 0.96 .. 1.1 (squared).
    for (int row = 0; row < 3; ++row) {
        int* a = &m.m[row * 4];
        const int64_t sq = ZQXFx::WideSq(a[0]) + ZQXFx::WideSq(a[1]) + ZQXFx::WideSq(a[2]);
        if (sq >= kAxisLow && sq <= kAxisHigh) continue;
        const int len = zqxGameLength(a[0], a[1], a[2]);
        if (len <= 0) continue;
        for (int i = 0; i < 3; ++i)
            a[i] = int(int64_t(a[i]) * 65536 / len);
    }
    lpBody->SetAdjustTM(m, 0);
}

void ZQXSGameStoneUnit::HoldHeight(ZQXFXVECTOR& p, bool bounce) {
    const int before = p.z;
    ApplyZMode(p);
    // Lifted while falling: the fall turns into a quarter of a bounce.
    if (bounce && iPosZMode == POSZ_OVER && p.z != before && iSpeed.z < 0) iSpeed.z = -(iSpeed.z >> 2);
}

int ZQXSGameStoneUnit::MoveMask() const {
    return lpEnv && iGroup >= 0 && iGroup < ZQXS3DGame::kGroups ? lpEnv->iMoveMasks[iGroup] : 0;
}

int ZQXSGameStoneUnit::MoveSeg(int f) {
    // A maximum step of 0 or less never splits (halving would never end).
    if (iMaxStep > 0 && ZQXMath::FxMul(iSpeedValue, f) > iMaxStep) {
        MoveSeg(f >> 1);
        MoveSeg(f >> 1);
        return 0;
    }
    ZQXFXVECTOR target = {iPos.x + ZQXMath::FxMul(iSpeed.x, f), iPos.y + ZQXMath::FxMul(iSpeed.y, f),
                          iPos.z + ZQXMath::FxMul(iSpeed.z, f)};
    if (iLockZ) target.z = iPos.z;
    HoldHeight(target, true);
    ZQColideChecker& q = iMoveQuery;
    q.iPos1 = iPos;
    q.iPos2 = target;
    q.iMess = iMess;
    q.iDir = iSpeed;
    q.iSpeedValue = iSpeedValue;
    q.lpResult = nullptr;
    q.iAskFactor = iColideFactor;
    q.iFactor = kOne;
    iSegFraction = f;
    const int mask = MoveMask();
    int hits = 0;
    while (hits < 4) {
        q.iMoveWord = 1;
        if (!lpEnv || !lpEnv->ColideTest(mask, &q)) break;
        ++hits;
        target = q.iPos2;
        HoldHeight(target, false);
        q.iFactor = kOne;
    }
    if (hits == 4) target = iPos;
    if (iMoveCallbacks & MOVE_EVENT) {
        // Only triggers and areas write a code: the word starts empty.
        const uint32_t kind = q.dwKind;
        q.dwKind |= kTriggerSegments;
        q.iClassIn[0] = 0;
        if (lpEnv) lpEnv->ColideTest(mask, &q);
        q.dwKind = kind;
    }
    Place(target, iHeadDit);
    return hits;
}

// ---- Placement and the model ----

int ZQXSGameStoneUnit::Place(ZQXFXVECTOR& pos, int dit) {
    ApplyZMode(pos);
    iPos = pos;
    iHeadDit = dit;
    if (iInMove || !lpNode) return 0;
    if (iDitUMode == DITU_BYGROUND) {
        ZQXFXVECTOR n;
        GroundN(pos, n);
        ZQXFXMATRIX m;
        zqxMakeTMByPosnDit(m, iPos, {ZQXMath::SinA(dit), ZQXMath::CosA(dit), 0}, n);
        lpNode->SetObjTM(m);
        // One step behind the drawn node when pos is the unit's own.
        pos.z = GroundZ(pos) + iZOffset;
    } else if (iDitUMode == DITU_HOVERGROUND || (iDitUMode == DITU_NONE && iRollFactor == 0)) {
        ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
        ZQX3DMath::RotZRA(dit, m);
        ZQX3DMath::TransR(pos, m);
        lpNode->SetObjTM(m);
    } else if (iDitUMode == DITU_NONE) {
        // A rolling unit keeps its rolled orientation.
        ZQXFXMATRIX m = lpNode->iObjTM;
        m.m[12] = pos.x;
        m.m[13] = pos.y;
        m.m[14] = pos.z;
        lpNode->SetObjTM(m);
    }
    lpNode->Transform(1);
    return 0;
}

int ZQXSGameStoneUnit::OnNodeLoaded(ZQX3DNode* node) {
    // "onLoad" and the children's handlers may drop the unit.
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this);
    const bool own = node && node == lpNode;
    if (own) {
        lpBody = iBodyID != 0 ? lpNode->FindNode(iBodyID) : nullptr;
        if (!lpBody) lpBody = lpNode;
        CallBack("onLoad");
    }
    TellChildrenLoaded(node);
    if (own && lpEnv) lpEnv->UnitLoaded(this);
    return 0;
}

// The body lies in the model's tree: it goes with the model.
int ZQXSGameStoneUnit::SetUnitNode(const ZQXString& url) {
    lpBody = nullptr;
    return ZQXSGameStaticUnit::SetUnitNode(url);
}

int ZQXSGameStoneUnit::CreateUnitNode(JSContext* cx, JS::HandleObject desc) {
    lpBody = nullptr;
    return ZQXSGameStaticUnit::CreateUnitNode(cx, desc);
}

// ---- Script callbacks ----

int ZQXSGameStoneUnit::JSMoveCallback(int event, ZQX3DGameUnit* other, ZQXFXVECTOR* pos, int param) {
    return MoveCallback(event, other ? other->GetJSObject(1) : nullptr, pos, param);
}

int ZQXSGameStoneUnit::MoveCallback(int event, JSObject* otherObj, ZQXFXVECTOR* pos, int param) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return 0;
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this); // "onMoveEvent" may drop the unit's last reference
    JS::RootedObject obj(cx, raw);
    JS::RootedObject other(cx, otherObj);
    return zqxGameCallEvent(cx, obj, "onMoveEvent", event, other, pos, param);
}
