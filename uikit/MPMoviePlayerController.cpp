/*
 * Simulates a movie player on the main run loop's clock, with the movie's length coming from a
 * fixture or from the fetched file's header. Play leads through PrepareToPlay to LoadedWithLength,
 * at once for a fixture or by way of a worker thread and Loaded for a fetch, and ScheduleEnd then
 * sets the timer that leads to Ended or Fail. State belongs to the main thread; the worker hands
 * its result back through the run loop. iGeneration marks which load an answer belongs to, so a
 * late one is dropped. fPosition and iPlayingSince together give the playing time.
 */
#include "MPMoviePlayerController.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include "MPVideoBackgroundView.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXHttpExchange.h"

namespace {

std::mutex gFixtureLock;
std::map<std::string, MPMoviePlayerController::Fixture> gFixtures;

// The caller must have checked that bytes bytes exist from at on; nothing is checked here. The
// bytes 00 00 02 58 give 600.
uint64_t BigEndian(const std::string& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}

// The boxes from begin to end: calls fn(type, content begin, content end)
// for each until it answers true; false when none did or a box is broken.
template <class Fn>
bool ForEachBox(const std::string& b, size_t begin, size_t end, Fn fn) {
    size_t at = begin;
    // at never passes end, because a box larger than what remains is refused below; otherwise this
    // unsigned difference would wrap.
    while (end - at >= 8) {
        uint64_t size = BigEndian(b, at, 4);
        size_t header = 8;
        // A size of 1 means that the real size follows the type as 8 bytes, making the header 16
        // bytes long; a size of 0 means that the box runs to the end of its container.
        if (size == 1) {
            if (end - at < 16) return false;
            size = BigEndian(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // A size below the header's would leave at inside the same header, or stuck in place, so
        // the walk ends here.
        if (size < header || size > end - at) return false;
        if (fn(b.substr(at + 4, 4), at + header, at + size_t(size))) return true;
        at += size_t(size);
    }
    return false;
}

// At most most bytes of the file (a longer one is refused by its length).
std::string ReadFile(const std::string& path, size_t most, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    std::string out;
    if (!ok) return out;
    out.resize(most);
    in.read(&out[0], static_cast<std::streamsize>(most));
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
}

} // namespace

// Walks the top-level boxes for "moov" and the boxes inside it for "mvhd"; the inner walk's answer
// also ends the outer one. The length is a count of time units divided by the units per second:
// 6000 at a scale of 600 is 10 seconds.
std::optional<double> MPMoviePlayerController::DurationOfMovie(const std::string& b) {
    std::optional<double> seconds;
    ForEachBox(b, 0, b.size(), [&](const std::string& type, size_t begin, size_t end) {
        if (type != "moov") return false;
        return ForEachBox(b, begin, end, [&](const std::string& inner, size_t from, size_t to) {
            if (inner != "mvhd" || to - from < 4) return false;
            const int version = static_cast<unsigned char>(b[from]);
            // Version 1 has 8-byte creation and modification times and an 8-byte length, where
            // version 0 has 4-byte ones. That moves the scale from offset 12 to 20 and the length
            // from 16 to 24, so 32 bytes are needed instead of 20.
            const size_t need = version == 1 ? 4 + 28 : 4 + 16;
            if (to - from < need) return false;
            const uint64_t scale = BigEndian(b, from + (version == 1 ? 20 : 12), 4);
            const uint64_t length = version == 1 ? BigEndian(b, from + 24, 8) : BigEndian(b, from + 16, 4);
            if (scale == 0) return false;
            seconds = double(length) / double(scale);
            return true;
        });
    });
    return seconds;
}

void MPMoviePlayerController::SetFixture(const std::string& url, const Fixture& fixture) {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    gFixtures[url] = fixture;
}

void MPMoviePlayerController::ClearFixtures() {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    gFixtures.clear();
}

std::optional<MPMoviePlayerController::Fixture> MPMoviePlayerController::FixtureFor(const std::string& url) {
    std::lock_guard<std::mutex> hold(gFixtureLock);
    auto it = gFixtures.find(url);
    if (it == gFixtures.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<MPMoviePlayerController>
MPMoviePlayerController::Create(const std::optional<std::string>& url) {
    auto player = std::make_shared<MPMoviePlayerController>();
    if (url) player->SetContentURL(*url);
    return player;
}

MPMoviePlayerController::MPMoviePlayerController()
    : lpView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 480))), lpAlive(std::make_shared<bool>(true)) {
    lpView->SetBackgroundColor(0xFF000000u);
    lpView->SetAutoresizesSubviews(true);
    lpBackground = std::make_shared<UIView>(lpView->Bounds());
    lpBackground->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    lpView->AddSubview(lpBackground);
}

void MPMoviePlayerController::AddObserver(const void* observer,
                                          std::function<void(const Notification&)> handler) {
    iObservers.push_back({observer, std::move(handler)});
}

// Drops every entry of observer, since AddObserver lets the same one be added more than once.
void MPMoviePlayerController::RemoveObserver(const void* observer) {
    std::vector<Handler> kept;
    for (Handler& h : iObservers)
        if (h.observer != observer) kept.push_back(std::move(h));
    iObservers.swap(kept);
}

// The notice is queued with a copy of n, so handlers get the state as it was now even if it
// changes before delivery. With no handler at this moment nothing is queued, and one added later
// will not hear of it.
void MPMoviePlayerController::Post(const Notification& n) {
    if (iObservers.empty()) return;
    // Timers of this target go with the player (and with its content).
    UIRunLoop::Main()->After(this, 0, [this, n] {
        // A handler may remove observers (or itself).
        std::vector<Handler> handlers = iObservers;
        // Walks a copy, as a handler may change iObservers during the loop, and looks each one up
        // again so that a handler removed by an earlier one is not called.
        for (const Handler& h : handlers) {
            bool still = false;
            for (const Handler& current : iObservers)
                still = still || current.observer == h.observer;
            if (still) h.handler(n);
        }
    });
}

// The thread must be joined before iFetch is destroyed, or the program terminates. An answer it
// has already posted finds the flag false or gone and does not touch the player.
MPMoviePlayerController::~MPMoviePlayerController() {
    UIRunLoop::Main()->CancelTarget(this);
    *lpAlive = false;
    JoinFetch();
    CloseWindow();
}

// Does nothing when a window is already open, so being asked twice is harmless, and without a key
// window the movie plays on with no window.
void MPMoviePlayerController::OpenWindow() {
    UIWindow* key = UIWindow::KeyWindow();
    if (!iOwnWindow || lpWindow || !key) return;
    const CGRect bounds = key->Bounds();
    lpWindow = std::make_shared<UIWindow>(bounds);
    lpWindow->SetBackgroundColor(0xFF000000u);
    auto background = std::make_shared<MPVideoBackgroundView>(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    background->SetBackgroundColor(0xFF000000u);
    background->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    lpView->SetFrame(background->Bounds());
    lpView->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    background->AddSubview(lpView);
    lpWindow->AddSubview(background);
    key->AddSubview(lpWindow);
}

void MPMoviePlayerController::CloseWindow() {
    if (!lpWindow) return;
    // Moved out first, so MovieWindow() is already empty while the views are taken apart. lpView
    // is detached because it outlives the window.
    std::shared_ptr<UIWindow> window = std::move(lpWindow);
    lpView->RemoveFromSuperview();
    window->RemoveFromSuperview();
}

// Cancels before waiting, since join blocks the main thread until the worker returns. Afterwards
// iFetch is no longer joinable, which PrepareToPlay needs: assigning to a joinable thread
// terminates the program.
void MPMoviePlayerController::JoinFetch() {
    if (lpExchange) lpExchange->Cancel();
    if (iFetch.joinable()) iFetch.join();
    lpExchange.reset();
}

void MPMoviePlayerController::SetContentURL(const std::string& url) {
    // The old movie is replaced, not ended: nothing is told, and notices
    // still on their way are dropped.
    UIRunLoop::Main()->CancelTarget(this);
    iEndTimer = 0;
    iFailAt.reset();
    iPlayingSince.reset();
    iPlaybackState = kStopped;
    // A fetch may have posted its answer already; the new number makes Loaded ignore it.
    ++iGeneration;
    JoinFetch();
    sURL = url;
    iPreparing = false;
    fDuration = 0;
    fPosition = 0;
    iLoadState = kLoadStateUnknown;
}

void MPMoviePlayerController::PrepareToPlay() {
    if (iPreparing || iLoadState != kLoadStateUnknown) return;
    const unsigned generation = ++iGeneration;
    JoinFetch();
    if (std::optional<Fixture> f = FixtureFor(sURL)) {
        if (f->fails && f->failAfter <= 0) {
            Fail("The movie could not be loaded.");
            return;
        }
        // A failure time past the end is pulled back to it: failAfter 12 on a 10 second movie
        // fails at 10.
        if (f->fails) iFailAt = std::fmin(f->failAfter, f->seconds);
        LoadedWithLength(generation, f->seconds);
        return;
    }
    iPreparing = true;
    auto exchange = std::make_shared<ZQXHttpExchange>();
    exchange->iMaxBody = static_cast<int>(kMaxBytes);
    exchange->sBodyBound = "the movie";
    lpExchange = exchange;
    const std::string url = sURL;
    std::weak_ptr<bool> alive = lpAlive;
    // The worker uses its own copies of the URL and the exchange and never reads the player's
    // members, which the main thread may change meanwhile.
    iFetch = std::thread([this, exchange, url, generation, alive] {
        int result = 0, status = 200;
        std::string body;
        if (url.compare(0, 7, "file://") == 0) {
            bool ok;
            // One byte more than the limit is asked for, so that Loaded can tell a file that is
            // too long from one of exactly kMaxBytes.
            body = ReadFile(url.substr(7), kMaxBytes + 1, ok);
            status = ok ? 200 : 404;
        } else if (url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0) {
            result = exchange->Perform(url);
            status = exchange->Status();
            body = exchange->Body();
        } else {
            result = ZQXHttpExchange::kUnsupportedURL;
        }
        // The flag is tested on the main thread, where the player is also destroyed, so the player
        // cannot go away between the test and the call.
        UIRunLoop::Main()->Post([this, alive, generation, result, status, body] {
            std::shared_ptr<bool> live = alive.lock();
            if (live && *live) Loaded(generation, result, status, body);
        });
    });
}

void MPMoviePlayerController::Loaded(unsigned generation, int result, int status, const std::string& body) {
    if (generation != iGeneration) return;
    JoinFetch();
    // Cleared before any Fail: with the load state still unknown, a later Play or PrepareToPlay
    // can then try again.
    iPreparing = false;
    if (result != 0 || status >= 400) {
        Fail("The movie could not be loaded.");
        return;
    }
    std::optional<double> length = body.size() <= kMaxBytes ? DurationOfMovie(body) : std::nullopt;
    if (!length) {
        Fail("The movie's format is not supported.");
        return;
    }
    LoadedWithLength(generation, *length);
}

void MPMoviePlayerController::LoadedWithLength(unsigned generation, double seconds) {
    fDuration = seconds;
    SetLoadState(kLoadStatePlayable);
    // The observer is called straight from SetLoadState and may set another URL; the rest of this
    // load must then not touch the new content.
    if (generation != iGeneration) return;
    SetLoadState(kLoadStatePlayable | kLoadStatePlaythroughOK);
    if (generation != iGeneration) return;
    // Play was asked for before the movie was loaded, so its clock starts only now.
    if (iPlaybackState == kPlaying) ScheduleEnd();
}

// Also serves a load that fails before playing: the state is then stopped already, so only the
// finish is told.
void MPMoviePlayerController::Fail(const std::string& error) {
    CloseWindow();
    CancelEnd();
    iPlayingSince.reset();
    fPosition = 0;
    // The observer hears the finish first, so the play's end is known as a
    // failure; the posted notices keep the order of a normal end.
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, error);
    SetPlaybackState(kStopped);
    Post({kPlaybackDidFinish, iPlaybackState, error});
}

void MPMoviePlayerController::SetLoadState(int state) {
    if (state == iLoadState) return;
    iLoadState = state;
    Post({kLoadStateDidChange, state, std::nullopt});
    if (lpObserver) lpObserver->MoviePlayerLoadStateDidChange(this);
}

void MPMoviePlayerController::SetPlaybackState(int state) {
    if (state == iPlaybackState) return;
    iPlaybackState = state;
    Post({kPlaybackStateDidChange, state, std::nullopt});
    if (lpObserver) lpObserver->MoviePlayerPlaybackStateDidChange(this);
}

// With 3 seconds in fPosition and a stretch begun at 5000 ms, a clock at 7500 ms gives 5.5. The
// result is held to the duration once that is known.
double MPMoviePlayerController::CurrentPlaybackTime() const {
    double t = fPosition;
    if (iPlayingSince) t += double(UIRunLoop::Main()->Now() - *iPlayingSince) / 1000.0;
    return fDuration > 0 && t > fDuration ? fDuration : t;
}

void MPMoviePlayerController::CancelEnd() {
    if (iEndTimer) UIRunLoop::Main()->Cancel(iEndTimer);
    iEndTimer = 0;
}

// Needs fPosition to be up to date, as the current stretch starts afresh from now. An earlier
// timer is replaced, so one end at most is pending.
void MPMoviePlayerController::ScheduleEnd() {
    UIRunLoop* loop = UIRunLoop::Main();
    CancelEnd();
    // The older interface's window comes up on the loop's next cycle, as
    // the platform's player window appears after the play was asked for.
    if (iOwnWindow && !lpWindow)
        loop->After(this, 0, [this] {
            if (iPlaybackState == kPlaying) OpenWindow();
        });
    iPlayingSince = loop->Now();
    const double left = (iFailAt ? *iFailAt : fDuration) - fPosition;
    // Rounded to the nearest millisecond: 10 seconds long and 4 played gives 6000. A start beyond
    // the end or the failure point gives 0, so the timer is due at once.
    iEndTimer = loop->After(this, left > 0 ? int64_t(left * 1000 + 0.5) : 0, [this] {
        // This timer is spent; clearing its number first keeps CancelEnd from cancelling it and
        // leaves room for the one a repeat sets.
        iEndTimer = 0;
        if (iFailAt)
            Fail("The movie stopped playing.");
        else
            Ended();
    });
}

void MPMoviePlayerController::Play() {
    if (iPlaybackState == kPlaying) return;
    // The initial time is used once. Being 0 afterwards, it lets a Play after Pause go on from
    // fPosition.
    if (fInitialTime != 0) {
        fPosition = fInitialTime > 0 ? fInitialTime : 0;
        fInitialTime = 0;
    }
    if (iLoadState == kLoadStateUnknown) {
        PrepareToPlay();
        // A fixture that fails the load has ended the play already.
        if (iLoadState == kLoadStateUnknown && !iPreparing) return;
    }
    SetPlaybackState(kPlaying);
    // Checked again because the observer may have paused or stopped the play during the call
    // above. While a fetch is running the clock stays off, and LoadedWithLength starts it.
    if (iPlaybackState == kPlaying && iLoadState != kLoadStateUnknown && !iPlayingSince) ScheduleEnd();
}

void MPMoviePlayerController::Pause() {
    if (iPlaybackState != kPlaying) return;
    // Must come before the reset, since the time is worked out from iPlayingSince.
    fPosition = CurrentPlaybackTime();
    iPlayingSince.reset();
    CancelEnd();
    SetPlaybackState(kPaused);
}

// Ends a paused play too. A running fetch is not cancelled: the movie still loads, but does not
// start by itself.
void MPMoviePlayerController::Stop() {
    CloseWindow();
    if (iPlaybackState == kStopped) return;
    CancelEnd();
    iPlayingSince.reset();
    fPosition = 0;
    SetPlaybackState(kStopped);
    Post({kPlaybackDidFinish, iPlaybackState, std::nullopt});
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, std::nullopt);
}

void MPMoviePlayerController::Ended() {
    iPlayingSince.reset();
    fPosition = 0;
    // A repeat starts over without any state change or finish notice.
    if (iRepeat == kRepeatOne) {
        ScheduleEnd();
        return;
    }
    CloseWindow();
    SetPlaybackState(kStopped);
    Post({kPlaybackDidFinish, iPlaybackState, std::nullopt});
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, std::nullopt);
}
