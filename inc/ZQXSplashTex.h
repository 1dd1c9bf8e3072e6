#pragma once
#include "ZQXObject.h"

class ZQXStream;

// The start-up picture as a GL texture, until the 3D scene graph's texture
// class takes its place: decoded from a stream, uploaded in a given pixel
// format and left bound.
class ZQXSplashTex : public ZQXObject {
public:
    static ZQXSplashTex* Create(); // empty, reference count 1, no GL texture yet

    // Decodes the picture (PNG, JPEG, GIF) and uploads it in pixelFormat
    // (0x10000202: RGB565; anything else: RGBA8888), stretched to the next
    // power-of-two size the way OpenGL ES 1.1 needs it. 0, or -1 when the
    // stream holds no picture (no texture is made).
    int LoadFmStream(ZQXStream* stream, unsigned int pixelFormat);
    using ZQXObject::LoadFmStream; // the one-argument form stays reachable
    // Magnification filter of the bound texture.
    void SetFilter(int glFilter);

    unsigned int iTexName = 0; // the GL texture name; 0 when none

    void Free() override;
    void Releasei() override { delete this; }

private:
    ZQXSplashTex() = default;
};
