/*
 * Turns the text of an input script into events and hands them out frame by frame. Parse fills two
 * lists, events and waits, and each wait records the index of the first event behind it. Two
 * cursors walk the lists: TakeDue advances next_ and stops at a pending wait, while Passed
 * advances nextWait_. When things happen sooner or later than the script says, Shift rewrites the
 * frames still ahead, so Events() then shows the moved frames and not those of the text.
 */
#include "PlatformInputScript.h"

#include "PlatformKeys.h"
#include "PlatformText.h"

#include <climits>
#include <cstdint>

namespace {

bool ToInt32(const std::string& word, int& out) {
    int64_t v = 0;
    // The range test comes before the cast, so 3000000000 is refused instead of being changed to
    // fit an int.
    if (!PlatformText::ToInt(word, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Everything after one space or tab behind the verb of line, verbatim
// (spaces and '#' included); "" when nothing is.
std::string RestOfLine(const std::vector<std::string>& w, const std::string& line) {
    // The verb is looked for behind the first word, and the rest starts one character after it.
    // For "5 text 5 text" the verb is found at 2 and ends at 6, so the result is "5 text". Further
    // spaces belong to the text. Both words must come from this very line, or the searches find
    // nothing.
    size_t at = line.find(w[1], line.find(w[0]) + w[0].size()) + w[1].size();
    return at + 1 < line.size() ? line.substr(at + 1) : std::string();
}

// A key by engine code (navigation codes are negative) or by name; the
// reason it cannot be read, or "".
std::string ReadKey(const std::string& word, int& code, int& nav) {
    // A key given by number has no navigation code, even when the number is negative: "-2" gives
    // code -2 and nav 0, while "down" sets both.
    nav = 0;
    if (ToInt32(word, code)) return "";
    if (PlatformKeys::FromName(word, &code, &nav)) return "";
    return "bad key code \"" + word + "\" (a number, or one of " + PlatformKeys::Names() + ")";
}

// Reads the words after the frame into events; returns the reason it
// cannot. line is the whole line, for text taken verbatim.
std::string ReadEvent(const std::vector<std::string>& w, const std::string& line,
                      std::vector<PlatformEvent>& events) {
    const std::string& verb = w[1];
    // The subtraction is unsigned, so w must hold at least the frame and the verb; Parse turns
    // shorter lines away before it calls.
    size_t args = w.size() - 2;
    if (verb == "down" || verb == "move" || verb == "up") {
        if (args != 2 && args != 3) return "\"" + verb + "\" takes x y and an optional touch number";
        PlatformEvent::Type t = verb == "down"   ? PlatformEvent::PenDown
                                : verb == "move" ? PlatformEvent::PenMove
                                                 : PlatformEvent::PenUp;
        int x = 0, y = 0, touch = 0;
        if (!ToInt32(w[2], x) || !ToInt32(w[3], y)) return "bad position \"" + w[2] + " " + w[3] + "\"";
        if (args == 3 && (!ToInt32(w[4], touch) || touch < 0)) return "bad touch number \"" + w[4] + "\"";
        events.push_back(PlatformEvent::Pen(t, touch, x, y));
        return "";
    }
    if (verb == "keydown" || verb == "keyrepeat" || verb == "keyup" || verb == "key") {
        if (args != 1) return "\"" + verb + "\" takes one key code or name";
        int key = 0, nav = 0;
        std::string why = ReadKey(w[2], key, nav);
        if (!why.empty()) return why;
        if (verb == "key") {
            // A press: down, then up.
            events.push_back(PlatformEvent::Key(PlatformEvent::KeyDown, key, nav));
            // Parse stamps both events with the line's frame, and no wait can fall between them,
            // so one TakeDue call hands out the pair.
            events.push_back(PlatformEvent::Key(PlatformEvent::KeyUp, key, nav));
            return "";
        }
        PlatformEvent::Type t = verb == "keydown"     ? PlatformEvent::KeyDown
                                : verb == "keyrepeat" ? PlatformEvent::KeyRepeat
                                                      : PlatformEvent::KeyUp;
        events.push_back(PlatformEvent::Key(t, key, nav));
        return "";
    }
    if (verb == "text") {
        std::string typed = RestOfLine(w, line);
        if (typed.empty()) return "\"text\" takes the text to type";
        events.push_back(PlatformEvent::Typed(typed));
        return "";
    }
    if (verb == "tilt") {
        double v[3] = {};
        if (args != 3) return "\"tilt\" takes x y z";
        for (int i = 0; i < 3; ++i)
            if (!PlatformText::ToDouble(w[2 + i], v[i])) return "bad tilt value \"" + w[2 + i] + "\"";
        events.push_back(PlatformEvent::TiltTo(v[0], v[1], v[2]));
        return "";
    }
    if (verb == "pause" || verb == "resume" || verb == "quit") {
        if (args != 0) return "\"" + verb + "\" takes nothing";
        events.push_back(PlatformEvent::Simple(verb == "pause"    ? PlatformEvent::Pause
                                               : verb == "resume" ? PlatformEvent::Resume
                                                                  : PlatformEvent::Quit));
        return "";
    }
    return "unknown event \"" + verb + "\"";
}

} // namespace

int PlatformInputScript::Parse(const std::string& text, const std::string& name) {
    events_.clear();
    waits_.clear();
    errors_.clear();
    next_ = 0;
    nextWait_ = 0;
    int64_t lastFrame = 0;
    std::vector<std::string> lines = PlatformText::Lines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n].substr(0, lines[n].find('#'));
        std::vector<std::string> words = PlatformText::Words(line);
        // Typed or awaited text may hold '#': such a line is read whole.
        std::vector<std::string> whole = PlatformText::Words(lines[n]);
        if (whole.size() >= 2 && (whole[1] == "text" || whole[1] == "wait")) {
            line = lines[n];
            words = whole;
        }
        if (words.empty()) continue;
        auto report = [&](const std::string& why) {
            errors_.push_back(name + " line " + std::to_string(n + 1) + ": " + why);
        };
        int64_t frame = 0;
        if (!PlatformText::ToInt(words[0], frame) || frame < 0) {
            report("expected a frame number, got \"" + words[0] + "\"");
            continue;
        }
        if (frame < lastFrame) {
            report("frame " + std::to_string(frame) + " comes before frame " + std::to_string(lastFrame) +
                   " of an earlier line");
            continue;
        }
        if (words.size() < 2) {
            report("frame " + words[0] + " has no event");
            continue;
        }
        if (words[1] == "wait") {
            std::string awaited = RestOfLine(words, line);
            if (awaited.empty()) {
                report("\"wait\" takes the text of a log line to wait for");
                continue;
            }
            lastFrame = frame;
            // The current event count is the index the next good event will get. Waits on
            // successive lines share that index and are passed one after the other; a wait at the
            // end of the script points just past the last event.
            waits_.push_back({events_.size(), frame, awaited});
            continue;
        }
        std::vector<PlatformEvent> read;
        std::string why = ReadEvent(words, line, read);
        if (!why.empty()) {
            report(why);
            continue;
        }
        // The limit moves only when a line was accepted. After an unknown event at frame 90, a
        // line for frame 20 is still in order if the last good one was at 10.
        lastFrame = frame;
        for (const PlatformEvent& e : read)
            events_.push_back({frame, e});
    }
    return errors_.empty() ? 0 : -1;
}

int PlatformInputScript::Load(const std::string& path) {
    std::string text, error;
    if (PlatformText::ReadFile(path, text, &error) != 0) {
        events_.clear();
        errors_.assign(1, error);
        next_ = 0;
        return -1;
    }
    return Parse(text, path);
}

void PlatformInputScript::Shift(size_t first, int64_t frames) {
    // Frames are read up to the largest the type holds: a late wait moves
    // the last of them no further than that.
    auto moved = [frames](int64_t frame) { return frames > INT64_MAX - frame ? INT64_MAX : frame + frames; };
    // Everything ahead moves by the same amount, which keeps the order and, short of the upper
    // limit, the spacing. frames is negative when MoveNextTo brings the lines forward.
    for (size_t i = first; i < events_.size(); ++i)
        events_[i].frame = moved(events_[i].frame);
    for (size_t i = nextWait_; i < waits_.size(); ++i)
        waits_[i].frame = moved(waits_[i].frame);
}

bool PlatformInputScript::MoveNextTo(int64_t frame) {
    // The next line is a wait's when one is still ahead of the next event.
    const bool waitFirst = nextWait_ < waits_.size() && waits_[nextWait_].before <= next_;
    if (!waitFirst && next_ >= events_.size()) return false;
    const int64_t due = waitFirst ? waits_[nextWait_].frame : events_[next_].frame;
    if (due <= frame) return false;
    // With events at 40 and 50 ahead and frame 12, the shift is -28 and they land on 12 and 22.
    // Waits still ahead move along, so they keep their place between the events.
    Shift(next_, frame - due);
    return true;
}

const std::string* PlatformInputScript::WaitingFor() const {
    // The pointer leads into waits_ and stays good while waits are passed, but not across a new
    // Parse. A wait is reported even while events in front of it have yet to be handed out.
    return nextWait_ < waits_.size() ? &waits_[nextWait_].text : nullptr;
}

void PlatformInputScript::Passed(int64_t frame) {
    if (nextWait_ >= waits_.size()) return;
    const Wait& wait = waits_[nextWait_++];
    // Events in front of the wait keep their frames. With a wait at 30 and an event behind it at
    // 35, passing at 100 moves the event to 105; passing at 20 leaves it at 35. The cursor has
    // already stepped on, so the shift starts with the wait after this one.
    if (frame > wait.frame) Shift(wait.before, frame - wait.frame);
}

// Stopping at the first event that is not due is enough, because Parse refuses falling frames and
// the shifts keep the order.
void PlatformInputScript::TakeDue(int64_t frame, std::vector<PlatformEvent>& out) {
    // Nothing behind a wait whose text has not been logged yet.
    while (next_ < events_.size() && events_[next_].frame <= frame &&
           !(nextWait_ < waits_.size() && waits_[nextWait_].before <= next_))
        out.push_back(events_[next_++].event);
}
