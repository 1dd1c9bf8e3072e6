/*
 * Shows a static ring of eight small squares while animating; starting and stopping only change
 * the flag and the visibility.
 */
#include "UIActivityIndicatorView.h"

#include <cmath>

#include "UIGraphics.h"

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame) : UIView(frame) {
    SetOpaque(false);
    SetHidden(true);
}

void UIActivityIndicatorView::StartAnimating() {
    iAnimating = true;
    SetHidden(false);
}

void UIActivityIndicatorView::StopAnimating() {
    iAnimating = false;
    if (iHidesWhenStopped) SetHidden(true);
}

void UIActivityIndicatorView::SetHidesWhenStopped(bool on) {
    iHidesWhenStopped = on;
    // Turning this off shows a stopped spinner as well.
    SetHidden(on && !iAnimating);
}

void UIActivityIndicatorView::DrawRect(UIGraphics& g) {
    const CGRect b = Bounds();
    const double cx = b.MinX() + b.size.width / 2, cy = b.MinY() + b.size.height / 2;
    // For 20 by 20 the radius is 8, so the 3-point squares stay inside the bounds. Their opacity
    // climbs from 0.4 to 0.925.
    const double r = std::fmin(b.size.width, b.size.height) / 2 - 2;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        g.FillRect(CGRectMake(cx + r * std::cos(a) - 1.5, cy + r * std::sin(a) - 1.5, 3, 3),
                   UIColorRGBA(0.5, 0.5, 0.5, 0.4 + 0.075 * i));
    }
}
