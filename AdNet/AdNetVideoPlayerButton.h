#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AdNetShineView.h"

class AdNetOpener;
class AdNetVideoPlayer;
class UIImage;
class UIImageView;
class UILabel;

// One button of the video overlay's bottom bar: an icon over a small label
// on the glossy bar, a highlight picture while the finger is on it, and a
// click action (its opener) that runs when the finger lifts inside. A press
// is first reported to the playing video page under the button's analytics
// name.
class AdNetVideoPlayerButton : public AdNetShineView {
public:
    static constexpr double kFontSize = 11.5;
    static constexpr double kMinimumFontSize = 9;

    AdNetVideoPlayerButton(const std::shared_ptr<UIImage>& icon, const std::string& text,
                           const std::shared_ptr<UIImage>& highlight, const std::shared_ptr<AdNetOpener>& opener);
    ~AdNetVideoPlayerButton() override;

    // The first layout (all three parts made and none placed yet) places
    // the icon and the label centred as one block, the highlight on the
    // largest centred square, and adds them.
    void SetFrame(const CGRect& frame) override;
    static CGRect GetSquare(const CGRect& rect);

    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;
    bool TouchIsInSelf(const CGPoint& p) const { return Bounds().Contains(p); }
    void SetHighlight(bool on);
    bool Highlight() const;
    void ButtonPressed();

    const std::shared_ptr<AdNetOpener>& Opener() const { return lpOpener; }
    const std::optional<std::string>& AnalyticsPageName() const { return iPageName; }
    void SetAnalyticsPageName(const std::optional<std::string>& name) { iPageName = name; }
    AdNetVideoPlayer* Player() const { return lpPlayer; }
    void SetPlayer(AdNetVideoPlayer* player) { lpPlayer = player; }
    UIImageView* IconView() const { return lpIcon.get(); }
    UIImageView* HighlightView() const { return lpHighlight.get(); }
    UILabel* ButtonLabel() const { return lpLabel.get(); }

private:
    AdNetVideoPlayer* lpPlayer = nullptr; // not held: the page owns its buttons
    std::shared_ptr<UIImageView> lpIcon;
    std::shared_ptr<UIImageView> lpHighlight;
    std::shared_ptr<UILabel> lpLabel;
    std::shared_ptr<AdNetOpener> lpOpener;
    std::optional<std::string> iPageName;
};
