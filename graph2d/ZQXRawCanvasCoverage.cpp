/*
 * Draws strokes with fractional edges and a vertical gradient, and builds the mask of a rounded
 * clip. Coordinates arrive as 16.16 fixed point and become doubles in pixels, except for the
 * gradient's integer rectangle. The two strokes give Cover a bounding box and a test for one
 * point; Cover counts the samples that pass and blends the draw colour by their share.
 * SetClipRoundRect counts samples the same way but stores the shares in iRoundMask.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ZQXCanvas.h"
#include "ZQXRawCanvasClip.h"
#include "ZQXRawCanvasMask.h"

// Shapes with fractional edges: each pixel is sampled on a 4 x 4 grid and
// covered by the share of samples inside the shape.

namespace {

// Sixteen samples per pixel, at 0.125, 0.375, 0.625 and 0.875 on each axis.
constexpr int kGrid = 4;
constexpr double kFixed = 65536.0;

struct Box {
    double x0, y0, x1, y1;
};

// A rounded rectangle; the radius is at most half the shorter side.
struct RoundRect {
    double x, y, w, h, r;
    // Width and height must not be negative, or the clamp's upper bound would drop below 0; both
    // callers turn away sizes of 0 or less first. A 10 x 4 rectangle gets a radius of 2 at most.
    RoundRect(int fx, int fy, int fw, int fh, int fr)
        : x(fx / kFixed), y(fy / kFixed), w(fw / kFixed), h(fh / kFixed),
          r(std::clamp(fr / kFixed, 0.0, std::min(fw, fh) / kFixed / 2)) {}

    // Signed distance to the edge: negative inside.
    double Distance(double px, double py) const {
        // Measures against the rectangle shrunk by r on each side, then takes r off. At the centre
        // of a 10 x 10 box with r = 2, qx and qy are -3 and the result is -5.
        const double qx = std::fabs(px - (x + w / 2)) - (w / 2 - r);
        const double qy = std::fabs(py - (y + h / 2)) - (h / 2 - r);
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    }
    // Which side of the line from the bottom-left to the top-right corner's
    // 45-degree point: below zero is above and left of it.
    double Side(double px, double py) const {
        // How far, along each axis, the middle of the corner arc lies from the box corner: about
        // 2.93 for r = 10.
        const double d = r - r / std::sqrt(2.0);
        const double ax = x + d, ay = y + h - d, bx = x + w - d, by = y + d;
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    }
};

// The pixels of box within the canvas's clip, each covered by the share of
// samples that inside() takes.
template <typename Inside> int Cover(ZQXRawCanvas& canvas, const Box& box, Inside inside) {
    if (!canvas.lpImage) return 0;
    ZQXRoundClipScope mask(canvas);
    const ZQXClipBox clip = ZQXActiveClip(canvas);
    const int64_t left = std::max<int64_t>(clip.left, int64_t(std::floor(std::max(box.x0, -1e9))));
    const int64_t top = std::max<int64_t>(clip.top, int64_t(std::floor(std::max(box.y0, -1e9))));
    const int64_t right = std::min<int64_t>(clip.right, int64_t(std::ceil(std::min(box.x1, 1e9))));
    const int64_t bottom = std::min<int64_t>(clip.bottom, int64_t(std::ceil(std::min(box.y1, 1e9))));
    const uint32_t colour = uint32_t(canvas.GetDrawColor());
    const uint32_t alpha = ((colour >> 24) * uint32_t(canvas.iGlobalAlpha)) >> 16;
    if (alpha == 0) return 0;
    for (int64_t py = top; py < bottom; ++py)
        for (int64_t px = left; px < right; ++px) {
            int hits = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i)
                    hits += inside(double(px) + (i + 0.5) / kGrid, double(py) + (j + 0.5) / kGrid);
            // Adding half the sample count rounds the share to nearest: alpha 255 with 8 hits
            // gives 2048 / 16 = 128, and all 16 give back 255.
            if (hits)
                ZQXBlendOver(canvas.lpImage, int(px), int(py), colour,
                             (alpha * uint32_t(hits) + kGrid * kGrid / 2) / (kGrid * kGrid));
        }
    return 0;
}

// Here t must lie in 0..1; outside it a channel could leave its byte and spill into its neighbour.
// Alpha is mixed like the colours.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

} // namespace

int ZQXRawCanvas::FillGradientV(int x, int y, int w, int h, unsigned long argbTop, unsigned long argbBottom,
                                int fy0, int fy1) {
    if (!lpImage) return 0;
    ZQXRoundClipScope mask(*this);
    const ZQXClipBox clip = ZQXActiveClip(*this);
    const int64_t left = std::max<int64_t>(x, clip.left),
                  right = std::min<int64_t>(int64_t(x) + w, clip.right);
    const int64_t top = std::max<int64_t>(y, clip.top),
                  bottom = std::min<int64_t>(int64_t(y) + h, clip.bottom);
    for (int64_t row = top; row < bottom; ++row) {
        // The fade is sampled at the row's centre. fy0 and fy1 are positions on the target,
        // separate from y and h, so clipping rows away does not shift it. With fy0 = 0 and fy1 = 4
        // * 65536, row 0 gets t = 0.125.
        const double centre = (double(row) + 0.5) * kFixed;
        // An empty or reversed span has no slope to divide by, so it becomes a hard step at fy0.
        const double t = fy1 > fy0      ? std::clamp((centre - fy0) / (double(fy1) - fy0), 0.0, 1.0)
                         : centre < fy0 ? 0
                                        : 1;
        const uint32_t colour = Mix(uint32_t(argbTop), uint32_t(argbBottom), t);
        const uint32_t alpha = ((colour >> 24) * uint32_t(iGlobalAlpha)) >> 16;
        for (int64_t col = left; col < right && alpha; ++col)
            ZQXBlendOver(lpImage, int(col), int(row), colour, alpha);
    }
    return 0;
}

void ZQXRawCanvas::SetClipRoundRect(int fx, int fy, int fw, int fh, int fradius) {
    iRoundMask.clear();
    // A width or height of 0 or less switches the rounded clip off; iClip is not touched either
    // way.
    bRoundClip = fw > 0 && fh > 0;
    if (!bRoundClip) return;
    const RoundRect rr(fx, fy, fw, fh, fradius);
    // Only the part over the target needs a mask; the rest draws nothing.
    const int64_t left = std::clamp<int64_t>(int64_t(std::floor(rr.x)), 0, iWidth);
    const int64_t top = std::clamp<int64_t>(int64_t(std::floor(rr.y)), 0, iHeight);
    const int64_t right = std::clamp<int64_t>(int64_t(std::ceil(rr.x + rr.w)), left, iWidth);
    const int64_t bottom = std::clamp<int64_t>(int64_t(std::ceil(rr.y + rr.h)), top, iHeight);
    iRoundBox = ZQXMakeRect(int(left), int(top), int(right - left), int(bottom - top));
    // One byte per pixel of iRoundBox, row after row; the loops below must keep that order because
    // i simply counts up.
    iRoundMask.resize(size_t((right - left) * (bottom - top)));
    size_t i = 0;
    for (int64_t py = top; py < bottom; ++py)
        for (int64_t px = left; px < right; ++px) {
            int hits = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int k = 0; k < kGrid; ++k)
                    hits += rr.Distance(double(px) + (k + 0.5) / kGrid, double(py) + (j + 0.5) / kGrid) <= 0;
            // Coverage on a 0..255 scale, rounded: 8 of 16 samples give 128.
            iRoundMask[i++] = uint8_t((hits * 255 + kGrid * kGrid / 2) / (kGrid * kGrid));
        }
}

int ZQXRawCanvas::StrokeRoundRectF(int fx, int fy, int fw, int fh, int fradius, int fwidth, int part) {
    if (fw <= 0 || fh <= 0 || fwidth <= 0) return 0;
    const RoundRect rr(fx, fy, fw, fh, fradius);
    const double half = fwidth / kFixed / 2;
    return Cover(*this, Box{rr.x - half, rr.y - half, rr.x + rr.w + half, rr.y + rr.h + half},
                 [&](double px, double py) {
                     if (std::fabs(rr.Distance(px, py)) > half) return false;
                     // A sample falls on one side or the other, not both, so the two parts
                     // together make up the whole outline.
                     if (part == OUTLINE_TOP_LEFT) return rr.Side(px, py) < 0;
                     if (part == OUTLINE_BOTTOM_RIGHT) return rr.Side(px, py) >= 0;
                     return true;
                 });
}

int ZQXRawCanvas::StrokeLineF(int fx0, int fy0, int fx1, int fy1, int fwidth) {
    const double x0 = fx0 / kFixed, y0 = fy0 / kFixed, x1 = fx1 / kFixed, y1 = fy1 / kFixed;
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    const double half = fwidth / kFixed / 2;
    // A line with no length has no direction, and the tests below divide by length.
    if (length <= 0 || half <= 0) return 0;
    return Cover(*this,
                 Box{std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
                     std::max(y0, y1) + half},
                 [&](double px, double py) {
                     // Both values are distances in pixels, from the start along the line and from
                     // the line itself, so the stroke is cut square at its two end points.
                     const double along = ((px - x0) * dx + (py - y0) * dy) / length;
                     const double across = std::fabs((px - x0) * dy - (py - y0) * dx) / length;
                     return along >= 0 && along <= length && across <= half;
                 });
}
