#pragma once
#include <jsapi.h>

class ZQX3DNode;

// The leg animation of a walking unit: stand, walk, walk backward and turn,
// as frame ranges of one node of its model. The unit chooses the type each
// step; the frame runs through the type's range and is shown on the node.
// Engine thread only.
struct ZQXSGameLegAni {
    enum { STOP = 0, WALK = 1, BACK = 2, TURN = 3 };
    struct FrameRange {
        int first;
        int end;
    };

    int iOn = 0;              // "ani"
    int iNodeID = -1;         // "ani_node"
    int iFrame = 0;           // whole frames
    int iSpeed = 1;           // "ani_speed": frames per step
    ZQX3DNode* lpNode = nullptr; // within the unit's model; cleared when that goes
    int iType = STOP;
    int iFrameStop = 0;
    FrameRange iStartWalk = {0, 10};
    FrameRange iWalkLoop = {10, 50};
    FrameRange iStopWalk = {50, 60};
    FrameRange iTurning = {60, 80};

    // The "leg_ani" keys of desc (after its style classes).
    void ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Types 0 to 3 set the type and its first frame; the current type and
    // any other value change nothing.
    void SetType(int type);
    // type chosen, the frame advanced and shown on the node.
    void Step(int type);
};
