#pragma once
#include "ZQX3DMath.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQX3DCamera;
class ZQX3DEnv;
class ZQX3DRenderList;
class ZQX3DUpdateHost;

// What the render environment, the camera, the render list and node drawing
// need of a 3D layer. The 3D layer of the UI toolkit implements it; the
// parts with a body here are those a layer may lack (a test double, a layer
// being built), and the real layer overrides them all.
class ZQX3DLayerHost {
public:
    // Maps v in place from world space into the view space of the layer's
    // camera (z negative in front of it); without a camera v stays.
    virtual void Space2View(ZQXFXVECTOR& v) = 0;
    // The top layer's handling of a touch event.
    virtual int OnTouchEvent(int a, int b, int c, int d, int e) = 0;
    // The layer's lighting switch: 0 or 1. SetLightOn takes any value as
    // 0 or 1 and switches GL lighting when it changes; 0.
    virtual int IsLightOn() = 0;
    virtual int SetLightOn(int on) = 0;

    // The layer's width and height in pixels; the camera's aspect ratio and
    // screen mapping come from them.
    virtual void GetLayerSize(int& w, int& h) { w = h = 0; }
    // The layer's camera and render list, or null.
    virtual ZQX3DCamera* GetCamera() { return nullptr; }
    virtual ZQX3DRenderList* GetRenderList() { return nullptr; }
    // Texture unit 1 on with the layer's environment map (when it has one),
    // and off again; 0.
    virtual int ActiveEnvMap() { return 0; }
    virtual int DeactiveEnvMap() { return 0; }

    // ---- What the particle and spark systems use (defaults: no layer
    // behind them) ----
    // The render environment the layer draws with.
    virtual ZQX3DEnv* Get3DEnv() { return nullptr; }
    // The counted object that is the layer, held while a script call on one
    // of its parts runs (null: none).
    virtual ZQXObject* HostObject() { return nullptr; }
    // The layer's per-step update list, where running spark stubs go.
    virtual ZQX3DUpdateHost* GetUpdateHost() { return nullptr; }
    // The camera's position in world space into out: 0, or -1 without a
    // camera (out unchanged).
    virtual int GetCameraPos(ZQXFXVECTOR&) { return -1; }
    // The squared audible range of spark sounds (16.16); 0 hears nothing.
    virtual int GetAudioRange2() { return 0; }
    // The full URL of name relative to the layer's page.
    virtual ZQXString GenPageURL(const ZQXString& name) { return name; }
    // Fixed simulation steps the layer has run (ground marks flash by it).
    virtual int GetStepCount() { return 0; }

protected:
    ~ZQX3DLayerHost() = default;
};
