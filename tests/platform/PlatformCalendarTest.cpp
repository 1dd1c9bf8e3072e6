/*
 * Checks conversion between seconds since 1970 and broken-down calendar fields, in Greenwich time
 * and in the process's zone. Make builds the fields that are expected or passed in: months count
 * from 0 and days from 1, while the expected weekdays count from Sunday as 0. The local tests set
 * a zone through ScopedTimeZone before they convert anything.
 */
#include "PlatformCalendar.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

using PlatformCalendar::Fields;

namespace {

Fields Make(int y, int mo, int d, int h, int mi, int s) {
    Fields f;
    f.year = y;
    f.month = mo;
    f.day = d;
    f.hour = h;
    f.minute = mi;
    f.second = s;
    return f;
}

} // namespace

TEST(PlatformCalendar, GreenwichBreakdownAndBackAgree) {
    struct Case {
        int64_t seconds;
        Fields f;
        // The day of the year counts from 1: 1 March 2100 is 31 + 28 + 1 = 60, the same as 29
        // February 2000.
        int wday, yday;
    } cases[] = {
        {0, Make(1970, 0, 1, 0, 0, 0), 4, 1},
        {-1, Make(1969, 11, 31, 23, 59, 59), 3, 365},
        {784111777, Make(1994, 10, 6, 8, 49, 37), 0, 310},
        {951782400, Make(2000, 1, 29, 0, 0, 0), 2, 60},
        {4107542400, Make(2100, 2, 1, 0, 0, 0), 1, 60}, // 2100 is not a leap year
        {-2208988800, Make(1900, 0, 1, 0, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Fields f;
        ASSERT_TRUE(PlatformCalendar::GmtFields(c.seconds, &f));
        EXPECT_EQ(f.year, c.f.year);
        EXPECT_EQ(f.month, c.f.month);
        EXPECT_EQ(f.day, c.f.day);
        EXPECT_EQ(f.hour, c.f.hour);
        EXPECT_EQ(f.minute, c.f.minute);
        EXPECT_EQ(f.second, c.f.second);
        EXPECT_EQ(f.dayOfWeek, c.wday);
        EXPECT_EQ(f.dayOfYear, c.yday);
        // No case has this value, so a FromGmt that returned true without storing a result would
        // fail below.
        int64_t back = 12345;
        ASSERT_TRUE(PlatformCalendar::FromGmt(c.f, &back));
        EXPECT_EQ(back, c.seconds);
    }
}

TEST(PlatformCalendar, LocalTimeFollowsTheProcessZone) {
    // POSIX zone offsets count westward, so -9 is nine hours ahead of Greenwich and second 0 reads
    // 09:00.
    ScopedTimeZone tz("XST-9");
    Fields f;
    ASSERT_TRUE(PlatformCalendar::LocalFields(0, &f));
    EXPECT_EQ(f.year, 1970);
    EXPECT_EQ(f.hour, 9);
    int64_t back = 0;
    ASSERT_TRUE(PlatformCalendar::FromLocal(Make(1970, 0, 1, 9, 0, 0), &back));
    EXPECT_EQ(back, 0);
    // 08:59:59 local is the second before the epoch, the value mktime also
    // uses for errors.
    ASSERT_TRUE(PlatformCalendar::FromLocal(Make(1970, 0, 1, 8, 59, 59), &back));
    EXPECT_EQ(back, -1);
}

TEST(PlatformCalendar, DaylightSavingIsDecidedByTheZone) {
    // Make passes no daylight flag, so the zone's rule must choose: noon in January is 12 + 5 = 17
    // in Greenwich, in July 12 + 4 = 16.
    ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
    int64_t winter = 0, summer = 0;
    ASSERT_TRUE(PlatformCalendar::FromLocal(Make(2021, 0, 15, 12, 0, 0), &winter));
    ASSERT_TRUE(PlatformCalendar::FromLocal(Make(2021, 6, 15, 12, 0, 0), &summer));
    Fields g;
    ASSERT_TRUE(PlatformCalendar::GmtFields(winter, &g));
    EXPECT_EQ(g.hour, 17);
    ASSERT_TRUE(PlatformCalendar::GmtFields(summer, &g));
    EXPECT_EQ(g.hour, 16);
}

TEST(PlatformCalendar, YearsBeyondTheIntRangeAreRefused) {
    Fields f;
    f.year = 99;
    // About 2^55 years: the year does not fit an int.
    EXPECT_FALSE(PlatformCalendar::GmtFields(INT64_C(1) << 62, &f));
    EXPECT_FALSE(PlatformCalendar::LocalFields(INT64_C(1) << 62, &f));
    // A refused call leaves the caller's fields as they were.
    EXPECT_EQ(f.year, 99);
    int64_t s = 7;
    EXPECT_FALSE(PlatformCalendar::FromGmt(Make(INT32_MIN, 0, 1, 0, 0, 0), &s));
    EXPECT_EQ(s, 7);
}
