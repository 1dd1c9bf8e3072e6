/*
 * Checks how a calendar is filled from a date, from the engine clock or from HTTP date text, and
 * how it is written back as text. Tests that depend on local time set the process zone first,
 * since the conversion reads it, and then compare the calendar field by field with expected
 * numbers. Marked fills a calendar with known values beforehand, so a field that a call leaves
 * alone can be told from one it writes. The iIsGMT flag decides how the fields are read: 0 means
 * the process zone, 1 means Greenwich.
 */
#include "ZQXDate.h"

#include <gtest/gtest.h>

#include <string>

#include "ScopedTimeZone.h"
#include "ZQXTextKit.h"

namespace zqx_calendar_test {

// Measures the UTF-8 length first, so ToText8 fills a string of exactly that size. An empty text
// skips the call and comes back as an empty string.
std::string Text8(const ZQXString& s) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*s, s.Len())), '\0');
    if (!out.empty()) s.ToText8(&out[0], 0);
    return out;
}

// Expected values, in the order Fields fills them. Months count from 0 and weekdays from 0 for
// Sunday, but yday counts from 1: 6 November 1994 is month 10, weekday 0 and day 304 + 6 = 310.
struct F {
    int year, month, day, hour, minute, second, ms, wday, yday, gmt;
};

F Fields(const ZQXCalendar& c) {
    return {c.iYear,   c.iMonth,       c.iDay,       c.iHour,      c.iMinute,
            c.iSecond, c.iMilliSecond, c.iDayOfWeek, c.iDayOfYear, c.iIsGMT};
}

void ExpectFields(const ZQXCalendar& c, const F& f) {
    EXPECT_EQ(c.iYear, f.year);
    EXPECT_EQ(c.iMonth, f.month);
    EXPECT_EQ(c.iDay, f.day);
    EXPECT_EQ(c.iHour, f.hour);
    EXPECT_EQ(c.iMinute, f.minute);
    EXPECT_EQ(c.iSecond, f.second);
    EXPECT_EQ(c.iMilliSecond, f.ms);
    EXPECT_EQ(c.iDayOfWeek, f.wday);
    EXPECT_EQ(c.iDayOfYear, f.yday);
    EXPECT_EQ(c.iIsGMT, f.gmt);
}

// A calendar with recognisable values in every field.
ZQXCalendar Marked() {
    // The weekday and day of year do not follow from the date set here, so finding 5 and 9 later
    // proves that a call kept them.
    ZQXCalendar c;
    c.iYear = 1111;
    c.iMonth = 2;
    c.iDay = 3;
    c.iHour = 4;
    c.iMinute = 5;
    c.iSecond = 6;
    c.iMilliSecond = 7;
    c.iDayOfWeek = 5;
    c.iDayOfYear = 9;
    c.iIsGMT = 0;
    return c;
}

// Sunday, 6 November 1994, 08:49:37 GMT in milliseconds since 1970. It is a whole second, so what
// a test adds shows directly: 1999 more gives second 38 and 999 milliseconds.
const int64_t kSample = INT64_C(784111777000);

TEST(ZQXCalendar, AssignmentFromADateBreaksItDownInTheProcessZone) {
    struct {
        const char* tz;
        int64_t ms;
        F f;
    } cases[] = {
        {"UTC0", kSample, {1994, 10, 6, 8, 49, 37, 0, 0, 310, 0}},
        {"UTC0", kSample + 1999, {1994, 10, 6, 8, 49, 38, 999, 0, 310, 0}},
        {"XST-9", kSample, {1994, 10, 6, 17, 49, 37, 0, 0, 310, 0}},
        {"XST-9", kSample + 15 * 3600000, {1994, 10, 7, 8, 49, 37, 0, 1, 311, 0}},
        // Before 1970 the second is the one at or below the moment.
        {"UTC0", -1, {1969, 11, 31, 23, 59, 59, 999, 3, 365, 0}},
        {"UTC0", -1500, {1969, 11, 31, 23, 59, 58, 500, 3, 365, 0}},
        {"UTC0", -1000, {1969, 11, 31, 23, 59, 59, 0, 3, 365, 0}},
        // Leap days and the turn of leap and common years.
        {"UTC0", INT64_C(951782400000), {2000, 1, 29, 0, 0, 0, 0, 2, 60, 0}},
        {"UTC0", INT64_C(4107456000000), {2100, 1, 28, 0, 0, 0, 0, 0, 59, 0}},
        {"UTC0", INT64_C(4107542400000), {2100, 2, 1, 0, 0, 0, 0, 1, 60, 0}},
        {"UTC0", INT64_C(1704067199000), {2023, 11, 31, 23, 59, 59, 0, 0, 365, 0}},
        {"UTC0", INT64_C(1735603200000), {2024, 11, 31, 0, 0, 0, 0, 2, 366, 0}},
        {"UTC0", INT64_C(-62135596800000), {1, 0, 1, 0, 0, 0, 0, 1, 1, 0}},
        {"UTC0", INT64_MAX, {292278994, 7, 17, 7, 12, 55, 807, 0, 229, 0}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.ms);
        // Has to come before the assignment, which reads the process zone. POSIX zone texts count
        // westward, so XST-9 is nine hours ahead of Greenwich: 08:49:37 becomes 17:49:37, and 15
        // hours later it is 08:49:37 on Monday, day 311.
        ScopedTimeZone tz(c.tz);
        ZQXCalendar cal = Marked();
        cal = ZQXDate(c.ms);
        ExpectFields(cal, c.f);
    }
}

TEST(ZQXCalendar, SetGMTBreaksDownInGreenwichTime) {
    ScopedTimeZone tz("XST-9");
    ZQXCalendar cal;
    // The hour stays 8 although the process zone is nine hours ahead, and the 5 milliseconds are
    // kept.
    cal.SetGMT(ZQXDate(kSample + 5));
    ExpectFields(cal, {1994, 10, 6, 8, 49, 37, 5, 0, 310, 1});
}

TEST(ZQXCalendar, NowReadsTheEngineClock) {
    ScopedTimeZone tz("XST-9");
    // Now drops the part below a second: the clock stands at 321 milliseconds but iMilliSecond
    // ends as 0, whereas assigning a date keeps it.
    ZQXScopedClock clock(kSample + 321);
    ZQXCalendar cal = Marked();
    cal.Now();
    ExpectFields(cal, {1994, 10, 6, 17, 49, 37, 0, 0, 310, 0});
}

// A result of 0 means the form was recognised, not that the date is valid: an unknown month name
// still returns 0 and sets iMonth to -1. A two-digit year is stored as read, so 94 stays 94 here;
// the century is chosen when the calendar is assigned to a date.
TEST(ZQXCalendar, FromStringReadsTheThreeHttpForms) {
    struct {
        const char* text;
        int result;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 0, 1994, 10, 6, 8, 49, 37},
        {"Sun Nov  6 08:49:37 1994", 0, 1994, 10, 6, 8, 49, 37},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 0, 94, 10, 6, 8, 49, 37},
        {"Wed Dec 31 23:59:59 1969", 0, 1969, 11, 31, 23, 59, 59},
        {"Thu, 29 Feb 2024 00:00:01 GMT", 0, 2024, 1, 29, 0, 0, 1},
        {"Saturday, 01-Jan-00 00:00:00 GMT", 0, 0, 0, 1, 0, 0, 0},
        // Month names: exact in RFC 1123, any case in the other two forms.
        {"Sun, 06 nov 1994 08:49:37 GMT", 0, 1994, -1, 6, 8, 49, 37},
        {"Sun, 06 NOV 1994 08:49:37 GMT", 0, 1994, -1, 6, 8, 49, 37},
        {"Sun nOV  6 08:49:37 1994", 0, 1994, 10, 6, 8, 49, 37},
        {"Sunday, 06-NOV-94 08:49:37 GMT", 0, 94, 10, 6, 8, 49, 37},
        {"Sun, 06 Foo 1994 08:49:37 GMT", 0, 1994, -1, 6, 8, 49, 37},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        ZQXCalendar cal = Marked();
        // A recognised text also sets iMilliSecond to 0 and iIsGMT to 1, replacing the 7 and 0
        // from Marked, even for the form that carries no GMT.
        EXPECT_EQ(cal.FromString(ZQXString(c.text)), c.result);
        // Parsing leaves the weekday and day of year alone.
        ExpectFields(cal, {c.year, c.month, c.day, c.hour, c.minute, c.second, 0, 5, 9, 1});
    }
}

TEST(ZQXCalendar, ShortTextsReadNothingBeyondTheirEnd) {
    // Every prefix of every form: missing numbers read 0, a missing month -1.
    const char* forms[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                           "Sun Nov 16 08:49:37 1994", "Sunday, 06-Nov-94 08:49:37 GMT"};
    for (const char* form : forms) {
        std::string full(form);
        // Runs from the empty text up to and including the full one.
        for (size_t n = 0; n <= full.size(); n++) {
            std::string text = full.substr(0, n);
            SCOPED_TRACE(text);
            ZQXCalendar cal = Marked();
            // Units after the text exist in memory but are not the text's:
            // build it from a longer buffer cut to n units.
            ZQXString s(static_cast<int>(n), *ZQXString(form));
            int r = cal.FromString(s);
            // A failed parse must not leave half a date behind: the date fields stay as Marked set
            // them and just the flag turns to 1.
            if (r != 0) {
                EXPECT_EQ(r, -1);
                F before = Fields(Marked());
                before.gmt = 1;
                ExpectFields(cal, before);
            }
        }
    }
    ZQXCalendar cal = Marked();
    // The month is cut to two letters and reads as unknown, while the day before it is complete.
    // The same calendar is parsed into three times, and numbers missing from a later text read 0
    // instead of keeping what the earlier text gave.
    EXPECT_EQ(cal.FromString(ZQXString(ZQX_T("Sun, 06 No"))), 0);
    ExpectFields(cal, {0, -1, 6, 0, 0, 0, 0, 5, 9, 1});
    // A number cut in the middle counts with the digits it has: 08:4 gives minute 4.
    EXPECT_EQ(cal.FromString(ZQXString(ZQX_T("Sun Nov  6 08:4"))), 0);
    ExpectFields(cal, {0, 10, 6, 8, 4, 0, 0, 5, 9, 1});
    EXPECT_EQ(cal.FromString(ZQXString(ZQX_T("Sunday, 06-Nov"))), 0);
    ExpectFields(cal, {0, 10, 6, 0, 0, 0, 0, 5, 9, 1});
}

TEST(ZQXCalendar, AnRfc850TextWithoutACommaChangesNothingButTheZoneFlag) {
    const char* texts[] = {"", "Sun", "Sunday 06-Nov-94 08:49:37 GMT", "1994-11-06T08:49:37Z"};
    for (const char* text : texts) {
        // The flag goes from 0 to 1 although nothing was parsed, so a caller that ignores the -1
        // has its old local fields read as Greenwich time from then on.
        ZQXCalendar cal = Marked();
        EXPECT_EQ(cal.FromString(ZQXString(text)), -1) << text;
        ExpectFields(cal, {1111, 2, 3, 4, 5, 6, 7, 5, 9, 1});
    }
}

TEST(ZQXCalendar, ToStringWritesRfc1123) {
    struct {
        F f;
        const char* text;
    } cases[] = {
        {{1994, 10, 6, 8, 49, 37, 0, 0, 310, 1}, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {{5, 0, 2, 3, 4, 5, 0, 1, 2, 1}, "Mon, 02 Jan 0005 03:04:05 GMT"},
        {{2024, 11, 31, 23, 59, 59, 999, 2, 366, 1}, "Tue, 31 Dec 2024 23:59:59 GMT"},
        {{12345, 5, 15, 12, 0, 0, 0, 6, 166, 1}, "Sat, 15 Jun 12345 12:00:00 GMT"},
        // Greenwich fields are written as they are, even a stale weekday.
        {{94, 10, 6, 8, 49, 37, 0, 3, 1, 1}, "Wed, 06 Nov 0094 08:49:37 GMT"},
    };
    for (auto c : cases) {
        // A new calendar starts from the clock, so a field not set here would hold the current
        // time. The year is padded to four digits but neither cut nor widened: 5 gives 0005, 94
        // gives 0094 and 12345 keeps its five digits.
        ZQXCalendar cal;
        cal.iYear = c.f.year;
        cal.iMonth = c.f.month;
        cal.iDay = c.f.day;
        cal.iHour = c.f.hour;
        cal.iMinute = c.f.minute;
        cal.iSecond = c.f.second;
        cal.iMilliSecond = c.f.ms;
        cal.iDayOfWeek = c.f.wday;
        cal.iDayOfYear = c.f.yday;
        cal.iIsGMT = c.f.gmt;
        EXPECT_EQ(Text8(cal.ToString()), c.text);
    }
}

// Both the zone offset and summer time have to be undone. In the last zone, noon in Greenwich is
// 08:00 local in July, four hours behind, and 07:00 in January, five hours behind.
TEST(ZQXCalendar, ToStringConvertsLocalFieldsToGreenwich) {
    struct {
        const char* tz;
        int64_t ms;
        const char* text;
    } cases[] = {
        {"UTC0", kSample, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"XST-9", kSample, "Sun, 06 Nov 1994 08:49:37 GMT"},
        // Local Monday morning is still Sunday in Greenwich.
        {"XST-9", kSample + 15 * 3600000, "Sun, 06 Nov 1994 23:49:37 GMT"},
        {"EST5EDT,M3.2.0,M11.1.0", INT64_C(1626350400000), "Thu, 15 Jul 2021 12:00:00 GMT"},
        {"EST5EDT,M3.2.0,M11.1.0", INT64_C(1610712000000), "Fri, 15 Jan 2021 12:00:00 GMT"},
    };
    for (auto c : cases) {
        ScopedTimeZone tz(c.tz);
        ZQXCalendar cal;
        cal = ZQXDate(c.ms);
        // The text depends on this flag: with 1, ToString would print the local hour unchanged.
        EXPECT_EQ(cal.iIsGMT, 0);
        EXPECT_EQ(Text8(cal.ToString()), c.text) << c.tz;
    }
}

TEST(ZQXCalendar, ToStringOfFieldsWithoutANameIsEmpty) {
    ZQXCalendar cal;
    cal = ZQXDate(kSample);
    cal.iIsGMT = 1;
    for (int month : {-1, 12}) {
        cal.iMonth = month;
        EXPECT_EQ(cal.ToString().Len(), 0) << month;
    }
    // Back to November, so that the weekday alone is out of range in the next loop.
    cal.iMonth = 10;
    for (int wday : {-1, 7}) {
        cal.iDayOfWeek = wday;
        EXPECT_EQ(cal.ToString().Len(), 0) << wday;
    }
    // Local fields are checked before they are converted.
    cal.iIsGMT = 0;
    // With the weekday valid again, the day is the one bad field. November has 30 days, so the
    // fields name no moment, and the text is empty rather than rolling over to 1 December.
    cal.iDayOfWeek = 0;
    cal.iDay = 31; // 31 November
    EXPECT_EQ(cal.ToString().Len(), 0);
}

TEST(ZQXCalendar, TextRoundTripsBothWays) {
    // Text -> calendar -> date -> text gives the text back.
    const char* texts[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Thu, 01 Jan 1970 00:00:00 GMT",
                           "Wed, 31 Dec 1969 23:59:59 GMT", "Tue, 29 Feb 2000 12:30:00 GMT",
                           "Fri, 31 Dec 9999 23:59:59 GMT", "Mon, 01 Jan 0001 00:00:00 GMT",
                           "Sun, 31 Dec 0000 23:59:59 GMT"};
    // The texts are Greenwich time, so a zone nine hours off must not shift them. Year 0001 has to
    // come back as year 1: two-digit years are widened in the dashed form, not in this one.
    ScopedTimeZone tz("XST-9");
    for (const char* text : texts) {
        ZQXCalendar cal;
        ASSERT_EQ(cal.FromString(ZQXString(text)), 0);
        ZQXDate d(0);
        d = cal;
        EXPECT_EQ(Text8(d.ToString()), text);
    }
    // Date -> text -> calendar -> date gives the second back.
    for (int64_t ms : {INT64_C(0), kSample, INT64_C(-86400000), INT64_C(253402300799000)}) {
        ZQXCalendar cal;
        ASSERT_EQ(cal.FromString(ZQXDate(ms).ToString()), 0);
        // The start value 1 is none of the expected values, so a refused assignment shows up. The
        // moments are whole seconds because the text carries no milliseconds.
        ZQXDate d(1);
        d = cal;
        EXPECT_EQ(d.GetTimer(), ms);
    }
}

TEST(ZQXCalendar, CopiesAreNewObjects) {
    ZQXCalendar* heap = new ZQXCalendar;
    // Raised to 3 to show that a copy does not take the count over: copy construction and
    // assignment both leave 1 in the target.
    heap->iRefCount = 3;
    heap->iYear = 1234;
    ZQXCalendar copy(*heap);
    EXPECT_EQ(copy.iRefCount, 1);
    EXPECT_EQ(copy.iYear, 1234);
    ZQXCalendar assigned;
    assigned = *heap;
    EXPECT_EQ(assigned.iRefCount, 1);
    EXPECT_EQ(assigned.iYear, 1234);
    // Put back to 1 so that a single Release brings the count to 0. The object is not used after
    // that.
    heap->iRefCount = 1;
    EXPECT_EQ(heap->Release(), 0);
    // Equals compares identity, not content: both calendars were copied from the same source, yet
    // they are not equal.
    EXPECT_EQ(copy.Equals(copy), 1);
    EXPECT_EQ(copy.Equals(assigned), 0);
    EXPECT_EQ(copy.InstanceOf(ZQXString(ZQX_T("ZQXCalendar"))), 1);
    EXPECT_EQ(copy.InstanceOf(ZQXString(ZQX_T("ZQXDate"))), 0);
}

} // namespace zqx_calendar_test
