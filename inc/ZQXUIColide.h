#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQXItemChain.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"

class ZQXGenUIEnv;
class ZQXUIItem;
class ZQXUIAniStubItem;
class ZQXColideItemStub;

// One step of a moving tween against the collision participants: filled on
// the mover's stack, clipped by every stop, read back by the mover. Boxes
// are in screen pixels; the item positions are relative to its father.
struct ZQXColideTest {
    ZQXUIAniStubItem* lpMover = nullptr;
    ZQXPoint iItemNewPos; // where the item goes when nothing stops it
    ZQXPoint iItemPos;    // where it stood before the step
    ZQXPoint iItemPos2;   // a second copy of it
    ZQXPoint iOldBox;     // the mover's box before the step
    ZQXPoint iFrom;       // start of the swept segment of the box's corner
    ZQXPoint iTo;         // its end; every stop clips it
    ZQXPoint iNewBox;     // the mover's box after the unobstructed step
    ZQXPoint iBoxSize;    // the mover's box size
    ZQXColideItemStub* lpHit = nullptr; // the last stop or overlap; null when none
    int32_t iHitEvent = 0;
    int32_t iCellX = 0; // tile cell of a tile-map hit
    int32_t iCellY = 0;
    int32_t iHitSide = 0; // 0 left, 1 top, 2 right, 3 bottom (odd: a horizontal edge)
};

// Clips the segment iFrom -> iTo of t, travelled by the top-left corner of
// the mover's box (size t->iBoxSize), at the first edge of the box (pos,
// size) it crosses, among the sides set in sides. inside: the box is a
// container the mover may not leave. Touching is not crossing. 1 when it
// clipped (iTo and iHitSide set), else 0. Tile maps use it for their cells.
int zqxBoxStop(const ZQXPoint& pos, const ZQXPoint& size, ZQXColideTest* t, int inside, int sides);

// A collision participant: a screen box that follows a UI item, filed by
// the animation manager in one of six groups; scripts see it as a
// "UIColide" object. A pooled record of the manager (never deleted while
// the manager lives). Engine thread only.
class ZQXColideItemStub {
public:
    enum : unsigned long {
        STATIC = 1,     // the box stays where it is
        INSIDE = 2,     // a container: movers are kept in
        COLIDEOFF = 4,  // kept, consulted by nothing
        STOPMOVE = 8,   // stops movers (speed 0)
        DEADOUT = 16,   // removed by the manager's next Update
        RESOLVE = 32,   // stops movers, who slide along the edge
        MAPCELL = 64,   // a tile map: its cells decide
        BOUNCE = 128,   // stops movers, who bounce off the edge
    };
    enum { SIDE_LEFT = 1, SIDE_RIGHT = 2, SIDE_TOP = 4, SIDE_BOTTOM = 8 };
    // Class id (low word) of the tile map item, whose cells answer for a
    // MAPCELL participant.
    enum { kTileMapClass = 4 };

    unsigned long dwFlags = 0;
    ZQXPoint iBoxPos;
    ZQXPoint iBoxOffset; // from the item's client origin
    ZQXPoint iBoxSize;
    int32_t iGroup = 0;
    int32_t iEvent = 0;
    int32_t iSideFlags = 15;
    ZQXUIItem* lpItem = nullptr; // one reference
    int32_t iCountsColide = 0;   // 1 while this record adds one to the item's iHasColide
    ZQXJSRoot iJSObject;         // the "UIColide" object while bound
    ZQXGenUIEnv* lpEnv = nullptr;
    ZQXItemChain<ZQXColideItemStub> iOfItem; // while bound to lpItem

    ZQXColideItemStub() = default;
    ~ZQXColideItemStub() { Free(); }
    ZQXColideItemStub(const ZQXColideItemStub&) = delete;
    ZQXColideItemStub& operator=(const ZQXColideItemStub&) = delete;

    // Binds the record to item (reference and iHasColide raised), its box
    // to the item's place and size, and makes its script object.
    void InitColide(ZQXGenUIEnv* env, ZQXUIItem* item, int group, int event, int flags);
    // Follows the item unless STATIC or DEADOUT.
    int Update();
    // The stop test against one step; non-zero when it clipped t->iTo.
    int CheckStopColide(ZQXColideTest* t);
    // The overlap test of the mover's box at t->iTo; 1 on overlap.
    int CheckColideEvent(ZQXColideTest* t);
    // iEvent when rect (in item's own coordinates) touches the box, else 0.
    int CheckColide(ZQXUIItem* item, int mask, const ZQXRect& rect);
    // Lets go of the script object and the item.
    void Free();
    // Re-places the box at the item's client point iBoxOffset.
    void PlaceBox();
    // Marks the record for removal and takes its share off iHasColide.
    void ClearColide();
    JSObject* GetJSObject() const { return iJSObject.Get(); }

    // Registers "UIColide" with its constants and methods; the prototype.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static const JSClass kClass;
};
