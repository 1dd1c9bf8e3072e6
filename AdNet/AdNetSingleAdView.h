#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIView.h"

class AdNetAd;
class AdNetController;
class UIActivityIndicatorView;

// The base of every view that shows one ad inside the ad view: it knows its
// ad and the controller its clicks go to, shows the touch highlight, and
// gives a click its feedback: the action icon pulses (0.5 s), 0.3 s later a
// spinner turns where it was, and 0.3 s after the click is over the view
// is restored. A click that ends during the pulse ends it at once (as
// removing a running animation does on the platform) and is remembered, so
// the feedback ends 0.3 s after the spinner appears. Timers run on the main
// run loop; main thread only.
class AdNetSingleAdView : public UIView {
public:
    static constexpr const char* kPulseAnimationKey = "AdNetPulseAnimation";
    static constexpr double kPulseSeconds = 0.5;
    static constexpr double kSpinnerDelaySeconds = 0.3;

    // The pulse: key times 0, 0.4, 1.0 of a 0.5 s transform animation going
    // from identity to a scale of 1.4 and down to 0.001, kept at its end
    // until removed.
    struct PulseAnimation {
        double keyTimes[3];
        double scales[3];
        double duration;
    };
    static PulseAnimation PulseAnimationValues() { return {{0, 0.4, 1.0}, {1, 1.4, 0.001}, kPulseSeconds}; }
    // The pulse as the icon's layer animation, from startMs on the main
    // run loop's clock.
    static UIKeyframeAnimation PulseKeyframes(int64_t startMs);

    explicit AdNetSingleAdView(const CGRect& frame);
    ~AdNetSingleAdView() override;

    AdNetAd* Ad() const { return lpAd.get(); }
    virtual void SetAd(const std::shared_ptr<AdNetAd>& ad) { lpAd = ad; }
    AdNetController* Controller() const { return lpController; }
    void SetController(AdNetController* controller) { lpController = controller; }
    // The view that pulses on a click (the action icon) and the spinner
    // shown after it; both are held by the view tree.
    UIView* ClickAnimationView() const { return lpClickView; }
    void SetClickAnimationView(UIView* view) { lpClickView = view; }
    UIActivityIndicatorView* Spinner() const { return lpSpinner; }

    // The highlight (made on first use) is added on a touch, removed on a
    // release; setting the same state again changes nothing.
    void SetTouched(bool touched);
    bool Touched() const { return iTouched; }
    UIView* HighlightView() const { return lpHighlight.get(); }

    // One touch-log entry "end,x,y,seconds" appended to history (a new log
    // when none is given); x and y in view points, rounded.
    static std::vector<std::string> RecordTouch(const CGPoint& p, bool isTouchEnd, double seconds,
                                                std::vector<std::string> history = {});

    virtual void AnimateForClick();
    // The controller's word that the click is over.
    virtual void RestoreAdAfterClickAnimation();

    bool AnimatingForClick() const { return iAnimatingForClick; }
    bool RemoveSpinnerRequested() const { return iRemoveSpinnerRequested; }
    bool HasPulseAnimation() const;

private:
    void AnimationDidStop();
    void AddSpinner(const CGPoint& centre);
    void StopAnimationAndRestore(int timer);
    int ReplaceTimer(int& timer, std::function<void(int)> fn);

    std::shared_ptr<AdNetAd> lpAd;
    AdNetController* lpController = nullptr;
    UIView* lpClickView = nullptr;
    UIActivityIndicatorView* lpSpinner = nullptr;
    bool iAnimatingForClick = false;
    bool iRemoveSpinnerRequested = false;
    int iRemoveSpinnerTimer = 0;
    int iAddSpinnerTimer = 0;
    int iPulseTimer = 0;
    // The ad stays alive from the click until the spinner shows.
    std::shared_ptr<AdNetAd> lpHeldAd;
    std::shared_ptr<UIView> lpHighlight;
    bool iTouched = false;
};
