#pragma once
#include <string>

// What the `zqx` command line asks for.
struct ZQXShellOptions {
    bool headless = false; // --headless (also chosen when there is no display)
    bool help = false;     // --help
    std::string bundle;    // --bundle DIR: config.xml, Brevalt.png, res/, cache/
    std::string home;      // --home DIR: Documents/save, cache, temp
    std::string entry;     // --entry URL (empty: the built-in entry page)
    int width = 320;       // --size WxH: the backing store in pixels
    int height = 480;
    std::string dumpFrames;    // --dump-frames DIR: frames written as PNG
    int every = 1;             // --every K: every K-th frame is written
    long frames = -1;          // --frames N: the run ends after N frames (-1: no end)
    std::string input;         // --input FILE: scripted touches and keys
    std::string answers;       // --answers FILE: answers to dialogs
    std::string microphone;    // --microphone FILE: a WAV file the recorder hears instead of the sound card
    std::string audio;         // --audio sdl|wav:FILE|none (empty: sdl in a window, none headless)
    bool realtime = false;     // --realtime: headless runs keep the wall clock
    bool frameCost = false;    // --frame-cost: log what the frames cost the engine thread at the end
    std::string store;         // --store FILE: the scripted store's products and outcomes
    bool tiltKeys = false;     // --tilt-keys: Shift+arrow keys tilt the device
    std::string socialServer;  // --social-server URL: the social network's REST address
    std::string socialWeb;     // --social-web URL: its web site (log-in pages), ending in "/"
    std::string adServer;      // --ad-server URL: the ad network's server (requests and pictures)
    std::string adAnalytics;   // --ad-analytics URL: where the ad client records landing-page visits
    std::string join;          // --join HOST:PORT: the relay of a two-player game (empty: one player)
    int player = 0;            // --player 1|2: this window's seat in that game (0: one player)

    // Reads argv; 0, or -1 with *error saying which option is wrong. Folders
    // left unset are filled from the defaults given.
    int Parse(int argc, const char* const* argv, const std::string& defaultBundle,
              const std::string& defaultHome, std::string* error);

    // Whether url may name one of the ad network's servers (ads or
    // analytics): https, or http to 127.0.0.1 or localhost, without query,
    // fragment or spaces.
    static bool ValidAdServer(const std::string& url);

    // Whether text is HOST:PORT for --join: a host name or IPv4 address of
    // letters, digits, dots and dashes, and a port from 1 to 65535.
    static bool ValidJoin(const std::string& text);

    // The text of --help.
    static std::string Usage();

    // The options the running program was started with (set by the shell).
    static const ZQXShellOptions* Active();
    static void SetActive(const ZQXShellOptions* options);
};
