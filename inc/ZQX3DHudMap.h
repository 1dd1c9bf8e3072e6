#pragma once
#include "ZQX3DHudItem.h"

// A mini-map: turns world positions into pixels of a small map drawn in the
// HUD. It draws nothing itself; its children, the map marks, project their
// world points through Spc2Map and draw themselves there. The map follows
// its anchor node (turning with it when "rot" is on) or, without one, is
// centred on its own position. Factory type "map"; script class
// "ZQX3DHudItem".
class ZQX3DHudMap : public ZQX3DHudItem {
public:
    enum Mode { BOX = 0, CIRCLE = 1, RING = 2 };

    int iMode = BOX;   // any other value is taken as a box
    int iEdgeMark = 0; // non-zero: points off a circle map go on its rim
    int iRotate = 0;   // non-zero: the map turns with the anchor node
    int iW = 0, iH = 0; // 16.16
    int iZoom = 0;      // world-to-map scale, 16.16
    int iEdgeSize = 0;  // distance of the rim outside the circle, 16.16
    ZQXFXMATRIX iMapTM = ZQX3DMath::IdentityMatrix(); // world to map, rebuilt by Update

    static ZQX3DHudMap* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudMap(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) {}

    virtual int GetMode() { return iMode; }
    // v: a world position in, the position in map pixels from the map's
    // top-left corner out. Non-zero when the point is to be drawn. Squares
    // and roots are formed in 64 bits; a point without a direction (at the
    // centre) stays at the centre of a circle and is not drawn on a ring.
    virtual int Spc2Map(ZQXFXVECTOR& v);
    virtual int GetZoom() { return iZoom; }
    virtual int SetZoom(int zoom); // used from the next Update on

    // "mode" (integer or "b", "c", "r"), "w", "h", "rot", "edge_mark",
    // "zoom", "edge_size"; the keys stay in the description.
    int ApplyFrom(JS::HandleObject description) override;
    // Animation, the map matrix, then the children.
    int Update() override;
    // The children at the map's position, under its fade; no anchor
    // projection and no adjusters.
    int Render() override;
    int Paint() override { return 0; }
    void Releasei() override { delete this; }

private:
    void BuildMapTM();
};
