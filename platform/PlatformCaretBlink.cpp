#include "PlatformCaretBlink.h"

bool PlatformCaretBlink::Shown(int64_t now) const {
    // A clock set back (a test's, a replayed run's) shows the caret.
    return now < since_ || (now - since_) / kPhaseMs % 2 == 0;
}

int64_t PlatformCaretBlink::NextChangeIn(int64_t now) const {
    if (now < since_) return since_ - now + kPhaseMs;
    return kPhaseMs - (now - since_) % kPhaseMs;
}
