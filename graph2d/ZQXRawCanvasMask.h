#pragma once
#include <cstdint>
#include <vector>

#include "ZQXCanvas.h"
#include "ZQXRawCanvasClip.h"

// Applies the canvas's rounded clip to one drawing call: the call draws
// inside the clip and the rounded clip's box, then every pixel it changed
// is mixed back with what was there by the clip's coverage. Calls made
// inside a masked call are not masked again.
class ZQXRoundClipScope {
public:
    explicit ZQXRoundClipScope(ZQXRawCanvas& canvas);
    ~ZQXRoundClipScope();
    ZQXRoundClipScope(const ZQXRoundClipScope&) = delete;
    ZQXRoundClipScope& operator=(const ZQXRoundClipScope&) = delete;

private:
    ZQXRawCanvas& iCanvas;
    bool bActive = false;
    ZQXRect iSavedClip;
    ZQXClipBox iBox{0, 0, 0, 0};
    std::vector<uint32_t> iBefore; // raw pixel values of iBox
};

// Straight-alpha "over" of colour at alpha a (0-255) onto one target pixel.
void ZQXBlendOver(ZQXRawImage* target, int px, int py, uint32_t colour, uint32_t a);
