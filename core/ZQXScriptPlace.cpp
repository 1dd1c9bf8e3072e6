#include "ZQXScriptPlace.h"

namespace ZQXScriptPlace {

namespace {

thread_local Source tSource = nullptr;
thread_local const char* tKey = nullptr;

} // namespace

void SetSource(Source source) {
    tSource = source;
}

KeyScope::KeyScope(const char* key) : lpOuter(tKey) {
    tKey = key;
}

KeyScope::~KeyScope() {
    tKey = lpOuter;
}

std::string Suffix(const char* key) {
    if (!key) key = tKey;
    const std::string where = tSource ? tSource() : std::string();
    std::string parts;
    if (key && *key) parts = std::string("key \"") + key + "\"";
    if (!where.empty()) parts += (parts.empty() ? "" : ", ") + where;
    return parts.empty() ? parts : " (" + parts + ")";
}

} // namespace ZQXScriptPlace
