#pragma once
#include <algorithm>
#include <cstdint>

#include "ZQXCanvas.h"

// The area a software canvas may write: its clip, further bounded by the
// target's current size so that a target resized under the canvas is never
// written past its rows. Right and bottom are exclusive; the box is empty
// when right <= left or bottom <= top.
struct ZQXClipBox {
    int64_t left, top, right, bottom;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline ZQXRect ZQXMakeRect(int x, int y, int w, int h) {
    ZQXRect r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

inline ZQXClipBox ZQXActiveClip(const ZQXRawCanvas& canvas) {
    const ZQXRect& c = canvas.iClip;
    const ZQXRawImage* target = canvas.lpImage;
    int64_t w = target && target->lpRow0 ? target->iWidth : 0;
    int64_t h = target && target->lpRow0 ? target->iHeight : 0;
    return ZQXClipBox{std::max<int64_t>(c.x, 0), std::max<int64_t>(c.y, 0),
                      std::min<int64_t>(int64_t(c.x) + c.width, w),
                      std::min<int64_t>(int64_t(c.y) + c.height, h)};
}
