#include "AdNetSingleAdView.h"

#include "AdNetController.h"

AdNetSingleAdView::AdNetSingleAdView(const CGRect& frame) : UIView(frame) {
    SetOpaque(true);
}

void AdNetSingleAdView::AnimateForClick() {
    SetUserInteractionEnabled(false);
}

void AdNetSingleAdView::RestoreAdAfterClickAnimation() {
    SetUserInteractionEnabled(true);
}

void AdNetSingleAdView::TouchesBegan(const CGPoint&) {
    iTouched = true;
}

void AdNetSingleAdView::TouchesEnded(const CGPoint& p) {
    const bool click = iTouched && Bounds().Contains(p);
    iTouched = false;
    if (click && lpController) lpController->Click(this);
}
