#pragma once
#include <cstdint>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXCalendar;

// The engine clock's source: milliseconds since 1970-01-01 UTC.
typedef int64_t (*ZQXClockFunc)();

// An absolute moment, and through its static functions the engine's
// millisecond clock (timers, animations, fades, network time-outs).
//
// Replacing the clock (tests, and tools that replay time):
//   ZQXDate::SetFixedTime(1000);   // NowTime() now answers 1000, frozen
//   ZQXDate::AdvanceTime(16);      // ... and now 1016
//   ZQXDate::SetClock(&MyClock);   // or any function of our own
//   ZQXDate::RestoreClock();       // back to the system clock
// Everything that reads the time goes through NowTime(): Timer(), the
// constructor, Now(), and ZQXCalendar's constructor and Now(). The hook is
// process-wide and safe to read from any thread; set it before the threads
// that read it start, or while they are idle. ZQXScopedClock below restores
// the system clock when a test's scope ends.
class ZQXDate : public ZQXObject {
public:
    int64_t iTimer; // milliseconds since 1970-01-01 00:00:00 UTC

    ZQXDate(); // the current time
    explicit ZQXDate(int64_t ms);
    ~ZQXDate() override;

    void Now() { iTimer = NowTime(); }
    int64_t GetTimer() const { return iTimer; }
    void SetTimer(int64_t ms) { iTimer = ms; }

    // The current time, from the installed clock (the system clock unless
    // replaced).
    static int64_t NowTime();
    // Low 32 bits of NowTime(): a wrapping millisecond tick for intervals.
    static uint32_t Timer() { return static_cast<uint32_t>(NowTime()); }

    // Clock hook. A null function restores the system clock.
    static void SetClock(ZQXClockFunc clock);
    // Freezes the clock at ms; AdvanceTime moves a frozen clock (and installs
    // one at the current time first when the clock is not frozen).
    static void SetFixedTime(int64_t ms);
    static void AdvanceTime(int64_t deltaMs);
    static void RestoreClock() { SetClock(nullptr); }

    // Converts a broken-down date (ZQXCalendar::GetTime); a calendar that
    // names no real moment leaves the date unchanged, so a header that
    // parsed to garbage never replaces a good time.
    ZQXDate& operator=(const ZQXCalendar& cal);
    ZQXDate& operator=(const ZQXDate& other) {
        iTimer = other.iTimer;
        return *this;
    }
    ZQXDate(const ZQXDate& other) : ZQXObject(), iTimer(other.iTimer) {}

    void Free() override {}
    void Releasei() override { delete this; }
    // The HTTP date text of the moment ("Sun, 06 Nov 1994 08:49:37 GMT").
    ZQXString ToString() const override;
    int InstanceOf(const ZQXString& name) const override;
};

// A broken-down date and time, with the HTTP date forms: it reads the
// RFC 1123, RFC 850 and asctime forms of "Last-Modified" and writes the
// RFC 1123 form.
class ZQXCalendar : public ZQXObject {
public:
    int iYear;        // full year; RFC 850 texts keep the two digits written
    int iMonth;       // 0 = January .. 11; -1 after an unknown month name
    int iDay;         // 1..31
    int iHour;        // 0..23
    int iMinute;      // 0..59
    int iSecond;      // 0..59
    int iMilliSecond; // 0..999
    int iDayOfWeek;   // 0 = Sunday .. 6
    int iDayOfYear;   // 1..366
    int iIsGMT;       // 1: Greenwich fields; 0: the process time zone's

    ZQXCalendar(); // the current local date and time
    ~ZQXCalendar() override;
    // Copies the fields only (a copy is a new object with its own count).
    ZQXCalendar(const ZQXCalendar& other);
    ZQXCalendar& operator=(const ZQXCalendar& other);

    // Every field from the current time in the process time zone;
    // milliseconds 0.
    void Now();
    // Every field from the date in the process time zone. Times before 1970
    // break down to the second below them, so the milliseconds stay 0..999.
    ZQXCalendar& operator=(const ZQXDate& date);
    // The same in Greenwich time (iIsGMT 1).
    void SetGMT(const ZQXDate& date);

    // The moment the fields denote, in milliseconds since 1970: Greenwich
    // fields through the Greenwich calendar, local ones through the process
    // time zone; the two-digit year of an RFC 850 text reads below 70 as
    // 20xx, else 19xx. Returns 0, or -1 (ms unchanged) when the fields name no
    // real moment: month outside 0-11, a day the month does not have, hour,
    // minute, second or millisecond out of range, or a moment beyond the
    // 64-bit millisecond range.
    int GetTime(int64_t& ms) const;

    // Reads an HTTP date; the form is chosen by the fourth unit (',' RFC 1123,
    // ' ' asctime, anything else RFC 850). Fields are taken from fixed
    // positions with no validation: missing parts read as 0 and an unknown
    // month as -1. Sets iIsGMT to 1. Returns 0, or -1 for an RFC 850 text
    // without a comma (then nothing but iIsGMT changes).
    int FromString(const ZQXString& text);
    // "Sun, 06 Nov 1994 08:49:37 GMT". Greenwich fields are written as they
    // are (the empty text when the month or weekday has no name); local
    // fields are first converted to Greenwich time (the empty text when
    // GetTime refuses them).
    ZQXString ToString() const override;

    void Free() override {}
    void Releasei() override { delete this; }
    int InstanceOf(const ZQXString& name) const override;

    static const unsigned short* const kMonthNames[12];
    static const unsigned short* const kDayNames[7];

private:
    // 1 while iYear holds the two digits of an RFC 850 text.
    int iShortYear = 0;
};

// Installs a fixed clock for one scope and restores the system clock when
// the scope ends.
class ZQXScopedClock {
public:
    explicit ZQXScopedClock(int64_t ms) { ZQXDate::SetFixedTime(ms); }
    ~ZQXScopedClock() { ZQXDate::RestoreClock(); }
    ZQXScopedClock(const ZQXScopedClock&) = delete;
    ZQXScopedClock& operator=(const ZQXScopedClock&) = delete;
};
