#pragma once
// A 3D layer as the particle and spark systems see it: its render
// environment, render list, update list, a camera position, an audible
// range and a view that is the world shifted by `eye` (no rotation).
#include <vector>

#include "Scene3DFixture.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DSparkSys.h"

class ParticleLayer : public ZQX3DLayerHost, public FakeLayer {
public:
    ZQX3DEnv* env;
    ZQX3DRenderList renderList{this};
    ZQXFXVECTOR eye = {0, 0, 0};
    bool hasCamera = true;
    int audioRange2 = 0;
    int envMapOffs = 0;
    std::string pageBase; // GenPageURL prefix

    explicit ParticleLayer(ZQX3DEnv* e) : env(e) { renderList.SetupBuffer(100); }

    void Space2View(ZQXFXVECTOR& v) override {
        v.x -= eye.x;
        v.y -= eye.y;
        v.z -= eye.z;
    }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
    ZQX3DEnv* Get3DEnv() override { return env; }
    ZQX3DRenderList* GetRenderList() override { return &renderList; }
    ZQX3DUpdateHost* GetUpdateHost() override { return this; }
    int GetCameraPos(ZQXFXVECTOR& out) override {
        if (!hasCamera) return -1;
        out = eye;
        return 0;
    }
    int GetAudioRange2() override { return audioRange2; }
    void DeactiveEnvMap() override { ++envMapOffs; }
    ZQXString GenPageURL(const ZQXString& name) override {
        ZQXString full(pageBase.c_str());
        full += name;
        return full;
    }
};

// The entries queued on a render list.
inline int Queued(const ZQX3DRenderListNode* n) {
    return n ? 1 + Queued(n->lpNearer) + Queued(n->lpFarther) : 0;
}
