/*
 * Checks the engine clock and the dates read from it, then the conversions between dates,
 * calendars and HTTP text. A date is a signed 64-bit count of milliseconds since 1970, and a
 * calendar holds the same moment as separate fields. The clock and the time zone are shared by the
 * whole process, so tests set them before they read or convert. An assignment from a calendar that
 * names no real moment leaves the date as it was, and many tests start from a telling value to see
 * that.
 */
#include "ZQXDate.h"

#include <gtest/gtest.h>

#include <string>

#include "ScopedTimeZone.h"
#include "ZQXTextKit.h"

namespace zqx_date_test {

// Sizes the string from the measured UTF-8 length before filling it, and skips the fill when there
// is nothing to write.
std::string Text8(const ZQXString& s) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*s, s.Len())), '\0');
    if (!out.empty()) s.ToText8(&out[0], 0);
    return out;
}

// What CustomClock returns. It is a global because SetClock is given a plain function, which can
// carry no state of its own.
int64_t gCustomNow = 0;
int64_t CustomClock() {
    return gCustomNow;
}

const int64_t kSample = INT64_C(784111777000); // Sun, 06 Nov 1994 08:49:37 GMT

TEST(ZQXDateClock, AFixedClockDrivesEveryReader) {
    // The value is wider than 32 bits, so Timer, which returns 32, loses the leading 0x12.
    ZQXScopedClock clock(INT64_C(0x1234567890));
    EXPECT_EQ(ZQXDate::NowTime(), INT64_C(0x1234567890));
    EXPECT_EQ(ZQXDate::Timer(), 0x34567890u);
    ZQXDate d;
    EXPECT_EQ(d.GetTimer(), INT64_C(0x1234567890));
    // Moves the clock by 16 ms, from ...90 to ...A0. The date made before keeps its old value
    // until Now reads the clock again.
    ZQXDate::AdvanceTime(16);
    EXPECT_EQ(ZQXDate::NowTime(), INT64_C(0x12345678A0));
    d.Now();
    EXPECT_EQ(d.GetTimer(), INT64_C(0x12345678A0));
    ZQXDate::SetFixedTime(kSample + 123);
    // A default calendar reads the clock too, but drops the 123 milliseconds.
    ZQXCalendar c; // local time, here UTC0
    EXPECT_EQ(c.iYear, 1994);
    EXPECT_EQ(c.iSecond, 37);
    EXPECT_EQ(c.iMilliSecond, 0);
}

TEST(ZQXDateClock, ACustomClockAndRestoringTheSystemClock) {
    gCustomNow = 42;
    // The function is asked at each reading, so the change from 42 to 43 shows at once.
    ZQXDate::SetClock(&CustomClock);
    EXPECT_EQ(ZQXDate::NowTime(), 42);
    gCustomNow = 43;
    EXPECT_EQ(ZQXDate::NowTime(), 43);
    // Advancing freezes the custom clock where it stood.
    ZQXDate::AdvanceTime(7);
    // Has no effect any more: the clock was frozen at 43 + 7 = 50.
    gCustomNow = 1000;
    EXPECT_EQ(ZQXDate::NowTime(), 50);
    ZQXDate::RestoreClock();
    int64_t now = ZQXDate::NowTime();
    // The real time cannot be known here, so it is only bounded, between September 2020 and the
    // start of 2100.
    EXPECT_GT(now, INT64_C(1600000000000));
    EXPECT_LT(now, INT64_C(4102444800000));
}

// The low word wraps about every 49.7 days: 0x100000000 gives 0, and -1 gives 0xFFFFFFFF.
TEST(ZQXDateClock, TimerIsTheLowWordOfNowTime) {
    for (int64_t t : {INT64_C(0), INT64_C(0xFFFFFFFF), INT64_C(0x100000000), INT64_C(-1)}) {
        ZQXScopedClock clock(t);
        EXPECT_EQ(ZQXDate::Timer(), static_cast<uint32_t>(t)) << t;
    }
}

TEST(ZQXDate, IdentityAndClassName) {
    // Two dates with the same value are still different objects to Equals. InstanceOf answers to
    // the exact class name and not to ZQXObject.
    ZQXDate a(5), b(5);
    EXPECT_EQ(a.Equals(a), 1);
    EXPECT_EQ(a.Equals(b), 0);
    EXPECT_EQ(a.InstanceOf(ZQXString(ZQX_T("ZQXDate"))), 1);
    EXPECT_EQ(a.InstanceOf(ZQXString(ZQX_T("ZQXCalendar"))), 0);
    EXPECT_EQ(a.InstanceOf(ZQXString(ZQX_T("ZQXObject"))), 0);
    ZQXDate c(a);
    EXPECT_EQ(c.GetTimer(), 5);
    EXPECT_EQ(c.iRefCount, 1);
    ZQXDate* heap = new ZQXDate(1);
    EXPECT_EQ(heap->Release(), 0);
}

TEST(ZQXDate, ToStringGivesTheGreenwichTextInAnyZone) {
    struct {
        const char* tz;
        int64_t ms;
        const char* text;
    } cases[] = {
        {"UTC0", kSample, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"XST-9", kSample + 999, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"UTC0", 0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {"UTC0", -1, "Wed, 31 Dec 1969 23:59:59 GMT"},
        // 01:30 happens twice in New York on 2021-11-07; both are told apart.
        {"EST5EDT,M3.2.0,M11.1.0", INT64_C(1636263000000), "Sun, 07 Nov 2021 05:30:00 GMT"},
        {"EST5EDT,M3.2.0,M11.1.0", INT64_C(1636266600000), "Sun, 07 Nov 2021 06:30:00 GMT"},
        {"UTC0", INT64_C(253402300799000), "Fri, 31 Dec 9999 23:59:59 GMT"},
        {"UTC0", INT64_C(-62135596800000), "Mon, 01 Jan 0001 00:00:00 GMT"},
    };
    for (auto c : cases) {
        // Set before the conversion so that a wrong use of local time would show. The two New York
        // moments are 3600000 ms apart and have to print an hour apart, although the local clock
        // reads 01:30 for both.
        ScopedTimeZone tz(c.tz);
        EXPECT_EQ(Text8(ZQXDate(c.ms).ToString()), c.text) << c.tz << " " << c.ms;
    }
}

// Two-digit years get their century here, not in the calendar: 70 and 94 become 1970 and 1994,
// while 07 and 69 become 2007 and 2069.
TEST(ZQXDate, AssigningACalendarConvertsIt) {
    struct {
        const char* text;
        int64_t ms;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", kSample},
        {"Sun Nov  6 08:49:37 1994", kSample},
        {"Sunday, 06-Nov-94 08:49:37 GMT", kSample},
        {"Monday, 01-Jan-07 00:00:00 GMT", INT64_C(1167609600000)},  // 2007
        {"Thursday, 01-Jan-70 00:00:00 GMT", 0},                     // 1970
        {"Tuesday, 01-Jan-69 00:00:00 GMT", INT64_C(3124224000000)}, // 2069
        {"Tue, 29 Feb 2000 12:00:00 GMT", INT64_C(951825600000)},
        {"Fri, 31 Dec 9999 23:59:59 GMT", INT64_C(253402300799000)},
    };
    ScopedTimeZone tz("XST-9"); // Greenwich texts do not depend on the zone
    for (auto c : cases) {
        ZQXCalendar cal;
        ASSERT_EQ(cal.FromString(ZQXString(c.text)), 0) << c.text;
        // 123 is none of the expected values, so an assignment that did nothing would show.
        ZQXDate d(123);
        d = cal;
        EXPECT_EQ(d.GetTimer(), c.ms) << c.text;
    }
}

// 17:49:37 in a zone nine hours ahead is 08:49:37 in Greenwich, and the 250 milliseconds are added
// on top. The weekday and day of year are not set to match, as the conversion does not need them.
TEST(ZQXDate, AssigningLocalFieldsUsesTheProcessZone) {
    ScopedTimeZone tz("XST-9");
    ZQXCalendar cal;
    cal.iIsGMT = 0;
    cal.iYear = 1994;
    cal.iMonth = 10;
    cal.iDay = 6;
    cal.iHour = 17;
    cal.iMinute = 49;
    cal.iSecond = 37;
    cal.iMilliSecond = 250;
    ZQXDate d(0);
    d = cal;
    EXPECT_EQ(d.GetTimer(), kSample + 250);
    // Local years below 100 are years, not two-digit abbreviations.
    cal.iYear = 94;
    d = cal;
    // The bound lies near the year 100, so year 94 falls below it, while 1994 would give a
    // positive number.
    EXPECT_LT(d.GetTimer(), INT64_C(-59000000000000));
}

// Fields are refused, not carried over: 31 April does not become 1 May, and second 60 is no
// moment. 1900 and 2100 have no 29 February because they divide by 100 but not by 400. The last
// years lie outside what 64-bit milliseconds can hold, which ends in the year 292278994.
TEST(ZQXDate, ACalendarNamingNoMomentLeavesTheDateAlone) {
    struct {
        const char* what;
        int year, month, day, hour, minute, second, ms;
    } cases[] = {
        {"unknown month", 1994, -1, 6, 8, 49, 37, 0},
        {"month 12", 1994, 12, 6, 8, 49, 37, 0},
        {"day 0", 1994, 10, 0, 8, 49, 37, 0},
        {"day 32", 1994, 0, 32, 8, 49, 37, 0},
        {"31 April", 1994, 3, 31, 0, 0, 0, 0},
        {"29 February 1900", 1900, 1, 29, 0, 0, 0, 0},
        {"29 February 2023", 2023, 1, 29, 0, 0, 0, 0},
        {"29 February 2100", 2100, 1, 29, 0, 0, 0, 0},
        {"30 February 2000", 2000, 1, 30, 0, 0, 0, 0},
        {"hour 24", 1994, 10, 6, 24, 0, 0, 0},
        {"hour -1", 1994, 10, 6, -1, 0, 0, 0},
        {"minute 60", 1994, 10, 6, 8, 60, 0, 0},
        {"second 60", 1994, 10, 6, 8, 0, 60, 0},
        {"millisecond 1000", 1994, 10, 6, 8, 0, 0, 1000},
        {"millisecond -1", 1994, 10, 6, 8, 0, 0, -1},
        {"beyond the millisecond range", 300000000, 0, 1, 0, 0, 0, 0},
        {"before the millisecond range", -300000000, 0, 1, 0, 0, 0, 0},
        {"year of int range", 2147483647, 11, 31, 23, 59, 59, 999},
    };
    // Greenwich and local fields are converted differently, so both have to refuse the same cases.
    for (int gmt : {1, 0}) {
        for (auto c : cases) {
            ZQXCalendar cal;
            cal.iIsGMT = gmt;
            cal.iYear = c.year;
            cal.iMonth = c.month;
            cal.iDay = c.day;
            cal.iHour = c.hour;
            cal.iMinute = c.minute;
            cal.iSecond = c.second;
            cal.iMilliSecond = c.ms;
            ZQXDate d(kSample);
            d = cal;
            EXPECT_EQ(d.GetTimer(), kSample) << c.what << " gmt " << gmt;
            int64_t ms = 5;
            // GetTime reports the refusal that the assignment cannot: it returns -1 and leaves its
            // output untouched.
            EXPECT_EQ(cal.GetTime(ms), -1) << c.what;
            EXPECT_EQ(ms, 5);
        }
    }
}

TEST(ZQXDate, GarbageHeaderTextsNeverReplaceTheDate) {
    // The caller's pattern: set the date, parse the header, assign when the
    // parse succeeds. Texts parse without validation or not at all; either
    // way the date set beforehand survives.
    const char* texts[] = {
        "",
        "GMT",
        "garbage, text",
        "Sun, 06 Xyz 1994 08:49:37 GMT",
        "Sun, 6 Nov 94",
        "Sun Nov 99 08:49:37 1994",
        "Sunday, 06-Nov-94 25:00:00 GMT",
        ",,,,",
        "sun, 06 nov 1994 08:49:37 GMT", // RFC 1123 names are case-sensitive
    };
    for (const char* text : texts) {
        ZQXCalendar cal;
        ZQXDate d(kSample);
        // Two guards work together. An empty text fails to parse, while one with an unknown month
        // or hour 25 parses with 0 and is refused by the assignment.
        if (cal.FromString(ZQXString(text)) == 0) d = cal;
        EXPECT_EQ(d.GetTimer(), kSample) << '"' << text << '"';
    }
}

// INT64_MIN is the hard case. The second at or below it is -9223372036854776, and 1000 times that
// is already 192 below the range, so the way back must not overflow before the 192 milliseconds
// are added.
TEST(ZQXDate, FarPastAndFutureSurviveTheRoundTrip) {
    const int64_t cases[] = {
        0,
        -1,
        -999,
        -1000,
        -1001,
        kSample + 1999,
        INT64_C(-62135596800001),
        INT64_C(1) << 50,
        -(INT64_C(1) << 50),
        INT64_MAX,
        INT64_MIN,
    };
    for (const char* tz : {"UTC0", "XST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        ScopedTimeZone zone(tz);
        for (int64_t ms : cases) {
            ZQXCalendar local;
            local = ZQXDate(ms);
            // 7 is not among the cases, so a refused assignment shows.
            ZQXDate back(7);
            back = local;
            EXPECT_EQ(back.GetTimer(), ms) << tz << " local " << ms;
            ZQXCalendar gmt;
            gmt.SetGMT(ZQXDate(ms));
            // Reset, because the local round trip has just left the right answer in it.
            back.SetTimer(7);
            back = gmt;
            EXPECT_EQ(back.GetTimer(), ms) << tz << " gmt " << ms;
        }
    }
}

} // namespace zqx_date_test
