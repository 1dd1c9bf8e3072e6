/*
 * Remembers for each thread the key, value and place being worked on, so that log lines can name
 * them. Each scope saves the outer pointers and restores them when it ends, so scopes must end in
 * reverse order. Only pointers are kept: what a scope is given must outlive it. Suffix formats the
 * innermost state.
 */
#include "ZQXScriptPlace.h"

#include "ZQXShellText.h"

namespace ZQXScriptPlace {

namespace {

thread_local Source tSource = nullptr;
// The innermost key scope holds one of the two.
thread_local const char* tKey = nullptr;
thread_local const ZQXString* tKeyText = nullptr;
thread_local const ZQXString* tValue = nullptr; // of the innermost key scope, if known
thread_local const std::string* tPlace = nullptr; // of the innermost place scope

std::string Placed(const std::string& key, const std::string& value) {
    // An open place scope wins over the source; with neither, the place is empty.
    if (tPlace) return *tPlace;
    return tSource ? tSource(key, value) : std::string();
}

} // namespace

void SetSource(Source source) {
    tSource = source;
}

KeyScope::KeyScope(const char* key) : lpOuter(tKey), lpOuterText(tKeyText), lpOuterValue(tValue) {
    tKey = key;
    tKeyText = nullptr;
    // Hides the outer key's value, which would otherwise be reported under this key.
    tValue = nullptr;
}

KeyScope::KeyScope(const ZQXString& key) : lpOuter(tKey), lpOuterText(tKeyText), lpOuterValue(tValue) {
    tKey = nullptr;
    tKeyText = &key;
    tValue = nullptr;
}

KeyScope::~KeyScope() {
    tKey = lpOuter;
    tKeyText = lpOuterText;
    tValue = lpOuterValue;
}

PlaceScope::PlaceScope(const std::string& where) : lpOuter(tPlace) {
    tPlace = &where;
}

PlaceScope::~PlaceScope() {
    tPlace = lpOuter;
}

ValueScope::ValueScope(const ZQXString& value) : lpOuter(tValue) {
    tValue = &value;
}

ValueScope::~ValueScope() {
    tValue = lpOuter;
}

std::string Key() {
    if (tKey) return tKey;
    return tKeyText ? ZQXToUtf8(*tKeyText) : std::string();
}

std::string Where() {
    return Placed(Key(), tValue ? ZQXToUtf8(*tValue) : std::string());
}

std::string Suffix(const char* key, const std::string& value) {
    const std::string scoped = Key();
    const std::string named = key ? std::string(key) : scoped;
    // A null key shows the scope's key; an empty one shows no key but still finds the place by it.
    // A different key does not borrow the scope's value.
    const bool byScope = !key || !*key || named == scoped;
    const std::string shown = value.empty() && byScope && tValue ? ZQXToUtf8(*tValue) : value;
    const std::string where = Placed(byScope ? scoped : named, shown);
    std::string parts;
    if (!named.empty()) parts = "key \"" + named + "\"";
    if (!where.empty()) parts += (parts.empty() ? "" : ", ") + where;
    return parts.empty() ? parts : " (" + parts + ")";
}

} // namespace ZQXScriptPlace
