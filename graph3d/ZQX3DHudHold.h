#pragma once
#include "ZQXObject.h"

// A reference on a HUD object for the length of a call: a script handler
// run inside the call may drop the tree's or the layer's reference.
class ZQX3DHudHold {
public:
    explicit ZQX3DHudHold(ZQXObject* o) : lpObj(o) { ++o->iRefCount; }
    ~ZQX3DHudHold() { lpObj->Release(); }
    ZQX3DHudHold(const ZQX3DHudHold&) = delete;
    ZQX3DHudHold& operator=(const ZQX3DHudHold&) = delete;

private:
    ZQXObject* lpObj;
};
