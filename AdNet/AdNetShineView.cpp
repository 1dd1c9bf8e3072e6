#include "AdNetShineView.h"

#include "UIGraphics.h"

namespace {

// A one-point line centred on an edge covers half a pixel: its colour at
// half its alpha over the edge's row or column of pixels.
UIColor HalfCovered(UIColor colour) {
    return (((colour >> 24) / 2) << 24) | (colour & 0xFFFFFFu);
}

} // namespace

AdNetShineView::AdNetShineView(const CGRect& frame) : UIView(frame) {
    SetOpaque(false);
    SetBackgroundColor(0);
}

void AdNetShineView::DrawRect(UIGraphics& g) {
    DrawTranslucentShineBackground(g, UIColorRGBA(0, 0, 0, 0.4));
}

void AdNetShineView::DrawTranslucentShineBackground(UIGraphics& g, UIColor base) {
    const CGRect b = Bounds();
    const double W = b.size.width, H = b.size.height;
    g.FillRect(b, base);
    // The sheen: white from alpha 0.4 at the top to 0.16 at half the height.
    g.FillVerticalGradient(CGRectMake(b.MinX(), b.MinY(), W, H * 0.5), UIColorRGBA(1, 1, 1, 0.4),
                           UIColorRGBA(1, 1, 1, 0.16), b.MinY(), b.MinY() + H * 0.5);
    const UIColor light = HalfCovered(UIColorRGBA(1, 1, 1, 0.5));
    g.FillRect(CGRectMake(b.MinX(), b.MinY(), W, 1), light);
    g.FillRect(CGRectMake(b.MinX(), b.MaxY() - 1, W, 1), light);
    const CGRect frame = Frame();
    if (frame.MinX() > 0) g.FillRect(CGRectMake(b.MinX(), b.MinY(), 1, H), light);
    if (Superview() && frame.MaxX() < Superview()->Bounds().size.width)
        g.FillRect(CGRectMake(b.MaxX() - 1, b.MinY(), 1, H), HalfCovered(0xFF000000u));
}
