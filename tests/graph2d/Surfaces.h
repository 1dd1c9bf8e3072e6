#pragma once
// Small images and canvases for the 2D tests, with owners that drop the
// reference they hold, and a text view of which pixels were drawn.
#include <memory>
#include <string>

#include "ZQXCanvas.h"

struct ZQXReleaser {
    void operator()(ZQXObject* o) const {
        if (o) o->Release();
    }
};
using ImagePtr = std::unique_ptr<ZQXRawImage, ZQXReleaser>;
using CanvasPtr = std::unique_ptr<ZQXRawCanvas, ZQXReleaser>;
using BitsPtr = std::unique_ptr<ZQXBitImage, ZQXReleaser>;

inline ImagePtr NewImage(int w, int h, ZQXImage::PIXELFORMAT fmt, unsigned long flag = 0) {
    ImagePtr img(ZQXRawImage::Create());
    if (img->Reset(w, h, fmt, flag) != 0) return nullptr;
    return img;
}

inline CanvasPtr NewCanvas(ZQXRawImage* img) {
    return CanvasPtr(ZQXRawCanvas::Create(img));
}

// One line per row, '#' where the raw pixel differs from `background`.
inline std::string Drawn(ZQXRawImage* img, unsigned long background = 0) {
    std::string out;
    for (int y = 0; y < img->Height(); ++y) {
        if (y) out += '\n';
        for (int x = 0; x < img->Width(); ++x)
            out += img->GetPixelValue(x, y) != background ? '#' : '.';
    }
    return out;
}

// Fills every pixel with one raw value.
inline void FillValue(ZQXRawImage* img, unsigned long value) {
    for (int y = 0; y < img->Height(); ++y)
        for (int x = 0; x < img->Width(); ++x)
            img->SetPixelValue(x, y, value);
}
