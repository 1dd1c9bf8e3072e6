#pragma once
#include <climits>
#include <cstdint>

class ZQX3DQPatch;

// The terrain's level-of-detail render data: the hot cell the mesh is
// refined around and the view distances (in cells) that choose how fine
// each block is drawn.
class ZQX3DQTerrainRData {
public:
    ZQX3DQPatch* lpPatch;
    int iHotX = 0, iHotY = 0; // cells, not wrapped
    int iViewClip = 0, iViewMax = 0, iViewMin = 0;
    int iViewMax2 = 0, iViewMin2 = 0, iViewClip2 = 0;
    int iGenCount = 0; // rebuilds so far

    explicit ZQX3DQTerrainRData(ZQX3DQPatch* owner) : lpPatch(owner) {}

    // The three distances and their squares (a square beyond the 32-bit
    // range is kept at its largest value: a script may give any distance).
    void SetViewDist(int viewMin, int viewMax, int viewClip) {
        iViewMin = viewMin;
        iViewMax = viewMax;
        iViewClip = viewClip;
        iViewMin2 = Square(viewMin);
        iViewMax2 = Square(viewMax);
        iViewClip2 = Square(viewClip);
    }
    static int Square(int d) {
        const int64_t s = int64_t(d) * d;
        return s > INT_MAX ? INT_MAX : int(s);
    }
};
