#pragma once
#include <cstdint>

#include "ZQX3DHudIconItem.h"

// An icon on a mini-map at the map position of a world point: the mark's
// own position, or with an anchor node a point in the node's frame
// ("offset_local") plus a world offset ("offset_world"). Drawn only under a
// ZQX3DHudMap, at the size it is given (no distance scaling); it can blink
// after SetFX and flashes like other items. Factory type "map_mark"; script
// class "ZQXHudIcon".
class ZQX3DHudMapMark : public ZQX3DHudIconItem {
public:
    enum { BLINK = 1 };                 // effect kinds
    static constexpr int kBlinkHalf = 8; // frames on, then off

    int iMarkMode = 0; // 0 drawn; 1 ("v") and 2 ("r") placed but not drawn
    ZQXFXVECTOR iLocalOffset = {0, 0, 0};
    ZQXFXVECTOR iWorldOffset = {0, 0, 0};
    int iFXKind = 0, iFXCounter = 0, iFXLength = 0, iFXA = 0, iFXB = 0;
    uint32_t dwFXColor = 0; // ARGB; kept for scripts, not drawn

    static ZQX3DHudMapMark* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudMapMark(ZQXUI3DLayer* layer);

    // Starts effect kind for length updates (kind 1 blinks: 8 updates shown,
    // 8 hidden); rgba is red, green, blue, alpha, each 0 to 255.
    virtual int SetFX(int kind, int length, int a, int b, const int* rgba);
    virtual int GetMode() { return iMarkMode; }

    // The icon's keys, then "mode" (integer or "i", "v", "r"; deleted),
    // "offset_local" and "offset_world" (three numbers each; kept).
    int ApplyFrom(JS::HandleObject description) override;
    // Animation and the effect's frame count.
    int Update() override;
    // Places the mark through its father's Spc2Map; nothing under a father
    // that is not a map, or for a point the map does not show.
    int Render() override;
    // The icon, in mode 0 outside a blink's off phase.
    int Paint() override;
    void Releasei() override { delete this; }
};
