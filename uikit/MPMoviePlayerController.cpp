#include "MPMoviePlayerController.h"

#include <fstream>
#include <sstream>

#include "UIRunLoop.h"
#include "UIView.h"
#include "ZQXHttpExchange.h"

namespace {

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
    while (end - at >= 8) {
        uint64_t size = BigEndian(b, at, 4);
        size_t header = 8;
        if (size == 1) {
            if (end - at < 16) return false;
            size = BigEndian(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header || size > end - at) return false;
        if (fn(b.substr(at + 4, 4), at + header, at + size_t(size))) return true;
        at += size_t(size);
    }
    return false;
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    ok = bool(in);
    if (ok) out << in.rdbuf();
    return out.str();
}

} // namespace

std::optional<double> MPMoviePlayerController::DurationOfMovie(const std::string& b) {
    std::optional<double> seconds;
    ForEachBox(b, 0, b.size(), [&](const std::string& type, size_t begin, size_t end) {
        if (type != "moov") return false;
        return ForEachBox(b, begin, end, [&](const std::string& inner, size_t from, size_t to) {
            if (inner != "mvhd" || to - from < 4) return false;
            const int version = static_cast<unsigned char>(b[from]);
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

MPMoviePlayerController::MPMoviePlayerController()
    : lpView(std::make_shared<UIView>()), lpBackground(std::make_shared<UIView>()), lpAlive(std::make_shared<bool>(true)) {
    lpView->AddSubview(lpBackground);
}

MPMoviePlayerController::~MPMoviePlayerController() {
    UIRunLoop::Main()->CancelTarget(this);
    *lpAlive = false;
    JoinFetch();
}

void MPMoviePlayerController::JoinFetch() {
    if (lpExchange) lpExchange->Cancel();
    if (iFetch.joinable()) iFetch.join();
    lpExchange.reset();
}

void MPMoviePlayerController::SetContentURL(const std::string& url) {
    // The old movie is replaced, not ended: nothing is told.
    UIRunLoop::Main()->CancelTarget(this);
    iPlayingSince.reset();
    iPlaybackState = kStopped;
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
    iPreparing = true;
    const unsigned generation = ++iGeneration;
    JoinFetch();
    auto exchange = std::make_shared<ZQXHttpExchange>();
    lpExchange = exchange;
    const std::string url = sURL;
    std::weak_ptr<bool> alive = lpAlive;
    iFetch = std::thread([this, exchange, url, generation, alive] {
        int result = 0, status = 200;
        std::string body;
        if (url.compare(0, 7, "file://") == 0) {
            bool ok;
            body = ReadFile(url.substr(7), ok);
            status = ok ? 200 : 404;
        } else if (url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0) {
            result = exchange->Perform(url);
            status = exchange->Status();
            body = exchange->Body();
        } else {
            result = ZQXHttpExchange::kUnsupportedURL;
        }
        UIRunLoop::Main()->Post([this, alive, generation, result, status, body] {
            std::shared_ptr<bool> live = alive.lock();
            if (live && *live) Loaded(generation, result, status, body);
        });
    });
}

void MPMoviePlayerController::Loaded(unsigned generation, int result, int status, const std::string& body) {
    if (generation != iGeneration) return;
    JoinFetch();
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
    fDuration = *length;
    iLoadState = kLoadStatePlayable;
    if (lpObserver) lpObserver->MoviePlayerLoadStateDidChange(this);
    if (generation != iGeneration) return;
    iLoadState = kLoadStatePlayable | kLoadStatePlaythroughOK;
    if (lpObserver) lpObserver->MoviePlayerLoadStateDidChange(this);
    if (generation != iGeneration) return;
    if (iPlaybackState == kPlaying) ScheduleEnd();
}

void MPMoviePlayerController::Fail(const std::string& error) {
    UIRunLoop::Main()->CancelTarget(this);
    iPlayingSince.reset();
    fPosition = 0;
    // The finish comes first, so the play's end is known as a failure.
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, error);
    SetPlaybackState(kStopped);
}

void MPMoviePlayerController::SetPlaybackState(int state) {
    if (state == iPlaybackState) return;
    iPlaybackState = state;
    if (lpObserver) lpObserver->MoviePlayerPlaybackStateDidChange(this);
}

double MPMoviePlayerController::CurrentPlaybackTime() const {
    double t = fPosition;
    if (iPlayingSince) t += double(UIRunLoop::Main()->Now() - *iPlayingSince) / 1000.0;
    return fDuration > 0 && t > fDuration ? fDuration : t;
}

void MPMoviePlayerController::ScheduleEnd() {
    UIRunLoop* loop = UIRunLoop::Main();
    loop->CancelTarget(this);
    iPlayingSince = loop->Now();
    const double left = fDuration - fPosition;
    loop->After(this, left > 0 ? int64_t(left * 1000 + 0.5) : 0, [this] { Ended(); });
}

void MPMoviePlayerController::Play() {
    if (iPlaybackState == kPlaying) return;
    if (fInitialTime != 0) {
        fPosition = fInitialTime > 0 ? fInitialTime : 0;
        fInitialTime = 0;
    }
    if (iLoadState == kLoadStateUnknown) PrepareToPlay();
    SetPlaybackState(kPlaying);
    if (iPlaybackState == kPlaying && iLoadState != kLoadStateUnknown && !iPlayingSince) ScheduleEnd();
}

void MPMoviePlayerController::Pause() {
    if (iPlaybackState != kPlaying) return;
    fPosition = CurrentPlaybackTime();
    iPlayingSince.reset();
    UIRunLoop::Main()->CancelTarget(this);
    SetPlaybackState(kPaused);
}

void MPMoviePlayerController::Stop() {
    if (iPlaybackState == kStopped) return;
    UIRunLoop::Main()->CancelTarget(this);
    iPlayingSince.reset();
    fPosition = 0;
    SetPlaybackState(kStopped);
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, std::nullopt);
}

void MPMoviePlayerController::Ended() {
    iPlayingSince.reset();
    fPosition = 0;
    if (iRepeat == kRepeatOne) {
        ScheduleEnd();
        return;
    }
    SetPlaybackState(kStopped);
    if (lpObserver) lpObserver->MoviePlayerPlaybackDidFinish(this, std::nullopt);
}
