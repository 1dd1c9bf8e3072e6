/*
 * Collects typed text while armed, up to kMostBytes, and hands it over in one piece on Release,
 * which also disarms it.
 */
#include "ZQXTypeAhead.h"

#include <algorithm>

#include "ZQXDebug.h"

bool ZQXTypeAhead::Hold(long frame, const std::string& text) {
    if (!Armed(frame)) return false;
    size_t room = kMostBytes - iHeld.size();
    if (text.size() > room) {
        // Cut at a character's start, so the held text stays UTF-8.
        while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80)
            --room;
        if (!iCutSaid) ZQX_DPF(2, "typed text held for an edit still to open: more than %d bytes, the rest dropped",
                               static_cast<int>(kMostBytes));
        iCutSaid = true;
    }
    iHeld.append(text, 0, std::min(room, text.size()));
    return true;
}

std::string ZQXTypeAhead::Release() {
    std::string held;
    held.swap(iHeld);
    iUntil = -1;
    iCutSaid = false;
    return held;
}
