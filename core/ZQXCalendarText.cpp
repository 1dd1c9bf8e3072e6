/*
 * Turns HTTP date text into calendar fields and back. FromString tells the three forms apart by
 * the unit at index 3 and reads the fields through a DateText at offsets that suit the form; it
 * stores what it finds, and GetTime later refuses impossible values. ToString writes just the RFC
 * 1123 form, first moving a local calendar to Greenwich time through GetTime and SetGMT. Both
 * directions share kMonthNames, whose index is iMonth.
 */
#include <cstdio>

#include "ZQXDate.h"
#include "ZQXTextKit.h"

// The HTTP date forms:
//   RFC 1123  Sun, 06 Nov 1994 08:49:37 GMT
//   RFC 850   Sunday, 06-Nov-94 08:49:37 GMT
//   asctime   Sun Nov  6 08:49:37 1994
// Fields sit at fixed positions; every read is bounded by the text's length,
// so a short text gives empty numbers (0) and unknown names (-1).

namespace {

constexpr ZQXLiteral kJan(u"Jan");
constexpr ZQXLiteral kFeb(u"Feb");
constexpr ZQXLiteral kMar(u"Mar");
constexpr ZQXLiteral kApr(u"Apr");
constexpr ZQXLiteral kMay(u"May");
constexpr ZQXLiteral kJun(u"Jun");
constexpr ZQXLiteral kJul(u"Jul");
constexpr ZQXLiteral kAug(u"Aug");
constexpr ZQXLiteral kSep(u"Sep");
constexpr ZQXLiteral kOct(u"Oct");
constexpr ZQXLiteral kNov(u"Nov");
constexpr ZQXLiteral kDec(u"Dec");
constexpr ZQXLiteral kSun(u"Sun");
constexpr ZQXLiteral kMon(u"Mon");
constexpr ZQXLiteral kTue(u"Tue");
constexpr ZQXLiteral kWed(u"Wed");
constexpr ZQXLiteral kThu(u"Thu");
constexpr ZQXLiteral kFri(u"Fri");
constexpr ZQXLiteral kSat(u"Sat");

// Borrows the text's units without copying them, so the ZQXString must outlive it unchanged.
class DateText {
public:
    explicit DateText(const ZQXString& text) : units_(*text), len_(text.Len()) {}

    unsigned short At(int i) const { return i >= 0 && i < len_ ? units_[i] : 0; }

    // The number in the n units at p (leading blanks and a sign allowed).
    int Number(int p, int n) const {
        // At most seven units are copied, so the eighth stays 0 and ends the text for Atoi.
        unsigned short buf[8] = {0};
        for (int i = 0; i < n && i < 7; i++)
            buf[i] = At(p + i);
        return ZQXTextKit::Atoi(buf);
    }

    // The month whose name stands in the three units at p, or -1.
    int Month(int p, bool anyCase) const {
        for (int m = 0; m < 12; m++) {
            const unsigned short* name = ZQXCalendar::kMonthNames[m];
            int i = 0;
            for (; i < 3; i++) {
                int a = At(p + i), b = name[i];
                if (anyCase) {
                    a = ZQXTextKit::ToLower(a);
                    b = ZQXTextKit::ToLower(b);
                }
                if (a != b) break;
            }
            // i reaches 3 only when no unit differed; m counts from 0, so Nov gives 10.
            if (i == 3) return m;
        }
        return -1;
    }

    int IndexOf(unsigned short unit) const {
        for (int i = 0; i < len_; i++)
            if (units_[i] == unit) return i;
        return -1;
    }

private:
    const unsigned short* units_;
    int len_;
};

void ReadTime(const DateText& t, int p, ZQXCalendar* c) {
    c->iHour = t.Number(p, 2);
    c->iMinute = t.Number(p + 3, 2);
    c->iSecond = t.Number(p + 6, 2);
    c->iMilliSecond = 0;
}

} // namespace

const unsigned short* const ZQXCalendar::kMonthNames[12] = {
    kJan.iUnits, kFeb.iUnits, kMar.iUnits, kApr.iUnits, kMay.iUnits, kJun.iUnits,
    kJul.iUnits, kAug.iUnits, kSep.iUnits, kOct.iUnits, kNov.iUnits, kDec.iUnits};
const unsigned short* const ZQXCalendar::kDayNames[7] = {kSun.iUnits, kMon.iUnits, kTue.iUnits, kWed.iUnits,
                                                         kThu.iUnits, kFri.iUnits, kSat.iUnits};

int ZQXCalendar::FromString(const ZQXString& text) {
    DateText t(text);
    // The asctime form names no zone, but HTTP dates are in Greenwich time in all three forms.
    iIsGMT = 1;
    // Index 3 holds the comma in "Sun," and the blank in "Sun Nov", but still a letter of the
    // weekday in "Sunday,".
    switch (t.At(3)) {
    case ',': // RFC 1123
        iDay = t.Number(5, 2);
        iMonth = t.Month(8, false);
        iYear = t.Number(12, 4);
        iShortYear = 0;
        ReadTime(t, 17, this);
        return 0;
    case ' ': // asctime
        iMonth = t.Month(4, true);
        // asctime pads a one-digit day with a blank, so the 6 of the example stands at 9 and the
        // blank at 8.
        iDay = t.At(8) == ' ' ? t.Number(9, 1) : t.Number(8, 2);
        ReadTime(t, 11, this);
        iYear = t.Number(20, 4);
        iShortYear = 0;
        return 0;
    default: { // RFC 850
        // Full weekday names differ in length, so offsets count from the comma: in "Sunday,
        // 06-Nov-94" it is at 6, the day at 8, the month at 11 and the year at 15.
        int c = t.IndexOf(',');
        if (c < 0) return -1;
        iDay = t.Number(c + 2, 2);
        iMonth = t.Month(c + 5, true);
        iYear = t.Number(c + 9, 2);
        // The year stays as written, 94, and GetTime adds the century.
        iShortYear = 1;
        ReadTime(t, c + 12, this);
        return 0;
    }
    }
}

namespace {

ZQXString Compose(const char* weekday, int day, const char* month, int year, int hour, int minute,
                  int second) {
    // Holds any int values: five of 11 characters, two three-letter names and the fixed text make
    // 72.
    char buf[96];
    snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", weekday, day, month, year, hour, minute,
             second);
    return ZQXString(buf);
}

const char* Ascii(const unsigned short* name, char* out) {
    for (int i = 0; i < 3; i++)
        out[i] = static_cast<char>(name[i]);
    out[3] = 0;
    return out;
}

} // namespace

ZQXString ZQXCalendar::ToString() const {
    ZQXCalendar g(*this);
    if (!iIsGMT) {
        int64_t ms;
        if (GetTime(ms) != 0) return ZQXString();
        g.SetGMT(ZQXDate(ms));
    }
    // Checked before either value indexes a name table; a month of -1 gives an empty string.
    if (g.iMonth < 0 || g.iMonth > 11 || g.iDayOfWeek < 0 || g.iDayOfWeek > 6) return ZQXString();
    char wd[4], mo[4];
    return Compose(Ascii(kDayNames[g.iDayOfWeek], wd), g.iDay, Ascii(kMonthNames[g.iMonth], mo), g.iYear,
                   g.iHour, g.iMinute, g.iSecond);
}
