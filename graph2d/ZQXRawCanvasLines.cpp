#include "ZQXCanvas.h"
#include "ZQXRawCanvasPen.h"
#include "ZQXRawCanvasMask.h"

#include <cstdlib>

// Lines step along their longer axis one pixel at a time, carrying the other
// coordinate in 16.16 from the pixel centre with a slope computed in single
// precision, so that every line lands on the same pixels as on the devices
// the engine's art was made for.
int ZQXRawCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    ZQXRoundClipScope mask(*this);
    if (!lpImage || !lpImage->lpRow0 || iPenSize <= 0) return 0;
    ZQXClipBox clip = ZQXActiveClip(*this);
    if (clip.Empty()) return 0;
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    if (dx == 0 && dy == 0) {
        ZQXPlotPen(*this, clip, x0, y0);
        return 0;
    }
    bool horizontal = std::llabs(dy) < std::llabs(dx);
    int64_t n = horizontal ? std::llabs(dx) : std::llabs(dy);
    // Start at the end with the smaller major coordinate.
    bool forward = horizontal ? x0 <= x1 : y0 <= y1;
    int64_t majorStart = horizontal ? (forward ? x0 : x1) : (forward ? y0 : y1);
    int64_t minorStart = horizontal ? (forward ? y0 : y1) : (forward ? x0 : x1);
    int64_t minorDelta = horizontal ? (forward ? dy : -dy) : (forward ? dx : -dx);
    int64_t slope = int64_t(float(minorDelta) * 65536.0f / float(n));
    int64_t minor16 = minorStart * 65536 + 32768;

    // Only points whose pen square can touch the clip are visited; the rest
    // would be trimmed away.
    int pen = iPenSize;
    int64_t lo = horizontal ? clip.left : clip.top, hi = horizontal ? clip.right : clip.bottom;
    int64_t first = std::max<int64_t>(0, lo - pen + 1 + (pen >> 1) - majorStart);
    int64_t last = std::min<int64_t>(n, hi - 1 + (pen >> 1) - majorStart);
    for (int64_t i = first; i <= last; ++i) {
        if (!((dwLinePattern >> (i % 32)) & 1)) continue;
        int64_t major = majorStart + i, minor = (minor16 + i * slope) >> 16;
        if (horizontal)
            ZQXPlotPen(*this, clip, major, minor);
        else
            ZQXPlotPen(*this, clip, minor, major);
    }
    return 0;
}

// The outline covers exactly w x h pixels.
int ZQXRawCanvas::DrawRect(int x, int y, int w, int h) {
    ZQXRoundClipScope mask(*this);
    int right = int(int64_t(x) + w - 1), bottom = int(int64_t(y) + h - 1);
    DrawLine(x, y, x, bottom);
    DrawLine(x, y, right, y);
    DrawLine(x, bottom, right, bottom);
    DrawLine(right, y, right, bottom);
    return 0;
}

// Unlike DrawRect this outline spans w + 1 x h + 1 pixels: the straight
// edges run to x + w and y + h, and the corners are quarter circles of
// radius r.
int ZQXRawCanvas::DrawRoundRect(int x, int y, int w, int h, int r) {
    ZQXRoundClipScope mask(*this);
    auto at = [](int a, int64_t b) { return int(int64_t(a) + b); };
    DrawLine(x, at(y, r), x, at(y, int64_t(h) - r));
    DrawLine(at(x, r), y, at(x, int64_t(w) - r), y);
    DrawLine(at(x, r), at(y, h), at(x, int64_t(w) - r), at(y, h));
    DrawLine(at(x, w), at(y, r), at(x, w), at(y, int64_t(h) - r));
    int d = int(2 * int64_t(r));
    int right = at(x, int64_t(w) - d), bottom = at(y, int64_t(h) - d);
    DrawArc(x, y, d, d, 256, 384);
    DrawArc(right, y, d, d, 384, 512);
    DrawArc(x, bottom, d, d, 128, 256);
    DrawArc(right, bottom, d, d, 0, 128);
    return 0;
}
