/*
 * Converts between seconds since 1970 and broken-down dates through the C library, in local or
 * Greenwich time. The conversions work on a temporary tm and write the caller's output only after
 * the checks have passed. CopyIn and CopyOut translate between the numbering of tm and that of
 * Fields.
 */
#include "PlatformCalendar.h"

#include <climits>
#include <ctime>

namespace PlatformCalendar {
namespace {

bool ToTimeT(int64_t seconds, time_t* out) {
    // A value that does not fit time_t changes on the round trip: 2147483648 does not survive a
    // 32-bit time_t.
    if (static_cast<int64_t>(static_cast<time_t>(seconds)) != seconds) return false;
    *out = static_cast<time_t>(seconds);
    return true;
}

void CopyOut(const tm& t, Fields* out) {
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
    out->second = t.tm_sec;
    out->dayOfWeek = t.tm_wday;
    // tm counts the days of the year from 0, so 1 January turns from 0 into 1.
    out->dayOfYear = t.tm_yday + 1;
}

// tm_year + 1900 must not overflow on the way back out.
bool YearFits(const tm& t) {
    return t.tm_year <= INT_MAX - 1900;
}

bool CopyIn(const Fields& in, tm* t) {
    int64_t year = static_cast<int64_t>(in.year) - 1900;
    // The subtraction is done in 64 bits because a year near INT_MIN would overflow an int. The
    // upper end needs no test, as taking 1900 away only lowers it.
    if (year < INT_MIN) return false;
    *t = tm{};
    t->tm_year = static_cast<int>(year);
    t->tm_mon = in.month;
    t->tm_mday = in.day;
    t->tm_hour = in.hour;
    t->tm_min = in.minute;
    t->tm_sec = in.second;
    // Leaves the choice of daylight saving to mktime; 0 would read summer times as standard time.
    t->tm_isdst = -1;
    // mktime and timegm return -1 both for an error and for 23:59:59 on
    // 1969-12-31; a weekday still at -1 afterwards tells the error apart.
    t->tm_wday = -1;
    return true;
}

} // namespace

bool LocalFields(int64_t seconds, Fields* out) {
    time_t tt;
    tm t{};
    if (!ToTimeT(seconds, &tt) || !localtime_r(&tt, &t) || !YearFits(t)) return false;
    CopyOut(t, out);
    return true;
}

bool GmtFields(int64_t seconds, Fields* out) {
    time_t tt;
    tm t{};
    if (!ToTimeT(seconds, &tt) || !gmtime_r(&tt, &t) || !YearFits(t)) return false;
    CopyOut(t, out);
    return true;
}

bool FromLocal(const Fields& in, int64_t* seconds) {
    tm t;
    if (!CopyIn(in, &t)) return false;
    // mktime also normalises t: month 12 of 2023 is read as January 2024.
    time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1) && t.tm_wday == -1) return false;
    *seconds = static_cast<int64_t>(r);
    return true;
}

bool FromGmt(const Fields& in, int64_t* seconds) {
    tm t;
    if (!CopyIn(in, &t)) return false;
    time_t r = timegm(&t);
    if (r == static_cast<time_t>(-1) && t.tm_wday == -1) return false;
    *seconds = static_cast<int64_t>(r);
    return true;
}

} // namespace PlatformCalendar
