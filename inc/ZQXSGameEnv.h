#pragma once
#include <jsapi.h>

#include "ZQXObject.h"

class ZQXUI3DLayer;

// The game world a 3D layer runs (type "sgame"). The game simulation
// library provides it and installs its maker (SetMaker); until one is
// installed no world can be made and Create answers null. The layer holds
// one reference.
class ZQXSGameEnv : public ZQXObject {
public:
    typedef ZQXSGameEnv* (*Maker)(ZQXUI3DLayer* layer);

    // A new world (one reference) for layer, or null without a maker.
    static ZQXSGameEnv* Create(ZQXUI3DLayer* layer);
    static void SetMaker(Maker maker);

    // Builds the world from its description.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject description) = 0;
    // One simulation step (the layer passes 0).
    virtual int Update(int arg) = 0;
    // Draws the world (ctx is the layer).
    virtual int Render(void* ctx) = 0;
    virtual JSObject* GetJSObject(int create) = 0;
    // Ends the per-paint GL state of the world's ground (fog and the like);
    // nothing when it has no ground.
    virtual int EndGroundScene() = 0;
};
