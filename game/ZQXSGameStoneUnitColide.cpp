// The stone unit in collisions: resolving the hits of its own moves
// (stop, bounce or slide, MOVE_COLIDE once per step, trigger codes), its
// answer as an obstacle (a ball is pushed, and exchanges momentum with a
// ball running into it), and the move message it sends as network host.
#include "ZQXDataChannel.h"
#include "ZQXFxOps.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameStoneUnit.h"

namespace {

int Dot(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return ZQXMath::FxMul(a.x, b.x) + ZQXMath::FxMul(a.y, b.y) + ZQXMath::FxMul(a.z, b.z);
}

} // namespace

// ---- The unit's own hits ----

int ZQXSGameStoneUnit::OnColideResolve(ZQColideChecker* q) {
    if (q != &iMoveQuery) return 0;
    // Collision reports run "onMoveEvent", which may drop the unit.
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this);
    if (q->dwKind & kTriggerSegments) {
        // The event test: collect what a trigger or an area wrote.
        if (q->iClassIn[0] != 0 && lpEnv) lpEnv->iMoveEvents.AddItem(q->iClassIn[0]);
        q->iClassIn[0] = 0;
        return 0;
    }
    if (!iBall) {
        SetSpeed({0, 0, 0});
        q->iPos2 = q->iPos1;
    } else {
        const ZQXFXVECTOR v = iSpeed;
        const ZQXFXVECTOR n = q->iNormal;
        ZQXFXVECTOR w;
        if (iBounce == 0 || q->iMoveWord == 0) {
            // Slide: what runs along the surface stays.
            const int along = Dot(v, n);
            w = {v.x - ZQXMath::FxMul(along, n.x), v.y - ZQXMath::FxMul(along, n.y),
                 v.z - ZQXMath::FxMul(along, n.z)};
        } else {
            const int k = q->iReflect;
            const int e = ZQXMath::FxMul(iColideFactor, q->iFactor);
            w = {ZQXMath::FxMul(v.x - ZQXMath::FxMul(k, n.x), e),
                 ZQXMath::FxMul(v.y - ZQXMath::FxMul(k, n.y), e),
                 ZQXMath::FxMul(v.z - ZQXMath::FxMul(k, n.z), e)};
        }
        if (iRot2Speed != 0)
            w = {w.x + ZQXMath::FxMul(v.x, iRot2Speed), w.y + ZQXMath::FxMul(v.y, iRot2Speed),
                 w.z + ZQXMath::FxMul(v.z, iRot2Speed)};
        if (iLockZ) w.z = 0;
        SetSpeed(w);
        q->iPos2 = {q->iPos1.x + ZQXMath::FxMul(iSpeed.x, iSegFraction),
                    q->iPos1.y + ZQXMath::FxMul(iSpeed.y, iSegFraction),
                    q->iPos1.z + ZQXMath::FxMul(iSpeed.z, iSegFraction)};
    }
    q->iDir = iSpeed;
    q->iSpeedValue = iSpeedValue;
    if (iColideReported) return 0;
    iColideReported = 1;
    if (iMoveCallbacks & MOVE_COLIDE) {
        if (ZQXColideResultObj* hit = q->lpResult) {
            // A ground is no unit: it has no identifier to report.
            auto* unit = dynamic_cast<ZQX3DGameUnit*>(hit);
            MoveCallback(MOVE_COLIDE, hit->GetColideResultJSObj(), nullptr, unit ? unit->iUnitID : 0);
        } else {
            MoveCallback(MOVE_COLIDE, nullptr, nullptr, q->iClassIn[0]);
        }
    }
    return 0;
}

// ---- As an obstacle ----

void ZQXSGameStoneUnit::MassTerms(int massA, int& qB, int& qA) const {
    const int64_t sum = int64_t(massA) + iMess;
    // Masses that cancel exchange nothing.
    if (sum == 0) {
        qB = qA = 0;
        return;
    }
    qB = zqxGameSaturate((2 * int64_t(massA) * 65536) / sum);
    qA = zqxGameSaturate((2 * int64_t(iMess) * 65536) / sum);
}

void ZQXSGameStoneUnit::OnSolidSegment(ZQColideChecker* q, const ZQXFXVECTOR& d1) {
    if (!iBall) return;
    if (!(q->dwKind & ZQColideChecker::WANT_NORMAL)) WriteNormal(q, d1);
    int qB, qA;
    MassTerms(q->iMess, qB, qA);
    if (qB == 0) return;
    const ZQXFXVECTOR& n = q->iNormal;
    const ZQXFXVECTOR rel = {q->iDir.x - iSpeed.x, q->iDir.y - iSpeed.y, q->iDir.z - iSpeed.z};
    const int j = ZQXMath::FxMul(Dot(rel, n), qB);
    SetSpeed({iSpeed.x + ZQXMath::FxMul(iColideFactor, ZQXMath::FxMul(j, n.x)),
              iSpeed.y + ZQXMath::FxMul(iColideFactor, ZQXMath::FxMul(j, n.y)),
              iSpeed.z + ZQXMath::FxMul(iColideFactor, ZQXMath::FxMul(j, n.z))});
}

int ZQXSGameStoneUnit::ColideTest(ZQColideChecker* q) {
    if (!q || !iBall) return ZQXSGameStaticUnit::ColideTest(q);
    const uint32_t kind = q->dwKind;
    const uint32_t ballKind =
        ZQColideChecker::WANT_REFLECT | ZQColideChecker::TWO_POINTS | ZQColideChecker::TEST_GROUND;
    if (int(kind >> 16) != kClassRange && (kind & ballKind) == ballKind) return BallAnswer(q);
    return ZQXSGameStaticUnit::ColideTest(q);
}

int ZQXSGameStoneUnit::BallAnswer(ZQColideChecker* q) {
    const uint32_t kind = q->dwKind;
    const int64_t R = int64_t(iSize) + (kind & ZQColideChecker::USE_RADIUS ? q->iRadius : 0);
    const ZQXFXVECTOR b = {q->iPos2.x - iPos.x, q->iPos2.y - iPos.y, q->iPos2.z - iPos.z};
    auto within = [R](int c) { return (c < 0 ? -int64_t(c) : int64_t(c)) < R; };
    // Most balls a query meets are far away: reject them before holding a
    // reference (only the answer below calls out, into resolvers and scripts).
    if (!within(b.x) || !within(b.y) || !within(b.z)) return 0;
    // Damage and resolvers may run scripts that drop the unit.
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this);
    const int r = kind & kAskerFactor ? q->iAskFactor : kOne;
    // Only a moving ball runs into one at rest; anything else meets a sphere.
    if (iSpeedValue != 0 || q->iSpeedValue == 0) return ZQXSGameStaticUnit::ColideTest(q);
    const int64_t R2 = (R * R) >> 16;
    auto dist2 = [this](const ZQXFXVECTOR& p) {
        return ZQXFx::WideSq(p.x - iPos.x) + ZQXFx::WideSq(p.y - iPos.y) + ZQXFx::WideSq(p.z - iPos.z);
    };
    if (dist2(q->iPos1) < R2 || dist2(q->iPos2) >= R2) return 0;
    if (iColideMode == COLIDE_TRIGGER) return kind & kTriggerSegments ? TriggerAnswer(q) : 0;
    q->lpResult = this;
    if (kind & ZQColideChecker::ANY_HIT) return 1;
    // The contact: two halvings between the outside start and the inside end.
    ZQXFXVECTOR lo = q->iPos1, hi = q->iPos2, p = lo;
    bool exact = false;
    for (int i = 0; i < 2 && !exact; ++i) {
        const ZQXFXVECTOR mid = {lo.x + ((hi.x - lo.x) >> 1), lo.y + ((hi.y - lo.y) >> 1),
                                 lo.z + ((hi.z - lo.z) >> 1)};
        const int64_t d2 = dist2(mid);
        if (d2 == R2) {
            p = mid;
            exact = true;
        } else if (d2 > R2) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (!exact) p = lo;
    const ZQXFXVECTOR rel = {p.x - iPos.x, p.y - iPos.y, p.z - iPos.z};
    const int len = zqxGameLength(rel.x, rel.y, rel.z);
    const ZQXFXVECTOR n =
        len > 0 ? ZQXFXVECTOR{int(int64_t(rel.x) * 65536 / len), int(int64_t(rel.y) * 65536 / len),
                              int(int64_t(rel.z) * 65536 / len)}
                : ZQXFXVECTOR{kOne, 0, 0};
    const int d = Dot({q->iDir.x - iSpeed.x, q->iDir.y - iSpeed.y, q->iDir.z - iSpeed.z}, n);
    int qB, qA;
    MassTerms(q->iMess, qB, qA);
    const int j = ZQXMath::FxMul(d, qB);
    const int scale = ZQXMath::FxMul(iColideFactor, r);
    SetSpeed({iSpeed.x + ZQXMath::FxMul(scale, ZQXMath::FxMul(j, n.x)),
              iSpeed.y + ZQXMath::FxMul(scale, ZQXMath::FxMul(j, n.y)),
              iSpeed.z + ZQXMath::FxMul(scale, ZQXMath::FxMul(j, n.z))});
    q->iNormal = n;
    q->iReflect = ZQXMath::FxMul(d, qA);
    q->iFactor = iColideFactor;
    if (q->lpResolver) q->lpResolver->OnColideResolve(q);
    if (int(kind >> 16) == 1 && (iMoveCallbacks & MOVE_COLIDE))
        JSMoveCallback(MOVE_COLIDE, q->lpAsker, nullptr, q->lpAsker ? q->lpAsker->iUnitID : 0);
    return 1;
}

// ---- Network ----

int ZQXSGameStoneUnit::UpdateNetwork() {
    ZQXDataChannel* channel = lpEnv ? lpEnv->lpChannel : nullptr;
    if (!IsNetworkHost() || !channel || !iDCSync) return 0;
    if (++iDCSyncCount <= iDCSyncGap) return 0;
    if (channel->IsConnected()) {
        for (int v : {6, kMsgMove, iUnitID, iPos.x, iPos.y, iPos.z, iMoveDit, iSpeedValue, iHeadDit})
            channel->PackInt(v);
        channel->Send();
    }
    iDCSyncCount = 0;
    return 0;
}
