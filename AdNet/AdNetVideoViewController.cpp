/*
 * Runs one video ad as a modal page: splash, movie, then an end screen or the close.
 * DisplayFromOpener builds the info from the server's parameters and puts the page up;
 * LandingPageDidAppear waits out the splash, Play starts the movie and MoviePlayerStarted lays the
 * overlay over it. MoviePlayBackDidFinish then decides whether the page leaves or stays. With the
 * newer player interface the movie's view sits in the page; with the older one the movie has its
 * own window, which is polled for. Flags such as iStopCalled, iFinishCalled and
 * iAlreadyRelinquished keep overlapping endings from running twice.
 */
#include "AdNetVideoViewController.h"

#include <cmath>

#include "AdNetAnalyticsData.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetLocalizer.h"
#include "AdNetModalHelper.h"
#include "AdNetOpener.h"
#include "AdNetProfile.h"
#include "AdNetUtil.h"
#include "AdNetValues.h"
#include "AdNetVideoInfo.h"
#include "AdNetVideoPlayerButton.h"
#include "AdNetVideoPlayerOverlayView.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UIButton.h"
#include "UIFont.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UILabel.h"
#include "MPVideoBackgroundView.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXDebug.h"

namespace {

// The page whose movie was started last, not owned. Play sets it and the destructor clears it, but
// just when it still points to the page being destroyed.
AdNetVideoViewController* gLastController = nullptr;

// Delays in ms; a server's number is kept within a day.
int64_t AdNetVideoViewControllerMs(double seconds) {
    // A negative number gives 0 and 100000 seconds gives 86400000 ms. fmax also turns a NaN into
    // 0, so llround gets a number it can convert.
    return int64_t(std::llround(std::fmin(86400.0, std::fmax(0.0, seconds)) * 1000.0));
}

// A server's number as an int, kept within the int's range.
int Int(double value) {
    // The clamp comes before the cast because converting a double outside the int's range is
    // undefined; 1e12 becomes 2147483647.
    return int(std::fmax(-2147483648.0, std::fmin(2147483647.0, value)));
}

std::string AdNetVideoViewControllerLocalized(const char* key) {
    return AdNetLocalizer::SharedLocalizer().LocalizedStringForKey(key);
}

int StatusBarOrientation() {
    return UIApplication::SharedApplication()->StatusBarOrientation();
}

// The older player's picture view under view, depth first.
MPVideoBackgroundView* FindVideoBackground(UIView* view) {
    if (!view) return nullptr;
    if (auto* found = dynamic_cast<MPVideoBackgroundView*>(view)) return found;
    for (const auto& child : view->Subviews())
        if (MPVideoBackgroundView* found = FindVideoBackground(child.get())) return found;
    return nullptr;
}

// The window a view is in (the nearest, not the outermost).
std::shared_ptr<UIWindow> NearestWindow(UIView* view) {
    for (UIView* v = view; v; v = v->Superview())
        if (auto* window = dynamic_cast<UIWindow*>(v))
            return std::static_pointer_cast<UIWindow>(window->shared_from_this());
    return nullptr;
}

SNValue AdNetVideoViewControllerPair(const char* key, const char* value) {
    SNValue dict = SNValue::Dict();
    dict.Set(key, SNValue::Text(value));
    return dict;
}

// A started spinner of side points, centred in bounds on whole points.
std::shared_ptr<UIActivityIndicatorView> CentredSpinner(const CGRect& bounds, double side) {
    auto spinner = std::make_shared<UIActivityIndicatorView>(
        CGRectMake(std::trunc((bounds.size.width - side) * 0.5), std::trunc((bounds.size.height - side) * 0.5), side, side));
    spinner->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleRightMargin |
                                 UIView::kFlexibleTopMargin | UIView::kFlexibleBottomMargin);
    spinner->StartAnimating();
    return spinner;
}

} // namespace

bool AdNetVideoViewController::NewMovieAPIForSDK(const std::string& sdkName) {
    // The player here always has the newer interface; only an application
    // built against an older SDK is given the older one.
    const size_t digit = sdkName.find_first_of("0123456789");
    if (digit == std::string::npos) return true;
    // The comparison starts at the first digit, so a name ending in "3.1" selects the older
    // interface. A name without digits was already taken as new.
    return AdNetDelegateWrapper::CompareVersions(sdkName.substr(digit), "3.2") >= 0;
}

bool AdNetVideoViewController::HasNewMovieAPI() {
    // Worked out at the first call and kept for the rest of the run, so the profile's SDK name has
    // to be set before then.
    static const bool kNew = NewMovieAPIForSDK(AdNetProfile::Shared().sdkName);
    return kNew;
}

int AdNetVideoViewController::AudioRoute() {
    return AdNetProfile::Shared().AudioRouteCode();
}

AdNetVideoViewController* AdNetVideoViewController::LastPlayerOrNil() {
    return gLastController;
}

// Weak relies on shared_from_this, which needs a shared_ptr that already owns the page. That is
// why pages are made here and the constructor sets no timers or observers.
std::shared_ptr<AdNetVideoViewController> AdNetVideoViewController::Create(const std::shared_ptr<AdNetVideoInfo>& info) {
    return std::shared_ptr<AdNetVideoViewController>(new AdNetVideoViewController(info));
}

AdNetVideoViewController::AdNetVideoViewController(const std::shared_ptr<AdNetVideoInfo>& info)
    : lpInfo(info), iNewAPI(HasNewMovieAPI()) {
    SetShouldChangeOrientation(false);
    SetAlwaysGoBackToLastPublisherSupportedOrientation(true);
    SetWantsToTrackChildOrientationChange(true);
    // The buttons get a plain pointer to the page, which the destructor takes back.
    for (const auto& button : lpInfo->OverlayButtons())
        if (button) button->SetPlayer(this);
}

AdNetVideoViewController::~AdNetVideoViewController() {
    UIRunLoop::Main()->CancelTarget(this);
    // The overlay's pending hide check would keep it alive past the page.
    if (lpOverlay) UIRunLoop::Main()->CancelTarget(lpOverlay.get());
    // A button that has been given another player in the meantime keeps it.
    for (const auto& button : lpInfo->OverlayButtons())
        if (button && button->Player() == this) button->SetPlayer(nullptr);
    if (lpPlayer) lpPlayer->RemoveObserver(this);
    if (gLastController == this) gLastController = nullptr;
}

// Callbacks capture this weak pointer so that a waiting timer or button action does not keep the
// page alive, and does nothing once the page is gone.
std::weak_ptr<AdNetVideoViewController> AdNetVideoViewController::Weak() {
    return std::static_pointer_cast<AdNetVideoViewController>(shared_from_this());
}

void AdNetVideoViewController::SetPubDelegate(AdNetDelegateWrapper* wrapper) {
    AdNetModalViewController::SetPubDelegate(wrapper);
    lpInfo->SetPubDelegate(wrapper);
}

void AdNetVideoViewController::LoadViewWithBounds(const CGRect& bounds) {
    SetupMoviePlayer();
    SetupBrandingView();
    // SetupBrandingView makes the skip button just when the info asks for one on the splash, so
    // this test must come after it. Adding the button last also puts it above the splash and
    // leaves it out of the splash's flattened picture.
    if (!lpSkip) return;
    std::weak_ptr<AdNetVideoViewController> weak = Weak();
    lpSkip->AddTouchUpInside([weak] {
        if (auto self = weak.lock()) self->Skip();
    });
    // In bounds of 480 by 320 the button lands at (425, 280).
    lpSkip->SetFrame(CGRectMake(std::trunc(bounds.size.width - 50 - 5), std::trunc(bounds.size.height - 30 - 10), 50, 30));
    lpSkip->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleTopMargin);
    ModalContentView()->AddSubview(lpSkip);
}

void AdNetVideoViewController::SetupMoviePlayer() {
    if (!lpInfo->VideoURL()) {
        // No movie to play: the page leaves once it is up.
        std::weak_ptr<AdNetVideoViewController> weak = Weak();
        UIRunLoop::Main()->After(this, 0, [weak] {
            if (auto self = weak.lock()) self->RelinquishScreen();
        });
        return;
    }
    lpPlayer = MPMoviePlayerController::Create(lpInfo->VideoURL());
    std::weak_ptr<AdNetVideoViewController> weak = Weak();
    lpPlayer->AddObserver(this, [weak](const MPMoviePlayerController::Notification& n) {
        // Other notices from the player are ignored; the finish notice, with or without an error,
        // is what ends the movie phase.
        if (n.notice != MPMoviePlayerController::kPlaybackDidFinish) return;
        if (auto self = weak.lock()) self->MoviePlayBackDidFinish(&n);
    });
    lpPlayer->SetScalingMode(lpInfo->ScalingMode());
    if (!iNewAPI) {
        lpPlayer->View()->SetBackgroundColor(0xFF000000u);
        lpPlayer->SetUsesOwnWindow(true);
        lpPlayer->SetMovieControlMode(lpInfo->ControlMode());
        return;
    }
    lpPlayer->BackgroundView()->SetBackgroundColor(0xFF000000u);
    // Control mode 0, the player's own controls, asks for style 2. Any other mode gets style 0,
    // and CustomizeMoviePlayer adds the ad's overlay for mode 2 alone.
    lpPlayer->SetControlStyle(lpInfo->ControlMode() == 0 ? 2 : 0);
    // Called while the page loads, so the movie can get ready during the splash.
    lpPlayer->PrepareToPlay();
}

void AdNetVideoViewController::SetupBrandingView() {
    ModalContentView()->SetBackgroundColor(0xFF000000u);
    if (lpInfo->DoneButtonOnSplash()) lpSkip = AdNetVideoPlayerOverlayView::CreateSkipButton(*lpInfo);
    AddLogoAndSpinner(false);
}

void AdNetVideoViewController::AddLogoAndSpinner(bool withSpinner) {
    UIView* content = ModalContentView();
    const CGRect B = content->Bounds();
    const std::shared_ptr<UIImage>& splash = lpInfo->Splash();
    // The logo is made once and kept: a replay finds it already there, and the end screen moves it
    // into the overlay.
    if (splash && !lpLogo) {
        lpLogo = std::make_shared<UIView>(B);
        lpLogo->SetBackgroundColor(0xFF000000u);
        lpLogo->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
        auto picture = std::make_shared<UIImageView>(splash);
        picture->SetFrame(CGRectMake(std::trunc((B.size.width - splash->Width()) * 0.5),
                                     std::trunc((B.size.height - splash->Height()) * 0.5), splash->Width(),
                                     splash->Height()));
        picture->SetContentMode(UIImageView::kCenter);
        lpLogo->AddSubview(picture);
        // With no splash time the logo is not put on the page now, but it is still held for
        // MoveOverlayToLandingPage.
        if (lpInfo->SplashDuration() > 0) {
            // The logo has to be in the page before the picture of the page is taken. The flat
            // picture then replaces it, both on the page and in lpLogo.
            content->AddSubview(lpLogo);
            // The splash is one picture of the whole page from now on.
            auto flat = std::make_shared<UIImageView>(UIImage::ImageOfView(*content));
            flat->SetFrame(B);
            flat->SetBackgroundColor(0xFF000000u);
            flat->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
            lpLogo->RemoveFromSuperview();
            lpLogo = flat;
            content->AddSubview(lpLogo);
        }
    }
    // A page without a splash would be plain black, so it gets the spinner even when the caller
    // did not ask for one.
    if (!splash || withSpinner) {
        if (!lpSpinner) lpSpinner = CentredSpinner(B, 32);
        content->AddSubview(lpSpinner);
    }
}

void AdNetVideoViewController::LandingPageDidAppear() {
    AdNetModalViewController::LandingPageDidAppear();
    // The page keeps itself alive until the splash is over.
    std::shared_ptr<AdNetVideoViewController> self = Weak().lock();
    // A duration of 0 or less still goes through the run loop, so StartVideo does not run inside
    // this call.
    UIRunLoop::Main()->After(this, AdNetVideoViewControllerMs(lpInfo->SplashDuration()),
                             [self] { self->StartVideo(); });
}

void AdNetVideoViewController::StartVideo() {
    // A replay makes a new skip button without putting it on the page, hence the test for a
    // parent. Its actions go before the fade, so a tap on the fading button no longer skips.
    if (!iStopCalled && lpSkip && lpSkip->Superview()) {
        lpSkip->RemoveAllActions();
        lpSkip->Animate(kFadeDoneButtonSeconds, lpSkip->Transform(), 0, nullptr); // "FadeDoneButton"
    }
    Play();
}

void AdNetVideoViewController::Play() {
    // The player is missing when there was no URL, or when the page was skipped during the splash,
    // since the splash timer still fires after that.
    if (!lpPlayer) return;
    gLastController = this;
    iOriginalOrientation = StatusBarOrientation();
    lpPlayer->Play();
    if (!iNewAPI) {
        // The player's window comes up on its own: look for it.
        StopMonitoring();
        iMonitorPolls = 0;
        std::weak_ptr<AdNetVideoViewController> weak = Weak();
        iMonitorTimer = UIRunLoop::Main()->After(
            this, kMonitorIntervalMs,
            [weak] {
                if (auto self = weak.lock()) self->MonitorMovieWindow();
            },
            true);
        return;
    }
    UIView* content = ModalContentView();
    const std::shared_ptr<UIView>& view = lpPlayer->View();
    view->SetFrame(content->Bounds());
    view->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    lpPlayer->SetFullscreen(true);
    // The spinner sits in the background view, behind the movie's picture.
    lpPlayer->BackgroundView()->AddSubview(CentredSpinner(lpPlayer->BackgroundView()->Bounds(), 32));
    // The movie goes to the bottom of the page; MoviePlayerStarted then makes the views above it
    // transparent.
    content->InsertSubviewAt(view, 0);
    MoviePlayerStarted(iOriginalOrientation);
}

void AdNetVideoViewController::StopMonitoring() {
    if (iMonitorTimer) UIRunLoop::Main()->Cancel(iMonitorTimer);
    // Zero stands for no timer, so a second call does nothing.
    iMonitorTimer = 0;
}

void AdNetVideoViewController::MonitorMovieWindow() {
    std::shared_ptr<AdNetVideoViewController> keep = Weak().lock();
    // After a stop the window is not looked for any more, and the branch below ends the polling.
    MPVideoBackgroundView* background = iStopCalled ? nullptr : FindVideoBackground(UIWindow::KeyWindow());
    if (!background) {
        // The count bounds the wait: after kMonitorPolls searches without a result the page gives
        // up and closes as if skipped.
        if (iStopCalled || ++iMonitorPolls >= kMonitorPolls) {
            StopMonitoring();
            Skip();
        }
        return;
    }
    StopMonitoring();
    ZQX_DPF(2, "<AdNet> The movie player's window is on screen.");
    lpMovieWindow = NearestWindow(background);
    iOriginalTransform = lpMovieWindow->Transform();
    iOriginalFrame = lpMovieWindow->Frame();
    // An empty frame is replaced by the application's, because SetMoviePlayerOrientation takes the
    // picture's proportions from it.
    if (iOriginalFrame.size.width == 0 && iOriginalFrame.size.height == 0)
        iOriginalFrame = UIApplication::SharedApplication()->ApplicationFrame();
    if (lpInfo->ControlMode() == 2) {
        // The page's spinner shows behind the picture until it comes.
        background->InsertSubviewAt(CentredSpinner(background->Bounds(), 32), 0);
        UIApplication* app = UIApplication::SharedApplication();
        // Puts the status bar back to the orientation Play noted, in case it changed while the
        // window came up.
        if (app->StatusBarOrientation() != iOriginalOrientation) app->SetStatusBarOrientation(iOriginalOrientation);
    }
    MoviePlayerStarted(iOriginalOrientation);
}

void AdNetVideoViewController::MoviePlayerStarted(int) {
    // The stop may have come before the movie was up. The window is hidden first so that it does
    // not show while the player is shut down.
    if (iStopCalled) {
        if (lpMovieWindow) lpMovieWindow->SetHidden(true);
        Stop();
        return;
    }
    // Sets iStarted, which later makes RecordStop report "done" instead of "skip".
    RecordStart();
    UIView* content = ModalContentView();
    for (const auto& view : content->Subviews())
        if (!lpPlayer || view != lpPlayer->View()) view->SetAlpha(0);
    // Must follow the loop above: an overlay put into the page earlier would have its own alpha
    // cleared too, and its Show raises just the alpha of its parts.
    CustomizeMoviePlayer();
    std::weak_ptr<AdNetVideoViewController> weak = Weak();
    UIRunLoop::Main()->After(this, 0, [weak] {
        if (auto self = weak.lock()) self->ShowOverlay();
    });
}

void AdNetVideoViewController::CustomizeMoviePlayer() {
    if (lpInfo->ControlMode() != 2) return;
    // A replay's overlay takes the place of the end screen's.
    if (lpOverlay) {
        // The pending hide check holds the old overlay, so it is cancelled before the overlay is
        // replaced.
        UIRunLoop::Main()->CancelTarget(lpOverlay.get());
        lpOverlay->RemoveFromSuperview();
    }
    // The older player's window lies over the page, so the overlay has to go into that window to
    // be seen.
    if (!iNewAPI && lpMovieWindow) {
        lpOverlay = std::make_shared<AdNetVideoPlayerOverlayView>(lpMovieWindow->Bounds(), *lpInfo, this);
        lpMovieWindow->AddSubview(lpOverlay);
        return;
    }
    UIView* content = ModalContentView();
    lpOverlay = std::make_shared<AdNetVideoPlayerOverlayView>(content->Bounds(), *lpInfo, this);
    content->AddSubview(lpOverlay);
}

void AdNetVideoViewController::ShowOverlay() {
    if (!lpOverlay) return;
    // In landscape the overlay goes away after a while; in portrait it stays until a tap hides it.
    if (UIApplication::IsLandscape(StatusBarOrientation())) {
        lpOverlay->SetAlwaysShow(0);
        lpOverlay->ShowFor(kLandscapeOverlaySeconds);
    } else {
        lpOverlay->SetAlwaysShow(1);
        lpOverlay->Show();
    }
}

void AdNetVideoViewController::MoviePlayBackDidFinish(const MPMoviePlayerController::Notification* n) {
    // Set before anything else, so that a StopClosing during or after the error delay does not
    // come back into this method.
    iFinishCalled = true;
    // n is null when StopClosing calls this itself, which counts as an ending without an error. On
    // an error the player is kept, and the delayed Skip cleans it up.
    if (n && n->error) {
        PlatformDialogRequest request;
        request.message = AdNetVideoViewControllerLocalized("This movie could not be played.");
        request.buttons = {AdNetVideoViewControllerLocalized("OK")};
        UIAlertView::Show(request, [](const PlatformDialogAnswer&) {});
        std::weak_ptr<AdNetVideoViewController> weak = Weak();
        UIRunLoop::Main()->After(this, AdNetVideoViewControllerMs(kErrorCloseSeconds), [weak] {
            if (auto self = weak.lock()) self->Skip();
        });
        return;
    }
    // True when the movie ended on its own; StopClosing sets iPlayerStopped first. RecordStop
    // later reports it as "completed".
    iMovieRanUntilEnd = !iPlayerStopped;
    UIApplication* app = UIApplication::SharedApplication();
    const int last = LastAccelerometerBasedOrientation();
    // Zero means that no orientation has been noted, and the status bar is then left alone.
    if (last && last != app->StatusBarOrientation()) app->SetStatusBarOrientation(last);
    AdNetUtil::SetStatusBarHidden(true, false);
    CleanupMoviePlayer();
    // From here on a missing player tells StopClosing that the movie phase is over, so a stop on
    // the end screen closes the page directly.
    lpPlayer.reset();
    // The page stays just when there is something left to press and nobody has asked for it to
    // close.
    if ((!lpInfo->HasReplayButton() && !lpInfo->HasInteractionButtons()) || iStopCalled) {
        RelinquishScreen();
        return;
    }
    if (iTransitioningToNewVideo) return;
    MoveOverlayToLandingPage();
    if (!iKeepOverlayAtEnd) {
        std::weak_ptr<AdNetVideoViewController> weak = Weak();
        // The end screen leaves by itself unless the user does something: a button press or a
        // replay cancels this timer and sets iKeepOverlayAtEnd.
        iDelayedClose = UIRunLoop::Main()->After(this, AdNetVideoViewControllerMs(kEndScreenSeconds), [weak] {
            if (auto self = weak.lock()) self->RelinquishScreen();
        });
    }
}

void AdNetVideoViewController::MoveOverlayToLandingPage() {
    if (!lpOverlay) return;
    UIView* content = ModalContentView();
    // The older player's window is gone: the overlay comes into the page.
    if (!iNewAPI) lpOverlay->SetFrame(content->Bounds());
    if (lpLogo) {
        // A view's frame is worked out through its transform, so the transform is reset before the
        // frame is set.
        lpLogo->SetTransform(CGAffineTransform::Identity());
        // The logo becomes the overlay's rearmost child, so it takes the overlay's bounds, not the
        // page's.
        lpLogo->SetFrame(lpOverlay->Bounds());
        lpOverlay->InsertSubviewAt(lpLogo, 0);
    }
    if (lpSpinner) {
        lpSpinner->StopAnimating();
        lpSpinner->RemoveFromSuperview();
    }
    // Undoes the transparency that MoviePlayerStarted gave the page's views.
    for (const auto& view : content->Subviews())
        view->SetAlpha(1);
    if (lpInfo->HasReplayButton()) {
        if (lpReplay) lpReplay->RemoveFromSuperview();
        const std::shared_ptr<UIImage>& down = lpInfo->ReplayButtonDownState();
        const double w = down->Width(), h = down->Height();
        const CGRect ob = lpOverlay->Bounds();
        // The pressed picture sets the size: 100 by 80 in an overlay of 480 by 320 lands at (190,
        // 120), and the title's top inset is trunc(0.67 * 80) = 53.
        lpReplay = std::make_shared<UIButton>(CGRectMake((ob.size.width - w) * 0.5, (ob.size.height - h) * 0.5, w, h));
        lpReplay->SetBackgroundImage(lpInfo->ReplayButtonUpState(), false);
        lpReplay->SetBackgroundImage(down, true);
        lpReplay->SetTitle(AdNetVideoViewControllerLocalized("Replay"));
        AdNetUtil::SetFontForUIButton(lpReplay.get(), UIFont::BoldSystemFont(16));
        lpReplay->SetTitleColor(0xFFFFFFFFu, false);
        lpReplay->SetTitleColor(UIColorRGBA(0.5, 0.5, 0.5, 0.5), true);
        lpReplay->SetTitleTopInset(std::trunc(0.67 * h));
        std::weak_ptr<AdNetVideoViewController> weak = Weak();
        lpReplay->AddTouchUpInside([weak] {
            if (auto self = weak.lock()) self->Restart();
        });
        lpOverlay->AddSubview(lpReplay);
    }
    // Taps are switched off so that the replay button cannot be hidden. Show has to come after the
    // button was added, because the overlay's AddSubview makes it invisible.
    lpOverlay->SetAlwaysShow(2);
    lpOverlay->Show();
    content->AddSubview(lpOverlay); // to the front
}

void AdNetVideoViewController::Restart() {
    // After a replay the end screen no longer closes by itself.
    iKeepOverlayAtEnd = true;
    CancelDelayedClose();
    if (!iNewAPI && lpOverlay) lpOverlay->RemoveFromSuperview();
    // The finished movie dropped its player, so a new one is made from the same info before Play.
    SetupMoviePlayer();
    SetupBrandingView();
    Play();
    iTransitioningToNewVideo = false;
    // Cleared so that stopping the replay runs MoviePlayBackDidFinish again.
    iFinishCalled = false;
}

void AdNetVideoViewController::CancelDelayedClose() {
    if (iDelayedClose) UIRunLoop::Main()->Cancel(iDelayedClose);
    iDelayedClose = 0;
}

void AdNetVideoViewController::Stop() {
    StopClosing(true);
}

// Unlike Stop, this ends the movie without asking the page to leave, so an end screen with replay
// or overlay buttons can remain.
void AdNetVideoViewController::StopForAnotherMovie() {
    StopClosing(false);
}

void AdNetVideoViewController::StopClosing(bool closing) {
    iPlayerStopped = true;
    iStopCalled = closing;
    // Without a player the page is on its end screen or had no movie. A closing stop then leaves
    // at once; the other kind has nothing to end.
    if (!lpPlayer) {
        if (closing) {
            CancelDelayedClose();
            RelinquishScreen();
        }
        return;
    }
    CleanupMoviePlayer();
    // Cleanup has removed the observer, so no later notice will arrive; an ending not yet handled
    // is handled here with a null notification.
    if (!iFinishCalled) MoviePlayBackDidFinish(nullptr);
}

void AdNetVideoViewController::CleanupMoviePlayer() {
    if (!lpPlayer) return;
    StopMonitoring();
    // The views come out before the player stops. With the older player this also takes the
    // overlay out of the window that is about to close, so it can be used on the end screen.
    if (iNewAPI)
        lpPlayer->View()->RemoveFromSuperview();
    else if (lpOverlay)
        lpOverlay->RemoveFromSuperview();
    lpPlayer->Stop(); // the older player closes its window
    lpMovieWindow.reset();
    lpPlayer->SetInitialPlaybackTime(-1);
    lpPlayer->RemoveObserver(this);
}

void AdNetVideoViewController::Skip() {
    if (lpSkip) lpSkip->RemoveAllActions();
    Stop();
    // Stop does not always leave, for instance when an error has already marked the movie as
    // finished. If it did leave, RelinquishScreen ignores this second call.
    RelinquishScreen();
}

void AdNetVideoViewController::RelinquishScreen() {
    // Several endings can arrive for one page, and the base class should give the screen back just
    // once.
    if (iAlreadyRelinquished) return;
    iAlreadyRelinquished = true;
    AdNetModalViewController::RelinquishScreen();
}

void AdNetVideoViewController::WillTakeAwayControl() {
    if (!lpPlayer) return;
    // Comes before the stop, which drops lpMovieWindow and would leave nothing to fade.
    SetHidden(true);
    StopClosing(false);
}

void AdNetVideoViewController::WillGiveBackControl() {
    if (!lpPlayer) return;
    SetHidden(false);
    ShowOverlay();
}

void AdNetVideoViewController::SetHidden(bool hidden) {
    if (!lpMovieWindow) return;
    std::weak_ptr<UIWindow> weak = lpMovieWindow;
    if (hidden) {
        // Touches stop as soon as the fade out begins, but come back only when the fade in has
        // finished.
        lpMovieWindow->SetUserInteractionEnabled(false);
        lpMovieWindow->Animate(0.32, lpMovieWindow->Transform(), 0, nullptr); // "AdNetVideoViewFadeOut"
        return;
    }
    lpMovieWindow->Animate(1.28, lpMovieWindow->Transform(), 1, [weak] { // "AdNetVideoViewFadeIn"
        if (std::shared_ptr<UIWindow> window = weak.lock()) window->SetUserInteractionEnabled(true);
    });
}

bool AdNetVideoViewController::Hidden() const {
    return lpMovieWindow && lpMovieWindow->Hidden();
}

void AdNetVideoViewController::RecordButtonPress(const std::optional<std::string>& name) {
    // These two steps come before the name test, so a button without an analytics name also keeps
    // the end screen open.
    iKeepOverlayAtEnd = true;
    CancelDelayedClose();
    if (!name || iPosted.count(*name)) return;
    iPosted.insert(*name);
    // The first named press carries "event": "interaction"; later ones are sent without it.
    // iPosted keeps a name from being recorded twice.
    RecordVisit(*name, iButtonsPressed ? SNValue() : AdNetVideoViewControllerPair("event", "interaction"));
    iButtonsPressed = true;
}

void AdNetVideoViewController::RecordVisit(const std::string& event, const SNValue& extra) {
    AdNetAnalyticsData* analytics = Analytics();
    if (!analytics) return;
    analytics->RecordVisit(analytics->HttpHostName().value_or("(null)") + "/" + event, extra);
}

void AdNetVideoViewController::RecordStart() {
    iStarted = true;
    // Reserves the name, so a button that is also called "video" does not record a second visit.
    iPosted.insert("video");
    RecordVisit("video", SNValue());
}

void AdNetVideoViewController::RecordStop(bool completed) {
    // A page left before its movie started records "skip". One left later records "done", marked
    // "completed" if the movie ran to its end.
    if (iStarted)
        RecordVisit("done", completed ? AdNetVideoViewControllerPair("event", "completed") : SNValue());
    else
        RecordVisit("skip", AdNetVideoViewControllerPair("startvisit", "1"));
}

void AdNetVideoViewController::LandingPageWillDisappear() {
    RecordStop(iMovieRanUntilEnd);
    AdNetModalViewController::LandingPageWillDisappear();
}

void AdNetVideoViewController::SetVideoOrientation(int orientation) {
    if (lpInfo->ControlMode() != 2) return;
    SetMoviePlayerOrientation(orientation);
    SetOverlayOrientation(orientation);
    // With no movie and no valid view controller in the modal helper, the page sets its own centre
    // and bounds.
    if (!lpPlayer && ModalHelper() && !ModalHelper()->HasValidViewController())
        SetupCenterAndBoundsForFullscreenView(*View(), orientation);
}

void AdNetVideoViewController::SetMoviePlayerOrientation(int orientation) {
    if (iNewAPI || !lpPlayer || !lpMovieWindow) return;
    const double w = iOriginalFrame.size.width, h = iOriginalFrame.size.height;
    // Upright, the turned picture is shrunk to fit the short side: a frame of 480 by 320 gives r =
    // 320 / 480, about 0.67. An empty frame gives 1 and avoids dividing by zero.
    const double r = std::fmax(w, h) > 0 ? std::fmin(w, h) / std::fmax(w, h) : 1;
    CGAffineTransform t;
    // Turns are taken from landscape right, which uses the window's original transform unchanged;
    // landscape left is half a turn from it. An unknown orientation leaves the picture as it is.
    switch (orientation) {
    case UIApplication::kPortrait:
        t = CGAffineTransform::Scale(r, r).Then(CGAffineTransform::Rotation(-M_PI / 2)).Then(iOriginalTransform);
        break;
    case UIApplication::kPortraitUpsideDown:
        t = CGAffineTransform::Scale(r, r).Then(CGAffineTransform::Rotation(M_PI / 2)).Then(iOriginalTransform);
        break;
    case UIApplication::kLandscapeLeft: t = CGAffineTransform::Rotation(M_PI).Then(iOriginalTransform); break;
    case UIApplication::kLandscapeRight: t = iOriginalTransform; break;
    default: return;
    }
    // The overlay is left out because SetOverlayOrientation fits it to the window separately.
    for (const auto& view : lpMovieWindow->Subviews())
        if (view != lpOverlay) view->SetTransform(t);
}

void AdNetVideoViewController::SetOverlayOrientation(int orientation) {
    if (!lpPlayer || !lpOverlay) return;
    if (!iNewAPI && lpMovieWindow) lpOverlay->SetFrame(lpMovieWindow->Bounds());
    if (UIApplication::IsLandscape(orientation)) {
        lpOverlay->Hide();
    } else {
        lpOverlay->SetAlwaysShow(1);
        lpOverlay->Show();
    }
}

void AdNetVideoViewController::DisplayFromOpener(AdNetOpener& o) {
    // The movie already playing is stopped before the new page is built, without asking its page
    // to close.
    if (AdNetVideoViewController* playing = LastPlayerOrNil()) playing->StopForAnotherMovie();
    const SNValue& parameters = o.OpenParameters();
    // A missing name and a name without a loaded picture both give null, so the part concerned
    // simply has no picture.
    auto asset = [&o](const std::optional<std::string>& name) -> std::shared_ptr<UIImage> {
        if (!name) return nullptr;
        auto it = o.Assets().find(*name);
        return it == o.Assets().end() ? nullptr : it->second;
    };
    auto info = std::make_shared<AdNetVideoInfo>();
    info->SetVideoURL(o.GetFirstUrl());
    info->SetTitle(o.Title());
    const std::optional<double> mc = AdNetValues::Number(parameters, "mc");
    // The server's "mc" wins over the opener's own setting; a value that cannot be read as a
    // number counts as missing.
    info->SetControlMode(mc ? Int(*mc) : o.MovieControls());
    if (std::optional<double> msm = AdNetValues::Number(parameters, "msm")) info->SetScalingMode(Int(*msm));
    const SNValue* buttons = parameters.GetKind() == SNValue::kDict ? parameters.Get("buttons") : nullptr;
    if (buttons && buttons->GetKind() == SNValue::kArray) {
        std::vector<std::shared_ptr<AdNetVideoPlayerButton>> list;
        for (const SNValue& b : buttons->Items()) {
            if (b.GetKind() != SNValue::kDict) continue;
            // A button whose "o" entry is absent or yields no opener is still shown, and its press
            // is still reported, but it opens nothing.
            std::shared_ptr<AdNetOpener> opener;
            if (const SNValue* d = b.Get("o")) opener = AdNetOpener::CreateWithDictionary(*d, o.PublisherDelegate());
            if (opener) opener->SetOpenAnimation(2, nullptr);
            auto button = std::make_shared<AdNetVideoPlayerButton>(asset(AdNetValues::String(b, "$")),
                                                                   AdNetValues::String(b, "x").value_or(""),
                                                                   asset(AdNetValues::String(b, "h")), opener);
            button->SetAnalyticsPageName(AdNetValues::String(b, "analytics_page_name"));
            list.push_back(button);
        }
        info->SetOverlayButtons(list);
    }
    info->SetSplash(asset(AdNetValues::String(parameters, "splash")));
    if (std::optional<double> d = AdNetValues::Number(parameters, "splash_duration")) info->SetSplashDuration(*d);
    info->SetDoneButtonDownState(asset(AdNetValues::String(parameters, "skip_down")));
    info->SetDoneButtonUpState(asset(AdNetValues::String(parameters, "skip_up")));
    info->SetReplayButtonDownState(asset(AdNetValues::String(parameters, "replay_down")));
    info->SetReplayButtonUpState(asset(AdNetValues::String(parameters, "replay_up")));
    const SNValue* noSplashSkip =
        parameters.GetKind() == SNValue::kDict ? parameters.Get("no_splash_skip") : nullptr;
    // Reads the control mode back, so it has to follow SetControlMode. In mode 2 the splash gets
    // its button unless the server sets the flag.
    info->SetDoneButtonOnSplash(info->ControlMode() == 2 && !AdNetValues::Bool(noSplashSkip, false));

    std::shared_ptr<AdNetVideoViewController> page = Create(info);
    page->SetAnalytics(o.SharedAnalytics());
    page->SetAllowedOrientations(o.AllowedOrientations());
    if (AdNetModalHelper::IsTablet()) page->SetModalPresentationStyle(0);
    // Goes through the info to the buttons' openers, so the overlay buttons have to be set by now.
    page->SetPubDelegate(o.PublisherDelegate());
    o.AddController(page);
    page->CommandeerScreenFromAdView(o.AnimationFromAdView(), o.Animation(), o.PublisherDelegate());
}
