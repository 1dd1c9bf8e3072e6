#include "ZQXEGLCanvas.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"
#include "ZQXEGLShapeMesh.h"

namespace {

// Lines and rectangles take their vertices from here; GL reads client
// arrays during the draw call, so one array serves every call.
GLfixed gVertices[8];

void DrawFlat(const GLfixed* vertices, GLenum primitive, int count) {
    ZQXGL::VertexPointer(2, GL_FIXED, 0, vertices);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DrawArrays(primitive, 0, count);
}

void SetVertex(int i, int64_t x, int64_t y) {
    gVertices[2 * i] = ZQXFx(x);
    gVertices[2 * i + 1] = ZQXFx(y);
}

// Outlines and arcs are bands of pen-size pixels. Shapes are built anew
// for each call in one shared mesh.
ZQXEGLShapeMesh gMesh;

} // namespace

void ZQXEGLCanvas::DrawMesh(int primitive) {
    if (gMesh.Count() < 3) return;
    SwitchMode(MODE_FLAT);
    DrawFlat(gMesh.Data(), GLenum(primitive), gMesh.Count());
}

int ZQXEGLCanvas::Clear(unsigned long argb, unsigned long) {
    SwitchMode(MODE_FLAT);
    ZQXGL::ClearColorx(ZQXFxChannel(argb, 16), ZQXFxChannel(argb, 8), ZQXFxChannel(argb, 0), 65536);
    ZQXGL::Clear(GL_COLOR_BUFFER_BIT);
    ApplyDrawColor();
    return 0;
}

int ZQXEGLCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    if (iPenSize < 1) return 0;
    if (iPenSize > 1) {
        gMesh.ThickLine(x0, y0, x1, y1, iPenSize);
        DrawMesh(GL_TRIANGLE_STRIP);
        return 0;
    }
    SetVertex(0, x0, y0);
    SetVertex(1, x1, y1);
    SwitchMode(MODE_FLAT);
    DrawFlat(gVertices, GL_LINES, 2);
    return 0;
}

int ZQXEGLCanvas::DrawRect(int x, int y, int w, int h) {
    if (iPenSize < 1) return 0;
    const int64_t r = int64_t(x) + w, b = int64_t(y) + h;
    if (iPenSize > 1) {
        // Four square-capped strokes along the same edges as the thin form.
        DrawLine(x, y, int(r), y);
        DrawLine(int(r), y, int(r), int(b));
        DrawLine(int(r), int(b), x, int(b));
        DrawLine(x, int(b), x, y);
        return 0;
    }
    SetVertex(0, x, y);
    SetVertex(1, r, y);
    SetVertex(2, r, b);
    SetVertex(3, x, b);
    SwitchMode(MODE_FLAT);
    DrawFlat(gVertices, GL_LINE_LOOP, 4);
    return 0;
}

// A page's background fills its whole clip, often the whole screen, each
// frame: as a clear of the clip's pixels it costs no draw call. The pixels
// are the same: the fill's colour is opaque (alpha 65535 of 65536, which
// an 8-bit framebuffer's blend reads as one) and reaches GL as the same
// 16.16 values, and the clear is held to the clip's viewport box.
bool ZQXEGLCanvas::FillAsClear(int x, int y, int w, int h) {
    if (!iDrawing || iGlobalAlpha < 65536 || (iDrawColor >> 24) != 0xFF || iClip.width <= 0 || iClip.height <= 0)
        return false;
    if (x > iClip.x || y > iClip.y || int64_t(x) + w < int64_t(iClip.x) + iClip.width ||
        int64_t(y) + h < int64_t(iClip.y) + iClip.height)
        return false;
    int box[4];
    ClipViewport(box);
    ZQXGL::Enable(GL_SCISSOR_TEST);
    ZQXGL::Scissor(box[0], box[1], box[2], box[3]);
    ZQXGL::ClearColorx(ZQXFxChannel(iDrawColor, 16), ZQXFxChannel(iDrawColor, 8), ZQXFxChannel(iDrawColor, 0), 65536);
    ZQXGL::Clear(GL_COLOR_BUFFER_BIT);
    ZQXGL::Disable(GL_SCISSOR_TEST);
    return true;
}

int ZQXEGLCanvas::FillRect(int x, int y, int w, int h) {
    if (FillAsClear(x, y, w, h)) return 0;
    SetVertex(0, x, y);
    SetVertex(1, int64_t(x) + w, y);
    SetVertex(2, x, int64_t(y) + h);
    SetVertex(3, int64_t(x) + w, int64_t(y) + h);
    SwitchMode(MODE_FLAT);
    DrawFlat(gVertices, GL_TRIANGLE_STRIP, 4);
    return 0;
}

int ZQXEGLCanvas::FillRoundRect(int x, int y, int w, int h, int radius) {
    if (w < 1 || h < 1) return 0;
    gMesh.RoundRectFan(x, y, w, h, radius);
    DrawMesh(GL_TRIANGLE_FAN);
    return 0;
}

int ZQXEGLCanvas::DrawRoundRect(int x, int y, int w, int h, int radius) {
    if (w < 1 || h < 1 || iPenSize < 1) return 0;
    if (2 * int64_t(iPenSize) >= w || 2 * int64_t(iPenSize) >= h) return FillRoundRect(x, y, w, h, radius);
    gMesh.RoundRectRing(x, y, w, h, radius, iPenSize);
    DrawMesh(GL_TRIANGLE_STRIP);
    return 0;
}

int ZQXEGLCanvas::DrawArc(int x, int y, int w, int h, int startAngle, int endAngle) {
    if (w < 1 || h < 1 || iPenSize < 1 || !ZQXEGLShapeMesh::ArcRange(startAngle, endAngle)) return 0;
    gMesh.ArcRing(x, y, w, h, startAngle, endAngle, iPenSize);
    DrawMesh(GL_TRIANGLE_STRIP);
    return 0;
}

int ZQXEGLCanvas::FillArc(int x, int y, int w, int h, int startAngle, int endAngle) {
    if (w < 1 || h < 1 || !ZQXEGLShapeMesh::ArcRange(startAngle, endAngle)) return 0;
    gMesh.ArcFan(x, y, w, h, startAngle, endAngle);
    DrawMesh(GL_TRIANGLE_FAN);
    return 0;
}
