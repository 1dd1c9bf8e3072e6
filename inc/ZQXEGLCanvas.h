#pragma once
#include "ZQXArrays.h"
#include "ZQXCanvas.h"
#include "ZQXEGLFontTexStore.h"

#include <vector>

class ZQXEGLImage;

// The screen canvas: draws on the current OpenGL ES 1.1 context with the
// fixed-point API. Images are textured quads from ZQXEGLImage parts, text
// is quads of glyph textures from the canvas's glyph cache, lines and
// rectangles are flat-coloured primitives. The canvas's width and height
// are the logical size; in landscape the logical picture is turned a
// quarter turn on the device (logical x runs up from the device's bottom
// edge, logical y across it).
//
// The clip is enforced by the viewport and the projection; image and glyph
// draws also trim their quads to it, so texture coordinates stay inside the
// picture. Code that issues GL calls of its own between canvas calls keeps
// the canvas's caches true through SwitchMode and ActiveTex.
class ZQXEGLCanvas : public ZQXCanvas {
public:
    enum { MODE_IMAGE = 0, MODE_FLAT = 1, MODE_GLYPH = 2 };
    enum { ORIENTATION_PORTRAIT = 1, ORIENTATION_LANDSCAPE = 2 };
    // Quads per nine-patch draw call: the most that 16-bit indices reach.
    static constexpr int kMeshBatchQuads = 16384;
    // One column or row of a nine-patch mesh: box range [d0, d1) showing
    // picture range [p0, p1).
    struct MeshCell {
        int d0, d1, p0, p1;
    };

    int iDeviceWidth = 0;
    int iDeviceHeight = 0;
    int iOrientation = ORIENTATION_PORTRAIT;
    int iDrawing = 0; // 1 between BeginDraw and EndDraw
    ZQXRect iClip;
    unsigned long iDrawColor = 0;
    int iPenSize = 1;
    int iGlobalAlpha = 65536;
    ZQXFont* lpFont = nullptr; // one reference
    ZQXEGLFontTexStore iFontStore;
    int iCurMode = 0;                       // -1 after BeginDraw: nothing known
    unsigned int iBoundTex = 0xFFFFFFFFu;   // the name the canvas bound last
    ZQXTArray<int> iMeshVerts;              // nine-patch mesh: x, y per vertex
    ZQXTArray<int> iMeshUVs;                // u, v per vertex
    ZQXTArray<unsigned short> iMeshIndices; // six per quad
    // The mesh's columns and rows. Like the mesh, kept from draw to draw: a
    // focus frame builds one every frame, and a steady frame allocates
    // nothing.
    ZQXTArray<MeshCell> iMeshColumns;
    ZQXTArray<MeshCell> iMeshRows;
    // Glyph quads queued for one draw from one glyph page: two triangles,
    // x, y (16.16) and u, v per vertex. Kept from frame to frame.
    std::vector<int> iGlyphVerts;
    std::vector<int> iGlyphUVs;
    unsigned int iGlyphPage = 0; // the page the queued quads draw from

    ZQXEGLCanvas() = default;
    ~ZQXEGLCanvas() override;
    ZQXEGLCanvas(const ZQXEGLCanvas&) = delete;
    ZQXEGLCanvas& operator=(const ZQXEGLCanvas&) = delete;

    // A new canvas (reference count 1): portrait, size 0 x 0, pen 1, opaque
    // global alpha, no font.
    static ZQXEGLCanvas* Create();

    using ZQXImage::Reset;
    // The device size. Portrait takes it as the logical size and clip size,
    // landscape takes it turned; the clip's origin stays. Returns 0.
    int Reset(int w, int h);
    // 1 portrait, 2 landscape; 0 is ignored. Returns 0.
    int SetOrientationMode(int mode);
    // Image (0), flat colour (1) or glyph (2) state; no GL call when the mode
    // is already set.
    void SwitchMode(int mode);
    // Binds the texture unless it is the one the canvas bound last.
    void ActiveTex(unsigned int name);

    void Free() override {}
    void Releasei() override { delete this; }

    int BeginDraw() override;
    int EndDraw() override;
    // After GL drawing of someone else's between BeginDraw and EndDraw (a
    // 3D layer): puts the canvas's own state back (the clip's viewport and
    // projection, an identity model-view, no depth test, culling, lighting
    // or alpha test, the canvas's blending) and forgets its mode and bound
    // texture. Returns 0.
    int RestoreDraw();
    using ZQXCanvas::SetClip;
    using ZQXCanvas::SetClipIn;
    void SetClip(const ZQXRect& rect) override;
    // Stores the intersection as computed, even when empty.
    void SetClipIn(const ZQXRect& rect) override;
    void GetClip(ZQXRect& out) override { out = iClip; }
    void SetDrawColor(unsigned long argb) override;
    unsigned long GetDrawColor() override { return iDrawColor; }
    int GetPenSize() override { return iPenSize; }
    void SetPenSize(int size) override;
    // The whole colour buffer (the clip does not limit it); extra is not read.
    int Clear(unsigned long argb, unsigned long extra) override;
    int GetGlobalAlpha() override { return iGlobalAlpha; }
    // Stored clamped to 0..65536.
    void SetGlobalAlpha(int alpha) override;
    // The image draws take ZQXEGLImage pictures only and return -1 for any
    // other image. Parts without a texture are skipped.
    int DrawImage(ZQXImage* img, int x, int y, unsigned long flags) override;
    // trans: bits 0-1 turn the region clockwise in quarter turns, bit 2
    // mirrors it left to right first; a turned region keeps its centre.
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans) override;
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  unsigned long trans) override;
    int Draw3x3Image(ZQXImage* img, int x, int y, int w, int h, const ZQXRect& margins) override;
    int DrawImageRot(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int cx,
                     int cy, int angle) override;
    ZQXFont* GetFont() override { return lpFont; }
    void SetFont(ZQXFont* font) override;
    int DrawString(int x, int y, const ZQXString& text) override;
    int DrawSubstring(int x, int y, const ZQXString& text, int start, int count) override;
    int DrawLine(int x0, int y0, int x1, int y1) override;
    int DrawRect(int x, int y, int w, int h) override;
    int FillRect(int x, int y, int w, int h) override;
    // Outlines (rounded rectangles, arcs) are bands of pen-size pixels inside
    // their box; lines and rectangle outlines thicker than one pixel are
    // bands centred on their edges with square ends. A pen below 1 draws no
    // line or outline. Arcs take the ellipse inscribed in their box, angles
    // of 512 per turn, clockwise from +x; FillArc fills the pie slice.
    int DrawRoundRect(int x, int y, int w, int h, int radius) override;
    int FillRoundRect(int x, int y, int w, int h, int radius) override;
    int DrawPath(int, int, const ZQXPath&) override { return 0; } // paths have no drawn form
    int FillPath(int, int, const ZQXPath&) override { return 0; }
    int DrawArc(int x, int y, int w, int h, int startAngle, int endAngle) override;
    int FillArc(int x, int y, int w, int h, int startAngle, int endAngle) override;

    virtual void ApplyPenSize() {} // every line and outline reads the pen size as it draws
    // The draw colour, its alpha scaled by the global alpha.
    virtual void ApplyDrawColor();
    virtual void ApplyClip();
    // The global alpha scales everything drawn: in image mode as the
    // (premultiplied) colour of the textures, otherwise through the draw
    // colour's alpha.
    virtual void ApplyDrawAlpha();

    // Fills the nine-patch mesh arrays for a single-texture picture of
    // w x h pixels (texture tw x th) framed by margins (left, top, right,
    // bottom) over a box of boxW x boxH, in box coordinates. Tiles lying
    // wholly outside `visible` (box coordinates) are left out, which bounds
    // the mesh by the clip. Returns the number of quads.
    int Build3x3Mesh(int w, int h, int tw, int th, int boxW, int boxH, const ZQXRect& margins,
                     const ZQXRect& visible);

    // One line of text with the canvas's font, advancing x and y.
    void DrawTextLine(const ZQXString& text, int* x, int* y);

private:
    void SetLogicalSize();
    void DrawMesh(int primitive); // the shared shape mesh, flat coloured
    // The clip's box on the device: x, y, width, height of its viewport.
    void ClipViewport(int* box) const;
    // An opaque fill that covers the whole clip, drawn as a clear of the
    // clip's pixels (no draw call); false, nothing done, for any other.
    bool FillAsClear(int x, int y, int w, int h);
    // Draws texels (left, top, right, bottom), 16.16 in the part's own texel
    // space, onto the quad of four 16.16 points in strip order (top-left,
    // top-right, bottom-left, bottom-right), in image or glyph mode.
    void DrawPartQuad(ZQXEGLImage* part, int mode, const int* vertices, int64_t left, int64_t top,
                      int64_t right, int64_t bottom);
    void DrawScaledParts(ZQXEGLImage* part, int ox, int oy, int x, int y, int w, int h, int sx, int sy,
                         int sw, int sh);
    int DrawImageCliped(ZQXEGLImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans,
                        const ZQXRect& whole);
    void Draw3x3Mesh(ZQXEGLImage* img, int x, int y, int w, int h, const ZQXRect& margins,
                     const ZQXRect& clip);
    void Draw3x3Tiles(ZQXEGLImage* img, int x, int y, int w, int h, const ZQXRect& margins,
                      const ZQXRect& clip);
    void Draw3x3Piece(ZQXEGLImage* img, int dx, int dy, int sx, int sy, int sw, int sh, const ZQXRect& band);
    // Draws the sw x sh picture region at (sx, sy) unscaled at (dx, dy),
    // each part of the picture from its own texture.
    void DrawRegionOfParts(ZQXEGLImage* part, int ox, int oy, int dx, int dy, int sx, int sy, int sw, int sh);
    void DrawTextUnits(const unsigned short* units, int count, int* x, int* y);
    // Renders the glyphs of units not cached yet before any of them is
    // queued, so that a text met for the first time draws in one run
    // instead of one per new glyph.
    void WarmGlyphs(const unsigned short* units, int count);
    // DrawString of length units, lines split at "\n".
    void DrawUnits(int x, int y, const unsigned short* units, int length);
    // Queues the glyph quad (strip-order corners, 16.16) showing texels
    // (left, top) .. (left + w, top + h) of the glyph in cell; a quad of
    // another page first draws those queued.
    void QueueGlyph(const ZQXEGLGlyphPages::Cell& cell, const int* vertices, int left, int top, int w, int h);
    // Draws the queued glyph quads in one call.
    void FlushGlyphs();
};
