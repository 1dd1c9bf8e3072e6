/*
 * Keeps the drawing state of a 2D canvas over fixed-function GL: size, orientation, clip, colour,
 * global alpha and font. A frame runs from BeginDraw to EndDraw, which save and restore the
 * matrices. Within it, SwitchMode and ActiveTex remember the last mode and texture to skip
 * repeated GL calls, so code that changes GL behind them must reset both memories. Setters called
 * outside a frame only store their value.
 */
#include "ZQXEGLCanvas.h"
#include "ZQXFont.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"
#include "ZQXRef.h"

#include <new>

ZQXEGLCanvas* ZQXEGLCanvas::Create() {
    return new (std::nothrow) ZQXEGLCanvas();
}

ZQXEGLCanvas::~ZQXEGLCanvas() {
    if (lpFont) lpFont->Release();
    lpFont = nullptr;
}

// Landscape swaps the device sides: a 320 by 480 device becomes a 480 by 320 canvas. An unknown
// orientation leaves size and clip alone. The clip's origin is not moved here; BeginDraw resets
// it.
void ZQXEGLCanvas::SetLogicalSize() {
    if (iOrientation == ORIENTATION_PORTRAIT) {
        iWidth = iDeviceWidth;
        iHeight = iDeviceHeight;
    } else if (iOrientation == ORIENTATION_LANDSCAPE) {
        iWidth = iDeviceHeight;
        iHeight = iDeviceWidth;
    } else {
        return;
    }
    iClip.width = iWidth;
    iClip.height = iHeight;
}

int ZQXEGLCanvas::Reset(int w, int h) {
    iDeviceWidth = w;
    iDeviceHeight = h;
    SetLogicalSize();
    return 0;
}

int ZQXEGLCanvas::SetOrientationMode(int mode) {
    if (mode == 0) return 0;
    iOrientation = mode;
    SetLogicalSize();
    return 0;
}

int ZQXEGLCanvas::BeginDraw() {
    iClip = ZQXRect(0, 0, iWidth, iHeight);
    // In landscape the logical sides are swapped back, since the viewport is given in device
    // pixels.
    if (iOrientation == ORIENTATION_LANDSCAPE)
        ZQXGL::Viewport(0, 0, iHeight, iWidth);
    else
        ZQXGL::Viewport(0, 0, iWidth, iHeight);
    ZQXGL::MatrixMode(GL_PROJECTION);
    // Both pushes are undone by the two pops in EndDraw, so every BeginDraw needs its EndDraw or
    // the GL matrix stacks fill up.
    ZQXGL::PushMatrix();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Disable(GL_DEPTH_TEST);
    ZQXGL::Disable(GL_TEXTURE_2D);
    ApplyClip();
    ApplyDrawColor();
    ZQXGL::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ZQXGL::Enable(GL_BLEND);
    iDrawing = 1;
    // Whoever drew before this frame may have changed any of this state.
    iCurMode = -1;
    iBoundTex = 0xFFFFFFFFu;
    return 0;
}

// Puts back the canvas's GL state in the middle of a frame, after other code has drawn. It pushes
// and pops no matrix, so the pair made by BeginDraw and EndDraw stays balanced.
int ZQXEGLCanvas::RestoreDraw() {
    if (!iDrawing) return 0;
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadIdentity();
    for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_ALPHA_TEST, GL_TEXTURE_2D})
        ZQXGL::Disable(cap);
    ZQXGL::DepthMask(GL_TRUE);
    ApplyClip();
    ApplyDrawColor();
    ZQXGL::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ZQXGL::Enable(GL_BLEND);
    // Forgetting the mode and texture makes the next draw set both again instead of trusting what
    // was there before.
    iCurMode = -1;
    iBoundTex = 0xFFFFFFFFu;
    return 0;
}

int ZQXEGLCanvas::EndDraw() {
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PopMatrix();
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::PopMatrix();
    iDrawing = 0;
    return 0;
}

void ZQXEGLCanvas::SwitchMode(int mode) {
    if (mode == iCurMode) return;
    switch (mode) {
    case MODE_IMAGE:
        // Texels hold premultiplied colour: a grey of the global alpha
        // fades them evenly.
        ZQXGL::Color4x(iGlobalAlpha, iGlobalAlpha, iGlobalAlpha, iGlobalAlpha);
        ZQXGL::Enable(GL_TEXTURE_2D);
        ZQXGL::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ZQXGL::Enable(GL_BLEND);
        break;
    case MODE_FLAT:
        ApplyDrawColor();
        ZQXGL::Disable(GL_TEXTURE_2D);
        break;
    case MODE_GLYPH:
        // Glyph textures are alpha only: the draw colour tints them.
        ApplyDrawColor();
        ZQXGL::Enable(GL_TEXTURE_2D);
        ZQXGL::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ZQXGL::Enable(GL_BLEND);
        break;
    default:
        // An unknown mode is not remembered, so the state on record still matches GL.
        return;
    }
    iCurMode = mode;
}

void ZQXEGLCanvas::ActiveTex(unsigned int name) {
    if (name == iBoundTex) return;
    ZQXGL::BindTexture(GL_TEXTURE_2D, name);
    iBoundTex = name;
}

// Global alpha is 16.16, so 32768 halves the colour's own alpha. Only alpha is scaled, as the
// GL_SRC_ALPHA blend then weakens the colour itself. The product is made in 64 bits because it can
// pass the range of int.
void ZQXEGLCanvas::ApplyDrawColor() {
    const int alpha = int((int64_t(ZQXFxChannel(iDrawColor, 24)) * iGlobalAlpha) >> 16);
    ZQXGL::Color4x(ZQXFxChannel(iDrawColor, 16), ZQXFxChannel(iDrawColor, 8), ZQXFxChannel(iDrawColor, 0), alpha);
}

// With no mode set yet nothing is sent: the next SwitchMode applies the new alpha.
void ZQXEGLCanvas::ApplyDrawAlpha() {
    if (iCurMode == MODE_IMAGE)
        ZQXGL::Color4x(iGlobalAlpha, iGlobalAlpha, iGlobalAlpha, iGlobalAlpha);
    else if (iCurMode == MODE_FLAT || iCurMode == MODE_GLYPH)
        ApplyDrawColor();
}

void ZQXEGLCanvas::SetDrawColor(unsigned long argb) {
    // unsigned long can be 64 bits wide, so the colour is cut to its 32 ARGB bits.
    iDrawColor = argb & 0xFFFFFFFFu;
    // Image mode keeps drawing in white.
    if (iDrawing && iCurMode != MODE_IMAGE) ApplyDrawColor();
}

void ZQXEGLCanvas::SetPenSize(int size) {
    iPenSize = size;
    if (iDrawing) ApplyPenSize();
}

void ZQXEGLCanvas::SetGlobalAlpha(int alpha) {
    // 65536 is 1.0, fully opaque; values outside 0 to 65536 are clamped.
    iGlobalAlpha = alpha < 0 ? 0 : alpha > 65536 ? 65536 : alpha;
    if (iDrawing) ApplyDrawAlpha();
}

void ZQXEGLCanvas::SetFont(ZQXFont* font) {
    zqxRefAssign(lpFont, font);
}
