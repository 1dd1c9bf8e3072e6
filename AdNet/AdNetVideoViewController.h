#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "AdNetModalViewController.h"
#include "AdNetVideoPlayer.h"
#include "MPMoviePlayerController.h"
#include "SNValue.h"

class AdNetOpener;
class AdNetVideoInfo;
class AdNetVideoPlayerOverlayView;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UIWindow;

// The video landing page: the splash (with a done button in the overlay
// mode unless the ad says otherwise) for the splash's time, then the movie
// full screen with the overlay of the ad's buttons (control mode 2) or the
// player's own controls (0), and at the end an end screen with the overlay,
// the splash and Replay -- or, without replay and buttons, the page closes.
// It posts the video's analytics visits: "video" at each start, a button's
// name once per name ("event" = "interaction" on the first), and on leaving
// "done" ("event" = "completed" after a full play) or, when the movie
// never started, "skip" ("startvisit" = "1"). A playback error shows an
// alert and closes the page 0.8 s later. One video plays at a time: a new
// one stops the one playing without closing its page.
//
// It drives the player's newer interface (the player's view in the page)
// or its older one (the player opens a window of its own, which the page
// looks for every 0.1 s, up to 100 times, and then puts its overlay in).
class AdNetVideoViewController : public AdNetModalViewController, public AdNetVideoPlayer {
public:
    static constexpr double kErrorCloseSeconds = 0.8;
    static constexpr double kEndScreenSeconds = 7.5;
    static constexpr double kLandscapeOverlaySeconds = 5.0;
    static constexpr double kFadeDoneButtonSeconds = 0.2;

    static std::shared_ptr<AdNetVideoViewController> Create(const std::shared_ptr<AdNetVideoInfo>& info);
    ~AdNetVideoViewController() override;

    // The page of an opener's "movie" click: its parameters and pictures
    // as the video's description, presented over the opener's ad view.
    static void DisplayFromOpener(AdNetOpener& opener);

    // The page that last started playing, while it lives.
    static AdNetVideoViewController* LastPlayerOrNil();
    // Whether the movie player has the newer interface (a view of its own,
    // a background view and control styles); an application built against
    // an SDK older than 3.2 ("DTSDKName") is given the older one.
    static bool HasNewMovieAPI();
    static bool NewMovieAPIForSDK(const std::string& sdkName);
    // The audio route's code (the profile's route).
    static int AudioRoute();

    void Play();
    void Stop() override;        // closes
    void StopForAnotherMovie(); // keeps the page
    void Skip();
    void Restart();
    void RecordButtonPress(const std::optional<std::string>& name) override;
    void ShowOverlay();
    void SetVideoOrientation(int orientation);
    // The interface this page drives: HasNewMovieAPI() unless set before
    // the page loads.
    void SetNewMovieAPI(bool on) { iNewAPI = on; }
    bool UsesNewMovieAPI() const { return iNewAPI; }
    // The older interface: the player's window once found; hiding fades it
    // out in 0.32 s (touches off), showing fades it in in 1.28 s.
    UIWindow* MovieWindow() const { return lpMovieWindow.get(); }
    void SetHidden(bool hidden);
    bool Hidden() const;
    static constexpr int kMonitorPolls = 100;
    static constexpr int kMonitorIntervalMs = 100;

    // Hooks.
    void LoadViewWithBounds(const CGRect& bounds) override;
    void LandingPageDidAppear() override;
    void LandingPageWillDisappear() override;
    void WillTakeAwayControl() override;
    void WillGiveBackControl() override;
    void OrientationDidChangeTo(int orientation) override { SetVideoOrientation(orientation); }
    void SetPubDelegate(AdNetDelegateWrapper* wrapper) override;
    // Gives the screen back once, whoever asks first.
    void RelinquishScreen() override;
    void DidRotateFromInterfaceOrientation(int) override {}

    const AdNetVideoInfo& Info() const { return *lpInfo; }
    MPMoviePlayerController* MoviePlayer() const { return lpPlayer.get(); }
    AdNetVideoPlayerOverlayView* Overlay() const { return lpOverlay.get(); }
    UIButton* SkipButton() const { return lpSkip.get(); }
    UIButton* ReplayButton() const { return lpReplay.get(); }
    UIView* LogoView() const { return lpLogo.get(); }
    UIActivityIndicatorView* Spinner() const { return lpSpinner.get(); }
    const std::set<std::string>& AnalyticsEventsPosted() const { return iPosted; }
    bool MovieRanUntilEnd() const { return iMovieRanUntilEnd; }
    bool StopCalled() const { return iStopCalled; }
    bool ShouldKeepOverlayShowingAtEnd() const { return iKeepOverlayAtEnd; }

private:
    explicit AdNetVideoViewController(const std::shared_ptr<AdNetVideoInfo>& info);
    std::weak_ptr<AdNetVideoViewController> Weak();
    void SetupMoviePlayer();
    void SetupBrandingView();
    void AddLogoAndSpinner(bool withSpinner);
    void StartVideo();
    void MoviePlayerStarted(int orientation);
    void CustomizeMoviePlayer();
    void MoviePlayBackDidFinish(const MPMoviePlayerController::Notification* notification);
    void MoveOverlayToLandingPage();
    void StopClosing(bool closing);
    void CleanupMoviePlayer();
    void CancelDelayedClose();
    void RecordVisit(const std::string& event, const SNValue& extra);
    void RecordStart();
    void RecordStop(bool completed);
    void SetOverlayOrientation(int orientation);
    void MonitorMovieWindow();
    void StopMonitoring();
    void SetMoviePlayerOrientation(int orientation);

    std::shared_ptr<AdNetVideoInfo> lpInfo;
    std::shared_ptr<MPMoviePlayerController> lpPlayer;
    std::shared_ptr<AdNetVideoPlayerOverlayView> lpOverlay;
    std::set<std::string> iPosted;
    bool iButtonsPressed = false;
    bool iStopCalled = false;
    bool iPlayerStopped = false; // moviePlayerHadStopCalledOnIt
    bool iMovieRanUntilEnd = false;
    bool iStarted = false;       // "video" was posted: leaving posts "done"
    std::shared_ptr<UIView> lpLogo;
    std::shared_ptr<UIActivityIndicatorView> lpSpinner;
    std::shared_ptr<UIButton> lpSkip;
    std::shared_ptr<UIButton> lpReplay;
    int iOriginalOrientation = 0;
    bool iKeepOverlayAtEnd = true;
    bool iTransitioningToNewVideo = false;
    bool iAlreadyRelinquished = false;
    bool iFinishCalled = false;
    int iDelayedClose = 0;
    bool iNewAPI;
    std::shared_ptr<UIWindow> lpMovieWindow;
    CGAffineTransform iOriginalTransform;
    CGRect iOriginalFrame;
    int iMonitorTimer = 0;
    int iMonitorPolls = 0;
};
