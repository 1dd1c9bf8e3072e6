#pragma once
#include <cstdint>

// The scrolling state shared by the HUD's list box and menu dock: a row or
// column of n cells of size S (whole pixels) inside an extent E, its scroll
// position in 16.16 (the offset of the first cell from the leading edge),
// and the per-frame follow, coast and snap steps.
struct ZQX3DHudScroller {
    static constexpr int kFollowDone = 257;   // a follow step below this ends the follow
    static constexpr int kMaxSpeed = 655360;  // 10.0 per frame
    static constexpr int kEdgeBrake = 32768;  // 0.5 per frame beyond the ends
    static constexpr int kFriction = 16380;   // per frame inside the range

    enum { kIdle = 0, kFollow = 1, kCoast = 2 };

    int iScroll = 0;  // 1 when the cells do not fit and the list scrolls
    int iShowNum = 0; // visible count
    int iStart = 0;   // 16.16 offset of a list that does not scroll
    int iPos = 0;     // 16.16
    int iMin = 0, iMax = 0;
    int iSpeed = 0;   // 16.16 per frame
    int iMode = kIdle;
    int iTarget = 0;  // 16.16

    // Lays n cells of size cell out in extent (pixels). A short list is
    // placed by align: 0 at the leading edge, 1 centred, 2 at the trailing
    // edge. A cell size of 0 or less shows nothing and never scrolls.
    void Layout(int n, int extent, int cell, int align);
    // A fresh layout, as a description gives one: from the first cell, with
    // the target where the list stands.
    void LayoutFresh(int n, int extent, int cell, int align) {
        iPos = 0;
        Layout(n, extent, cell, align);
        iTarget = iPos;
    }
    // One frame: the follow or coast step, then, while idle with no finger
    // down, the snap to whole cells (snap non-zero) or the spring back
    // inside the range. Nothing while the list does not scroll.
    void Step(int cell, int snap, int fingerDown);
    // A 16.16 value of 64-bit arithmetic, held to the 32-bit range.
    static int ToFixed(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int(v); }
    // A cell size in pixels as 16.16 can hold it (at most 32767 either way).
    static int CellPixels(int v) { return v < -32767 ? -32767 : v > 32767 ? 32767 : v; }
    // The whole-pixel scroll position.
    int PosPixels() const { return iPos >> 16; }

    // Calls f(i) for each of n entries in drawing order: index order, or,
    // with a checked entry c (0 <= c < n), 0 .. c - 1, then n - 1 down to
    // c + 1, then c, so that the checked entry lies on top.
    template <class F> static void EachCheckedLast(int n, int c, F f) {
        if (c < 0 || c >= n) {
            for (int i = 0; i < n; ++i) f(i);
            return;
        }
        for (int i = 0; i < c; ++i) f(i);
        for (int i = n - 1; i > c; --i) f(i);
        f(c);
    }
};
