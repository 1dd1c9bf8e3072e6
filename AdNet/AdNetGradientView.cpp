/*
 * Fills the view with a shine by handing its bounds, colour, starting alpha and end point to the
 * drawing routine of the old school ad view.
 */
#include "AdNetGradientView.h"

#include <cstdio>

#include "AdNetOldSchoolSingleAdView.h"

AdNetGradientView::AdNetGradientView(const CGRect& frame, UIColor base, double initialAlpha, double endPointY)
    : AdNetFlexElement<UIView>(frame), iBase(base), fInitialAlpha(initialAlpha), fEndPointY(endPointY) {
    // The shine starts from a white fill, which is why the view is declared opaque.
    SetOpaque(true);
}

void AdNetGradientView::DrawRect(UIGraphics& g) {
    AdNetOldSchoolSingleAdView::DrawShineBackground(g, Bounds(), iBase, fInitialAlpha, fEndPointY);
}

std::string AdNetGradientView::FlexDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "AdNetGradientView base=%08X alpha=%g end=%g radius=%g", iBase, fInitialAlpha,
                  fEndPointY, CornerRadius());
    return text;
}
