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
//   <frame> wait <text>                 the lines after it wait until a log
//                                       line holds text (see WaitingFor)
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
    // The text of the first "wait" line not passed yet, or null. What the
    // network or a worker brings has no frame of its own: the log line
    // telling of it is waited for instead. A line logged since the wait
    // before it passed (or since the run began) counts.
    const std::string* WaitingFor() const;
    // That text was logged before frame: the lines behind the wait come no
    // earlier than at their own frames, and when frame is past the wait's,
    // that many frames later (their spacing from the wait kept).
    void Passed(int64_t frame);
    bool Finished() const { return next_ >= events_.size() && nextWait_ >= waits_.size(); }

    const std::vector<Timed>& Events() const { return events_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct Wait {
        size_t before; // the index of the first event behind it
        int64_t frame;
        std::string text;
    };
    // Moves every event from index first and every wait from the next one on
    // by frames.
    void Shift(size_t first, int64_t frames);

    std::vector<Timed> events_;
    std::vector<Wait> waits_;
    std::vector<std::string> errors_;
    size_t next_ = 0;
    size_t nextWait_ = 0;
};
