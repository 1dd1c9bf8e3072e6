#pragma once
#include <string>

// One input event as the platform hands it to the application shell, from
// the window (mouse, keyboard) or from an input script in headless runs.
struct PlatformEvent {
    enum Type {
        PenDown,    // index, x, y
        PenMove,    // index, x, y
        PenUp,      // index, x, y
        KeyDown,    // key
        KeyRepeat,  // key: held down long enough to repeat
        KeyUp,      // key
        Text,       // text: typed characters (UTF-8)
        Tilt,       // ax, ay, az: an accelerometer reading in g
        Pause,      // the window was minimised
        Resume,     // the window came back
        Quit,       // the user or the script ends the run
        FullScreen, // the window is to fill the screen, or to stop filling it (F11)
        Exposed,    // part of the window was uncovered: its picture is wanted again
    };

    Type type = Quit;
    int index = 0; // touch number; the mouse is touch 0
    int x = 0;     // in pixels of the drawable, origin top-left
    int y = 0;
    int key = 0; // engine key code (see PlatformKeys)
    int nav = 0; // the navigation code the key also gives, 0 for none
    unsigned ageMs = 0; // a key's: how long before it was read it happened (the window's)
    std::string text;
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;

    static PlatformEvent Pen(Type type, int index, int x, int y) {
        PlatformEvent e;
        e.type = type;
        e.index = index;
        e.x = x;
        e.y = y;
        return e;
    }
    static PlatformEvent Key(Type type, int key, int nav = 0) {
        PlatformEvent e;
        e.type = type;
        e.key = key;
        e.nav = nav;
        return e;
    }
    static PlatformEvent Typed(const std::string& text) {
        PlatformEvent e;
        e.type = Text;
        e.text = text;
        return e;
    }
    static PlatformEvent TiltTo(double x, double y, double z) {
        PlatformEvent e;
        e.type = Tilt;
        e.ax = x;
        e.ay = y;
        e.az = z;
        return e;
    }
    static PlatformEvent Simple(Type type) {
        PlatformEvent e;
        e.type = type;
        return e;
    }
};
