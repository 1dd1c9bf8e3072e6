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

const unsigned short kJan[] = {'J', 'a', 'n', 0}, kFeb[] = {'F', 'e', 'b', 0},
                     kMar[] = {'M', 'a', 'r', 0}, kApr[] = {'A', 'p', 'r', 0},
                     kMay[] = {'M', 'a', 'y', 0}, kJun[] = {'J', 'u', 'n', 0},
                     kJul[] = {'J', 'u', 'l', 0}, kAug[] = {'A', 'u', 'g', 0},
                     kSep[] = {'S', 'e', 'p', 0}, kOct[] = {'O', 'c', 't', 0},
                     kNov[] = {'N', 'o', 'v', 0}, kDec[] = {'D', 'e', 'c', 0};
const unsigned short kSun[] = {'S', 'u', 'n', 0}, kMon[] = {'M', 'o', 'n', 0},
                     kTue[] = {'T', 'u', 'e', 0}, kWed[] = {'W', 'e', 'd', 0},
                     kThu[] = {'T', 'h', 'u', 0}, kFri[] = {'F', 'r', 'i', 0},
                     kSat[] = {'S', 'a', 't', 0};

class DateText {
public:
    explicit DateText(const ZQXString& text) : units_(*text), len_(text.Len()) {}

    int Len() const { return len_; }
    unsigned short At(int i) const { return i >= 0 && i < len_ ? units_[i] : 0; }

    // The number in the n units at p (leading blanks and a sign allowed).
    int Number(int p, int n) const {
        unsigned short buf[8] = {0};
        for (int i = 0; i < n && i < 7; i++) buf[i] = At(p + i);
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

const unsigned short* const ZQXCalendar::kMonthNames[12] = {kJan, kFeb, kMar, kApr, kMay, kJun,
                                                            kJul, kAug, kSep, kOct, kNov, kDec};
const unsigned short* const ZQXCalendar::kDayNames[7] = {kSun, kMon, kTue, kWed, kThu, kFri, kSat};

int ZQXCalendar::FromString(const ZQXString& text) {
    DateText t(text);
    iIsGMT = 1;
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
        iDay = t.At(8) == ' ' ? t.Number(9, 1) : t.Number(8, 2);
        ReadTime(t, 11, this);
        iYear = t.Number(20, 4);
        iShortYear = 0;
        return 0;
    default: { // RFC 850
        int c = t.IndexOf(',');
        if (c < 0) return -1;
        iDay = t.Number(c + 2, 2);
        iMonth = t.Month(c + 5, true);
        iYear = t.Number(c + 9, 2);
        iShortYear = 1;
        ReadTime(t, c + 12, this);
        return 0;
    }
    }
}

namespace {

ZQXString Compose(const char* weekday, int day, const char* month, int year, int hour, int minute,
                  int second) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", weekday, day, month, year, hour,
             minute, second);
    return ZQXString(buf);
}

const char* Ascii(const unsigned short* name, char* out) {
    for (int i = 0; i < 3; i++) out[i] = static_cast<char>(name[i]);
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
    if (g.iMonth < 0 || g.iMonth > 11 || g.iDayOfWeek < 0 || g.iDayOfWeek > 6) return ZQXString();
    char wd[4], mo[4];
    return Compose(Ascii(kDayNames[g.iDayOfWeek], wd), g.iDay, Ascii(kMonthNames[g.iMonth], mo),
                   g.iYear, g.iHour, g.iMinute, g.iSecond);
}
