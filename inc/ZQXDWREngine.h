#pragma once
#include "ZQXObject.h"

// The remote-call client, one per engine. Reference-counted: the engine holds
// one reference and drops it in FreeEngine.
class ZQXDWREngine : public ZQXObject {
public:
    // Sends every batch opened this frame that holds calls.
    virtual int Update() = 0;
    // Drops all batches and pending calls.
    virtual int Reset() = 0;
};
