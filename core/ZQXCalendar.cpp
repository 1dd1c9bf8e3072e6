/*
 * Converts between milliseconds since 1970 and calendar fields, in local or Greenwich time.
 * Filling goes through SplitMillis, a PlatformCalendar breakdown and Fill; GetTime goes the other
 * way and checks the fields first, since they may hold anything. iIsGMT records which zone the
 * fields are in and so picks the conversion back, while iShortYear marks a year of two digits. A
 * failed conversion leaves its target as it was.
 */
#include "ZQXDate.h"

#include "PlatformCalendar.h"

namespace {

// Floor division: times before 1970 break down to the second at or below
// them, so the milliseconds stay within 0..999.
void SplitMillis(int64_t ms, int64_t* seconds, int* millis) {
    // Division rounds toward zero, so a negative remainder must be turned: -1 ms gives 0 and -1,
    // which becomes second -1 with 999 ms.
    int64_t s = ms / 1000;
    int64_t r = ms % 1000;
    if (r < 0) {
        s -= 1;
        r += 1000;
    }
    *seconds = s;
    *millis = static_cast<int>(r);
}

bool IsLeapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// month counts from 0 and is not checked here, so GetTime tests its range before calling.
int DaysInMonth(int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}

} // namespace

ZQXCalendar::ZQXCalendar()
    : iYear(0), iMonth(0), iDay(1), iHour(0), iMinute(0), iSecond(0), iMilliSecond(0), iDayOfWeek(0),
      iDayOfYear(1), iIsGMT(0) {
    // If the platform cannot break the time down, the fields set above stay.
    Now();
}

ZQXCalendar::ZQXCalendar(const ZQXCalendar& o)
    : ZQXObject(), iYear(o.iYear), iMonth(o.iMonth), iDay(o.iDay), iHour(o.iHour), iMinute(o.iMinute),
      iSecond(o.iSecond), iMilliSecond(o.iMilliSecond), iDayOfWeek(o.iDayOfWeek), iDayOfYear(o.iDayOfYear),
      iIsGMT(o.iIsGMT), iShortYear(o.iShortYear) {}

ZQXCalendar& ZQXCalendar::operator=(const ZQXCalendar& o) {
    iYear = o.iYear;
    iMonth = o.iMonth;
    iDay = o.iDay;
    iHour = o.iHour;
    iMinute = o.iMinute;
    iSecond = o.iSecond;
    iMilliSecond = o.iMilliSecond;
    iDayOfWeek = o.iDayOfWeek;
    iDayOfYear = o.iDayOfYear;
    iIsGMT = o.iIsGMT;
    iShortYear = o.iShortYear;
    return *this;
}

ZQXCalendar::~ZQXCalendar() {}

namespace {

void Fill(ZQXCalendar* c, const PlatformCalendar::Fields& f, int millis, int isGMT) {
    c->iYear = f.year;
    c->iMonth = f.month;
    c->iDay = f.day;
    c->iHour = f.hour;
    c->iMinute = f.minute;
    c->iSecond = f.second;
    c->iMilliSecond = millis;
    c->iDayOfWeek = f.dayOfWeek;
    c->iDayOfYear = f.dayOfYear;
    c->iIsGMT = isGMT;
}

} // namespace

void ZQXCalendar::Now() {
    int64_t seconds;
    int millis;
    SplitMillis(ZQXDate::NowTime(), &seconds, &millis);
    PlatformCalendar::Fields f;
    if (PlatformCalendar::LocalFields(seconds, &f)) {
        Fill(this, f, 0, 0);
        iShortYear = 0;
    }
}

ZQXCalendar& ZQXCalendar::operator=(const ZQXDate& date) {
    int64_t seconds;
    int millis;
    SplitMillis(date.iTimer, &seconds, &millis);
    PlatformCalendar::Fields f;
    if (PlatformCalendar::LocalFields(seconds, &f)) {
        Fill(this, f, millis, 0);
        iShortYear = 0;
    }
    return *this;
}

void ZQXCalendar::SetGMT(const ZQXDate& date) {
    int64_t seconds;
    int millis;
    SplitMillis(date.iTimer, &seconds, &millis);
    PlatformCalendar::Fields f;
    if (PlatformCalendar::GmtFields(seconds, &f)) {
        Fill(this, f, millis, 1);
        iShortYear = 0;
    }
}

int ZQXCalendar::GetTime(int64_t& ms) const {
    int64_t year = iYear;
    // 94 becomes 1994 and 69 becomes 2069. This precedes the day check because February's length
    // depends on the full year.
    if (iShortYear && year >= 0 && year < 100) year += year < 70 ? 2000 : 1900;
    // Must precede the day check, which indexes a table by month. It also turns away the -1 that
    // FromString stores for an unknown month name.
    if (iMonth < 0 || iMonth > 11) return -1;
    if (iDay < 1 || iDay > DaysInMonth(year, iMonth)) return -1;
    if (iHour < 0 || iHour > 23 || iMinute < 0 || iMinute > 59 || iSecond < 0 || iSecond > 59) return -1;
    if (iMilliSecond < 0 || iMilliSecond > 999) return -1;

    PlatformCalendar::Fields f;
    f.year = static_cast<int>(year);
    f.month = iMonth;
    f.day = iDay;
    f.hour = iHour;
    f.minute = iMinute;
    f.second = iSecond;
    int64_t seconds;
    bool ok = iIsGMT ? PlatformCalendar::FromGmt(f, &seconds) : PlatformCalendar::FromLocal(f, &seconds);
    if (!ok) return -1;
    // Borrow a second for negative times so the earliest representable
    // millisecond does not overflow on the way.
    int64_t millis = iMilliSecond;
    // For -1 ms the fields give second -1 and 999 ms; borrowing makes that 0 and -1, with the same
    // sum.
    if (seconds < 0 && millis > 0) {
        seconds += 1;
        millis -= 1000;
    }
    int64_t result;
    if (__builtin_mul_overflow(seconds, INT64_C(1000), &result) ||
        __builtin_add_overflow(result, millis, &result))
        return -1;
    // ms is written only here, so the caller's value survives a failure.
    ms = result;
    return 0;
}

int ZQXCalendar::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXCalendar") ? 1 : ZQXObject::InstanceOf(name);
}
