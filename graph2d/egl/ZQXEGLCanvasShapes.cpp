#include "ZQXEGLCanvas.h"

#include "PlatformGL.h"
#include "ZQXEGLFixed.h"

namespace {

// Lines and rectangles take their vertices from here; GL reads client
// arrays during the draw call, so one array serves every call.
GLfixed gVertices[8];

void DrawFlat(GLenum primitive, int count) {
    glVertexPointer(2, GL_FIXED, 0, gVertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(primitive, 0, count);
}

void SetVertex(int i, int64_t x, int64_t y) {
    gVertices[2 * i] = ZQXFx(x);
    gVertices[2 * i + 1] = ZQXFx(y);
}

} // namespace

int ZQXEGLCanvas::Clear(unsigned long argb, unsigned long) {
    SwitchMode(MODE_FLAT);
    glClearColorx(ZQXFxChannel(argb, 16), ZQXFxChannel(argb, 8), ZQXFxChannel(argb, 0), 65536);
    glClear(GL_COLOR_BUFFER_BIT);
    ApplyDrawColor();
    return 0;
}

int ZQXEGLCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    SetVertex(0, x0, y0);
    SetVertex(1, x1, y1);
    SwitchMode(MODE_FLAT);
    DrawFlat(GL_LINES, 2);
    return 0;
}

int ZQXEGLCanvas::DrawRect(int x, int y, int w, int h) {
    SetVertex(0, x, y);
    SetVertex(1, int64_t(x) + w, y);
    SetVertex(2, int64_t(x) + w, int64_t(y) + h);
    SetVertex(3, x, int64_t(y) + h);
    SwitchMode(MODE_FLAT);
    DrawFlat(GL_LINE_LOOP, 4);
    return 0;
}

int ZQXEGLCanvas::FillRect(int x, int y, int w, int h) {
    SetVertex(0, x, y);
    SetVertex(1, int64_t(x) + w, y);
    SetVertex(2, x, int64_t(y) + h);
    SetVertex(3, int64_t(x) + w, int64_t(y) + h);
    SwitchMode(MODE_FLAT);
    DrawFlat(GL_TRIANGLE_STRIP, 4);
    return 0;
}
