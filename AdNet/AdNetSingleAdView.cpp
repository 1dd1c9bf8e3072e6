#include "AdNetSingleAdView.h"

#include <cstdio>

#include "UIActivityIndicatorView.h"
#include "UIRunLoop.h"

namespace {

int64_t Ms(double seconds) {
    return static_cast<int64_t>(seconds * 1000 + 0.5);
}

} // namespace

AdNetSingleAdView::AdNetSingleAdView(const CGRect& frame) : UIView(frame) {
    SetOpaque(true);
}

AdNetSingleAdView::~AdNetSingleAdView() {
    UIRunLoop::Main()->CancelTarget(this);
}

void AdNetSingleAdView::SetTouched(bool touched) {
    if (touched == iTouched) return;
    iTouched = touched;
    if (!lpHighlight) {
        lpHighlight = std::make_shared<UIView>(Bounds());
        lpHighlight->SetUserInteractionEnabled(false);
        lpHighlight->SetBackgroundColor(UIColorRGBA(0.5, 0.5, 0.5, 0.5));
    }
    if (touched)
        AddSubview(lpHighlight);
    else
        lpHighlight->RemoveFromSuperview();
}

std::vector<std::string> AdNetSingleAdView::RecordTouch(const CGPoint& p, bool isTouchEnd, double seconds,
                                                        std::vector<std::string> history) {
    if (history.empty()) history.reserve(2);
    char entry[128];
    std::snprintf(entry, sizeof entry, "%i,%.0f,%.0f,%f", isTouchEnd ? 1 : 0, p.x, p.y, seconds);
    history.push_back(entry);
    return history;
}

int AdNetSingleAdView::ReplaceTimer(int& timer, std::function<void(int)> fn) {
    UIRunLoop* loop = UIRunLoop::Main();
    if (timer) loop->Cancel(timer);
    auto id = std::make_shared<int>(0);
    timer = loop->After(this, Ms(kSpinnerDelaySeconds), [fn, id] { fn(*id); });
    *id = timer;
    return timer;
}

void AdNetSingleAdView::AnimateForClick() {
    SetUserInteractionEnabled(false);
    if (!lpClickView) return;
    iAnimatingForClick = true;
    iPulseAttached = true;
    lpHeldAd = lpAd;
    UIRunLoop* loop = UIRunLoop::Main();
    if (iPulseTimer) loop->Cancel(iPulseTimer);
    iPulseTimer = loop->After(this, Ms(kPulseSeconds), [this] {
        iPulseTimer = 0;
        // The pulse holds its last frame: the icon is shrunk to nothing.
        if (lpClickView) lpClickView->SetTransform(CGAffineTransform::Scale(0.001, 0.001));
        AnimationDidStop();
    });
}

void AdNetSingleAdView::AnimationDidStop() {
    const CGPoint centre = lpClickView ? lpClickView->Center() : CGPointMake(0, 0);
    ReplaceTimer(iAddSpinnerTimer, [this, centre](int) {
        iAddSpinnerTimer = 0;
        AddSpinner(centre);
    });
}

void AdNetSingleAdView::AddSpinner(const CGPoint& centre) {
    lpHeldAd.reset();
    auto spinner = std::make_shared<UIActivityIndicatorView>();
    spinner->SetCenter(centre);
    if (lpClickView && lpClickView->Superview()) lpClickView->Superview()->AddSubview(spinner);
    spinner->StartAnimating();
    lpSpinner = spinner->Superview() ? spinner.get() : nullptr;
    iAnimatingForClick = false;
    if (iRemoveSpinnerRequested)
        ReplaceTimer(iRemoveSpinnerTimer, [this](int id) { StopAnimationAndRestore(id); });
}

void AdNetSingleAdView::RestoreAdAfterClickAnimation() {
    if (iAnimatingForClick)
        iRemoveSpinnerRequested = true;
    else
        ReplaceTimer(iRemoveSpinnerTimer, [this](int id) { StopAnimationAndRestore(id); });
    // Removing a running pulse stops it now, and its end is reported.
    if (iPulseTimer) {
        UIRunLoop::Main()->Cancel(iPulseTimer);
        iPulseTimer = 0;
        RemovePulse();
        AnimationDidStop();
    } else {
        RemovePulse();
    }
}

void AdNetSingleAdView::RemovePulse() {
    iPulseAttached = false;
    if (lpClickView) lpClickView->SetTransform(CGAffineTransform::Identity());
}

void AdNetSingleAdView::StopAnimationAndRestore(int timer) {
    if (lpSpinner) {
        lpSpinner->StopAnimating();
        lpSpinner->RemoveFromSuperview();
        lpSpinner = nullptr;
    }
    if (timer && timer == iRemoveSpinnerTimer) iRemoveSpinnerTimer = 0;
    RemovePulse();
    iRemoveSpinnerRequested = false;
    SetUserInteractionEnabled(true);
}
