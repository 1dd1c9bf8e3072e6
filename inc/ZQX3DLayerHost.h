#pragma once
#include "ZQX3DMath.h"

// What the render environment and the render list need of a 3D layer. The
// 3D layer of the UI toolkit implements it.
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

protected:
    ~ZQX3DLayerHost() = default;
};
