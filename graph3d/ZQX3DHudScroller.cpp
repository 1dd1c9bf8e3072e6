/*
 * Works out how a row of cells scrolls. Layout sets the range iMin..iMax in 16.16 pixels, and Step
 * then moves iPos once per update by mode: following a target, coasting to a stop, or settling
 * when idle.
 */
#include "ZQX3DHudScroller.h"
#include "ZQXFxOps.h"

#include <cstdint>

namespace {

// Floor division, so that negative positions round like positive ones.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // At -130 pixels with 100 pixel cells, adding half a cell gives -80; the floor is -1 and snaps
    // to -100, where plain division would give 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void ZQX3DHudScroller::Layout(int n, int extent, int cell, int align) {
    if (cell <= 0) {
        // No cell size: nothing is visible and nothing scrolls.
        iScroll = 0;
        iShowNum = 0;
        iStart = iPos = iMin = iMax = 0;
        iSpeed = 0;
        iMode = kIdle;
        return;
    }
    const int visible = extent / cell;
    if (n > visible) {
        iScroll = 1;
        iShowNum = visible;
        iStart = 0;
        iSpeed = 0;
        // 16.16 reaches 32767 pixels: a longer list scrolls as far as that.
        const int64_t min = (int64_t(extent) - int64_t(n) * cell) * 65536;
        iMin = min < INT32_MIN ? INT32_MIN : int(min);
        iMax = 0;
        iPos = ZQXFx::Clamp(iPos, iMin, iMax);
        return;
    }
    iScroll = 0;
    iShowNum = n;
    const int rest = extent - n * cell;
    const int offset = align == 0 ? 0 : align == 1 ? rest / 2 : rest;
    iStart = iPos = offset * 65536;
    iMin = iMax = 0;
}

void ZQX3DHudScroller::Step(int cell, int snap, int fingerDown) {
    if (!iScroll) return;
    if (iMode == kFollow) {
        int64_t t = iTarget;
        // A target past an end moves a quarter as far.
        if (t > iMax) t = iMax + (t - iMax) / 4;
        if (t < iMin) t = iMin + (t - iMin) / 4;
        // An eighth of the way each step, ending with a jump once the step is small.
        const int64_t step = (t - iPos) / 8;
        if (step > -kFollowDone && step < kFollowDone) {
            iPos = int(t);
            iSpeed = 0;
            iMode = kIdle;
        } else {
            iPos += int(step);
            iSpeed = int(step);
        }
    } else if (iMode == kCoast) {
        iPos = ToFixed(int64_t(iPos) + iSpeed);
        iSpeed = ZQXFx::Clamp(iSpeed, -kMaxSpeed, kMaxSpeed);
        // Braking is different past an end of the range.
        const int brake = (iPos > iMax || iPos < iMin) ? kEdgeBrake : kFriction;
        if (iSpeed >= -brake && iSpeed <= brake) {
            iSpeed = 0;
            iMode = kIdle;
        } else {
            iSpeed += iSpeed > 0 ? -brake : brake;
        }
    }
    // Settling waits until motion has ended and the finger is up.
    if (iMode != kIdle || fingerDown || cell <= 0) return;
    if (snap) {
        const int64_t unit = int64_t(cell) * 65536;
        const int64_t nearest = FloorDiv(int64_t(iPos) + unit / 2, unit) * unit;
        iTarget = ZQXFx::Clamp(ToFixed(nearest), iMin, iMax);
        iMode = kFollow;
    } else if (iPos > iMax || iPos < iMin) {
        iTarget = iPos > iMax ? iMax : iMin;
        iMode = kFollow;
    }
}
