#pragma once
#include <cstdint>

#include "PlatformTime.h"

// What one frame of a 3D layer's world costs the engine: the CPU time its
// steps and its paint take, the engine thread's and a software renderer's
// threads' (the paint waits for its drawing to finish), less the script
// runs inside them (the script limits watch those). Not the wall clock: a
// loaded machine stops nothing. A world a page made too
// large to draw in time (tens of thousands of nodes, thousands of long HUD
// texts) would hold every frame for seconds, and the player could not even
// leave: past its limit (ZQXLimits::kWorldFrameProperty, 2 s) in one frame
// its application is stopped, and the
// paint gives up the rest of that frame as soon as it is past. Engine
// thread.
class ZQXWorldWatch {
public:
    // A part of the world's frame: the update, which starts the frame,
    // then the paint. A part opened inside another (a nested paint) counts
    // within it.
    class Part {
    public:
        Part(ZQXWorldWatch& watch, bool startsFrame);
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

    private:
        ZQXWorldWatch& iWatch;
        bool iOuter;
    };

    // This frame's time so far (the open part's included), and whether it
    // is past the bound. Reads the clock while a part is open.
    int64_t FrameNs() const;
    bool Over() const { return FrameNs() > iLimitNs; }
    int64_t LimitNs() const { return iLimitNs; }
    void SetLimitNs(int64_t ns) { iLimitNs = ns; }

private:
    int64_t iLimitNs = 2000000000;
    int64_t iFrameNs = 0;   // the closed parts' time
    bool iOpen = false;
    int64_t iPartStartNs = 0;
    int64_t iPartScriptNs = 0;

    int64_t OpenPartNs() const;
};
