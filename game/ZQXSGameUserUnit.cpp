// The user unit: description keys, the step (arms, gear engine, rotation,
// thrust, leg animation), placement with the body's tilt, the target and
// the model's arrival.
#include "ZQXSGameUserUnit.h"

#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DUINode.h"
#include "ZQXGround.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"

namespace {

int Mul(int a, int b) {
    return int((int64_t(a) * b) >> 16);
}

// Headings turn without wrapping; a sum past the integer range wraps
// instead of being undefined.
int WrapAdd(int a, int b) {
    return int(uint32_t(a) + uint32_t(b));
}

} // namespace

ZQXSGameUserUnit::ZQXSGameUserUnit(ZQXS3DGame* env)
    : ZQXSGameStoneUnit(env), iArms(this), lpTarget(new ZQXSGameChaseStub(this)) {
    iEngine.Reset(env ? env->lp3DEnv : nullptr);
    iBall = 1;
    iMoveQuery.dwKind = kUserMoveKind;
}

ZQXSGameUserUnit* ZQXSGameUserUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameUserUnit(env);
}

ZQXSGameUserUnit::~ZQXSGameUserUnit() {
    delete lpTarget;
}

void ZQXSGameUserUnit::Free() {
    iDead = 1;
    lpTarget->Clear();
    iArms.Clear();
    lpLeg = nullptr;
    ZQXSGameStoneUnit::Free();
}

// ---- Description ----

int ZQXSGameUserUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGameStoneUnit::ApplyFrom(cx, desc) != 0) return -1;
    // The unit stays still until the whole description is read.
    iMoveOn = 0;
    zqxGetFixedProperty(cx, desc, ZQXString("rot2ya"), iRot2Ya);
    zqxGetFixedProperty(cx, desc, ZQXString("power2acc"), iPower2Acc);
    zqxGetFixedProperty(cx, desc, ZQXString("colidefactor"), iColideFactor);
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "engine", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject src(cx, &v.toObject());
        JS::RootedObject copy(cx, zqxCloneJSObj(cx, src, 1));
        if (copy) {
            iEngine.ApplyFrom(cx, copy);
            if (zqx3DHasOwnKeys(cx, copy)) {
                JS::RootedObject obj(cx, iEngine.GetJSObject(1));
                if (obj) zqxMergeProperty(cx, obj, copy);
            }
        }
    }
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
    iLegAni = 0;
    if (!JS_GetProperty(cx, desc, "leg_ani", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject src(cx, &v.toObject());
        JS::RootedObject copy(cx, zqxCloneJSObj(cx, src, 1));
        if (copy) InitLegAni(cx, copy);
    }
    for (const char* key : {"rot2ya", "power2acc", "minspeed", "frcngap", "frcnfactor", "colidefactor", "engine",
                            "ammos", "weapons"})
        zqx3DDeleteKey(cx, desc, key);
    iMoveQuery.iRadius = iSize;
    iMoveOn = 1;
    return 0;
}

int ZQXSGameUserUnit::InitLegAni(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    zqxApplyCSS(cx, desc);
    zqxGetInt32Property(cx, desc, ZQXString("ani"), iLegAni);
    zqxGetInt32Property(cx, desc, ZQXString("ani_node"), iLegNodeID);
    zqxGetInt32Property(cx, desc, ZQXString("ani_speed"), iLegAniSpeed);
    zqxGetInt32Property(cx, desc, ZQXString("frame_stop"), iFrameStop);
    const struct {
        const char* key;
        FrameRange& range;
    } ranges[] = {{"frame_startwalk", iStartWalk},
                  {"frame_walkloop", iWalkLoop},
                  {"frame_stopwalk", iStopWalk},
                  {"frame_turning", iTurning}};
    for (const auto& r : ranges) {
        zqxGetInt32ArrayProperty(cx, desc, ZQXString(r.key), 0, r.range.first);
        zqxGetInt32ArrayProperty(cx, desc, ZQXString(r.key), 1, r.range.end);
    }
    return 0;
}

// ---- The step ----

int ZQXSGameUserUnit::Update() {
    if (!iMoveOn) return 0;
    Hold hold(this);
    iArms.Update();
    iEngine.Update();
    return ZQXSGameStoneUnit::Update();
}

int ZQXSGameUserUnit::UpdateMove() {
    Hold hold(this);
    if (iRotSpeed < iTgtRotSpeed) {
        const int64_t r = int64_t(iRotSpeed) + iAccRotSpeed;
        iRotSpeed = r < iTgtRotSpeed ? int(r) : iTgtRotSpeed;
    } else if (iRotSpeed > iTgtRotSpeed) {
        const int64_t r = int64_t(iRotSpeed) - iAccRotSpeed;
        iRotSpeed = r > iTgtRotSpeed ? int(r) : iTgtRotSpeed;
    }
    iHeadDit = WrapAdd(iHeadDit, iRotSpeed);
    if (iEngine.iGearCount >= 1) {
        const int k = Mul(iPower2Acc, iEngine.GetCurPower());
        if (ZQX3DNode* node = iEngine.GetNode()) {
            ZQXFXVECTOR dit;
            iEngine.GetDit(dit);
            const ZQXFXVECTOR c = ZQX3DMath::TransformVector(dit, node->iWorldTM);
            iAccOn = 1;
            iAcc = {Mul(k, c.x), Mul(k, c.y), Mul(k, c.z)};
        } else {
            iAccOn = 0;
            iThrust = k;
        }
    }
    ZQXGround* ground = lpEnv ? lpEnv->GetGround() : nullptr;
    if (iFreeZ && ground && (lpBody || lpNode)) {
        ZQXFXVECTOR n = {0, 0, kOne};
        ground->GetN({iPos.x, iPos.y, 0}, n);
        iThrust = Mul(iThrust, n.z);
    }
    UpdateLegAni();
    return ZQXSGameStoneUnit::UpdateMove();
}

int ZQXSGameUserUnit::UpdateLegAni() {
    if (!iLegAni) return 0;
    const int v = iSpeedValue;
    const int power = iEngine.GetCurPower();
    int type = LEG_STOP;
    if (v > 0 && power > 0)
        type = LEG_WALK;
    else if (v > 0 && power < 0)
        type = LEG_BACK;
    else if (v == 0 && iRotSpeed != 0)
        type = LEG_TURN;
    SetLegAniType(type);
    switch (iLegAniType) {
    case LEG_STOP:
        iLegFrame = iFrameStop;
        break;
    case LEG_WALK:
        iLegFrame += iLegAniSpeed;
        if (iLegFrame >= iWalkLoop.end) iLegFrame = iWalkLoop.first;
        break;
    case LEG_BACK:
        iLegFrame -= iLegAniSpeed;
        if (iLegFrame < iWalkLoop.first) iLegFrame = iWalkLoop.end - 1;
        break;
    case LEG_TURN:
        iLegFrame += iLegAniSpeed;
        if (iLegFrame >= iTurning.end) iLegFrame = iTurning.first;
        break;
    }
    if (lpLeg) lpLeg->SetAniFrame(int(uint32_t(iLegFrame) << 16), 0);
    return 0;
}

int ZQXSGameUserUnit::SetLegAniType(int type) {
    if (type == iLegAniType) return 0;
    switch (type) {
    case LEG_STOP:
        iLegFrame = iFrameStop;
        break;
    case LEG_WALK:
        iLegFrame = iWalkLoop.first;
        break;
    case LEG_BACK:
    case LEG_TURN:
        iLegFrame = iWalkLoop.end;
        break;
    default:
        return 0;
    }
    iLegAniType = type;
    return 0;
}

// ---- Placement ----

int ZQXSGameUserUnit::Place(ZQXFXVECTOR& pos, int dit) {
    ApplyZMode(pos);
    iPos = pos;
    iHeadDit = dit;
    if (iInMove || !lpNode) return 0;
    ZQXFXMATRIX upright = ZQX3DMath::IdentityMatrix();
    ZQX3DMath::RotZRA(dit, upright);
    ZQX3DMath::TransR(pos, upright);
    // A body that is the model itself is no separate body: the model
    // follows the ground.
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
    } else if (iDitUMode == DITU_HOVERGROUND) {
        lpNode->SetObjTM(upright);
    } else if (iDitUMode == DITU_NONE) {
        if (lpBody && iRot2Ya != 0) {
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

// ---- Target ----

ZQXSGameUnit* ZQXSGameUserUnit::GetTarget() {
    return lpTarget->lpTarget;
}

int ZQXSGameUserUnit::SetTarget(ZQXSGameUnit* unit) {
    return unit ? lpTarget->ChaseOn(unit) : lpTarget->Clear();
}

ZQXSGameUnit* ZQXSGameUserUnit::LockTarget(int groupMask, int range, int minCos2) {
    ZQX3DGridUnitMap* map = lpEnv ? lpEnv->GetUnitMap() : nullptr;
    if (!map) return nullptr;
    ZQXSGameUnit* current = GetTarget();
    ZQX3DGameUnit* found;
    if (minCos2 != 0) {
        ZQXFXVECTOR dir = {ZQXMath::CosA(iHeadDit), ZQXMath::SinA(iHeadDit), 0};
        found = map->GetNewUnitByDit(groupMask, iPos, dir, range, minCos2, current);
    } else {
        found = map->GetNewUnitByRange(groupMask, iPos, range, current);
    }
    auto* unit = dynamic_cast<ZQXSGameUnit*>(found);
    if (!unit) return nullptr;
    SetTarget(unit);
    return unit;
}

int ZQXSGameUserUnit::ChaseTargetLost(ZQXSGameChaseStub*) {
    Hold hold(this);
    CallBack("onTargetLost");
    return 0;
}

JSObject* ZQXSGameUserUnit::GetEngine() {
    return iEngine.GetJSObject(1);
}

// ---- The model ----

int ZQXSGameUserUnit::OnNodeLoaded(ZQX3DNode* node) {
    Hold hold(this);
    if (!node || node != lpNode) {
        TellChildrenLoaded(node);
        return 0;
    }
    if (iBodyID != 0) lpBody = lpNode->FindNode(iBodyID);
    if (iLegNodeID != 0) lpLeg = lpNode->FindNode(iLegNodeID);
    if (!lpBody) lpBody = lpNode;
    CallBack("onLoad");
    // "onLoad" may have replaced the model: the weapons look in the one the
    // unit has now (its muzzles are found when that one arrives).
    iArms.OnNodeLoaded(lpNode == node ? node : nullptr);
    TellChildrenLoaded(node);
    if (lpEnv) lpEnv->UnitLoaded(this);
    return 0;
}

void ZQXSGameUserUnit::ForgetModel() {
    lpLeg = nullptr;
    iArms.OnNodeLoaded(nullptr);
}

int ZQXSGameUserUnit::SetUnitNode(const ZQXString& url) {
    ForgetModel();
    return ZQXSGameStoneUnit::SetUnitNode(url);
}

int ZQXSGameUserUnit::CreateUnitNode(JSContext* cx, JS::HandleObject desc) {
    ForgetModel();
    return ZQXSGameStoneUnit::CreateUnitNode(cx, desc);
}
