/*
 * Takes a copy of the raw pixels under the rounded clip before a drawing call, and when the scope
 * ends compares each one with its present value to restore, keep or blend it. Both passes walk
 * iBox row by row, so one running index pairs them.
 */
#include "ZQXRawCanvasMask.h"

#include "ZQXPixelCodec.h"

ZQXRoundClipScope::ZQXRoundClipScope(ZQXRawCanvas& canvas) : iCanvas(canvas) {
    // The depth goes up even when the scope stays inactive, because the destructor lowers it
    // unconditionally; only the outermost scope takes a copy.
    if (iCanvas.iMaskDepth++ > 0 || !iCanvas.bRoundClip || !iCanvas.lpImage) return;
    bActive = true;
    iSavedClip = iCanvas.iClip;
    iCanvas.SetClipIn(iCanvas.iRoundBox);
    iBox = ZQXActiveClip(iCanvas);
    if (iBox.Empty()) return;
    iBefore.reserve(size_t((iBox.right - iBox.left) * (iBox.bottom - iBox.top)));
    for (int64_t y = iBox.top; y < iBox.bottom; ++y)
        for (int64_t x = iBox.left; x < iBox.right; ++x)
            iBefore.push_back(uint32_t(iCanvas.lpImage->GetPixelValue(int(x), int(y))));
}

ZQXRoundClipScope::~ZQXRoundClipScope() {
    --iCanvas.iMaskDepth;
    if (!bActive) return;
    iCanvas.iClip = iSavedClip;
    if (iBox.Empty()) return;
    ZQXRawImage* target = iCanvas.lpImage;
    const ZQXRect& rb = iCanvas.iRoundBox;
    size_t i = 0;
    for (int64_t y = iBox.top; y < iBox.bottom; ++y)
        for (int64_t x = iBox.left; x < iBox.right; ++x, ++i) {
            const uint32_t before = iBefore[i];
            const uint32_t now = uint32_t(target->GetPixelValue(int(x), int(y)));
            // Unchanged pixels are skipped, which spares them a needless round trip through ARGB.
            if (now == before) continue;
            const uint32_t cover = iCanvas.iRoundMask[size_t((y - rb.y) * rb.width + (x - rb.x))];
            if (cover == 255) continue;
            if (cover == 0) {
                target->SetPixelValue(int(x), int(y), before);
                continue;
            }
            uint32_t old = 0;
            if (!ZQXPixelCodec::ToARGB(target->iPixelFormat, before, old)) continue;
            const uint32_t drawn = uint32_t(target->GetPixelColor(int(x), int(y)));
            uint32_t mixed = 0;
            // Each channel is a rounded weighted mean: old 0, drawn 255 and cover 128 give (255 *
            // 128 + 127) / 255 = 128.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t o = (old >> shift) & 0xFF, d = (drawn >> shift) & 0xFF;
                mixed |= ((o * (255 - cover) + d * cover + 127) / 255) << shift;
            }
            target->SetPixelColor(int(x), int(y), mixed);
        }
}
