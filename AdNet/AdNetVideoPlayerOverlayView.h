#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "UIView.h"

class AdNetVideoInfo;
class AdNetVideoPlayer;
class UIButton;
class UILabel;

// What lies over a playing video ad: a title bar with the video's title and
// "Ads by AdNet", and in the overlay control mode (2) a bottom bar with the
// ad's buttons and a skip or done button. Its parts are added invisible and
// come and go together: shown at once, hidden with a half-second fade,
// shown for a while (the hide check polls every 0.2 s until the time is
// up), and toggled by a tap as alwaysShow allows (0: a tap shows them for
// 3 s, 1: a tap shows them, 2: taps do nothing). Time is the main run
// loop's clock.
class AdNetVideoPlayerOverlayView : public UIView {
public:
    static constexpr double kDefaultShowSeconds = 3.0;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kPollSeconds = 0.2;

    // Its delayed hide checks go with it (as every view's timers do).
    AdNetVideoPlayerOverlayView(const CGRect& frame, const AdNetVideoInfo& info, AdNetVideoPlayer* controller);

    // Adds view invisible (until Show).
    void AddSubview(const std::shared_ptr<UIView>& view);
    void AddTitleBar(const AdNetVideoInfo& info);
    void AddControls(const AdNetVideoInfo& info, AdNetVideoPlayer* controller);
    static std::shared_ptr<UIButton> CreateSkipButton(const AdNetVideoInfo& info);
    // "Skip" when skip is set, else "Done", in the user's language.
    static void ChangeSkipButton(UIButton& button, bool skip);

    void Show();
    void Hide();
    // Shows, and hides after seconds (3 when 0 or less).
    void ShowFor(double seconds);
    void Hider();
    void TouchesBegan(const CGPoint& p) override;

    bool Showing() const { return iShowing; }
    int AlwaysShow() const { return iAlwaysShow; }
    void SetAlwaysShow(int value) { iAlwaysShow = value; }
    const std::optional<int64_t>& ShowUntil() const { return iShowUntil; }
    bool HideCheckPending() const { return iSelectorRunning; }
    UILabel* TitleLabel() const { return lpTitle; }
    UIButton* SkipButton() const { return lpSkip; }

private:
    std::optional<int64_t> iShowUntil; // run-loop clock, ms
    bool iShowing = false;
    int iAlwaysShow = 0;
    bool iSelectorRunning = false;
    UILabel* lpTitle = nullptr;  // in the title bar
    UIButton* lpSkip = nullptr;  // in the bottom bar
};
