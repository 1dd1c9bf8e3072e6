#pragma once
#include "ZQX3DCamera.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DRenderList.h"

// A 3D layer as the camera and node drawing see it: a size, a camera made
// with the layer, a render list and the lighting switch. Environment-map
// switches are counted.
class HostLayer : public ZQX3DLayerHost {
public:
    int w, h;
    ZQX3DCamera* camera;
    ZQX3DRenderList renderList{this};
    int lightOn = 0, envMapOn = 0, envMapOff = 0;

    HostLayer(ZQX3DEnv* env, int width = 480, int height = 320)
        : w(width), h(height), camera(ZQX3DCamera::Create(env, this)) {
        renderList.SetupBuffer(100);
    }
    ~HostLayer() { camera->Release(); }
    HostLayer(const HostLayer&) = delete;
    HostLayer& operator=(const HostLayer&) = delete;

    void Space2View(ZQXFXVECTOR& v) override { camera->Space2View(v); }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return lightOn; }
    int SetLightOn(int on) override { return lightOn = on ? 1 : 0, 0; }
    void GetLayerSize(int& width, int& height) override { width = w, height = h; }
    ZQX3DCamera* GetCamera() override { return camera; }
    ZQX3DRenderList* GetRenderList() override { return &renderList; }
    int ActiveEnvMap() override { return ++envMapOn, 0; }
    int DeactiveEnvMap() override { return ++envMapOff, 0; }
};
