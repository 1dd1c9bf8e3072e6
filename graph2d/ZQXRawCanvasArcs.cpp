#include "ZQXCanvas.h"
#include "ZQXMath.h"
#include "ZQXRawCanvasPen.h"
#include "ZQXRawCanvasMask.h"

#include <cstdlib>

// Arc angles are binary: 512 to a turn, 0 pointing right, growing clockwise
// on screen (128 down, 256 left, 384 up).

namespace {

// Which points of a circle lie on the arc: by quadrant, then by the point's
// horizontal offset u from the centre against the cosines of the two ends.
struct ArcRange {
    int start, end;
    int64_t c1, c2; // cos(start) * r and cos(end) * r

    bool Q1(int64_t u) const { return start <= 128 && u <= c1 && (end > 128 || u >= c2); } // right, down
    bool Q2(int64_t u) const {                                                             // left, down
        return start < 257 && end > 127 && (start < 128 || u <= c1) && (end > 256 || u >= c2);
    }
    bool Q3(int64_t u) const { // left, up
        return start < 385 && end > 255 && (start < 256 || u >= c1) && (end > 384 || u <= c2);
    }
    bool Q4(int64_t u) const { return end >= 384 && (start < 384 || u >= c1) && u <= c2; } // right, up
};

int64_t Scale16(int v16, int64_t r) {
    return (int64_t(v16) * r) >> 16;
}

} // namespace

int ZQXRawCanvas::DrawArc(int x, int y, int w, int h, int start, int end) {
    ZQXRoundClipScope mask(*this);
    if (start < -512) return 0;
    if (start < 0) {
        DrawArc(x, y, w, h, 512 + start, 512);
        start = 0;
    }
    if (end > 512 || start > end || w != h) return 0;
    if (!lpImage || !lpImage->lpRow0) return 0;
    int64_t r = w >> 1;
    if (r < 0) return 0;
    int64_t cx = int64_t(x) + r, cy = int64_t(y) + r;
    ArcRange arc{start, end, Scale16(ZQXMath::QCos(start), r), Scale16(ZQXMath::QCos(end), r)};
    ZQXClipBox clip = ZQXActiveClip(*this);
    // A circle whose box (pen included) misses the clip draws nothing.
    int64_t reach = r + 1 + iPenSize;
    if (clip.Empty() || cx + reach < clip.left || cx - reach >= clip.right || cy + reach < clip.top ||
        cy - reach >= clip.bottom)
        return 0;
    // Nor does one whose points all lie outside a clip it encloses; the walk
    // would otherwise run through every point of a huge circle.
    int64_t inner = r - iPenSize - 2;
    if (inner > 0) {
        int64_t fx = std::max(std::llabs(clip.left - cx), std::llabs(clip.right - 1 - cx));
        int64_t fy = std::max(std::llabs(clip.top - cy), std::llabs(clip.bottom - 1 - cy));
        if (fx * fx + fy * fy < inner * inner) return 0;
    }

    auto plot = [&](bool on, int64_t px, int64_t py) {
        if (on) ZQXPlotPen(*this, clip, px, py);
    };
    // The four axis points belong to both quadrants they touch.
    plot(arc.Q1(r) || arc.Q4(r), cx + r, cy);
    plot(arc.Q1(0) || arc.Q2(0), cx, cy + r);
    plot(arc.Q2(-r) || arc.Q3(-r), cx - r, cy);
    plot(arc.Q3(0) || arc.Q4(0), cx, cy - r);

    // Midpoint walk of the first octant, mirrored into all eight.
    int64_t X = 0, Y = r, d = 0;
    do {
        if (d < 0) {
            d += 2 * X + 3;
        } else {
            d += 2 * (X - Y) + 5;
            Y -= 1;
        }
        X += 1;
        plot(arc.Q1(X), cx + X, cy + Y);
        plot(arc.Q2(-X), cx - X, cy + Y);
        plot(arc.Q3(-X), cx - X, cy - Y);
        plot(arc.Q4(X), cx + X, cy - Y);
        plot(arc.Q1(Y), cx + Y, cy + X);
        plot(arc.Q2(-Y), cx - Y, cy + X);
        plot(arc.Q3(-Y), cx - Y, cy - X);
        plot(arc.Q4(Y), cx + Y, cy - X);
    } while (Y >= X);
    return 0;
}

// The sector is outlined, not filled: the arc, then both radii. The radii
// are drawn even when the arc is not (w != h).
int ZQXRawCanvas::FillArc(int x, int y, int w, int h, int start, int end) {
    ZQXRoundClipScope mask(*this);
    DrawArc(x, y, w, h, start, end);
    int64_t rx = w >> 1, ry = h >> 1;
    int64_t cx = int64_t(x) + rx, cy = int64_t(y) + ry;
    for (int a : {start, end})
        DrawLine(int(cx), int(cy), int(cx + Scale16(ZQXMath::QCos(a), rx)),
                 int(cy + Scale16(ZQXMath::QSin(a), ry)));
    return 0;
}
