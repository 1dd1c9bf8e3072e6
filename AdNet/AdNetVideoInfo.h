#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AdNetDelegateWrapper;
class AdNetVideoPlayerButton;
class UIImage;

// What a full-screen video ad plays and shows: the movie's URL, its title,
// how the player scales it, the control mode (0: the player's own
// controls; 2: the ad's overlay with its buttons and a skip or done
// button), the splash shown before and after the movie and how long it
// shows first, and the pictures of the done and replay buttons.
class AdNetVideoInfo {
public:
    const std::optional<std::string>& VideoURL() const { return iVideoURL; }
    void SetVideoURL(const std::optional<std::string>& url) { iVideoURL = url; }
    int ScalingMode() const { return iScalingMode; }
    void SetScalingMode(int mode) { iScalingMode = mode; }
    int ControlMode() const { return iControlMode; }
    void SetControlMode(int mode) { iControlMode = mode; }
    bool DoneButtonOnSplash() const { return iDoneButtonOnSplash; }
    void SetDoneButtonOnSplash(bool on) { iDoneButtonOnSplash = on; }
    const std::shared_ptr<UIImage>& Splash() const { return lpSplash; }
    void SetSplash(const std::shared_ptr<UIImage>& image) { lpSplash = image; }
    const std::optional<std::string>& Title() const { return iTitle; }
    void SetTitle(const std::optional<std::string>& title) { iTitle = title; }
    const std::vector<std::shared_ptr<AdNetVideoPlayerButton>>& OverlayButtons() const { return iButtons; }
    void SetOverlayButtons(const std::vector<std::shared_ptr<AdNetVideoPlayerButton>>& buttons) { iButtons = buttons; }
    double SplashDuration() const { return fSplashDuration; }
    void SetSplashDuration(double seconds) { fSplashDuration = seconds; }
    bool DoneButtonSaysSkip() const { return iDoneSaysSkip; }
    void SetDoneButtonSaysSkip(bool on) { iDoneSaysSkip = on; }
    const std::shared_ptr<UIImage>& DoneButtonDownState() const { return lpDoneDown; }
    void SetDoneButtonDownState(const std::shared_ptr<UIImage>& image) { lpDoneDown = image; }
    const std::shared_ptr<UIImage>& DoneButtonUpState() const { return lpDoneUp; }
    void SetDoneButtonUpState(const std::shared_ptr<UIImage>& image) { lpDoneUp = image; }
    const std::shared_ptr<UIImage>& ReplayButtonDownState() const { return lpReplayDown; }
    void SetReplayButtonDownState(const std::shared_ptr<UIImage>& image) { lpReplayDown = image; }
    const std::shared_ptr<UIImage>& ReplayButtonUpState() const { return lpReplayUp; }
    void SetReplayButtonUpState(const std::shared_ptr<UIImage>& image) { lpReplayUp = image; }

    // The overlay mode with both replay pictures.
    bool HasReplayButton() const;
    // The overlay mode with at least one button.
    bool HasInteractionButtons() const;
    // Every button's click action reports to wrapper.
    void SetPubDelegate(AdNetDelegateWrapper* wrapper);

private:
    std::optional<std::string> iVideoURL;
    int iScalingMode = 1;
    int iControlMode = 2;
    bool iDoneButtonOnSplash = false;
    std::shared_ptr<UIImage> lpSplash;
    std::optional<std::string> iTitle;
    std::vector<std::shared_ptr<AdNetVideoPlayerButton>> iButtons;
    double fSplashDuration = 1.5;
    bool iDoneSaysSkip = false;
    std::shared_ptr<UIImage> lpDoneDown, lpDoneUp, lpReplayDown, lpReplayUp;
};
