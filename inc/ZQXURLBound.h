#pragma once
#include <cstdint>

#include "ZQXString.h"

// The most units of one URL a page may name. Far beyond any address a
// server takes (their usual bound is 8 KiB), and small enough that what
// the engine does with a URL (parse it, complete it, look it up in the
// cache, log it) costs nothing a frame notices: a URL of 32 Mi characters
// held the frame loop for seconds after the call that named it returned.
namespace ZQXURLBound {

constexpr int kMostUnits = 1 << 16;

// Whether url is longer than kMostUnits: then logs "<what> refused: a URL
// of N characters, past the bound of 65536" with the page and line that
// named it, and answers true.
bool Refused(const ZQXString& url, const char* what);
// The same line for a URL of units characters (a script string not yet
// read); the line never quotes the URL nor the script's text.
void Report(int64_t units, const char* what);

} // namespace ZQXURLBound
