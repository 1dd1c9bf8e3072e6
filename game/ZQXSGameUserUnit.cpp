// The user unit: description keys, the step (arms, gear engine, rotation,
// thrust, the choice of leg animation), the target and a model replaced
// (placement and the model's arrival are in ZQXSGameStoneUnitUpright.cpp).
#include "ZQXSGameUserUnit.h"

#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DUINode.h"
#include "ZQXFxOps.h"
#include "ZQXGround.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXUnknownKeys.h"

// The stub is made here and deleted only in the destructor, so the methods below use lpTarget
// without a null check.
ZQXSGameUserUnit::ZQXSGameUserUnit(ZQXS3DGame* env)
    : ZQXSGameStoneUnit(env), iArms(this), lpTarget(new ZQXSGameChaseStub(this)) {
    iEngine.Reset(env ? env->lp3DEnv : nullptr);
    iEngine.lpOwner = this;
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
    // Leaves the target's chaser list while the unit is still whole; a stub left there could later
    // be told of a loss on behalf of a freed unit.
    lpTarget->Clear();
    iArms.Clear();
    iLeg.lpNode = nullptr;
    ZQXSGameStoneUnit::Free();
}

// ---- Description ----

int ZQXSGameUserUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // When the base refuses the description, nothing of this class has been read and iMoveOn is as
    // the base left it.
    if (ZQXSGameStoneUnit::ApplyFrom(cx, desc) != 0) return -1;
    // The unit stays still until the whole description is read.
    iMoveOn = 0;
    zqxGetFixedProperty(cx, desc, ZQXString("rot2ya"), iRot2Ya);
    zqxGetFixedProperty(cx, desc, ZQXString("power2acc"), iPower2Acc);
    zqxGetFixedProperty(cx, desc, ZQXString("colidefactor"), iColideFactor);
    JS::RootedValue v(cx);
    // A getter that throws is reported, not passed on: v stays undefined, the engine is skipped
    // and the other keys are still read.
    if (!JS_GetProperty(cx, desc, "engine", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject src(cx, &v.toObject());
        // The engine reads from a copy, so the script's own object is left alone. Keys still on
        // the copy afterwards are merged into the engine's script object.
        JS::RootedObject copy(cx, zqxCloneJSObj(cx, src, 1));
        if (copy) {
            iEngine.ApplyFrom(cx, copy);
            ZQXUnknownKeys::Name(cx, copy, "engine", ZQXUnknownKeys::kEngine);
            if (zqx3DHasOwnKeys(cx, copy)) {
                JS::RootedObject obj(cx, iEngine.GetJSObject(1));
                if (obj) zqxMergeProperty(cx, obj, copy);
            }
        }
    }
    ApplyArmsAndLegs(cx, desc, iLeg, iArms);
    // Deleted from the caller's object itself, and only after the reads above, which would
    // otherwise find nothing.
    for (const char* key : {"rot2ya", "power2acc", "minspeed", "frcngap", "frcnfactor", "colidefactor", "engine",
                            "ammos", "weapons"})
        zqx3DDeleteKey(cx, desc, key);
    iMoveQuery.iRadius = iSize;
    iMoveOn = 1;
    return 0;
}

// ---- The step ----

int ZQXSGameUserUnit::Update() {
    if (!iMoveOn) return 0;
    ZQXRef<ZQXSGameUserUnit> hold = zqxProtect(this); // weapon, engine and move handlers may drop the unit
    iArms.Update();
    // Stepped ahead of the base step, so that the power UpdateMove reads is this step's.
    iEngine.Update();
    return ZQXSGameStoneUnit::Update();
}

int ZQXSGameUserUnit::UpdateMove() {
    ZQXRef<ZQXSGameUserUnit> hold = zqxProtect(this); // move handlers may drop the unit
    if (iRotSpeed < iTgtRotSpeed) {
        // Summed in 64 bits so a large acceleration cannot wrap, then capped at the wanted speed:
        // from 10 with acceleration 4 and target 12, 14 becomes 12.
        const int64_t r = int64_t(iRotSpeed) + iAccRotSpeed;
        iRotSpeed = r < iTgtRotSpeed ? int(r) : iTgtRotSpeed;
    } else if (iRotSpeed > iTgtRotSpeed) {
        const int64_t r = int64_t(iRotSpeed) - iAccRotSpeed;
        iRotSpeed = r > iTgtRotSpeed ? int(r) : iTgtRotSpeed;
    }
    iHeadDit = ZQXFx::Sum(iHeadDit, iRotSpeed);
    if (iEngine.iGearCount >= 1) {
        const int k = ZQXMath::FxMul(iPower2Acc, iEngine.GetCurPower());
        // An engine with a node pushes along its own direction, turned into world space and scaled
        // by k; without one, k is a plain thrust.
        if (ZQX3DNode* node = iEngine.GetNode()) {
            ZQXFXVECTOR dit;
            iEngine.GetDit(dit);
            const ZQXFXVECTOR c = ZQX3DMath::TransformVector(dit, node->iWorldTM);
            iAccOn = 1;
            iAcc = {ZQXMath::FxMul(k, c.x), ZQXMath::FxMul(k, c.y), ZQXMath::FxMul(k, c.z)};
        } else {
            iAccOn = 0;
            iThrust = k;
        }
    }
    ZQXGround* ground = lpEnv ? lpEnv->GetGround() : nullptr;
    if (iFreeZ && ground && (lpBody || lpNode)) {
        // Starts as straight up, so a GetN that writes nothing leaves the thrust as it is. A
        // normal leaning 60 degrees has z 0.5 and halves it.
        ZQXFXVECTOR n = {0, 0, kOne};
        ground->GetN({iPos.x, iPos.y, 0}, n);
        iThrust = ZQXMath::FxMul(iThrust, n.z);
    }
    // Runs before the base move, so the legs are chosen from the speed as it stood before this
    // move.
    UpdateLegAni();
    return ZQXSGameStoneUnit::UpdateMove();
}

int ZQXSGameUserUnit::UpdateLegAni() {
    if (!iLeg.iOn) return 0;
    const int v = iSpeedValue;
    const int power = iEngine.GetCurPower();
    // STOP also covers coasting: speed 5 with power 0 matches no case below, even while the unit
    // turns, because TURN needs speed 0.
    int type = ZQXSGameLegAni::STOP;
    if (v > 0 && power > 0)
        type = ZQXSGameLegAni::WALK;
    else if (v > 0 && power < 0)
        type = ZQXSGameLegAni::BACK;
    else if (v == 0 && iRotSpeed != 0)
        type = ZQXSGameLegAni::TURN;
    iLeg.Step(type);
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
    // Finding nothing and finding a unit of another class both give null here, and the current
    // target is then kept.
    auto* unit = dynamic_cast<ZQXSGameUnit*>(found);
    if (!unit) return nullptr;
    SetTarget(unit);
    return unit;
}

// Reached when the target crashes or is about to be freed, through its LoseChasers.
int ZQXSGameUserUnit::ChaseTargetLost(ZQXSGameChaseStub*) {
    ZQXRef<ZQXSGameUserUnit> hold = zqxProtect(this); // "onTargetLost" may drop the unit
    CallBack("onTargetLost");
    return 0;
}

JSObject* ZQXSGameUserUnit::GetEngine() {
    return iEngine.GetJSObject(1);
}

// ---- The model ----

void ZQXSGameUserUnit::ForgetModel() {
    // The leg node belongs to the model about to go, so both overrides below call this before the
    // base replaces it; the legs and arms must not use the old nodes meanwhile.
    iLeg.lpNode = nullptr;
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
