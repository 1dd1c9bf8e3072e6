#pragma once
#include <string>

// Where the running script stands, for the log lines a page's values
// cause: the page (or script file) and line, and the description key being
// read. Libraries below the script runtime ask here; the runtime tells.
namespace ZQXScriptPlace {

// Answers "res://game/level.zml line 12", or empty outside a script.
using Source = std::string (*)();

// Installed by the script runtime for its thread; null removes it.
void SetSource(Source source);

// While one lives on this thread, the key a description reader reads.
class KeyScope {
public:
    explicit KeyScope(const char* key);
    ~KeyScope();
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

private:
    const char* lpOuter;
};

// ' (key "node", res://game/level.zml line 12)', its parts as known, or
// empty when neither is: to be appended to a log line.
std::string Suffix(const char* key = nullptr);

} // namespace ZQXScriptPlace
