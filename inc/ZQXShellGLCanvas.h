#pragma once
#include "ZQXCanvas.h"

// The screen canvas as the application shell needs it until the OpenGL ES
// canvas of the 2D graphics subsystem takes its place: device size,
// orientation, and the begin/end bracket of a frame's 2D drawing. It draws
// nothing itself.
class ZQXShellGLCanvas : public ZQXCanvas {
public:
    static ZQXShellGLCanvas* Create(); // reference count 1

    using ZQXImage::Reset;
    // The device size in pixels (the backing store, portrait).
    void Reset(int w, int h);
    // 1 portrait, 2 landscape (logical width and height swapped); 0 ignored.
    void SetOrientationMode(int mode);
    int OrientationMode() const { return iMode; }

    // Viewport and projection for the orientation; saves both matrices;
    // identity modelview; no depth test or texturing; blending on.
    int BeginDraw() override;
    // Restores the modelview, then the projection matrix.
    int EndDraw() override;
    bool Drawing() const { return iDrawing; }

    void Free() override {}
    void Releasei() override { delete this; }

private:
    ZQXShellGLCanvas() = default;

    int iDeviceW = 0;
    int iDeviceH = 0;
    int iMode = 1;
    bool iDrawing = false;
};
