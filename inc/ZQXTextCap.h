#pragma once
#include <cstdint>

#include "ZQXString.h"

// Texts a page hands to a native item that lays them out whole (HUD and UI
// texts, score texts, list-box entries, dialog texts): layout, glyphs and
// line records cost time and memory per character, each change or each
// frame, and a page's text has no bound of its own. So each is held to
// kMostChars characters first, far more than a screen shows.
namespace ZQXTextCap {

constexpr int kMostChars = 16384;

// text cut to kMostChars characters (never between the halves of a
// surrogate pair); a cut is logged with key, once for a run of cuts of the
// same key (a page setting its text each frame). True when it was cut.
bool Cap(ZQXString& text, const char* key);

// The same, on a copy.
ZQXString Capped(const ZQXString& text, const char* key);

// Logs that key's text of length characters was cut to kept, once for a
// run of cuts of the same key.
void LogCut(const char* key, int64_t length, int kept);

// What an item that keeps a text whole lays out of it: its first kMostChars
// characters (never between the halves of a surrogate pair). The first cut
// of one item (logged false) is logged with key, and logged is set.
ZQXString LaidOut(const ZQXString& text, const char* key, bool& logged);

} // namespace ZQXTextCap
