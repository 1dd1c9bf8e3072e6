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
// The key of the last refusal logged outside a read.
thread_local const char* tLastKey = nullptr;

void Log(const char* key) {
    const std::string place = ZQXScriptPlace::Suffix(key);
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
    Log(key);
}

Level::~Level() {
    if (bRefused) return;
    if (--tLevels == 0) tLogged = false;
}

void LogTooDeep(const char* key) {
    if (tLevels > 0) {
        if (tLogged) return;
        tLogged = true;
    } else if (tLastKey == key) {
        return;
    }
    tLastKey = key;
    Log(key);
}

} // namespace ZQXNesting
