// The static unit's answer to collision queries. The shape is a sphere of
// radius size around the position (height 0) or an upright cylinder of
// that radius from the position up to its height; a query radius e
// (flag 4) grows it: the sphere by e, the cylinder's side by e, and above
// the top and below the base by balls of radius e around the centres of
// the caps (not a rounded rim). Squares are 64-bit products shifted right
// by 16; sums are kept in 64 bits so far points cannot wrap around.
#include <cstdlib>

#include "ZQXFxOps.h"
#include "ZQXRef.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameStaticUnit.h"

namespace {

ZQXFXVECTOR Minus(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

int Over(int64_t num, int den) {
    return int(num * 65536 / den);
}

} // namespace

int ZQXSGameStaticUnit::Inside(const ZQXFXVECTOR& d, int e) const {
    const int64_t r = int64_t(iSize) + e;
    if (std::abs(d.x) >= r || std::abs(d.y) >= r) return 0;
    const int64_t r2 = ZQXFx::WideSq(int(r));
    const int64_t flat = ZQXFx::WideSq(d.x) + ZQXFx::WideSq(d.y);
    if (iHeight == 0) return std::abs(d.z) < r && flat + ZQXFx::WideSq(d.z) < r2 ? 1 : 0;
    if (d.z < -e || d.z > int64_t(iHeight) + e || flat >= r2) return 0;
    const int64_t e2 = ZQXFx::WideSq(e);
    if (d.z > iHeight && flat + ZQXFx::WideSq(d.z - iHeight) > e2) return 0;
    if (d.z < 0 && flat + ZQXFx::WideSq(d.z) > e2) return 0;
    return 1;
}

int ZQXSGameStaticUnit::ColideTest(ZQColideChecker* q) {
    if (!q) return 0;
    // Damage and resolvers may run scripts that drop the unit.
    ZQXRef<ZQXSGameStaticUnit> hold = zqxProtect(this);
    const uint32_t kind = q->dwKind;
    const int e = kind & ZQColideChecker::USE_RADIUS ? q->iRadius : 0;
    const ZQXFXVECTOR d1 = Minus(q->iPos1, iPos);
    if (int(kind >> 16) == kClassRange) return RangeDamage(q);
    if (!(kind & ZQColideChecker::TEST_GROUND)) return 0;
    const bool trigger = iColideMode == COLIDE_TRIGGER;
    if (!(kind & ZQColideChecker::TWO_POINTS)) {
        if (!Inside(d1, e)) return 0;
        if (trigger) return TriggerAnswer(q);
        q->lpResult = this;
        if (kind & ZQColideChecker::ANY_HIT) return 1;
        return Resolve(q);
    }
    if (trigger && !(kind & kTriggerSegments)) return 0;
    const bool in1 = Inside(d1, e) != 0;
    const bool in2 = Inside(Minus(q->iPos2, iPos), e) != 0;
    // A cylinder reports a segment leaving it, a sphere one entering it.
    const bool hit = iHeight != 0 ? in1 && !in2 : !in1 && in2;
    if (!hit) return 0;
    if (trigger) return TriggerAnswer(q);
    q->lpResult = this;
    if (kind & ZQColideChecker::ANY_HIT) return 1;
    if (kind & ZQColideChecker::WANT_NORMAL) WriteNormal(q, d1);
    OnSolidSegment(q, d1);
    if (kind & ZQColideChecker::WANT_REFLECT) {
        q->iFactor = iColideFactor;
        const int64_t dot = ((int64_t(q->iNormal.x) * q->iDir.x) >> 16) +
                            ((int64_t(q->iNormal.y) * q->iDir.y) >> 16) + ((int64_t(q->iNormal.z) * q->iDir.z) >> 16);
        q->iReflect = int(2 * dot);
    }
    return Resolve(q);
}

void ZQXSGameStaticUnit::WriteNormal(ZQColideChecker* q, const ZQXFXVECTOR& d1) const {
    const int len = zqxGameLength(d1.x, d1.y, iHeight != 0 ? 0 : d1.z);
    // On the axis no direction is better than another.
    if (len <= 0)
        q->iNormal = {kOne, 0, 0};
    else
        q->iNormal = {Over(d1.x, len), Over(d1.y, len), iHeight != 0 ? 0 : Over(d1.z, len)};
}

int ZQXSGameStaticUnit::Resolve(ZQColideChecker* q) {
    if (q->lpResolver) q->lpResolver->OnColideResolve(q);
    // The resolver may have changed the query's class.
    if (int(q->dwKind >> 16) == kClassHit) TakeDamage(q->iClassIn[1], q->iClassIn[0]);
    return 1;
}

int ZQXSGameStaticUnit::TriggerAnswer(ZQColideChecker* q) {
    if (q->lpResolver) {
        q->iClassIn[0] = iUnitID;
        q->lpResolver->OnColideResolve(q);
    }
    return 1;
}

int ZQXSGameStaticUnit::RangeDamage(ZQColideChecker* q) {
    if (iColideMode == COLIDE_TRIGGER) return 0;
    const int e = q->dwKind & ZQColideChecker::USE_RADIUS ? q->iRadius : 0;
    const ZQXFXVECTOR d = Minus(q->iPos1, iPos);
    if (!Inside(d, e)) return 0;
    const int64_t flat = ZQXFx::WideSq(d.x) + ZQXFx::WideSq(d.y);
    // The fall-off: 1.0 at the centre (the axis), 0 at the sphere's grown
    // radius (the cylinder's bare size, so its grown band gives less than 0).
    int64_t full, left;
    if (iHeight == 0) {
        full = ZQXFx::WideSq(iSize + e);
        left = full - flat - ZQXFx::WideSq(d.z);
    } else {
        full = ZQXFx::WideSq(iSize);
        left = full - flat;
    }
    // A shape too small to measure takes no damage.
    if (full <= 0) return 0;
    const int64_t share = left * 65536 / full;
    TakeDamage(q->iClassIn[1], int((share * q->iClassIn[0]) >> 16));
    return 1;
}
