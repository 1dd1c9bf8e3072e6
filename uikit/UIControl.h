#pragma once
#include <functional>
#include <vector>

#include "UIView.h"

// A view that answers presses: highlighted while a press inside it is
// held, and its touch-up-inside actions run when the press ends inside.
class UIControl : public UIView {
public:
    using UIView::UIView;

    void AddTouchUpInside(std::function<void()> action) { iActions.push_back(std::move(action)); }
    void RemoveAllActions() { iActions.clear(); }
    bool Highlighted() const { return iHighlighted; }
    virtual void SetHighlighted(bool on);
    bool Enabled() const { return iEnabled; }
    void SetEnabled(bool on) { iEnabled = on; }

    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;
    // Enter and space press the control that has the keyboard.
    bool KeyDown(int key) override;

    // Runs the touch-up-inside actions.
    void SendActions();

private:
    std::vector<std::function<void()>> iActions;
    bool iHighlighted = false;
    bool iTracking = false;
    bool iEnabled = true;
};
