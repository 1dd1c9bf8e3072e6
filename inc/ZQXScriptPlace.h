#pragma once
#include <string>

#include "ZQXString.h"

// Where the running script stands, for the log lines a page's values
// cause: the page (or script file) and line, and the description key being
// read. Libraries below the script runtime ask here; the runtime tells.
namespace ZQXScriptPlace {

// Answers "res://game/level.zml line 12", or empty when no place is known.
// key is the description key the line is about and value the text of its
// value (both may be empty): a page being built (no script runs) is placed
// at the line that key stands on, the one showing value where several do.
using Source = std::string (*)(const std::string& key, const std::string& value);

// Installed by the script runtime for its thread; null removes it.
void SetSource(Source source);

// While one lives on this thread, the key a description reader reads (with
// no value known: see ValueScope).
class KeyScope {
public:
    explicit KeyScope(const char* key);
    // A key as the page wrote it; turned into text only when a line needs it.
    explicit KeyScope(const ZQXString& key);
    ~KeyScope();
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

private:
    const char* lpOuter;
    const ZQXString* lpOuterText;
    const ZQXString* lpOuterValue;
};

// While one lives on this thread, the text of the value the key being read
// holds, as the page wrote it (a picture's URL before it is resolved): a
// line about that key is placed where the key shows this value, not at the
// first line the key stands on.
class ValueScope {
public:
    explicit ValueScope(const ZQXString& value);
    ~ValueScope();
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;

private:
    const ZQXString* lpOuter;
};

// While one lives on this thread, the place is where (a call's Where(),
// kept for the work it left for a later frame, where no script runs).
class PlaceScope {
public:
    explicit PlaceScope(const std::string& where);
    ~PlaceScope();
    PlaceScope(const PlaceScope&) = delete;
    PlaceScope& operator=(const PlaceScope&) = delete;

private:
    const std::string* lpOuter;
};

// The innermost key being read on this thread, or empty.
std::string Key();

// "res://game/level.zml line 12" of the running script (or of the page
// being built, at the line the key being read stands on), or empty.
std::string Where();

// ' (key "node", res://game/level.zml line 12)', its parts as known, or
// empty when neither is: to be appended to a log line. key names the key;
// null names the key being read, "" none (the line names it itself). The
// place is found by the key named, else by the key being read, and by
// value, the text of the value the line is about, when given (else that of
// the ValueScope, for the key being read).
std::string Suffix(const char* key = nullptr, const std::string& value = std::string());

} // namespace ZQXScriptPlace
