#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AdNetFlexAdViewProtocol.h"
#include "MPMoviePlayerController.h"

// The movie element of a rich ad: an embedded player without controls,
// invisible until its movie really plays. The flex ad waits for the
// player's load state to equal the ready state (0: not at all, 1 playable,
// 2 playable through to the end); the playback states reach the ad's web
// elements as "movie.*" events. A play that ends with an error fails the
// ad (once). Main thread only.
class AdNetMovieView : public AdNetFlexElement<UIView>, public MPMoviePlayerObserver {
public:
    static constexpr double kFadeSeconds = 0.4;

    AdNetMovieView(const CGRect& frame, const std::optional<std::string>& contentURL);
    ~AdNetMovieView() override;

    MPMoviePlayerController& Player() { return *lpPlayer; }
    void SetFrame(const CGRect& frame) override;
    void SetScalingMode(int mode) { lpPlayer->SetScalingMode(mode); }
    int ScalingMode() const { return lpPlayer->ScalingMode(); }
    void SetRepeat(bool on);
    bool Repeat() const { return lpPlayer->RepeatMode() == MPMoviePlayerController::kRepeatOne; }
    int ReadyState() const { return iReadyState; }
    void SetReadyState(int state);
    bool RemoveOnCompletion() const { return iRemoveOnCompletion; }
    void SetRemoveOnCompletion(bool on) { iRemoveOnCompletion = on; }
    bool Started() const { return iStarted; }
    bool StopCalled() const { return iStopCalled; }

    void Play();
    void Pause() { lpPlayer->Pause(); }
    void Stop();
    void Remove();
    void Replay();
    void PlayNewMovieAt(const std::string& url, bool removeOnCompletion);
    void Loaded() { LoadedSuccessfully(true); }

    void SetFlexAd(AdNetFlexAd* flexAd) override { lpFlexAd = flexAd; }
    AdNetFlexAd* FlexAd() const { return lpFlexAd; }
    bool RequiresAsset() const override { return iReadyState != 0; }
    void ViewDidAppear() override;
    std::optional<SNValue> UserInteractionHistory() override;
    std::string FlexDescription() const override;

    void MoviePlayerLoadStateDidChange(MPMoviePlayerController*) override;
    void MoviePlayerPlaybackStateDidChange(MPMoviePlayerController*) override;
    void MoviePlayerPlaybackDidFinish(MPMoviePlayerController*, const std::optional<std::string>& error) override;

private:
    void CheckStarted();
    void Notify(const char* event);
    void LoadedSuccessfully(bool ok);

    std::unique_ptr<MPMoviePlayerController> lpPlayer;
    AdNetFlexAd* lpFlexAd = nullptr;
    int iReadyState = MPMoviePlayerController::kLoadStatePlayable;
    bool iNotifiedReadyState = false;
    bool iStarted = false;
    bool iStopCalled = false;
    bool iFinishHandled = false;
    bool iRemoveOnCompletion = false;
};
