#pragma once
#include "UIView.h"

// The busy spinner: shown while animating (hidden when stopped, as it
// hides when stopped), drawn as a ring of spokes.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(const CGRect& frame = CGRectMake(0, 0, 20, 20));

    void StartAnimating();
    void StopAnimating();
    bool IsAnimating() const { return iAnimating; }
    bool HidesWhenStopped() const { return iHidesWhenStopped; }
    void SetHidesWhenStopped(bool on);
    void DrawRect(UIGraphics& g) override;

private:
    bool iAnimating = false;
    bool iHidesWhenStopped = true;
};
