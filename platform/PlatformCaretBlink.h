#pragma once
#include <cstdint>

// The blink of a text field's caret: shown for half a second, hidden for
// half a second, and so on. An edit or a move of the caret starts it shown
// again, so the caret stands still while keys come and blinks once they
// stop. Times are milliseconds of the caller's clock (the engine's, so a
// headless run's frames come out the same every time).
class PlatformCaretBlink {
public:
    static constexpr int64_t kPhaseMs = 500;

    // The text changed or the caret moved at `now`.
    void Restart(int64_t now) { since_ = now; }
    bool Shown(int64_t now) const;
    // Milliseconds from `now` until Shown changes (at least 1).
    int64_t NextChangeIn(int64_t now) const;

private:
    int64_t since_ = 0;
};
