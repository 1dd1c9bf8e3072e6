#include "ZQXNesting.h"

#include <string>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXScriptPlace.h"

namespace ZQXNesting {

namespace {

thread_local int tLevels = 0;
// The outermost read has logged its refusal.
thread_local bool tLogged = false;
// The key and place of the last refusal logged outside a read: a loop
// refused on one line logs once, another line or key logs again.
thread_local std::string tLast;

void Log(const char* key, const std::string& place) {
    ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: nested deeper than %d levels: the deeper levels are dropped%s",
            key, kMostLevels, place.c_str());
}

} // namespace

Level::Level(const char* key) : bRefused(tLevels >= kMostLevels) {
    if (!bRefused) {
        ++tLevels;
        return;
    }
    if (tLogged) return;
    tLogged = true;
    Log(key, ZQXScriptPlace::Suffix(key));
}

Level::~Level() {
    if (bRefused) return;
    if (--tLevels == 0) tLogged = false;
}

void LogTooDeep(const char* key) {
    const std::string place = ZQXScriptPlace::Suffix(key);
    if (tLevels > 0) {
        if (tLogged) return;
        tLogged = true;
    } else {
        const std::string keyAndPlace = std::string(key) + place;
        if (keyAndPlace == tLast) return;
        tLast = keyAndPlace;
    }
    Log(key, place);
}

} // namespace ZQXNesting
