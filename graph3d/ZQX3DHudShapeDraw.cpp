// The shape item's drawing: box, circle, rounded box and point strips.
#include "ZQX3DHudShapeItem.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXMath.h"

namespace {

constexpr int kOne = 65536;

static_assert(sizeof(ZQXFXVECTOR) == 3 * sizeof(GLfixed), "points are drawn as GL's fixed vertices in place");

// A colour byte as a GL colour component.
GLfixed Channel(uint32_t word, int shift) {
    return int((word >> shift) & 0xFF) << 8;
}

// Origin without wrapping.
int64_t WideOrigin(int anchor, int extent) {
    return anchor == 1 ? -(int64_t(extent) >> 1) : anchor == 2 ? -int64_t(extent) : 0;
}

int Saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// GL's line width for the lines drawn while it lives, the previous one put
// back after, so the rest of the frame keeps its own.
class LineWidth {
public:
    explicit LineWidth(int width) {
        ZQXGL::GetFixedv(GL_LINE_WIDTH, &iSaved);
        ZQXGL::LineWidthx(std::clamp(width, kOne, ZQX3DHudShapeItem::kMaxLineWidth));
    }
    ~LineWidth() { ZQXGL::LineWidthx(iSaved); }
    LineWidth(const LineWidth&) = delete;
    LineWidth& operator=(const LineWidth&) = delete;

private:
    GLfixed iSaved = kOne; // what a recorder that does not answer leaves
};

} // namespace

int ZQX3DHudShapeItem::Paint() {
    if (!lpEnv || iShapeMode < 0 || iShapeMode > 3) return 0;
    if (iShapeMode != 0) lpEnv->SetTexture(0, 0); // a box may be queued instead
    switch (iShapeMode) {
    case 0:
        PaintBox();
        break;
    case 1:
        PaintCircle();
        break;
    case 2:
        PaintRounded();
        break;
    default:
        PaintPoints();
        break;
    }
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}

bool ZQX3DHudShapeItem::BatchBox(const int* corners) {
    ZQXGLBatch* batch = ZQXGLBatch::For(lpEnv);
    if (!batch) return false;
    // The fan and the loop are refused alike (by the model-view matrix): a
    // queued fan is always followed by its loop.
    if (dwFaceColor) {
        const GLfixed c[4] = {Channel(dwFaceColor, 16), Channel(dwFaceColor, 8), Channel(dwFaceColor, 0),
                              zqxHudAlpha(dwFaceColor, lpEnv->iHudAlpha)};
        if (!batch->Quad({}, corners, nullptr, c)) return false;
    }
    if (dwBorderColor) {
        const GLfixed c[4] = {Channel(dwBorderColor, 16), Channel(dwBorderColor, 8), Channel(dwBorderColor, 0),
                              zqxHudAlpha(dwBorderColor, lpEnv->iHudAlpha)};
        ZQXGLBatch::State lines;
        lines.iLineWidth = std::clamp(iLineW, kOne, kMaxLineWidth);
        return batch->Lines(lines, corners, 4, true, c);
    }
    return true;
}

void ZQX3DHudShapeItem::PaintBox() {
    const int x0 = zqxHudOrigin(iAnchorH, iW), y0 = zqxHudOrigin(iAnchorV, iH);
    const int x1 = ZQXFx::Sum(x0, iW), y1 = ZQXFx::Sum(y0, iH);
    const int corners[12] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
    if (BatchBox(corners)) return;
    lpEnv->SetTexture(0, 0);
    ZQX3DTempMemLink* mem = lpEnv->GetTempMem();
    int* v = reinterpret_cast<int*>(mem->Data());
    std::memcpy(v, corners, sizeof corners);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    if (dwFaceColor) {
        zqxHudColour(dwFaceColor, zqxHudAlpha(dwFaceColor, lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    if (dwBorderColor) {
        LineWidth width(iLineW);
        zqxHudColour(dwBorderColor, zqxHudAlpha(dwBorderColor, lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_LINE_LOOP, 0, 4);
    }
    lpEnv->FreeTempMem(mem);
}

void ZQX3DHudShapeItem::PaintCircle() {
    // No segments: nothing to draw (and no step to divide by); more than a
    // scratch buffer holds: as many as fit.
    if (iSegNum <= 0) return;
    const int segments = iSegNum < kMaxSegments ? iSegNum : kMaxSegments;
    const int r = iW;
    const int cx = iAnchorH == 0 ? r : iAnchorH == 2 ? ZQXFx::Neg(r) : 0;
    const int cy = iAnchorV == 0 ? r : iAnchorV == 2 ? ZQXFx::Neg(r) : 0;
    ZQX3DTempMemLink* mem = lpEnv->GetTempMem();
    int* v = reinterpret_cast<int*>(mem->Data());
    v[0] = cx;
    v[1] = cy;
    v[2] = 0;
    const int step = ZQXMath::kFullTurn / segments;
    for (int i = 0; i < segments; ++i) {
        int* p = v + 3 * (i + 1);
        p[0] = ZQXFx::Sum(cx, ZQXMath::FxMul(ZQXMath::CosB(i * step), r));
        p[1] = ZQXFx::Sum(cy, ZQXMath::FxMul(ZQXMath::SinB(i * step), r));
        p[2] = 0;
    }
    int* last = v + 3 * (segments + 1);
    last[0] = ZQXFx::Sum(cx, r);
    last[1] = cy;
    last[2] = 0;
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    if (dwFaceColor) {
        zqxHudColour(dwFaceColor, int(dwFaceColor >> 24) << 8);
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, segments + 2);
    }
    if (dwBorderColor) {
        LineWidth width(iLineW);
        zqxHudColour(dwBorderColor, int(dwBorderColor >> 24) << 8);
        ZQXGL::DrawArrays(GL_LINE_LOOP, 1, segments);
    }
    lpEnv->FreeTempMem(mem);
}

// The box of mode 0 with each corner a quarter circle of a quarter of the
// shorter side, in a quarter of the segments (at least one: a bevel). The
// rim runs as the circle's does, from the right edge's lower end; vertex 0
// is the centre and the last closes the rim. Computed wide and saturated, so
// huge sizes stay in place instead of wrapping.
void ZQX3DHudShapeItem::PaintRounded() {
    const int n = std::clamp(iSegNum / 4, 1, kMaxCornerSegments);
    const int64_t ax = WideOrigin(iAnchorH, iW), ay = WideOrigin(iAnchorV, iH);
    const int64_t lx = std::min(ax, ax + iW), hx = std::max(ax, ax + iW);
    const int64_t ly = std::min(ay, ay + iH), hy = std::max(ay, ay + iH);
    const int64_t r = std::min(hx - lx, hy - ly) / 4;
    // Corner k's arc centre and how it turns the first quarter's offsets.
    const int64_t centres[4][2] = {{hx - r, hy - r}, {lx + r, hy - r}, {lx + r, ly + r}, {hx - r, ly + r}};
    ZQX3DTempMemLink* mem = lpEnv->GetTempMem();
    int* v = reinterpret_cast<int*>(mem->Data());
    v[0] = Saturate((lx + hx) / 2);
    v[1] = Saturate((ly + hy) / 2);
    v[2] = 0;
    int* p = v + 3;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j <= n; ++j) {
            // The ends are exact, so the straight edges are.
            const int angle = int(int64_t(ZQXMath::kFullTurn) * j / (4 * n));
            const int64_t c = j == 0 ? kOne : j == n ? 0 : ZQXMath::CosB(angle);
            const int64_t s = j == 0 ? 0 : j == n ? kOne : ZQXMath::SinB(angle);
            const int64_t dx[4] = {c, -s, -c, s}, dy[4] = {s, c, -s, -c};
            p[0] = Saturate(centres[k][0] + ((dx[k] * r) >> 16));
            p[1] = Saturate(centres[k][1] + ((dy[k] * r) >> 16));
            p[2] = 0;
            p += 3;
        }
    const int rim = 4 * (n + 1);
    std::memcpy(p, v + 3, 3 * sizeof(int));
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    if (dwFaceColor) {
        zqxHudColour(dwFaceColor, zqxHudAlpha(dwFaceColor, lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, rim + 2);
    }
    if (dwBorderColor) {
        LineWidth width(iLineW);
        zqxHudColour(dwBorderColor, zqxHudAlpha(dwBorderColor, lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_LINE_LOOP, 1, rim);
    }
    lpEnv->FreeTempMem(mem);
}

// The point list, in the item's units from its position (anchors do not
// move it), as line strips: a point repeating the one before it ends a
// strip, and the next starts after it. A strip that ends on its first
// point (three corners at least) is closed: the face colour fills it as a
// fan from that point, which is exact for convex outlines. Drawn from the
// list itself, so it has no length limit.
void ZQX3DHudShapeItem::PaintPoints() {
    const int count = iPoints.Num();
    if (count < 2) return;
    const ZQXFXVECTOR* pts = &iPoints[0];
    ZQXGL::VertexPointer(3, GL_FIXED, 0, pts);
    // Calls draw(first, n) for each strip of n >= 2 points.
    auto strips = [&](auto draw) {
        int first = 0;
        for (int i = 1; i <= count; ++i)
            if (i == count || SamePoint(pts[i], pts[i - 1])) {
                if (i - first >= 2) draw(first, i - first);
                first = i + 1;
            }
    };
    if (dwFaceColor) {
        zqxHudColour(dwFaceColor, zqxHudAlpha(dwFaceColor, lpEnv->iHudAlpha));
        strips([&](int first, int n) {
            if (n >= 4 && SamePoint(pts[first], pts[first + n - 1]))
                ZQXGL::DrawArrays(GL_TRIANGLE_FAN, first, n - 1);
        });
    }
    if (dwBorderColor) {
        LineWidth width(iLineW);
        zqxHudColour(dwBorderColor, zqxHudAlpha(dwBorderColor, lpEnv->iHudAlpha));
        strips([](int first, int n) { ZQXGL::DrawArrays(GL_LINE_STRIP, first, n); });
    }
}
