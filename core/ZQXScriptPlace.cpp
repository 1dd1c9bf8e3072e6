#include "ZQXScriptPlace.h"

#include "ZQXShellText.h"

namespace ZQXScriptPlace {

namespace {

thread_local Source tSource = nullptr;
// The innermost key scope holds one of the two.
thread_local const char* tKey = nullptr;
thread_local const ZQXString* tKeyText = nullptr;

} // namespace

void SetSource(Source source) {
    tSource = source;
}

KeyScope::KeyScope(const char* key) : lpOuter(tKey), lpOuterText(tKeyText) {
    tKey = key;
    tKeyText = nullptr;
}

KeyScope::KeyScope(const ZQXString& key) : lpOuter(tKey), lpOuterText(tKeyText) {
    tKey = nullptr;
    tKeyText = &key;
}

KeyScope::~KeyScope() {
    tKey = lpOuter;
    tKeyText = lpOuterText;
}

std::string Key() {
    if (tKey) return tKey;
    return tKeyText ? ZQXToUtf8(*tKeyText) : std::string();
}

std::string Where() {
    return tSource ? tSource(Key(), std::string()) : std::string();
}

std::string Suffix(const char* key, const std::string& value) {
    const std::string scoped = Key();
    const std::string named = key ? std::string(key) : scoped;
    const std::string where = tSource ? tSource(key && *key ? named : scoped, value) : std::string();
    std::string parts;
    if (!named.empty()) parts = "key \"" + named + "\"";
    if (!where.empty()) parts += (parts.empty() ? "" : ", ") + where;
    return parts.empty() ? parts : " (" + parts + ")";
}

} // namespace ZQXScriptPlace
