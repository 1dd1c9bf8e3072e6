// The bullet system's fire operations: taking a record and the start
// position, velocity, cruise velocity, scatter and target of each variant.
#include "ZQX3DEnv.h"
#include "ZQX3DMath.h"
#include "ZQX3DNode.h"
#include "ZQX3DParticleSys.h"
#include "ZQXDebug.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"

namespace {

using M = ZQX3DMath;

// Turns a fire call into a point bullet in flight. Each variant takes a record with TakePoint,
// works out start position, velocity and cruise velocity in 16.16, and hands them to Launch, which
// fills the record and files it in its group; variants that aim first go through Fire. Everything
// that can refuse a shot is checked before a record is taken, because a taken record reaches the
// lists only through Launch. The simulated variants fire in the same way and then run the whole
// flight before they return.
ZQXFXVECTOR Scale(const ZQXFXVECTOR& v, int s) {
    return {ZQXMath::FxMul(v.x, s), ZQXMath::FxMul(v.y, s), ZQXMath::FxMul(v.z, s)};
}

ZQXFXVECTOR WorldPos(ZQX3DNode* node) {
    ZQXFXVECTOR p = {0, 0, 0};
    node->GetWorldPos(p);
    return p;
}

ZQXFXVECTOR WorldX(ZQX3DNode* node) {
    ZQXFXVECTOR x = {0, 0, 0};
    node->GetWorldXAxis(x);
    return x;
}

// No unit means no added speed.
ZQXFXVECTOR UnitSpeed(ZQXSGameUnit* unit) {
    ZQXFXVECTOR v = {0, 0, 0};
    if (unit) unit->GetSpeed(v);
    return v;
}

} // namespace

// Returns null without a store, for an unknown type or for a group outside the lists. Launch
// relies on these checks when it indexes iTypes and iPointLists.
ZQXSGameBulletSys::PointLink* ZQXSGameBulletSys::TakePoint(int type) {
    const ZQXSGameBulletType* t = TypeAt(type);
    if (!lpPointStore || !t || t->iGroup < 0 || t->iGroup >= iGroupNum || t->iGroup >= iPointLists.Num())
        return nullptr;
    PointLink* b = lpPointStore->Take();
    b->iType = type;
    return b;
}

// Each axis moves by -4096 to 4064 parts of 65536 of the type's speed, about a sixteenth either
// way. The draws advance the shared world seed, so a different number or order of them changes
// later random results.
void ZQXSGameBulletSys::Scatter(const ZQXSGameBulletType& t, ZQXFXVECTOR& v) {
    if (!(t.iFlags & ZQXSGameBulletType::RANDOMDIT)) return;
    int& seed = WorldSeed();
    for (int* c : {&v.x, &v.y, &v.z})
        *c = zqxBltAdd(*c, ZQXMath::FxMul((ZQXMath::Rand(seed) & 255) * 32 - 4096, t.iSpeed));
}

// The aim point starts from the target's iCntOffset, not its bare position. Returns a unit
// direction; target must not be null.
ZQXFXVECTOR ZQXSGameBulletSys::AimAt(const ZQXFXVECTOR& pos, ZQXSGameUnit* target) {
    ZQXFXVECTOR aim = target->iCntOffset;
    if (ZQX3DNode* node = target->GetNode())
        node->GetLocalPos(aim);
    else
        aim = zqxBltAdd(target->iPos, aim);
    ZQXFXVECTOR d = zqxBltSub(aim, pos);
    // Summed in 64 bits, since three int offsets can exceed the int range.
    const int64_t manhattan = std::abs(int64_t(d.x)) + std::abs(int64_t(d.y)) + std::abs(int64_t(d.z));
    // Too close to tell a direction (or too small to normalise): along X.
    if (manhattan < 512 || !zqxBulletNormalize(d)) return {65536, 0, 0};
    return d;
}

int ZQXSGameBulletSys::Launch(PointLink* b, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& v,
                              const ZQXFXVECTOR& cruise, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target) {
    ZQXSGameBulletType& t = *iTypes[b->iType];
    b->iPos = pos;
    b->iSpeed = v;
    b->iCruise = cruise;
    b->iEase = t.iAccf;
    // An iAccfEx of 0 or 65536 gives homing a fixed steering factor. Any other value starts iSteer
    // at 0 and lets Homing raise it toward iAccf step by step.
    if (t.iAccfEx == 0 || t.iAccfEx == 65536) {
        b->iSteer = t.iAccf;
        b->iSteerEase = 0;
    } else {
        b->iSteer = 0;
        b->iSteerEase = t.iAccfEx;
    }
    b->iLife = t.iLife;
    b->iTag = tag;
    // A unit being freed (a fire from its own "onFree") is neither owner nor target.
    b->lpOwner = zqxMayJoin(owner, "fire") ? owner : nullptr;
    // The record holds its own reference to owner and target until RemovePoint drops them, so both
    // pointers stay valid during the flight.
    if (b->lpOwner) ++b->lpOwner->iRefCount;
    b->lpTarget = zqxMayJoin(target, "fire") ? target : nullptr;
    if (b->lpTarget) ++b->lpTarget->iRefCount;
    b->lpParticle = nullptr;
    if (t.lpNode && t.iParticleType < 0 && !(t.iNodeLogged & 1)) {
        // Only mesh bullets carry the model: without a particle a weapon's
        // shot would fly unseen without a word.
        t.iNodeLogged |= 1;
        ZQX_DPF(1,
                "Bullet type \"%S\": this shot is not drawn: weapons and the fire calls fire point bullets, "
                "which only a particle type (ptName) draws, and it has none; its model (node) flies with fireNode "
                "and fireNodeTgt%s",
                t.sName, t.sNodePlace.c_str());
    }
    // The particle loops for the whole flight; RemovePoint flags it to finish when the bullet
    // goes.
    if (t.iParticleType >= 0 && lpParticleSys) {
        const ZQXFXVECTOR zero = {0, 0, 0};
        b->lpParticle = lpParticleSys->AddParticle(t.iParticleType, pos, zero, t.iRenderSize,
                                                   ZQX3DParticleSys::LOOP);
    }
    if (t.lpAudioStub) PlayAudio(t, pos);
    // The list and the walk array must both receive the bullet: the step runs over the array,
    // drawing runs over the list, and RemovePoint takes it out of both.
    iPointLists[t.iGroup].Append(b);
    // A bullet fired by a callback during its own group's walk lands at the end of the array and
    // is still stepped in that pass.
    WalkOf(t.iGroup).iSlots.push_back(b);
    return b->iID;
}

int ZQXSGameBulletSys::Fire(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner,
                            const ZQXFXVECTOR& dir) {
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    const ZQXSGameBulletType& t = *iTypes[type];
    // dir is not normalised, so its length scales the speed: a dir of length 2.0 flies at twice
    // iSpeed.
    ZQXFXVECTOR v = Scale(dir, t.iSpeed);
    Scatter(t, v);
    return Launch(b, pos, v, v, tag, owner, nullptr);
}

// The target serves only for the aim at this moment. Fire stores no target, so the bullet does not
// follow it; factor scales the speed through the length of the direction.
int ZQXSGameBulletSys::FireAt(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner,
                              ZQXSGameUnit* target, int factor) {
    if (!target || !TypeAt(type)) return -1;
    return Fire(pos, type, tag, owner, Scale(AimAt(pos, target), factor));
}

int ZQXSGameBulletSys::FireTraced(const ZQXFXMATRIX& tm, int type, int tag, ZQXSGameUnit* owner,
                                  ZQXSGameUnit* target) {
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    const ZQXFXVECTOR pos = {tm.m[12], tm.m[13], tm.m[14]};
    // The velocity is the matrix's X axis as it stands, without iSpeed, so its length sets the
    // starting speed.
    const ZQXFXVECTOR v = {tm.m[0], tm.m[1], tm.m[2]};
    return Launch(b, pos, v, v, tag, owner, target);
}

int ZQXSGameBulletSys::FireByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                  const ZQXFXVECTOR& dir) {
    if (!node) return -1;
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    const ZQXSGameBulletType& t = *iTypes[type];
    ZQXFXMATRIX world;
    node->GetWorldTM(world);
    // The bullet leaves along dir turned into the node's frame and eases toward the node's X axis.
    // Only that cruise velocity is scattered, and with an iAccf of 0 it has no effect.
    const ZQXFXVECTOR v = M::TransNormal(Scale(dir, t.iSpeed), world);
    ZQXFXVECTOR cruise = Scale(WorldX(node), t.iSpeed);
    Scatter(t, cruise);
    return Launch(b, WorldPos(node), v, cruise, tag, owner, nullptr);
}

int ZQXSGameBulletSys::FireAtByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                    ZQXSGameUnit* target, int factor) {
    if (!node) return -1;
    return FireAt(WorldPos(node), type, tag, owner, target, factor);
}

int ZQXSGameBulletSys::FireAtByUnit(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                    ZQXSGameUnit* target, int factor) {
    return FireAtByNode(node, type, tag, owner, target, factor);
}

int ZQXSGameBulletSys::FireByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner) {
    if (!unit || !node) return -1;
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    const ZQXSGameBulletType& t = *iTypes[type];
    // The unit's own speed goes into start and cruise alike, so easing does not wear it off.
    ZQXFXVECTOR cruise = zqxBltAdd(Scale(WorldX(node), t.iSpeed), UnitSpeed(unit));
    Scatter(t, cruise);
    const int id = Launch(b, WorldPos(node), cruise, cruise, tag, owner, nullptr);
    // The message carries ids and the tag, no velocity: a receiver calls FireByUnit itself and
    // works the shot out from its own node and unit.
    SendFired(unit, node, t, tag, owner);
    return id;
}

int ZQXSGameBulletSys::FireTracedByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                        ZQXSGameUnit* target) {
    if (!node) return -1;
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    const ZQXFXVECTOR v = Scale(WorldX(node), iTypes[type]->iSpeed);
    return Launch(b, WorldPos(node), v, v, tag, owner, target);
}

int ZQXSGameBulletSys::FireTracedByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag,
                                        ZQXSGameUnit* owner, ZQXSGameUnit* target) {
    if (!unit || !node) return -1;
    PointLink* b = TakePoint(type);
    if (!b) return -1;
    // Traced shots take no scatter, and this variant sends no message.
    const ZQXFXVECTOR v = zqxBltAdd(Scale(WorldX(node), iTypes[type]->iSpeed), UnitSpeed(unit));
    return Launch(b, WorldPos(node), v, v, tag, owner, target);
}

// ---- Simulated flights ----

void ZQXSGameBulletSys::SimFlight(int id) {
    PointLink* b = PointAt(id);
    // A refused shot arrives here as -1.
    if (id < 0 || !b) return;
    const int group = iTypes[b->iType]->iGroup;
    // The sweep reads what KnowWorld finds out, and a simulated flight may run outside the pass
    // that normally calls it.
    KnowWorld();
    for (int step = 0;; ++step) {
        if (step >= kSimStepCap) {
            // A flight that would never end ends as if its life ran out.
            b->OnOut(this);
            break;
        }
        if (b->Update(group, this) == 1) break;
    }
    // The walk cursor of a pass in progress moves off it with the unlink.
    RemovePoint(group, b);
}

// Returns 0 rather than an id, because the record is already given back by then.
int ZQXSGameBulletSys::SimFire(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner,
                               const ZQXFXVECTOR& dir) {
    SimFlight(Fire(pos, type, tag, owner, dir));
    return 0;
}

int ZQXSGameBulletSys::SimFireByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                     const ZQXFXVECTOR& dir) {
    SimFlight(FireByNode(node, type, tag, owner, dir));
    return 0;
}

int ZQXSGameBulletSys::SimFireByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag,
                                     ZQXSGameUnit* owner) {
    // Only the local flight is simulated: FireByUnit still sends the shot, and a receiver flies it
    // step by step.
    SimFlight(FireByUnit(unit, node, type, tag, owner));
    return 0;
}
