#pragma once
#include "ZQXRawCanvasClip.h"

// Plots the canvas's pen square for point (px, py): columns and rows from
// p - pen / 2 to that plus pen - 1, trimmed to the clip, each pixel set to the
// stored draw colour. No blending; pen sizes below 1 plot nothing.
inline void ZQXPlotPen(ZQXRawCanvas& canvas, const ZQXClipBox& clip, int64_t px, int64_t py) {
    int pen = canvas.iPenSize;
    if (pen <= 0) return;
    int64_t x0 = std::max(px - (pen >> 1), clip.left), x1 = std::min(px - (pen >> 1) + pen, clip.right);
    int64_t y0 = std::max(py - (pen >> 1), clip.top), y1 = std::min(py - (pen >> 1) + pen, clip.bottom);
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
            canvas.lpImage->SetPixelValue(int(x), int(y), canvas.iDrawColor);
}
