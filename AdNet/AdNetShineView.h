#pragma once
#include "UIView.h"

// The translucent glossy bar of the video overlay: a see-through base
// colour, a white sheen over its upper half, light lines along the top and
// bottom edges, a light line at the left when the bar does not start at
// its superview's left edge, and a dark one at the right when it ends
// before the superview's right edge.
class AdNetShineView : public UIView {
public:
    explicit AdNetShineView(const CGRect& frame = CGRect());

    void DrawRect(UIGraphics& g) override;
    void DrawTranslucentShineBackground(UIGraphics& g, UIColor base);
};
