/*
 * Turns touches and keys into highlight changes and actions: TouchesBegan starts tracking, moves
 * switch the highlight as the finger leaves and returns, and an end inside runs SendActions after
 * the highlight is cleared.
 */
#include "UIControl.h"

#include <memory>

void UIControl::SetHighlighted(bool on) {
    if (iHighlighted == on) return;
    iHighlighted = on;
    SetNeedsDisplay();
}

void UIControl::TouchesBegan(const CGPoint&) {
    if (!iEnabled) return;
    iTracking = true;
    SetHighlighted(true);
}

void UIControl::TouchesMoved(const CGPoint& p) {
    if (iTracking) SetHighlighted(PointInside(p));
}

void UIControl::TouchesEnded(const CGPoint& p) {
    if (!iTracking) return;
    iTracking = false;
    SetHighlighted(false);
    if (PointInside(p)) SendActions();
}

void UIControl::TouchesCancelled() {
    iTracking = false;
    SetHighlighted(false);
}

bool UIControl::KeyDown(int key) {
    if (iEnabled && (key == 13 || key == 32)) {
        SendActions();
        return true;
    }
    return UIView::KeyDown(key);
}

void UIControl::SendActions() {
    // An action may take the control out of the tree.
    std::shared_ptr<UIView> keep = shared_from_this();
    // Runs a copy, since an action may add or remove actions and so invalidate a loop over
    // iActions.
    std::vector<std::function<void()>> actions = iActions;
    for (auto& a : actions)
        a();
}
