// A point bullet's beam and homing steps, its hit and its end (its step
// and plain flight lie with the system's step pass).
#include "ZQXSGameBullet.h"

#include <climits>
#include <cstdlib>

#include "ZQX3DParticleSys.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnit.h"

namespace {

using M = ZQX3DMath;

// Steers and ends bullets that fly without a model. The step pass picks beam, homing or plain
// flight; a step that returns 1 has already reported its end through OnHit or OnOut, and the pass
// then removes the record. The free functions hold the 16.16 vector arithmetic and the target
// chase, written on plain references so that mesh bullets share them. The last three methods give
// the spark system a position, direction and speed.
int64_t Manhattan(const ZQXFXVECTOR& d) {
    return std::llabs(int64_t(d.x)) + std::llabs(int64_t(d.y)) + std::llabs(int64_t(d.z));
}

} // namespace

int zqxBulletNormalize(ZQXFXVECTOR& v) {
    // Each square is shifted back to 16.16 before the sum, so components all below 256 in size sum
    // to 0 and v is refused unchanged.
    const int64_t s =
        ((int64_t(v.x) * v.x) >> 16) + ((int64_t(v.y) * v.y) >> 16) + ((int64_t(v.z) * v.z) >> 16);
    // The sum passes INT_MAX at lengths above about 181.0, hence the wide root.
    const int64_t root = s > INT_MAX ? M::SqrtBisectWide(s) : zqxGameSqrt(int(s));
    // Never divide by a root of 0.
    if (root <= 0) return 0;
    v = {int(int64_t(v.x) * 65536 / root), int(int64_t(v.y) * 65536 / root), int(int64_t(v.z) * 65536 / root)};
    return 1;
}

int zqxBulletSteerDir(ZQXFXVECTOR d, ZQXFXVECTOR& dir) {
    // A zero offset would never grow by the scaling below.
    if (d.x == 0 && d.y == 0 && d.z == 0) return 0;
    while (Manhattan(d) > 6553600)
        d = {d.x >> 2, d.y >> 2, d.z >> 2};
    // (1, 0, 0) would square to 0; five rounds make it (1024, 0, 0), which survives the shift.
    while (Manhattan(d) < 512)
        d = {d.x * 4, d.y * 4, d.z * 4};
    if (!zqxBulletNormalize(d)) return 0;
    dir = d;
    return 1;
}

int zqxBulletHome(const ZQXSGameBulletType* t, ZQXSGameUnit* target, int& life, const ZQXFXVECTOR& pos,
                  ZQXFXVECTOR& want) {
    const bool gone = target->iState == 4 || target->IsDead();
    // A MUSTHIT bullet spends no life while its target lives. Others starting with life 2 may
    // steer at 2, 1 and 0 and go out on the fourth call.
    if (!(t && (t->iFlags & ZQXSGameBulletType::MUSTHIT) && !gone)) {
        const int before = life--;
        if (before < 0 || gone || !t) return kHomeOut;
    }
    const ZQXFXVECTOR d = zqxBltSub(target->iPos, pos);
    ZQXFXVECTOR dir;
    // An offset that yields no direction counts as arrival, so want is set only for kHomeSteer.
    if (Manhattan(d) < int64_t(t->iColideSize) + target->iSize || !zqxBulletSteerDir(d, dir)) {
        target->TakeDamage(t->iDmgMask, t->iMinDmg);
        return kHomeReached;
    }
    want = {ZQXMath::FxMul(dir.x, t->iSpeed), ZQXMath::FxMul(dir.y, t->iSpeed), ZQXMath::FxMul(dir.z, t->iSpeed)};
    return kHomeSteer;
}

int ZQXSGameBullet::Beam(ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType& t = *sys->TypeAt(iType);
    const int before = iLife--;
    if (before < 0 || lpTarget->IsDead() || lpOwner->IsDead()) {
        OnOut(sys);
        return 1;
    }
    // Half the damage at the first step, half when half the life is left.
    if (before == t.iLife) lpTarget->TakeDamage(t.iDmgMask, t.iMinDmg >> 1);
    // With a type life of 10 this half falls on the fifth step, when life reaches 5.
    if (iLife == t.iLife >> 1) lpTarget->TakeDamage(t.iDmgMask, t.iMinDmg >> 1);
    return 0;
}

int ZQXSGameBullet::Homing(ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    ZQXFXVECTOR want;
    if (!zqxBulletHomeStep(*this, sys, t, iPos, want)) return 1;
    int factor = t->iAccf;
    if (iSteerEase) {
        // The factor itself eases from 0 toward iAccf: with iAccf 65536 and iSteerEase 32768 it
        // runs 32768, 49152 and so on.
        iSteer = zqxBltAdd(iSteer, ZQXMath::FxMul(zqxBltSub(t->iAccf, iSteer), iSteerEase));
        factor = iSteer;
    }
    iSpeed = zqxBltEase(iSpeed, want, factor);
    iPos = zqxBltAdd(iPos, iSpeed);
    return 0;
}

int ZQXSGameBullet::OnHit(ZQXSGameBulletSys* sys, ZQXColideResultObj* hit) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    if (!t) return 0;
    sys->FireSparks(t->iHitSparks, this);
    if (t->iFlags & ZQXSGameBulletType::HITCALLBACK) sys->CallOwner(lpOwner, "onBulletHit", iID, hit, 1);
    return 0;
}

int ZQXSGameBullet::OnOut(ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    if (!t) return 0;
    sys->FireSparks(t->iDieSparks, this);
    if (t->iFlags & ZQXSGameBulletType::DIECALLBACK) sys->CallOwner(lpOwner, "onBulletOut", iID, nullptr, 0);
    return 0;
}

// The incoming pos is an offset, and the bullet's position is added to it.
int ZQXSGameBullet::GetSparkPos(ZQXFXVECTOR& pos) {
    pos = zqxBltAdd(pos, iPos);
    return 0;
}

int ZQXSGameBullet::GetSparkDit(int, int, int, int, ZQXFXVECTOR& dir, int& seed) {
    // Anywhere on the sphere: the angle ranges do not apply to bullets.
    const int a = (ZQXMath::Rand(seed) % 255) * 2;
    const int b = (ZQXMath::Rand(seed) % 255) * 4;
    dir = {ZQXMath::FxMul(ZQXMath::QCos(b), ZQXMath::QCos(a)), ZQXMath::FxMul(ZQXMath::QCos(b), ZQXMath::QSin(a)),
           ZQXMath::QSin(b)};
    return 0;
}

// The incoming speed is overwritten, not added to.
int ZQXSGameBullet::ApplySparkSpeed(ZQXFXVECTOR& speed, int factor) {
    speed = {ZQXMath::FxMul(iSpeed.x, factor), ZQXMath::FxMul(iSpeed.y, factor), ZQXMath::FxMul(iSpeed.z, factor)};
    return 0;
}
