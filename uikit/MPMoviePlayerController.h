#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class MPMoviePlayerController;
class UIView;
class UIWindow;
class ZQXHttpExchange;

// What a movie player tells the one that watches it (its notifications).
class MPMoviePlayerObserver {
public:
    virtual ~MPMoviePlayerObserver() = default;
    virtual void MoviePlayerLoadStateDidChange(MPMoviePlayerController*) {}
    virtual void MoviePlayerPlaybackStateDidChange(MPMoviePlayerController*) {}
    // error: why the play ended early, or none at a normal end.
    virtual void MoviePlayerPlaybackDidFinish(MPMoviePlayerController*, const std::optional<std::string>& /*error*/) {}
};

// The movie player, simulated: no picture is decoded. Preparing fetches the
// content (http, https or file) on a thread of its own and reads the
// movie's length from its header (the QuickTime / MP4 "moov"/"mvhd" box);
// the load state then goes 0 -> 1 (playable) -> 3 (playable through). A
// fetch that fails or a file without that header ends the play with an
// error. A URL with a test fixture (SetFixture) loads at once with the
// fixture's length, or fails as the fixture says, without a fetch.
// Playing runs for the movie's length on the main run loop's clock
// (tests move it with ZQXScopedClock); at its end the playback state turns
// stopped and the finish is told (or, repeating, the play starts over).
// Playback states: 0 stopped, 1 playing, 2 paused, 3 interrupted, 4 and 5
// seeking forward and backward. The older interface (SetUsesOwnWindow):
// once the play runs, the player shows its picture in a window of its own
// over the key window (an MPVideoBackgroundView in it holds the player's
// view) and closes that window when the play ends. Main thread only. Two kinds of watcher:
// the one observer hears each change at once; the handlers added with
// AddObserver hear them as notices posted to the run loop.
class MPMoviePlayerController {
public:
    enum LoadState { kLoadStateUnknown = 0, kLoadStatePlayable = 1, kLoadStatePlaythroughOK = 2 };
    enum PlaybackState {
        kStopped = 0, kPlaying = 1, kPaused = 2, kInterrupted = 3, kSeekingForward = 4, kSeekingBackward = 5,
    };
    enum ScalingMode { kScalingNone = 0, kScalingAspectFit = 1, kScalingAspectFill = 2, kScalingFill = 3 };
    enum RepeatMode { kRepeatNone = 0, kRepeatOne = 1 };
    enum ControlStyle { kControlNone = 0, kControlEmbedded = 1, kControlFullscreen = 2 };
    static constexpr size_t kMaxBytes = 64 * 1024 * 1024;
    enum Notice { kLoadStateDidChange, kPlaybackStateDidChange, kPlaybackDidFinish };

    // What a movie URL plays in tests: its length, and whether it fails
    // (on loading, or failAfter seconds into playing).
    struct Fixture {
        double seconds = 10;
        bool fails = false;
        double failAfter = 0;
    };
    static void SetFixture(const std::string& url, const Fixture& fixture);
    static void ClearFixtures();
    // None: the URL is fetched.
    static std::optional<Fixture> FixtureFor(const std::string& url);

    // A shared player on url (none: no content yet).
    static std::shared_ptr<MPMoviePlayerController> Create(const std::optional<std::string>& url);
    MPMoviePlayerController();
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    void SetObserver(MPMoviePlayerObserver* observer) { lpObserver = observer; }
    // A handler hears every notice of this player, from the run loop, until
    // its observer is removed: the new load or playback state as it was when
    // the notice was posted, and for the finish the error when the play failed.
    struct Notification {
        Notice notice;
        int state;
        std::optional<std::string> error;
    };
    void AddObserver(const void* observer, std::function<void(const Notification&)> handler);
    void RemoveObserver(const void* observer);
    int ObserverCount() const { return int(iObservers.size()); }
    // A new content replaces the old one (stopped without a word) and
    // forgets its load.
    void SetContentURL(const std::string& url);
    const std::string& ContentURL() const { return sURL; }
    void PrepareToPlay();
    // Prepares first when needed; the play runs once the movie is playable.
    void Play();
    void Pause();
    void Stop();
    // Seconds from the start; below 0: from the start.
    void SetInitialPlaybackTime(double seconds) { fInitialTime = seconds; }
    double CurrentPlaybackTime() const;

    int LoadState() const { return iLoadState; }
    int PlaybackState() const { return iPlaybackState; }
    // Seconds; 0 until loaded.
    double Duration() const { return fDuration; }
    int ScalingMode() const { return iScaling; }
    void SetScalingMode(int mode) { iScaling = mode; }
    int RepeatMode() const { return iRepeat; }
    void SetRepeatMode(int mode) { iRepeat = mode; }
    int ControlStyle() const { return iControlStyle; }
    void SetControlStyle(int style) { iControlStyle = style; }
    bool Fullscreen() const { return iFullscreen; }
    void SetFullscreen(bool on) { iFullscreen = on; }
    // The older interface: a window of its own while playing, and the
    // control mode it was given (0 full controls, 2 none).
    void SetUsesOwnWindow(bool on) { iOwnWindow = on; }
    bool UsesOwnWindow() const { return iOwnWindow; }
    void SetMovieControlMode(int mode) { iMovieControlMode = mode; }
    int MovieControlMode() const { return iMovieControlMode; }
    // That window while it is open.
    const std::shared_ptr<UIWindow>& MovieWindow() const { return lpWindow; }
    bool ShouldAutoplay() const { return iAutoplay; }
    void SetShouldAutoplay(bool on) { iAutoplay = on; }
    // The player's picture and the view behind it.
    const std::shared_ptr<UIView>& View() const { return lpView; }
    const std::shared_ptr<UIView>& BackgroundView() const { return lpBackground; }

    // The length in seconds a movie file's header gives; none when the
    // bytes hold no readable "mvhd" box.
    static std::optional<double> DurationOfMovie(const std::string& bytes);

private:
    void Loaded(unsigned generation, int result, int status, const std::string& body);
    void LoadedWithLength(unsigned generation, double seconds);
    void Fail(const std::string& error);
    void SetLoadState(int state);
    void SetPlaybackState(int state);
    void Post(const Notification& n);
    void ScheduleEnd();
    void CancelEnd();
    void Ended();
    void JoinFetch();
    void OpenWindow();
    void CloseWindow();

    struct Handler {
        const void* observer;
        std::function<void(const Notification&)> handler;
    };
    MPMoviePlayerObserver* lpObserver = nullptr;
    std::vector<Handler> iObservers;
    std::string sURL;
    int iLoadState = kLoadStateUnknown;
    int iPlaybackState = kStopped;
    double fDuration = 0;
    std::optional<double> iFailAt; // a fixture's failure while playing, seconds
    int iEndTimer = 0;
    double fPosition = 0;           // seconds played before iPlayingSince
    std::optional<int64_t> iPlayingSince; // clock ms while the movie runs
    double fInitialTime = 0;
    int iScaling = kScalingAspectFit;
    int iRepeat = kRepeatNone;
    int iControlStyle = kControlEmbedded;
    bool iAutoplay = true;
    bool iFullscreen = false;
    bool iOwnWindow = false;
    int iMovieControlMode = 0;
    std::shared_ptr<UIWindow> lpWindow;
    bool iPreparing = false;
    unsigned iGeneration = 0;
    std::thread iFetch;
    std::shared_ptr<ZQXHttpExchange> lpExchange;
    std::shared_ptr<UIView> lpView, lpBackground;
    std::shared_ptr<bool> lpAlive; // posted answers check it
};
