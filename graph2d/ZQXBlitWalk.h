#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZQXBlitRows.h"
#include "ZQXImage.h"

// Row walkers shared by the software canvas's blitters. A blitter is a walker
// plus a per-pixel rule op(source pixel, target pixel) -> new target pixel;
// a rule that skips a pixel returns the target pixel unchanged. Pixels are
// moved through memcpy so that wrapped memory of any alignment is safe.
namespace ZQXBlit {

template <typename T> inline uint32_t Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T> inline void Store(unsigned char* p, uint32_t v) {
    T t = static_cast<T>(v);
    std::memcpy(p, &t, sizeof(T));
}

// Locks both images at the region's corners and unlocks them afterwards.
struct Locked {
    ZQXRawImage* src;
    ZQXRawImage* dst;
    const unsigned char* s;
    unsigned char* d;
    int sPitch = 0, dPitch = 0;

    Locked(ZQXRawImage* source, int sx, int sy, ZQXRawImage* target, int x, int y)
        : src(source), dst(target) {
        s = static_cast<const unsigned char*>(src->LockData(sx, sy, &sPitch));
        d = static_cast<unsigned char*>(dst->LockData(x, y, &dPitch));
    }
    ~Locked() {
        src->UnlockData();
        dst->UnlockData();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Unscaled: source (sx + i, sy + j) to target (x + i, y + j).
template <typename S, typename D, typename Op>
void Rect(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int w, int h, int sx, int sy, Op op) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    for (int j = 0; j < h; ++j) {
        const unsigned char* s = l.s + ptrdiff_t(j) * l.sPitch;
        unsigned char* d = l.d + ptrdiff_t(j) * l.dPitch;
        for (int i = 0; i < w; ++i, s += sizeof(S), d += sizeof(D))
            Store<D>(d, op(Load<S>(s), Load<D>(d)));
    }
}

// Unscaled, a row at a time: rowOp(source row, target row, w).
template <typename RowOp>
void Rows(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int w, int h, int sx, int sy, RowOp rowOp) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    for (int j = 0; j < h; ++j)
        rowOp(l.s + ptrdiff_t(j) * l.sPitch, l.d + ptrdiff_t(j) * l.dPitch, w);
}

// Unscaled copy of whole rows.
inline void CopyRows(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int w, int h, int sx, int sy,
                     int bytes) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    const size_t row = size_t(w) * size_t(bytes);
    // Rows that follow each other without a gap on both sides are one block:
    // one long move (CopyBlock). Not when the blocks overlap: row by row, a
    // later row may read what an earlier one wrote, and that result stays as
    // it was.
    const size_t all = row * size_t(h > 0 ? h : 0);
    if (h > 1 && size_t(l.sPitch) == row && size_t(l.dPitch) == row &&
        (l.s + all <= l.d || l.d + all <= l.s)) {
        CopyBlock(l.d, l.s, all);
        return;
    }
    for (int j = 0; j < h; ++j)
        std::memmove(l.d + ptrdiff_t(j) * l.dPitch, l.s + ptrdiff_t(j) * l.sPitch, row);
}

// Mirror/rotate: the source address moves stepX bytes per target pixel and
// stepY bytes per target row, from source pixel (sx, sy).
template <typename S, typename D, typename Op>
void Steps(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int sx, int sy, int w, int h, int stepX,
           int stepY, Op op) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    for (int j = 0; j < h; ++j) {
        const unsigned char* s = l.s + ptrdiff_t(j) * stepY;
        unsigned char* d = l.d + ptrdiff_t(j) * l.dPitch;
        for (int i = 0; i < w; ++i, d += sizeof(D))
            Store<D>(d, op(Load<S>(s + ptrdiff_t(i) * stepX), Load<D>(d)));
    }
}

// Scaled: target (x + i, y + j) reads source (sx + floor(i * stepX / 65536),
// sy + floor(j * stepY / 65536)); the 16.16 positions run from 0 per row.
template <typename S, typename D, typename Op>
void Scaled(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int w, int h, int sx, int sy, int stepX,
            int stepY, Op op) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    int64_t v16 = 0;
    for (int j = 0; j < h; ++j, v16 += stepY) {
        const unsigned char* s = l.s + ptrdiff_t(v16 >> 16) * l.sPitch;
        unsigned char* d = l.d + ptrdiff_t(j) * l.dPitch;
        int64_t u16 = 0;
        for (int i = 0; i < w; ++i, u16 += stepX, d += sizeof(D))
            Store<D>(d, op(Load<S>(s + ptrdiff_t(u16 >> 16) * ptrdiff_t(sizeof(S))), Load<D>(d)));
    }
}

// Scaled rows as Scaled() walks them, a row at a time: rowOp(source row,
// target row, w); the row op steps along the row itself.
template <typename RowOp>
void ScaledRows(ZQXRawImage* src, ZQXRawImage* dst, int x, int y, int w, int h, int sx, int sy, int stepY,
                RowOp rowOp) {
    Locked l(src, sx, sy, dst, x, y);
    if (!l.s || !l.d) return;
    int64_t v16 = 0;
    for (int j = 0; j < h; ++j, v16 += stepY)
        rowOp(l.s + ptrdiff_t(v16 >> 16) * l.sPitch, l.d + ptrdiff_t(j) * l.dPitch, w);
}

} // namespace ZQXBlit
