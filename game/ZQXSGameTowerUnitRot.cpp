// The tower's rotation: tracking and locking a target (mode 0), turning at
// a script speed (mode 1), following a received angle (mode 2), and the
// angle set from a script.
#include <cstdint>
#include <cstdlib>

#include "ZQX3DMath.h"
#include "ZQXFxOps.h"
#include "ZQXMath.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameTowerUnit.h"

namespace {

// cur moves towards tgt by step; within one step it arrives.
int Approach(int cur, int tgt, int64_t step) {
    const int64_t diff = int64_t(tgt) - cur;
    if (step > std::llabs(diff)) return tgt;
    return int(diff > 0 ? cur + step : cur - step);
}

// -v, kept within 32 bits (a script may set the smallest integer).
int Neg(int v) {
    return v == INT32_MIN ? INT32_MAX : -v;
}

} // namespace

void ZQXSGameTowerUnit::ShowAngle() {
    if (iAngleLimit != 0) {
        if (iCurAngle <= Neg(iAngleLimit))
            iCurAngle = Neg(iAngleLimit);
        else if (iCurAngle > iAngleLimit)
            iCurAngle = iAngleLimit;
    }
    if (lpSubNode) lpSubNode->SetAdjustTM(ZQX3DMath::RotateZMatrixA(iCurAngle), 1);
}

int ZQXSGameTowerUnit::SetCurAngle(int a) {
    iCurAngle = zqxGameNormAngle(a) - ZQXMath::kHalfTurn;
    ShowAngle();
    return 0;
}

void ZQXSGameTowerUnit::Turn() {
    iCurAngle = ZQXFx::Sum(iCurAngle, iCurRotSpeed);
    ShowAngle();
}

int ZQXSGameTowerUnit::UpdateRot() {
    if (!lpSubNode) return 0;
    switch (iRotMode) {
    case 0: TrackStep(); break;
    case 1:
        iCurRotSpeed = Approach(iCurRotSpeed, iTgtRotSpeed, iAccRotSpeed);
        Turn();
        break;
    case 2: FollowStep(); break;
    default: break;
    }
    return 0;
}

void ZQXSGameTowerUnit::TrackStep() {
    ZQXFXMATRIX world;
    lpSubNode->GetWorldTM(world);
    iPos = {world.m[12], world.m[13], world.m[14]};
    // Heading before this step's turn. The world X axis carries the scale of
    // the turret node and of everything above it; brought to unit length,
    // the aim threshold (a cosine) means the same on any scale.
    const int len = zqxGameLength(world.m[0], world.m[1], world.m[2]);
    if (len == 0) return; // a node scaled to nothing points nowhere
    const int hx = int(int64_t(world.m[0]) * 65536 / len), hy = int(int64_t(world.m[1]) * 65536 / len);
    // Locked without a target (or never locked): an idle step.
    ZQXSGameUnit* target = iStub.lpTarget;
    if (!target) return;
    ZQXFXVECTOR t;
    target->GetPos(t);
    const int64_t dx = int64_t(t.x) - iPos.x, dy = int64_t(t.y) - iPos.y;
    const int64_t manhattan = std::llabs(dx) + std::llabs(dy);
    if (manhattan < kDeadZone) return;
    if (manhattan > iLockRange) {
        TgtOutOfRange();
        return;
    }
    if (!iLocked) {
        iLocked = 1;
        JSAICallback(EVENT_LOCKED);
    }
    const int64_t s = ((dx * dx) >> 16) + ((dy * dy) >> 16);
    const int64_t r = zqxGameSqrt64(s);
    // Too near to tell a direction: an idle step.
    if (r == 0) return;
    const int ux = int(dx * 65536 / r), uy = int(dy * 65536 / r);
    const int dot = ZQXMath::FxMul(ux, hx) + ZQXMath::FxMul(uy, hy);
    if (dot >= iAimedAngle) {
        iTgtRotSpeed = 0;
        if (!iAimed) {
            iAimed = 1;
            JSAICallback(EVENT_AIMED);
        }
    } else {
        const int cross = ZQXMath::FxMul(ux, hy) - ZQXMath::FxMul(uy, hx);
        iTgtRotSpeed = cross > 0 ? Neg(iMaxRotSpeed) : iMaxRotSpeed;
        if (iAimed) {
            iAimed = 0;
            JSAICallback(EVENT_AIMLOST);
        }
    }
    // Braking is four times as strong as speeding up.
    const int64_t step = iTgtRotSpeed == 0 ? 4 * int64_t(iAccRotSpeed) : iAccRotSpeed;
    iCurRotSpeed = Approach(iCurRotSpeed, iTgtRotSpeed, step);
    Turn();
}

void ZQXSGameTowerUnit::FollowStep() {
    iTgtRotAng = zqxGameNormAngle(iTgtRotAng);
    iCurAngle = zqxGameNormAngle(iCurAngle);
    const int d = zqxGameNormAngleDiff(iTgtRotAng - iCurAngle);
    const int max = iMaxRotSpeed;
    if (d < Neg(max) || d > max)
        iCurRotSpeed = d > 0 ? max : Neg(max);
    else
        iCurRotSpeed = d >> 1; // half the rest
    int a = zqxGameNormAngle(ZQXFx::Sum(iCurAngle, iCurRotSpeed));
    if (a > ZQXMath::kHalfTurn) a -= ZQXMath::kFullTurn;
    iCurAngle = a;
    ShowAngle();
}
