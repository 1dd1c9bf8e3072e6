// Mesh bullets: firing from a node, one step of flight (homing, spin,
// bouncing, sinking, floating), orientation, hits and landing.
#include <cstdlib>

#include "ZQX3DUINode.h"
#include "ZQXDebug.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnit.h"

namespace {

using M = ZQX3DMath;

// Flies bullets that carry a scene node. TakeMesh and LaunchMesh prepare the record and choose the
// node, then each Update reads the position from that node, moves it by Homing or Fly, and lets
// Orient write position and rotation back. The node is the only place the position is kept, so a
// bullet without one does nothing. A step that returns 1 has reported its end, and the system then
// removes the record and releases its node, owner and target.
ZQXFXVECTOR Cross(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {int((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 16),
            int((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 16),
            int((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 16)};
}

void AddTo(ZQXFXVECTOR& p, const ZQXFXVECTOR& v) {
    p = zqxBltAdd(p, v);
}

// A bullet copies the type's model as it stands when fired: before the
// file has arrived that copy is empty and the bullet flies unseen.
void LogModelNotThere(ZQXSGameBulletType& t) {
    auto* model = dynamic_cast<ZQX3DUINode*>(t.lpNode);
    const ZQXResStub* stub = model ? model->lpResStub : nullptr;
    // Bit 2 of iNodeLogged keeps this to one line per type; bit 1 belongs to the point bullets'
    // message.
    if (!stub || stub->iState == ZQXResStub::STATE_LOADED || (t.iNodeLogged & 2)) return;
    t.iNodeLogged |= 2;
    ZQX_DPF(1, "Bullet type \"%S\": its model %S %s, so this bullet draws nothing%s", t.sName, model->sName,
            stub->iState == ZQXResStub::STATE_FAILED ? "could not be loaded" : "has not arrived yet",
            t.sNodePlace.c_str());
}

} // namespace

// ---- Firing ----

ZQXSGameBulletSys::MeshLink* ZQXSGameBulletSys::TakeMesh(int type, ZQX3DNode* node) {
    // The node is required even when the type has its own model, since LaunchMesh takes the start
    // matrix and direction from it.
    const ZQXSGameBulletType* t = TypeAt(type);
    if (!node || !lpMeshStore || !t || t->iGroup < 0 || t->iGroup >= iGroupNum || t->iGroup >= iMeshLists.Num())
        return nullptr;
    MeshLink* b = lpMeshStore->Take();
    b->iType = type;
    return b;
}

int ZQXSGameBulletSys::LaunchMesh(MeshLink* b, ZQX3DNode* node, int factor, ZQXSGameUnit* owner,
                                  ZQXSGameUnit* target, int spin) {
    ZQXSGameBulletType& t = *iTypes[b->iType];
    ZQXFXMATRIX world;
    node->GetWorldTM(world);
    // The type's own model comes first, placed at the firing node's matrix; otherwise a copy of
    // the firing node flies.
    if (t.lpNode) {
        LogModelNotThere(t);
        ZQX3DNode* clone = t.lpNode->Clone(0);
        clone->iObjTM = world;
        clone->Transform(1);
        b->lpNode = clone;
    } else if (t.iCloneNode) {
        b->lpNode = node->Clone(0);
    } else {
        // Here the caller's node itself becomes the bullet: Orient will overwrite its matrix. The
        // reference is released in RemoveMesh.
        zqxRefAssign(b->lpNode, node);
    }
    const int s = ZQXMath::FxMul(factor, t.iSpeed);
    ZQXFXVECTOR x = {0, 0, 0};
    node->GetWorldXAxis(x);
    b->iSpeed = {ZQXMath::FxMul(x.x, s), ZQXMath::FxMul(x.y, s), ZQXMath::FxMul(x.z, s)};
    // Cruise is copied before the owner's speed is added, so with a non-zero iAccf the bullet
    // gradually loses the speed it inherited.
    b->iCruise = b->iSpeed;
    if (owner) {
        ZQXFXVECTOR v = {0, 0, 0};
        owner->GetSpeed(v);
        AddTo(b->iSpeed, v);
    }
    b->iEase = t.iAccf;
    for (int i = 0; i < 3; ++i) {
        b->iAngle[i] = 0;
        b->iRotSpeed[i] = 0;
        // With iMinRot 100 and iRotRange 200 the spin lies between 100 and 299. An axis whose
        // range is 0 does not spin, whatever its minimum.
        if (spin && t.iRotRange[i] != 0)
            b->iRotSpeed[i] =
                zqxBltAdd(t.iMinRot[i], ZQXMath::FxMul((ZQXMath::Rand(iRandSeed) & 255) << 8, t.iRotRange[i]));
    }
    b->iLife = t.iLife;
    b->iLandFrame = 0;
    b->iLanded = 0;
    // A unit being freed (a fire from its own "onFree") is neither owner nor target.
    b->lpOwner = zqxMayJoin(owner, "fire") ? owner : nullptr;
    if (b->lpOwner) ++b->lpOwner->iRefCount;
    b->lpTarget = zqxMayJoin(target, "fire") ? target : nullptr;
    if (b->lpTarget) ++b->lpTarget->iRefCount;
    if (t.lpAudioStub) {
        ZQXFXVECTOR p = {0, 0, 0};
        node->GetWorldPos(p);
        PlayAudio(t, p);
    }
    iMeshLists[t.iGroup].Append(b);
    // Scripts get the shifted id, not iID, so that the accessors can tell mesh bullets from point
    // bullets.
    return b->ScriptID();
}

int ZQXSGameBulletSys::FireNode(ZQX3DNode* node, int type, ZQXSGameUnit* owner, int factor) {
    MeshLink* b = TakeMesh(type, node);
    return b ? LaunchMesh(b, node, factor, owner, nullptr, 1) : -1;
}

// Homing bullets are launched without random spin.
int ZQXSGameBulletSys::FireNodeTgt(ZQX3DNode* node, int type, ZQXSGameUnit* owner, int factor,
                                   ZQXSGameUnit* target) {
    MeshLink* b = TakeMesh(type, node);
    return b ? LaunchMesh(b, node, factor, owner, target, 0) : -1;
}

// ---- Flight ----

int ZQXSGMeshBullet::ScriptID() const {
    return ZQXSGameBulletSys::kMeshBase + iID;
}

int ZQXSGMeshBullet::Update(int group, ZQXSGameBulletSys* sys) {
    if (!lpNode) return 0;
    ZQXFXVECTOR p = {0, 0, 0};
    lpNode->GetWorldPos(p);
    // Both branches change p, a working copy that reaches the node only in Orient. A bullet that
    // ends here is not moved again.
    if (lpTarget ? Homing(sys, p) : Fly(group, sys, p)) return 1;
    Orient(sys, p);
    if (const ZQXSGameBulletType* t = sys->TypeAt(iType)) sys->FireSparks(t->iCoreSparks, this);
    return 0;
}

int ZQXSGMeshBullet::Homing(ZQXSGameBulletSys* sys, ZQXFXVECTOR& p) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    ZQXFXVECTOR want;
    if (!zqxBulletHomeStep(*this, sys, t, p, want)) return 1;
    // Mesh bullets steer with the fixed iAccf; the growing factor of point bullets is not used.
    iSpeed = zqxBltEase(iSpeed, want, t->iAccf);
    AddTo(p, iSpeed);
    return 0;
}

int ZQXSGMeshBullet::Fly(int group, ZQXSGameBulletSys* sys, ZQXFXVECTOR& p) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    // The test uses the value before the decrement, so a life of 2 allows three steps.
    const int before = iLife--;
    if (before < 0 || !t) {
        OnOut(sys);
        return 1;
    }
    // After landing iCruise holds the landing point, not a velocity, so easing toward it must
    // stop.
    if (iEase && !iLanded) {
        iSpeed = zqxBltEase(iSpeed, iCruise, iEase);
    }
    // Gravity applies in full here, without the type's iGrvFactor that point bullets use.
    if (sys->lpWorld && (t->iFlags & ZQXSGameBulletType::APPLYGFORCE)) iSpeed.z = zqxBltAdd(iSpeed.z, sys->lpWorld->iGravity);
    if (sys->lpWorld && (t->iFlags & ZQXSGameBulletType::APPLYWIND)) AddTo(iSpeed, sys->lpWorld->iWind);
    auto spin = [&](const int* speeds, bool wrap) {
        for (int i = 0; i < 3; ++i) {
            iAngle[i] = zqxBltAdd(iAngle[i], speeds[i]);
            if (wrap) iAngle[i] = zqxGameNormAngle(iAngle[i]);
        }
    };
    // A group with an attack mask only tests for hits; bouncing and floating are reached only when
    // the mask is 0.
    const int mask = sys->AttackMask(group);
    const int flags = t->iFlags;
    if (mask != 0) {
        // SweepQuery advances p itself, so this branch adds no speed.
        if (sys->SweepQuery(*t, mask, p, iSpeed)) {
            OnHit(sys, sys->iChecker.lpResult);
            return 1;
        }
        spin(iRotSpeed, false);
    } else if (flags & ZQXSGameBulletType::BOUCEBYGROUND) {
        const ZQXFXVECTOR ahead = zqxBltAdd(p, iSpeed);
        if (sys->GroundQuery(*t, ahead)) {
            // Falling faster than the sink speed bounces: a z of -1000 becomes 500, sideways speed
            // and spin halve, and p stays put for this step. A slower fall sinks through the
            // ground at iSinkSpeed.
            if (iSpeed.z < -sys->iSinkSpeed) {
                iSpeed = {iSpeed.x >> 1, iSpeed.y >> 1, (-iSpeed.z) >> 1};
                for (int& r : iRotSpeed)
                    r >>= 1;
            } else {
                iSpeed.z = -sys->iSinkSpeed;
                AddTo(p, iSpeed);
            }
        } else {
            AddTo(p, iSpeed);
        }
        spin(iRotSpeed, false);
    } else if ((flags & ZQXSGameBulletType::FLOATGROUND) && !iLanded) {
        const ZQXFXVECTOR ahead = zqxBltAdd(p, iSpeed);
        if (sys->GroundQuery(*t, ahead)) {
            iLanded = 1;
            iLandFrame = sys->UIFrame();
            // The cruise velocity is no longer needed, so its field now stores the point the
            // bullet floats over.
            iCruise = p;
            for (int i = 0; i < 3; ++i)
                if (t->iStayRot[i] != 0) iAngle[i] = zqxGameNormAngle(iAngle[i]);
            OnGnd(sys);
        } else {
            AddTo(p, iSpeed);
        }
        spin(iRotSpeed, false);
    } else if (flags & ZQXSGameBulletType::FLOATGROUND) {
        // Each step turns a quarter of the angle still missing: a difference of 100 gives 25, then
        // 75 gives 18. Axes with an iStayRot of 0 keep their angle.
        int settle[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            iRotSpeed[i] = 0;
            if (t->iStayRot[i] != 0) settle[i] = zqxGameNormAngleDiff(zqxBltSub(t->iStayRot[i], iAngle[i])) >> 2;
        }
        // The phase counts interface frames since landing, not steps of the bullet.
        const int phase = int(int64_t(sys->UIFrame() - iLandFrame) * t->iFloatSpd);
        p = {iCruise.x, iCruise.y, ZQXMath::FxMul(t->iFloatDis, ZQXMath::SinA(phase))};
        spin(settle, true);
    } else {
        AddTo(p, iSpeed);
        spin(iRotSpeed, false);
    }
    return 0;
}

void ZQXSGMeshBullet::Orient(ZQXSGameBulletSys* sys, const ZQXFXVECTOR& p) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    ZQXFXMATRIX& m = lpNode->iObjTM;
    if (t && t->iTMBySpeed) {
        // The old Z axis is the reference that fixes roll, as a velocity alone gives only one
        // axis. With x along X and the old Z upright, the new z comes out upright again.
        const ZQXFXVECTOR zOld = {m.m[8], m.m[9], m.m[10]};
        ZQXFXVECTOR x = iSpeed;
        ZQXFXVECTOR y = {0, 0, 0};
        const bool haveX = zqxBulletNormalize(x);
        if (haveX) y = Cross(x, zOld);
        // A zero velocity, or one along the old Z axis, gives no frame:
        // the old one stays, only the position follows the bullet.
        if (haveX && zqxBulletNormalize(y)) {
            const ZQXFXVECTOR z = Cross(y, x);
            const int rows[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m.m[r * 4 + c] = rows[r * 3 + c];
            M::RotXLA(iAngle[0], m);
        }
    } else {
        // iAngle holds total angles, not the change of one step, so the rotation is rebuilt from
        // identity each time.
        M::IdentityMatrix(m);
        if (iAngle[2]) M::RotZLA(iAngle[2], m);
        if (iAngle[1]) M::RotYLA(iAngle[1], m);
        if (iAngle[0]) M::RotXLA(iAngle[0], m);
    }
    // Position is written even when the old frame was kept.
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    lpNode->Transform(1);
}

// ---- Ends ----

int ZQXSGMeshBullet::OnHit(ZQXSGameBulletSys* sys, ZQXColideResultObj* hit) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    if (!t) return 0;
    sys->FireSparks(t->iHitSparks, this);
    if (t->iFlags & ZQXSGameBulletType::HITCALLBACK) sys->CallOwner(lpOwner, "onBulletHit", ScriptID(), hit, 1);
    return 0;
}

int ZQXSGMeshBullet::OnOut(ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    if (!t) return 0;
    sys->FireSparks(t->iDieSparks, this);
    if (t->iFlags & ZQXSGameBulletType::DIECALLBACK) sys->CallOwner(lpOwner, "onBulletOut", ScriptID(), nullptr, 0);
    return 0;
}

// Landing shares the hit sparks but does not end the bullet: it floats on until its life runs out.
// iLanded makes this happen once per bullet.
int ZQXSGMeshBullet::OnGnd(ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    if (!t) return 0;
    sys->FireSparks(t->iHitSparks, this);
    if (t->iFlags & ZQXSGameBulletType::GNDCALLBACK) sys->CallOwner(lpOwner, "onBulletGnd", ScriptID(), nullptr, 0);
    return 0;
}

// Sparks start where the node says, whereas a point bullet adds its own position.
int ZQXSGMeshBullet::GetSparkPos(ZQXFXVECTOR& pos) {
    return lpNode ? lpNode->GetSparkPos(pos) : 0;
}

int ZQXSGMeshBullet::GetSparkDit(int xStart, int xEnd, int zStart, int zEnd, ZQXFXVECTOR& dir, int& seed) {
    return lpNode ? lpNode->GetSparkDit(xStart, xEnd, zStart, zEnd, dir, seed) : 0;
}

int ZQXSGMeshBullet::ApplySparkSpeed(ZQXFXVECTOR& speed, int factor) {
    speed = {ZQXMath::FxMul(iSpeed.x, factor), ZQXMath::FxMul(iSpeed.y, factor), ZQXMath::FxMul(iSpeed.z, factor)};
    return 0;
}
