/*
 * Prepares GL for flat 2D drawing in logical coordinates with the origin at the top left.
 * BeginDraw saves both matrices and EndDraw restores them, so calls come in pairs.
 */
#include "ZQXShellGLCanvas.h"

#include "PlatformGL.h"

ZQXShellGLCanvas* ZQXShellGLCanvas::Create() {
    return new ZQXShellGLCanvas();
}

void ZQXShellGLCanvas::Reset(int w, int h) {
    iDeviceW = w;
    iDeviceH = h;
    // Mode 2 is the sideways one: a 320 by 480 device gets a logical size of 480 by 320.
    iWidth = iMode == 2 ? h : w;
    iHeight = iMode == 2 ? w : h;
}

void ZQXShellGLCanvas::SetOrientationMode(int mode) {
    if (mode == 0) return;
    iMode = mode;
    Reset(iDeviceW, iDeviceH);
}

int ZQXShellGLCanvas::BeginDraw() {
    glViewport(0, 0, iDeviceW, iDeviceH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (iMode == 2) {
        // Logical (u, v) lands on the portrait backing at (v, H - u).
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        glOrthof(0.0f, float(iDeviceH), float(iDeviceW), 0.0f, -1.0f, 1.0f);
    } else {
        glOrthof(0.0f, float(iDeviceW), float(iDeviceH), 0.0f, -1.0f, 1.0f);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    iDrawing = true;
    return 0;
}

int ZQXShellGLCanvas::EndDraw() {
    // Without a BeginDraw there is nothing to pop. Blending, depth test and colour stay as
    // BeginDraw left them.
    if (!iDrawing) return 0;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    iDrawing = false;
    return 0;
}
