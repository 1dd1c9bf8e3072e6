#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The sink of the engine's debug log (ZQXDebug): one stamped line per message
// on standard error, or a capture hook that tests install in its place.
namespace PlatformDebugLog {

// Receives every message instead of standard error while installed: the
// channel and the message as UTF-8 (no stamp, no line end). It runs under
// the log's lock, so it sees whole messages one at a time and must not log.
using Capture = void (*)(void* context, int channel, const char* text, size_t length);

// Installs fn (null puts standard error back).
void SetCapture(Capture fn, void* context);

// Watches every message from now on for text (as well as writing it); an
// empty text stops watching. Seen() tells whether a message since held it.
void Watch(const std::string& text);
bool Seen();

// Writes "YYYY-MM-DD HH:MM:SS.mmm name[pid] chN: text" and a line end with
// one write, so lines from different threads never mix.
void WriteLine(int channel, const char* text, size_t length);

// The line WriteLine writes for a message at the given time (milliseconds
// since 1970, shown in local time). Line breaks inside text are escaped so
// that one message stays one line, and a message past kMostBytes (a page's
// text quoted whole can be megabytes) is cut at a character's start and
// ends "... (<n> bytes)".
constexpr size_t kMostBytes = 8192;
std::string FormatLine(int64_t millis, const char* name, int pid, int channel, const char* text,
                       size_t length);

} // namespace PlatformDebugLog
