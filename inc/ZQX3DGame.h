#pragma once
#include "ZQXJSBinding.h"
#include "ZQXSGameEnv.h"

class ZQX3DEnv;
class ZQXGround;
class ZQXUI3DLayer;

// The base of a game world attached to a 3D layer: the layer (not owned),
// the world's ground, the layer's render environment (its UI environment
// gives the script context) and the world's script object. Its base is the
// world interface the layer drives (ZQXSGameEnv).
class ZQX3DGame : public ZQXSGameEnv {
public:
    ZQXUI3DLayer* lpLayer;
    ZQXGround* lpGround = nullptr; // set by the derived world
    ZQX3DEnv* lp3DEnv;
    ZQXJSRoot iJSObj; // rooted while it exists

    explicit ZQX3DGame(ZQXUI3DLayer* layer);
    ZQX3DGame(const ZQX3DGame&) = delete;
    ZQX3DGame& operator=(const ZQX3DGame&) = delete;
    // The script object loses its native and its root.
    ~ZQX3DGame() override;

    // Nothing here: 0.
    int ApplyFrom(JSContext*, JS::HandleObject) override { return 0; }
    // None here.
    JSObject* GetJSObject(int) override { return nullptr; }
    int Update(int) override { return 0; }
    int Render(void*) override { return 0; }
    int EndGroundScene() override;
};
