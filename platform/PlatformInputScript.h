#pragma once
#include "PlatformEvent.h"

#include <cstdint>
#include <string>
#include <vector>

// Input for headless runs: a text file of events stamped with the frame at
// which they arrive. One event per line; '#' starts a comment; blank lines
// are skipped; frames never decrease from one line to the next.
//
//   <frame> down <x> <y> [<touch>]      pen down (touch 0 unless given)
//   <frame> move <x> <y> [<touch>]
//   <frame> up <x> <y> [<touch>]
//   <frame> keydown <key>               engine key code (e.g. 37 for left,
//   <frame> keyrepeat <key>             -2 for the down direction) or key
//   <frame> keyup <key>                 name (see PlatformKeys::FromName)
//   <frame> key <name>                  a press: down, then up
//   <frame> text <text>                 types the rest of the line, verbatim
//   <frame> tilt <x> <y> <z>            accelerometer reading in g
//   <frame> pause | resume | quit
//
// A paused application draws no frames: the lines after a pause come
// without waiting for frames that will not be drawn (see MoveNextTo).
class PlatformInputScript {
public:
    struct Timed {
        int64_t frame;
        PlatformEvent event;
    };

    // Parses text. Every good line is kept; every bad one is reported in
    // Errors() as "<name> line <n>: <why>". 0 when all lines were good.
    int Parse(const std::string& text, const std::string& name);
    // Reads and parses a file; -1 when it cannot be read.
    int Load(const std::string& path);

    // Appends, in file order, every event due by frame (stamp <= frame) that
    // was not handed out before.
    void TakeDue(int64_t frame, std::vector<PlatformEvent>& out);
    // Brings the next event not handed out forward to frame, and every
    // later one by as many frames (their spacing kept); false when none is
    // left or the next is due by frame already.
    bool MoveNextTo(int64_t frame);
    bool Finished() const { return next_ >= events_.size(); }

    const std::vector<Timed>& Events() const { return events_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    std::vector<Timed> events_;
    std::vector<std::string> errors_;
    size_t next_ = 0;
};
