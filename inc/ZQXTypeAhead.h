#pragma once
#include <cstddef>
#include <string>

// Text typed just after a key or tap that may open an edit, before the page
// has opened it: a person types on at once, while the page opens its edit
// in the frame that handles the key or tap. The text is held for a few
// frames and goes to the edit once it opens; past them it went nowhere.
// Main thread only; frames are the engine's frames drawn.
class ZQXTypeAhead {
public:
    static constexpr long kFrames = 3;
    static constexpr size_t kMostBytes = 4096;

    // A key or tap that may open an edit, seen when `frame` frames were drawn.
    void Arm(long frame) { iUntil = frame + kFrames; }
    // Still waiting for an edit to open.
    bool Armed(long frame) const { return frame <= iUntil; }
    // Holds typed text while armed (true); false when not armed (the text
    // goes nowhere). Past kMostBytes the rest is dropped, said once.
    bool Hold(long frame, const std::string& text);
    bool Holding() const { return !iHeld.empty(); }
    // The held text, no longer held; the wait ends with it.
    std::string Release();

private:
    long iUntil = -1;
    std::string iHeld;
    bool iCutSaid = false;
};
