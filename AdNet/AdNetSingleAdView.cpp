/*
 * Gives an ad view its touch highlight and its click feedback, run by one-shot timers on the main
 * run loop. AnimateForClick starts the pulse, AnimationDidStop schedules AddSpinner, and
 * StopAnimationAndRestore clears up and lets touches in again. RestoreAdAfterClickAnimation may
 * come before or after the spinner; iAnimatingForClick decides whether it schedules the restore
 * itself or leaves a request for AddSpinner.
 */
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
    // Timer callbacks capture a bare this, so those still pending must go before the view does.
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
    // A release at (10.6, 20.2) after 1.5 s gives "1,11,20,1.500000".
    std::snprintf(entry, sizeof entry, "%i,%.0f,%.0f,%f", isTouchEnd ? 1 : 0, p.x, p.y, seconds);
    history.push_back(entry);
    return history;
}

int AdNetSingleAdView::ReplaceTimer(int& timer, std::function<void(int)> fn) {
    UIRunLoop* loop = UIRunLoop::Main();
    if (timer) loop->Cancel(timer);
    // The id is known only once After returns, yet the callback needs it, so both share this cell.
    auto id = std::make_shared<int>(0);
    timer = loop->After(this, Ms(kSpinnerDelaySeconds), [fn, id] { fn(*id); });
    *id = timer;
    return timer;
}

// With startMs 1000 the icon peaks at 1200 (0.4 of 500 ms) and has shrunk by 1500.
UIKeyframeAnimation AdNetSingleAdView::PulseKeyframes(int64_t startMs) {
    const PulseAnimation values = PulseAnimationValues();
    UIKeyframeAnimation pulse;
    for (int i = 0; i < 3; ++i) {
        pulse.keyTimes.push_back(values.keyTimes[i]);
        pulse.values.push_back(CGAffineTransform::Scale(values.scales[i], values.scales[i]));
    }
    pulse.duration = values.duration;
    pulse.startMs = startMs;
    return pulse;
}

void AdNetSingleAdView::AnimateForClick() {
    // Touches stay off even without a click view, until StopAnimationAndRestore.
    SetUserInteractionEnabled(false);
    if (!lpClickView) return;
    // Stays true beyond the pulse, through the delay, until AddSpinner.
    iAnimatingForClick = true;
    lpHeldAd = lpAd;
    UIRunLoop* loop = UIRunLoop::Main();
    // The icon is drawn at the pulse's frame of the moment, and after it
    // stays shrunk until the pulse is removed.
    lpClickView->AddTransformAnimation(kPulseAnimationKey, PulseKeyframes(loop->Now()));
    if (iPulseTimer) loop->Cancel(iPulseTimer);
    iPulseTimer = loop->After(this, Ms(kPulseSeconds), [this] {
        iPulseTimer = 0;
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
    // The view tree owns the spinner. Without a superview it dies with this function, so no
    // pointer to it is kept.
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
    // Every animation of the icon goes; a running pulse removed so stops
    // now, and its end is reported.
    if (lpClickView) lpClickView->RemoveAllTransformAnimations();
    // Only a pulse still running is ended by hand. A click over at 200 ms gives the spinner at 500
    // and the restore at 800. During the spinner delay the timer is already 0, so the spinner is
    // not put off again.
    if (iPulseTimer) {
        UIRunLoop::Main()->Cancel(iPulseTimer);
        iPulseTimer = 0;
        AnimationDidStop();
    }
}

bool AdNetSingleAdView::HasPulseAnimation() const {
    return lpClickView && lpClickView->HasTransformAnimation(kPulseAnimationKey);
}

void AdNetSingleAdView::StopAnimationAndRestore(int timer) {
    if (lpSpinner) {
        lpSpinner->StopAnimating();
        lpSpinner->RemoveFromSuperview();
        lpSpinner = nullptr;
    }
    if (timer && timer == iRemoveSpinnerTimer) iRemoveSpinnerTimer = 0;
    // Brings the icon back from its final scale of 0.001.
    if (lpClickView) lpClickView->RemoveTransformAnimation(kPulseAnimationKey);
    iRemoveSpinnerRequested = false;
    SetUserInteractionEnabled(true);
}
