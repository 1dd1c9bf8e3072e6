#pragma once
#include "ZQX3DMath.h"
#include "ZQX3DSparkSys.h"
#include "ZQXArrays.h"
#include "ZQXMath.h"

class ZQX3DNode;
class ZQXColideResultObj;
class ZQXSGameBulletSys;
class ZQXSGameUnit;
struct ZQX3DParticle;

// Sums and differences of 16.16 values wrap, as the engine's fixed-point
// arithmetic does (a bullet flying for ever leaves the int range).
inline int zqxBltAdd(int a, int b) {
    return int(uint32_t(a) + uint32_t(b));
}
inline int zqxBltSub(int a, int b) {
    return int(uint32_t(a) - uint32_t(b));
}
inline ZQXFXVECTOR zqxBltAdd(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {zqxBltAdd(a.x, b.x), zqxBltAdd(a.y, b.y), zqxBltAdd(a.z, b.z)};
}
inline ZQXFXVECTOR zqxBltSub(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {zqxBltSub(a.x, b.x), zqxBltSub(a.y, b.y), zqxBltSub(a.z, b.z)};
}
// v moved toward to by the 16.16 factor f: v + (to - v) x f.
inline ZQXFXVECTOR zqxBltEase(const ZQXFXVECTOR& v, const ZQXFXVECTOR& to, int f) {
    const ZQXFXVECTOR d = zqxBltSub(to, v);
    return zqxBltAdd(v, {ZQXMath::FxMul(d.x, f), ZQXMath::FxMul(d.y, f), ZQXMath::FxMul(d.z, f)});
}

// A point bullet in flight (drawn by a particle of the layer). Owner and
// target each hold one reference. As a spark owner it answers its
// position, a random direction over the whole sphere and its velocity.
class ZQXSGameBullet : public ZQX3DSparkOwner {
public:
    int iType = -1;
    ZQXFXVECTOR iPos = {0, 0, 0};
    ZQXFXVECTOR iSpeed = {0, 0, 0};
    ZQXFXVECTOR iCruise = {0, 0, 0};
    int iEase = 0;      // the type's accf
    int iSteerEase = 0; // the type's accf_ex unless 0 or 1.0
    int iSteer = 0;     // current steering factor of a homing bullet
    int iLife = 0;
    int iTag = 0;
    int iID = 0;
    ZQXSGameUnit* lpOwner = nullptr;
    ZQXSGameUnit* lpTarget = nullptr;
    ZQX3DParticle* lpParticle = nullptr;

    // Records are destroyed through their link type.
    virtual ~ZQXSGameBullet() = default;
    // One step; 1 when the bullet is to be removed.
    int Update(int group, ZQXSGameBulletSys* sys);
    // Hit sparks, then "onBulletHit". 0.
    int OnHit(ZQXSGameBulletSys* sys, ZQXColideResultObj* hit);
    // Die sparks, then "onBulletOut". 0.
    int OnOut(ZQXSGameBulletSys* sys);

    int GetSparkPos(ZQXFXVECTOR& pos) override;
    int GetSparkDit(int, int, int, int, ZQXFXVECTOR& dir, int& seed) override;
    int ApplySparkSpeed(ZQXFXVECTOR& speed, int factor) override;

private:
    int Beam(ZQXSGameBulletSys* sys);
    int Homing(ZQXSGameBulletSys* sys);
    int Plain(int group, ZQXSGameBulletSys* sys);
};

// A mesh bullet in flight: a 3D node (one reference) that spins, orients
// by its speed, bounces on the ground, sinks and floats.
class ZQXSGMeshBullet : public ZQX3DSparkOwner {
public:
    int iType = -1;
    ZQX3DNode* lpNode = nullptr;
    ZQXFXVECTOR iSpeed = {0, 0, 0};
    int iAngle[3] = {0, 0, 0};
    int iRotSpeed[3] = {0, 0, 0};
    ZQXFXVECTOR iCruise = {0, 0, 0}; // after a floating landing: the landing position
    int iEase = 0;
    int iLife = 0;
    int iID = 0; // record number
    int iLandFrame = 0;
    int iLanded = 0; // a landing at UI frame 0 still counts
    ZQXSGameUnit* lpOwner = nullptr;
    ZQXSGameUnit* lpTarget = nullptr;

    virtual ~ZQXSGMeshBullet() = default;
    int Update(int group, ZQXSGameBulletSys* sys);
    int OnHit(ZQXSGameBulletSys* sys, ZQXColideResultObj* hit);
    int OnOut(ZQXSGameBulletSys* sys);
    // Hit sparks, then "onBulletGnd"; the bullet flies on. 0.
    int OnGnd(ZQXSGameBulletSys* sys);
    // The identifier scripts see.
    int ScriptID() const;

    int GetSparkPos(ZQXFXVECTOR& pos) override;
    int GetSparkDit(int xStart, int xEnd, int zStart, int zEnd, ZQXFXVECTOR& dir, int& seed) override;
    int ApplySparkSpeed(ZQXFXVECTOR& speed, int factor) override;

private:
    int Homing(ZQXSGameBulletSys* sys, ZQXFXVECTOR& p);
    // 1 when the flight ended (hit or out).
    int Fly(int group, ZQXSGameBulletSys* sys, ZQXFXVECTOR& p);
    void Orient(ZQXSGameBulletSys* sys, const ZQXFXVECTOR& p);
};

// Homing steering shared by both kinds: the unit direction of d (target
// minus bullet) after pre-scaling it into 1/128 .. 100.0 (Manhattan). 0
// when d gives none (zero, or too small for its squares to register): the
// bullet then counts as at its target.
int zqxBulletSteerDir(ZQXFXVECTOR d, ZQXFXVECTOR& dir);
// One step of the homing rules both kinds share: the life rule (a
// must-hit bullet keeps its life while its target lives), then the reach
// test, whose target takes the type's damage. kHomeSteer leaves in want the
// velocity to steer toward: the unit direction at the type's speed.
enum { kHomeSteer = 0, kHomeOut = 1, kHomeReached = 2 };
class ZQXSGameBulletType;
int zqxBulletHome(const ZQXSGameBulletType* t, ZQXSGameUnit* target, int& life, const ZQXFXVECTOR& pos,
                  ZQXFXVECTOR& want);
// The homing step of either kind of bullet at pos: ends its flight through
// its own OnOut or OnHit (false), or gives the velocity it wants (true).
template <class Bullet>
bool zqxBulletHomeStep(Bullet& b, ZQXSGameBulletSys* sys, const ZQXSGameBulletType* t, const ZQXFXVECTOR& pos,
                       ZQXFXVECTOR& want) {
    switch (zqxBulletHome(t, b.lpTarget, b.iLife, pos, want)) {
    case kHomeOut:
        b.OnOut(sys);
        return false;
    case kHomeReached:
        b.OnHit(sys, b.lpTarget);
        return false;
    }
    return true;
}
// v normalised with the bisection root; 0 (v untouched) for a root of 0.
int zqxBulletNormalize(ZQXFXVECTOR& v);

// A pool of bullet records numbered in the order made. The first fill puts
// records on the free list in number order; when it runs dry it grows by
// n + max(n / 2, 10), the new records at the head; freed records go to the
// tail, so the one freed longest ago is reused first.
template <class R> class ZQXSGameBulletStore : public ZQXTLinkStore<ZQXTLink<R>> {
public:
    using Link = ZQXTLink<R>;
    using Base = ZQXTLinkStore<Link>;

    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            void* block = ZQXMem::ReallocOrDie(nullptr, static_cast<int64_t>(sizeof(Link)));
            Link* link = ::new (block) Link();
            link->iID = Base::iAllItems.Num();
            Base::iAllItems.AddItem(link);
            Base::iFreeItems.Append(link);
        }
    }
    Link* Take() {
        const int before = Base::iAllItems.Num();
        Link* link = Base::GetLink();
        for (int i = before; i < Base::iAllItems.Num(); ++i)
            Base::iAllItems[i]->iID = i;
        return link;
    }
    void Give(Link* link) { Base::PutLink(link); }
    int Size() const { return Base::iAllItems.Num(); }
    // The record numbered n, null outside the store.
    Link* At(int n) { return n >= 0 && n < Size() ? Base::iAllItems[n] : nullptr; }
};
