#pragma once
#include "ZQX3DMath.h"
#include "ZQXObject.h"

// A transform animation controller: one matrix per animation frame for a
// scene node. The base answers for a controller with no frames: range 0,
// MultFrameTM leaves the matrix alone, GetFrameTM fails.
class ZQXTMAniCtrlBase : public ZQXObject {
public:
    virtual int GetAniRange() { return 0; }
    virtual int MultFrameTM(int, ZQXFXMATRIX&) { return 0; }
    virtual int GetFrameTM(int, ZQXFXMATRIX&) { return -1; }
    virtual int IsKeyAnimated() { return 0; }
    virtual ZQXTMAniCtrlBase* Clone() { return nullptr; }
};
