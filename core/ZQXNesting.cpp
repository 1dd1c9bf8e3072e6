#include "ZQXNesting.h"
#include "ZQXNestingRuns.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXScriptPlace.h"

namespace ZQXNesting {

namespace {

thread_local int tLevels = 0;
// What the outermost read open on this thread (detail::tRead) has built and
// logged so far; each write marks the read, so its end clears them.
thread_local unsigned tReadNumber = 0; // the outermost read's (ReadNumber), given when asked
thread_local unsigned tLastReadNumber = 0;
thread_local int tItems = 0;
thread_local bool tLoggedMany = false;
// The outermost read, or run of levels, has logged its refusal for depth.
thread_local bool tLogged = false;
// The kinds of line the outermost read has logged (FirstLine).
thread_local std::vector<std::string> tLines;
// The key and place of the last refusal logged outside a read: a loop
// refused on one line logs once, another line or key logs again.
thread_local std::string tLast;
// The place of the last line of each kind FirstOfRun told.
thread_local std::map<std::string, std::string> tLastPlaces;

void Log(const char* key, const std::string& place) {
    ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: nested deeper than %d levels: the deeper levels are dropped%s",
            key, kMostLevels, place.c_str());
}

int Reads() {
    return detail::tRead.open & ~detail::kMarked;
}

void Mark() {
    detail::tRead.open |= detail::kMarked;
}

bool InRead() {
    return Reads() > 0 || tLevels > 0;
}

} // namespace

void detail::EndMarkedRead() {
    tReadNumber = 0;
    tItems = 0;
    tLoggedMany = false;
    tLines.clear();
    if (tLevels == 0) tLogged = false;
    // A refusal for depth logged under levels still open stays told until
    // they close (Level) or a later read ends without them.
    tRead.open = tLogged ? kMarked : 0;
}

int TakeUpTo(const char* key, int n) {
    if (Reads() == 0 || n <= 0) return n;
    const int granted = std::min(n, kMostItems - tItems);
    Mark();
    tItems += granted;
    if (granted < n && !tLoggedMany) {
        tLoggedMany = true;
        const std::string place = ZQXScriptPlace::Suffix(key);
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: more than %d items in one call: the rest are dropped%s", key,
                kMostItems, place.c_str());
    }
    return granted;
}

int Taken() {
    return Reads() > 0 ? tItems : 0;
}

bool Take(const char* key) {
    return TakeUpTo(key, 1) == 1;
}

bool Reading() {
    return Reads() > 0;
}

unsigned ReadNumber() {
    if (Reads() == 0 || tReadNumber != 0) return tReadNumber;
    if (++tLastReadNumber == 0) ++tLastReadNumber; // 0 is no read
    tReadNumber = tLastReadNumber;
    Mark();
    return tReadNumber;
}

ResumedRead::ResumedRead(unsigned number) {
    if (Reads() != 1 || number == 0) return;
    tReadNumber = number;
    Mark();
}

Level::Level(const char* key) : bRefused(tLevels >= kMostLevels) {
    if (!bRefused) {
        ++tLevels;
        return;
    }
    if (FirstTooDeep()) Log(key, ZQXScriptPlace::Suffix(key));
}

Level::~Level() {
    if (bRefused) return;
    if (--tLevels == 0 && Reads() == 0) tLogged = false;
}

bool FirstTooDeep() {
    if (!InRead()) return true;
    if (tLogged) return false;
    tLogged = true;
    Mark();
    return true;
}

bool FirstLine(const char* what) {
    if (Reads() == 0) return true;
    if (std::find(tLines.begin(), tLines.end(), what) != tLines.end()) return false;
    Mark();
    tLines.emplace_back(what);
    return true;
}

bool FirstOfRun(const char* what, const std::string& place) {
    if (!FirstLine(what)) return false;
    if (place.empty()) return true;
    std::string& last = tLastPlaces[what];
    if (last == place) return false;
    last = place;
    return true;
}

void LogTooDeep(const char* key) {
    const std::string place = ZQXScriptPlace::Suffix(key);
    if (InRead() && !FirstTooDeep()) return;
    // A loop of calls refused on one line logs once, each call a read of its own or none.
    const std::string keyAndPlace = std::string(key) + place;
    if (keyAndPlace == tLast) return;
    tLast = keyAndPlace;
    Log(key, place);
}

} // namespace ZQXNesting
