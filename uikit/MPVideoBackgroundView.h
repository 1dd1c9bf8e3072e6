#pragma once
#include "UIView.h"

// The view the movie player's older interface puts its picture in, inside
// the window it opens for itself: the one a page looks for to learn that
// the player is on screen.
class MPVideoBackgroundView : public UIView {
public:
    using UIView::UIView;
};
