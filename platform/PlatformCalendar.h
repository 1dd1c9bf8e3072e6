#pragma once
#include <cstdint>

// Gregorian calendar and time-zone services of the C library, the way the
// engine's dates see them. "Local" is the process time zone (TZ).
namespace PlatformCalendar {

// A broken-down moment. month 0-11, dayOfWeek 0 = Sunday, dayOfYear 1-366.
struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int dayOfWeek = 0;
    int dayOfYear = 0;
};

// Breaks seconds since 1970-01-01 UTC down; false (out left alone) when the
// year does not fit.
bool LocalFields(int64_t seconds, Fields* out);
bool GmtFields(int64_t seconds, Fields* out);

// The seconds since 1970 that the fields denote, read as local time (daylight
// saving decided by the zone) or as Greenwich time. Out-of-range fields are
// normalised the C-library way; dayOfWeek and dayOfYear are not read. False
// (out left alone) when the moment cannot be represented.
bool FromLocal(const Fields& in, int64_t* seconds);
bool FromGmt(const Fields& in, int64_t* seconds);

} // namespace PlatformCalendar
