/*
 * Plays a movie in name only: a fixture chosen by URL gives its length and possible failure, and a
 * timer on the main run loop stands for reaching the end. PrepareToPlay loads, Play starts the
 * clock, and the end, a failure or Stop goes through Finish. State changes reach observers through
 * Post, in a later run loop task. The position is fPlayed plus the time since iPlayingSince, when
 * that is set.
 */
#include "MPMovieFixturePlayer.h"

#include <cmath>
#include <mutex>

#include "UIRunLoop.h"

const char* const MPMovieFixturePlayer::kErrorDomain = "MPMoviePlayerErrorDomain";

namespace {

std::mutex gFixtureLock;
std::map<std::string, MPMovieFixturePlayer::Fixture> gFixtures;
MPMovieFixturePlayer::Fixture gDefaultFixture;

int64_t Ms(double seconds) {
    // Negative spans become 0, so a start position past the end finishes with no delay.
    return int64_t(std::llround(std::fmax(0.0, seconds) * 1000.0));
}

} // namespace

void MPMovieFixturePlayer::SetFixture(const std::string& url, const Fixture& fixture) {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    gFixtures[url] = fixture;
}

void MPMovieFixturePlayer::SetDefaultFixture(const Fixture& fixture) {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    gDefaultFixture = fixture;
}

void MPMovieFixturePlayer::ClearFixtures() {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    gFixtures.clear();
    gDefaultFixture = Fixture();
}

MPMovieFixturePlayer::Fixture MPMovieFixturePlayer::FixtureFor(const std::string& url) {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    auto it = gFixtures.find(url);
    // Returns a copy, so callers use the fixture without the lock; a URL with no entry gets the
    // default.
    return it == gFixtures.end() ? gDefaultFixture : it->second;
}

std::shared_ptr<MPMovieFixturePlayer> MPMovieFixturePlayer::Create(const std::optional<std::string>& url) {
    // Post and the timers rely on weak_from_this, which works only while a shared_ptr owns the
    // player.
    std::shared_ptr<MPMovieFixturePlayer> player(new MPMovieFixturePlayer);
    player->lpView = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    player->lpView->SetBackgroundColor(0xFF000000u);
    player->lpView->SetAutoresizesSubviews(true);
    player->lpBackground = std::make_shared<UIView>(player->lpView->Bounds());
    player->lpBackground->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    player->lpView->AddSubview(player->lpBackground);
    player->iURL = url;
    return player;
}

MPMovieFixturePlayer::~MPMovieFixturePlayer() {
    UIRunLoop::Main()->CancelTarget(this);
}

void MPMovieFixturePlayer::AddObserver(const void* observer, std::function<void(const Notification&)> handler) {
    iObservers.push_back({observer, std::move(handler)});
}

void MPMovieFixturePlayer::RemoveObserver(const void* observer) {
    std::vector<Observer> kept;
    for (Observer& o : iObservers)
        if (o.observer != observer) kept.push_back(std::move(o));
    iObservers.swap(kept);
}

void MPMovieFixturePlayer::Post(const Notification& n) {
    std::weak_ptr<MPMovieFixturePlayer> weak = weak_from_this();
    // Handlers run after the caller has moved on, so the player may be ahead of n: loading sets
    // two load states in a row before the first notice is delivered.
    UIRunLoop::Main()->After(this, 0, [weak, n] {
        // Holding self keeps the player alive through the loop even if a handler drops the last
        // other reference.
        std::shared_ptr<MPMovieFixturePlayer> self = weak.lock();
        if (!self) return;
        // A handler may remove observers (or itself).
        std::vector<Observer> observers = self->iObservers;
        for (const Observer& o : observers) {
            // Looks in the live list again, so an observer removed by an earlier handler is
            // skipped; one added meanwhile waits for the next notice.
            bool still = false;
            for (const Observer& current : self->iObservers)
                still = still || current.observer == o.observer;
            if (still) o.handler(n);
        }
    });
}

void MPMovieFixturePlayer::SetContentURL(const std::optional<std::string>& url) {
    // Drops the old movie's pending load, end timer and queued notices, which all have this player
    // as target. The fields below are then set directly, so the reset posts nothing.
    UIRunLoop::Main()->CancelTarget(this);
    iClockTimer = 0;
    iURL = url;
    iLoadState = kLoadUnknown;
    iPlaybackState = kStopped;
    iPreparing = iPlayWhenLoaded = false;
    iPlayingSince.reset();
    fPlayed = 0;
}

void MPMovieFixturePlayer::SetLoadState(int state) {
    if (iLoadState == state) return;
    iLoadState = state;
    Post({kLoadStateDidChange, state, std::nullopt});
}

void MPMovieFixturePlayer::SetPlaybackState(int state) {
    if (iPlaybackState == state) return;
    iPlaybackState = state;
    Post({kPlaybackStateDidChange, state, std::nullopt});
}

void MPMovieFixturePlayer::PrepareToPlay() {
    if (iPreparing || iLoadState != kLoadUnknown || !iURL) return;
    iPreparing = true;
    std::weak_ptr<MPMovieFixturePlayer> weak = weak_from_this();
    UIRunLoop::Main()->After(this, 0, [weak] {
        std::shared_ptr<MPMovieFixturePlayer> self = weak.lock();
        if (!self) return;
        self->iPreparing = false;
        const Fixture f = FixtureFor(*self->iURL);
        // A failAfter of 0 or less fails the load itself; a positive one is left to StartClock.
        // The load state stays unknown here, so a later PrepareToPlay can try again.
        if (f.fails && f.failAfter <= 0) {
            self->Finish("The movie could not be loaded");
            return;
        }
        self->SetLoadState(kLoadPlayable);
        self->SetLoadState(kLoadPlayable | kLoadPlaythroughOK);
        if (self->iPlayWhenLoaded) {
            self->iPlayWhenLoaded = false;
            self->Play();
        }
    });
}

void MPMovieFixturePlayer::Play() {
    if (!iURL) return;
    if (iLoadState == kLoadUnknown) {
        // The load task calls Play again once the state is playable.
        iPlayWhenLoaded = true;
        PrepareToPlay();
        return;
    }
    if (iPlaybackState == kPlaying) return;
    // Only a start from stopped goes to the initial time; after a pause fPlayed holds the place to
    // resume from.
    if (iPlaybackState == kStopped) fPlayed = fInitialTime > 0 ? fInitialTime : 0;
    SetPlaybackState(kPlaying);
    StartClock();
}

void MPMovieFixturePlayer::StartClock() {
    const Fixture f = FixtureFor(*iURL);
    iPlayingSince = UIRunLoop::Main()->Now();
    const bool failing = f.fails && f.failAfter > 0;
    // The timer runs to the end or the failure, whichever is first: with 10 seconds, a failure at
    // 4 and 1.5 already played, it waits 2500 ms.
    const double until = failing ? std::fmin(f.failAfter, f.seconds) : f.seconds;
    std::weak_ptr<MPMovieFixturePlayer> weak = weak_from_this();
    iClockTimer = UIRunLoop::Main()->After(this, Ms(until - fPlayed), [weak, failing, until] {
        std::shared_ptr<MPMovieFixturePlayer> self = weak.lock();
        if (!self) return;
        // This timer has fired, so its id is cleared before Finish could try to cancel it.
        self->iClockTimer = 0;
        self->fPlayed = until;
        if (failing) {
            self->Finish("The movie stopped playing");
        } else if (self->iRepeatMode == 1) {
            // A repeat restarts the clock while the state stays playing, so observers hear nothing
            // between passes.
            self->fPlayed = 0;
            self->StartClock();
        } else {
            self->Finish(std::nullopt);
        }
    });
}

double MPMovieFixturePlayer::CurrentPlaybackTime() const {
    if (!iPlayingSince) return fPlayed;
    // The run loop counts milliseconds: with fPlayed 2.0, a start at 5000 and now at 6500, the
    // result is 3.5.
    return fPlayed + double(UIRunLoop::Main()->Now() - *iPlayingSince) / 1000.0;
}

void MPMovieFixturePlayer::Pause() {
    if (iPlaybackState != kPlaying) return;
    // Must be read before iPlayingSince is reset, or the time played since the last start is lost.
    fPlayed = CurrentPlaybackTime();
    iPlayingSince.reset();
    if (iClockTimer) UIRunLoop::Main()->Cancel(iClockTimer);
    iClockTimer = 0;
    SetPlaybackState(kPaused);
}

void MPMovieFixturePlayer::Stop() {
    // Also calls off a Play still waiting for the load; a player already stopped posts no finish
    // notice.
    iPlayWhenLoaded = false;
    if (iPlaybackState == kStopped) return;
    Finish(std::nullopt);
}

void MPMovieFixturePlayer::Finish(const std::optional<std::string>& error) {
    if (iClockTimer) UIRunLoop::Main()->Cancel(iClockTimer);
    iClockTimer = 0;
    iPlayingSince.reset();
    // Posts a state change only if the player was not stopped already, as after a failed load; the
    // finish notice below is posted either way.
    SetPlaybackState(kStopped);
    Post({kPlaybackDidFinish, iPlaybackState, error});
}
