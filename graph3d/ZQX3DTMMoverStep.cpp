/*
 * Computes one animation step of a mover and builds its matrix from the result. UpdateValue
 * changes iCurValue according to iMode, and UpdateTM turns the value into a rotation, scale or
 * translation. The order at the end of an animation matters: value and iMode first, then the
 * matrix, then the callback, so a handler sees the final state and a new animation it starts is
 * not wiped out.
 */
#include <cstdint>
#include <cstdlib>

#include "ZQX3DTMAdjuster.h"
#include "ZQXMath.h"

namespace {

int* Comps(ZQXFXVECTOR& v) {
    // Indexing from x needs x, y and z to be consecutive ints in ZQXFXVECTOR.
    return &v.x;
}

const int* Comps(const ZQXFXVECTOR& v) {
    return &v.x;
}

// |dx| + |dy| + |dz| of T - C, without overflowing on far targets.
int64_t Distance(const ZQXFXVECTOR& t, const ZQXFXVECTOR& c) {
    return std::llabs(int64_t(t.x) - c.x) + std::llabs(int64_t(t.y) - c.y) + std::llabs(int64_t(t.z) - c.z);
}

// Sums and differences wrap in 32 bits as the fixed-point products do.
int TMMoverStepAdd(int a, int b) {
    return ZQXMath::FxWrap(int64_t(a) + b);
}
int TMMoverStepSub(int a, int b) {
    return ZQXMath::FxWrap(int64_t(a) - b);
}

// C += fx((T - C) * f) per component.
void Approach(ZQXFXVECTOR& c, const ZQXFXVECTOR& t, int f) {
    for (int i = 0; i < 3; ++i)
        Comps(c)[i] =
            TMMoverStepAdd(Comps(c)[i], ZQXMath::FxMul(TMMoverStepSub(Comps(t)[i], Comps(c)[i]), f));
}

} // namespace

int ZQX3DTMMover::Arrive() {
    iCurValue = iTgtValue;
    iMode = 0;
    UpdateTM();
    CheckJSCallback();
    return 0;
}

int ZQX3DTMMover::UpdateValue() {
    ZQXFXVECTOR& c = iCurValue;
    ZQXFXVECTOR& t = iTgtValue;
    switch (iMode) {
    case 1: { // ease towards the target, each step at most F3
        if (Distance(t, c) <= iFactors[2]) return Arrive();
        for (int i = 0; i < 3; ++i) {
            // iFactors[0] is the share of the gap taken per step and iFactors[3] the cap: a gap of
            // 65536 with a factor of 16384 gives a step of 16384, or 8192 if that is the cap.
            int s = ZQXMath::FxMul(TMMoverStepSub(Comps(t)[i], Comps(c)[i]), iFactors[0]);
            if (s > 0)
                s = s < iFactors[3] ? s : iFactors[3];
            else if (s < 0)
                s = s > -iFactors[3] ? s : -iFactors[3];
            else
                s = Comps(t)[i] > Comps(c)[i] ? 1 : -1;
            Comps(c)[i] = TMMoverStepAdd(Comps(c)[i], s);
        }
        break;
    }
    case 2: { // constant velocity: the target is the increment
        bool ended = false;
        // A step count of 0 runs without end.
        if (iStepNum != 0 && ++iStepCount >= iStepNum) {
            iMode = 0;
            ended = true;
        }
        for (int i = 0; i < 3; ++i) {
            int& v = Comps(c)[i];
            v = TMMoverStepAdd(v, Comps(t)[i]);
            // The minimum is applied last, so it wins if the two limits cross.
            if (iMaxLimitFlag && v > Comps(iMaxLimit)[i]) v = Comps(iMaxLimit)[i];
            if (iMinLimitFlag && v < Comps(iMinLimit)[i]) v = Comps(iMinLimit)[i];
        }
        UpdateTM();
        if (ended) CheckJSCallback();
        return 0;
    }
    case 3: // linear in n steps
        // A step count of 0 or 1 arrives at once, so the division below has a divisor of at least
        // 2. From 0 to 1000 in 4 steps gives 250, 500, 750, then the target.
        if (++iStepCount >= iStepNum) return Arrive();
        for (int i = 0; i < 3; ++i) {
            const int s = Comps(iStartValue)[i];
            Comps(c)[i] =
                TMMoverStepAdd(s, static_cast<int>((int64_t(Comps(t)[i]) - s) * iStepCount / iStepNum));
        }
        break;
    case 4: { // decaying shake about 0 (1.0 for scale)
        ++iStepCount;
        int amp = 65536;
        if (iStepNum > 0) {
            if (iStepCount >= iStepNum) return Arrive();
            // Falls step by step towards 0: step 1 of 4 gives 192 << 8, which is 49152 or 0.75.
            amp = (((iStepNum - iStepCount) << 8) / iStepNum) << 8;
        }
        for (int i = 0; i < 3; ++i) {
            const int r = ZQXMath::Rand(iRandSeed) & 255;
            // Maps the byte to -65024 up to 65536, roughly -1.0 to 1.0; iMaxLimit is then the
            // strength of the shake, whatever its flag says.
            const int u = 65536 - (r << 9);
            const int w = ZQXMath::FxMul(ZQXMath::FxMul(u, amp), Comps(iMaxLimit)[i]);
            if (iKind == kMove || iKind == kRotate)
                Comps(c)[i] = w;
            else if (iKind == kScale)
                Comps(c)[i] = TMMoverStepAdd(65536, w);
        }
        break;
    }
    case 5: // go to the target, then return to rest
        if (Distance(t, c) > iFactors[2]) {
            // iStepCount is the phase here: 0 on the way out with iFactors[0], 1 on the way back
            // with iFactors[1].
            Approach(c, t, iFactors[iStepCount ? 1 : 0]);
            break;
        }
        c = t;
        if (iStepCount == 1) {
            iMode = 0;
            UpdateTM();
            CheckJSCallback();
            return 0;
        }
        iStepCount = 1;
        if (iKind == kMove || iKind == kRotate)
            t = {0, 0, 0};
        else if (iKind == kScale)
            t = {65536, 65536, 65536};
        break;
    case 6: // bounce: each arrival sends it back a quarter of the way
        if (Distance(t, c) > iFactors[2]) {
            Approach(c, t, iFactors[iStepCount ? 1 : 0]);
            break;
        }
        c = t;
        if (iKind == kMove || iKind == kRotate) {
            // A target of 4000 becomes -1000 and then 250, so the swings alternate around 0.
            for (int i = 0; i < 3; ++i)
                Comps(t)[i] = -(Comps(t)[i] >> 2);
        } else if (iKind == kScale) {
            t.x = (TMMoverStepSub(65536, t.x) >> 2) + 65536;
        }
        iStepCount = 1;
        if (Distance(t, {0, 0, 0}) <= iFactors[2]) {
            iMode = 0;
            UpdateTM();
            CheckJSCallback();
            return 0;
        }
        break;
    default:
        break;
    }
    UpdateTM();
    return 0;
}

int ZQX3DTMMover::UpdateTM() {
    // A copy, so the filter shapes the matrix and leaves iCurValue as it is.
    ZQXFXVECTOR v = iCurValue;
    if (iFilter == 1) {
        for (int i = 0; i < 3; ++i) {
            int& x = Comps(v)[i];
            const int lo = Comps(iMinLimit)[i];
            // Sine plus 1.0, halved, lies in 0 to 1.0 and is spread over min to max: limits 0 and
            // 1000 with a sine of 0.5 give 750.
            if (x != 0)
                x = ZQXMath::FxMul((ZQXMath::SinA(x) + 65536) >> 1, TMMoverStepSub(Comps(iMaxLimit)[i], lo));
            x = TMMoverStepAdd(x, lo);
        }
    }
    switch (iKind) {
    case kRotate:
        // The rotations are applied onto iTM one after another, so it must start as identity, and
        // their order affects the result.
        ZQX3DMath::IdentityMatrix(iTM);
        if (v.x) ZQX3DMath::RotXRA(v.x, iTM);
        if (v.y) ZQX3DMath::RotYLA(v.y, iTM);
        if (v.z) ZQX3DMath::RotZLA(v.z, iTM);
        break;
    case kScale:
        ZQX3DMath::ScaleMatrix(iTM, v.x, v.y, v.z);
        break;
    case kMove:
        // Just the translation is written; the rest of iTM keeps what Reset or SetTM left.
        iTM.m[12] = v.x;
        iTM.m[13] = v.y;
        iTM.m[14] = v.z;
        break;
    default:
        break;
    }
    return 0;
}
