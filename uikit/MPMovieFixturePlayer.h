#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIView.h"

// The platform's movie player, without pictures or sound: a movie "plays"
// for the length its fixture gives, on the main run loop's clock, and
// reports its load and playback states and its end like the player does:
// load state 0 -> 1 (playable) -> 3 (playable through) after
// PrepareToPlay, playback states 0 stopped, 1 playing, 2 paused,
// 3 interrupted, 4 and 5 seeking, and the finish notice, which carries an
// error when the fixture fails the movie. Notices are delivered from the
// run loop, never from inside the call that caused them. The player has a
// view of its own (black) with a background view, and control styles: it
// is the newer interface of the player.
class MPMovieFixturePlayer : public std::enable_shared_from_this<MPMovieFixturePlayer> {
public:
    enum LoadState { kLoadUnknown = 0, kLoadPlayable = 1, kLoadPlaythroughOK = 2 };
    enum PlaybackState { kStopped = 0, kPlaying = 1, kPaused = 2, kInterrupted = 3, kSeekingForward = 4,
                         kSeekingBackward = 5 };
    enum Notice { kLoadStateDidChange, kPlaybackStateDidChange, kPlaybackDidFinish };
    static const char* const kErrorDomain; // "MPMoviePlayerErrorDomain"

    // What a movie URL plays: its length, and whether it fails (after
    // loading, or failAfter seconds into playing).
    struct Fixture {
        double seconds = 10;
        bool fails = false;
        double failAfter = 0;
    };
    // The fixture of url (the default one for URLs without their own).
    static void SetFixture(const std::string& url, const Fixture& fixture);
    static void SetDefaultFixture(const Fixture& fixture);
    static void ClearFixtures();
    static Fixture FixtureFor(const std::string& url);

    static std::shared_ptr<MPMovieFixturePlayer> Create(const std::optional<std::string>& url);
    ~MPMovieFixturePlayer();
    MPMovieFixturePlayer(const MPMovieFixturePlayer&) = delete;
    MPMovieFixturePlayer& operator=(const MPMovieFixturePlayer&) = delete;

    // An observer hears every notice of this player until it is removed:
    // the new load or playback state as it was when the notice was posted,
    // and for the finish notice the error when the movie failed.
    struct Notification {
        Notice notice;
        int state;
        std::optional<std::string> error;
    };
    void AddObserver(const void* observer, std::function<void(const Notification&)> handler);
    void RemoveObserver(const void* observer);
    int ObserverCount() const { return int(iObservers.size()); }

    const std::optional<std::string>& ContentURL() const { return iURL; }
    void SetContentURL(const std::optional<std::string>& url);
    void PrepareToPlay();
    void Play();
    void Pause();
    void Stop();
    int GetLoadState() const { return iLoadState; }
    int GetPlaybackState() const { return iPlaybackState; }
    // Seconds played of the current movie.
    double CurrentPlaybackTime() const;
    // Where the next Play starts; -1: from the beginning.
    void SetInitialPlaybackTime(double seconds) { fInitialTime = seconds; }
    double InitialPlaybackTime() const { return fInitialTime; }

    const std::shared_ptr<UIView>& View() const { return lpView; }
    const std::shared_ptr<UIView>& BackgroundView() const { return lpBackground; }
    int ControlStyle() const { return iControlStyle; }
    void SetControlStyle(int style) { iControlStyle = style; }
    int ScalingMode() const { return iScalingMode; }
    void SetScalingMode(int mode) { iScalingMode = mode; }
    bool Fullscreen() const { return iFullscreen; }
    void SetFullscreen(bool on) { iFullscreen = on; }
    int RepeatMode() const { return iRepeatMode; }
    void SetRepeatMode(int mode) { iRepeatMode = mode; }
    bool ShouldAutoplay() const { return iAutoplay; }
    void SetShouldAutoplay(bool on) { iAutoplay = on; }

private:
    MPMovieFixturePlayer() = default;
    void Post(const Notification& n);
    void SetLoadState(int state);
    void SetPlaybackState(int state);
    void StartClock();
    void Finish(const std::optional<std::string>& error);

    struct Observer {
        const void* observer;
        std::function<void(const Notification&)> handler;
    };
    std::vector<Observer> iObservers;
    std::optional<std::string> iURL;
    int iLoadState = kLoadUnknown;
    int iPlaybackState = kStopped;
    bool iPreparing = false;
    bool iPlayWhenLoaded = false;
    double fInitialTime = -1;
    double fPlayed = 0;                 // seconds played before the current stretch
    std::optional<int64_t> iPlayingSince; // run-loop clock, ms
    std::shared_ptr<UIView> lpView, lpBackground;
    int iControlStyle = 1;
    int iScalingMode = 1;
    bool iFullscreen = false;
    int iRepeatMode = 0;
    bool iAutoplay = true;
    int iClockTimer = 0;
};
