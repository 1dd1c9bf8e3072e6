/*
 * Turns a movie player's callbacks into one load report for the flex ad and a run of events for
 * its web elements. iNotifiedReadyState lets a single load outcome through for the life of the
 * view, while Play resets iStarted and iFinishHandled, so each new run can announce its start and
 * finish again. Visibility is held in the view's alpha: starting sets it to 1, and a finish fades
 * it to 0 when iRemoveOnCompletion is set.
 */
#include "AdNetMovieView.h"

#include <cstdio>

#include "AdNetFlexAd.h"

namespace {

// The ad server names the movie: only a web address is fetched, never a
// file of the device (any other address fails like a movie that is gone).
std::string WebOnly(const std::string& url) {
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0 ? url : "";
}

} // namespace

AdNetMovieView::AdNetMovieView(const CGRect& frame, const std::optional<std::string>& contentURL)
    : AdNetFlexElement<UIView>(frame), lpPlayer(new MPMoviePlayerController) {
    SetUserInteractionEnabled(true);
    if (contentURL) {
        lpPlayer->SetContentURL(WebOnly(*contentURL));
        lpPlayer->PrepareToPlay();
    }
    lpPlayer->SetShouldAutoplay(false);
    lpPlayer->SetScalingMode(MPMoviePlayerController::kScalingAspectFill);
    lpPlayer->SetControlStyle(MPMoviePlayerController::kControlNone);
    lpPlayer->View()->SetUserInteractionEnabled(false);
    lpPlayer->SetObserver(this);
    SetOpaque(false);
    SetBackgroundColor(0);
    SetAlpha(0);
    UIView& background = *lpPlayer->BackgroundView();
    background.SetOpaque(false);
    background.SetBackgroundColor(0);
    background.SetAlpha(0);
    lpPlayer->View()->SetFrame(CGRectMake(0, 0, Bounds().size.width, Bounds().size.height));
    AddSubview(lpPlayer->View());
}

AdNetMovieView::~AdNetMovieView() {
    // The player is a member and is destroyed after this body, so it must first drop its plain
    // pointer to the view.
    lpPlayer->SetObserver(nullptr);
}

void AdNetMovieView::SetFrame(const CGRect& frame) {
    AdNetFlexElement<UIView>::SetFrame(frame);
    // The player's view is a child, so it takes the new size but sits at 0,0 in this view's own
    // coordinates.
    if (lpPlayer) lpPlayer->View()->SetFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
}

void AdNetMovieView::SetRepeat(bool on) {
    lpPlayer->SetRepeatMode(on ? MPMoviePlayerController::kRepeatOne : MPMoviePlayerController::kRepeatNone);
}

void AdNetMovieView::SetReadyState(int state) {
    iReadyState = state;
    // The state is stored first, so RequiresAsset is already false here: the call closes the latch
    // without telling the ad anything.
    if (state == 0) LoadedSuccessfully(true);
}

void AdNetMovieView::Play() {
    SetAlpha(1.0);
    SetUserInteractionEnabled(true);
    iFinishHandled = iStarted = iStopCalled = false;
    lpPlayer->Play();
}

void AdNetMovieView::Stop() {
    iStopCalled = true;
    lpPlayer->Stop();
}

void AdNetMovieView::Remove() {
    // The flag must be set before the stop, because the finish handler reads it to decide on the
    // fade.
    iRemoveOnCompletion = true;
    lpPlayer->Stop();
}

void AdNetMovieView::Replay() {
    Stop();
    lpPlayer->SetInitialPlaybackTime(-1);
    Play();
}

void AdNetMovieView::PlayNewMovieAt(const std::string& url, bool removeOnCompletion) {
    iRemoveOnCompletion = removeOnCompletion;
    lpPlayer->SetContentURL(WebOnly(url));
    Play();
}

void AdNetMovieView::ViewDidAppear() {
    AdNetFlexAdViewProtocol::ViewDidAppear();
    // Starts the player directly rather than through Play, so the view stays invisible until
    // CheckStarted sees the movie running.
    lpPlayer->Play();
}

std::optional<SNValue> AdNetMovieView::UserInteractionHistory() {
    // Asking for the history has a side effect: the movie is stopped first.
    Stop();
    return AdNetFlexAdViewProtocol::UserInteractionHistory();
}

std::string AdNetMovieView::FlexDescription() const {
    char text[128];
    std::snprintf(text, sizeof text, " scaling=%d repeat=%d removeOnCompletion=%d ready=%d", lpPlayer->ScalingMode(),
                  Repeat() ? 1 : 0, iRemoveOnCompletion ? 1 : 0, iReadyState);
    return "AdNetMovieView url=" + lpPlayer->ContentURL() + text;
}

void AdNetMovieView::Notify(const char* event) {
    if (lpFlexAd) lpFlexAd->NotifyOfMovieEvent(event);
}

void AdNetMovieView::CheckStarted() {
    // Playing alone is not enough, the load state must be known too. Either may change last, so
    // both callbacks come through here, and iStarted keeps it to one event per run.
    if (iStarted || lpPlayer->PlaybackState() != MPMoviePlayerController::kPlaying ||
        lpPlayer->LoadState() == MPMoviePlayerController::kLoadStateUnknown)
        return;
    iStarted = true;
    SetAlpha(1.0);
    Notify("movie.started");
}

void AdNetMovieView::MoviePlayerLoadStateDidChange(MPMoviePlayerController*) {
    // Only the exact state counts: waiting for 1, a state of 3 does not.
    if (lpPlayer->LoadState() == iReadyState) LoadedSuccessfully(true);
    CheckStarted();
}

void AdNetMovieView::MoviePlayerPlaybackStateDidChange(MPMoviePlayerController*) {
    static const char* const kEvents[] = {"movie.stopped", "movie.playing", "movie.paused", "movie.interrupted",
                                          "movie.seeking_forward", "movie.seeking_backward"};
    // Runs before the state's own event, so a first report of playing sends "movie.started" and
    // then "movie.playing".
    CheckStarted();
    const int state = lpPlayer->PlaybackState();
    if (state >= 0 && state <= 5) Notify(kEvents[state]);
    // A stop counts as a finish without error. The player may also report the finish itself;
    // iFinishHandled lets only the first of the two through.
    if (state == MPMoviePlayerController::kStopped) MoviePlayerPlaybackDidFinish(lpPlayer.get(), std::nullopt);
}

void AdNetMovieView::MoviePlayerPlaybackDidFinish(MPMoviePlayerController*, const std::optional<std::string>& error) {
    if (iFinishHandled) return;
    iFinishHandled = true;
    if (error) {
        // Reaches the ad only if no load outcome was reported before; an error sends no
        // "movie.finished" and starts no fade.
        LoadedSuccessfully(false);
        return;
    }
    Notify("movie.finished");
    if (!iRemoveOnCompletion) return;
    // Not held by the fade: a view the tree let go of has nothing to fade
    // (and a pending timer must not keep it past the loop's end).
    std::weak_ptr<UIView> weak = weak_from_this();
    Animate(kFadeSeconds, Transform(), 0, [weak] {
        if (std::shared_ptr<UIView> self = weak.lock()) self->SetUserInteractionEnabled(false);
    });
}

void AdNetMovieView::LoadedSuccessfully(bool ok) {
    if (iNotifiedReadyState) return;
    iNotifiedReadyState = true;
    if (!RequiresAsset() || !lpFlexAd) return;
    if (ok)
        lpFlexAd->AssetLoaded();
    else
        lpFlexAd->AssetFailedToLoad();
}
