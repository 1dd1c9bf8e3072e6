#include "ZQXFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// char16_t and unsigned short are distinct types: texts are copied unit by
// unit, never read through a cast pointer.
std::vector<unsigned short> Units(const char16_t* text) {
    std::vector<unsigned short> units;
    do
        units.push_back(*text);
    while (*text++);
    return units;
}

std::u16string FromUnits(const unsigned short* units, size_t n) {
    std::u16string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char16_t>(units[i]);
    return text;
}

std::u16string FromUnits(const unsigned short* units) {
    size_t n = 0;
    while (units[n])
        ++n;
    return FromUnits(units, n);
}

// ASCII view of a UTF-16 text, for readable failure messages.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char esc[16];
            std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(c));
            out += esc;
        }
    }
    return out;
}

// Both passes over one argument list: the measured size must be exactly
// what the writing pass fills, terminator included.
std::u16string Fmt(const char16_t* fmt, ...) {
    va_list measure, write;
    va_start(measure, fmt);
    va_copy(write, measure);
    std::vector<unsigned short> format = Units(fmt);
    int size = ZQXFormatL(format.data(), measure);
    std::vector<unsigned short> buf(static_cast<size_t>(size) + 1, 0xBEEF);
    int left = ZQXFormatV(buf.data(), static_cast<unsigned long>(size), format.data(), write);
    va_end(write);
    va_end(measure);
    EXPECT_EQ(left, 0) << "measured more than was written";
    EXPECT_EQ(buf[size - 1], 0) << "no terminator at the measured end";
    EXPECT_EQ(buf[size], 0xBEEF) << "wrote past the measured size";
    return FromUnits(buf.data(), static_cast<size_t>(size - 1));
}

// Writes into a buffer of dstMax units; returns the text and the result.
std::pair<std::u16string, int> Cut(unsigned long dstMax, const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vector<unsigned short> buf(dstMax + 1, 0xBEEF);
    int left = ZQXFormatV(buf.data(), dstMax, Units(fmt).data(), args);
    va_end(args);
    EXPECT_EQ(buf[dstMax], 0xBEEF) << "wrote past dstMax";
    size_t n = 0;
    while (n < dstMax && buf[n] != 0)
        ++n;
    EXPECT_LT(n, dstMax) << "no terminator inside dstMax";
    return {FromUnits(buf.data(), n), left};
}

struct Case {
    const char16_t* fmt;
    std::u16string expected;
    std::function<std::u16string()> run;
};

#define ROW(expected, fmt, ...)                                                                              \
    Case {                                                                                                   \
        fmt, expected, [=] { return Fmt(fmt, ##__VA_ARGS__); }                                               \
    }

void RunTable(const std::vector<Case>& table) {
    for (const Case& c : table)
        EXPECT_EQ(Narrow(c.run()), Narrow(c.expected)) << "format " << Narrow(c.fmt);
}

const unsigned short kAb[] = {'a', 'b', 0};
const unsigned short kAbc[] = {'a', 'b', 'c', 0};
const unsigned short* const kNullText = nullptr;

TEST(ZQXFormat, IntegerDirectivesAndFieldPlacement) {
    RunTable({
        ROW(u"05", u"%02d", 5),
        ROW(u"123", u"%02d", 123),
        ROW(u"42   ", u"%5d", 42),  // left of its field by default
        ROW(u"   42", u"%-5d", 42), // '-' puts it on the right
        ROW(u"-0042", u"%05d", -42),
        ROW(u"00042", u"%-05d", 42), // zero flag wins over minus
        ROW(u"+0042", u"%+05d", 42),
        ROW(u"+0", u"%+d", 0),
        ROW(u"-7", u"%+d", -7),
        ROW(u"4294967295", u"%u", -1),
        ROW(u"5", u"%+u", 5), // plus has no effect on unsigned forms
        ROW(u"-2147483648", u"%d", INT_MIN),
        ROW(u"2147483647", u"%i", INT_MAX),
        ROW(u"ff", u"%x", 255),
        ROW(u"FF", u"%X", 255),
        ROW(u"ffffffff", u"%x", -1),
        ROW(u"10", u"%o", 8),
        ROW(u"101", u"%b", 5),
        ROW(u"0 0 0 0 0", u"%d %u %x %o %b", 0, 0, 0, 0, 0),
        ROW(u"12", u"%.5d", 12),      // precision has no effect on integers
        ROW(u"12345", u"%3d", 12345), // never truncated to the width
        ROW(u"-9 9", u"%D %U", -9, 9),
        ROW(u"   1", u"% -4d", 1), // ' ' and '#' are accepted flags
        ROW(u"7   ", u"%#4o", 7),
    });
}

TEST(ZQXFormat, TextCharacterAndPointerDirectives) {
    RunTable({
        ROW(u"(null)", u"%s", kNullText),
        ROW(u"(null)", u"%S", kNullText),
        ROW(u"ab", u"%5s", kAb), // width, precision and flags have no effect
        ROW(u"ab", u"%-5.1s", kAb),
        ROW(u"ABC", u"%S", kAbc),
        ROW(u"a", u"%c", 97),
        ROW(u"A", u"%C", 97),
        ROW(u"a", u"%5c", 97),
        ROW(u"\u20AC", u"%c", 0x20AC),
        ROW(u"A", u"%c", 0x10041), // low 16 bits only
        ROW(u"00001234", u"%p", reinterpret_cast<void*>(0x1234)),
        ROW(u"9ABCDEF0", u"%P", reinterpret_cast<void*>(0x123456789ABCDEF0ULL)),
        ROW(u"00000000", u"%-12p", nullptr),
        ROW(u"file://ab", u"file://%s", kAb),
    });
    EXPECT_EQ(Fmt(u"[%c]", 0), std::u16string(u"[\0]", 3)); // a 0 unit is written and counted
}

TEST(ZQXFormat, NConsumesAnArgumentAndUnknownLettersRepeatTheWorkArea) {
    RunTable({
        ROW(u"9", u"%n%d", 7, 9),
        ROW(u"5", u"%d%n%k", 5, 0), // n empties the work area
        ROW(u"ab", u"a%kb"),        // nothing before the first numeric directive
        ROW(u"100", u"100%%"),      // no escape for '%'
        ROW(u"4242", u"%d%%", 42),
        ROW(u"77    ", u"%d%05k", 7), // spaces only: the zero flag has no effect there
        ROW(u"7    7", u"%d%-5%", 7),
        ROW(u"3.53.5", u"%f%q", 3.5),
        ROW(u"1x1", u"%d%c%k", 1, 'x'), // text, unit and pointer leave it alone
        ROW(u"1(null)1", u"%d%s%k", 1, kNullText),
        ROW(u"2000000002", u"%d%p%k", 2, nullptr),
    });
}

TEST(ZQXFormat, FloatingDirectives) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RunTable({
        ROW(u"3.14", u"%.2f", 3.14159), ROW(u"2.5", u"%.0f", 2.5),          // .0 is taken as 6
        ROW(u"0.333333", u"%.0f", 1.0 / 3), ROW(u"2.674999", u"%f", 2.675), // truncated, never rounded
        ROW(u"3.", u"%g", 3.0), // g never switches to the exponent form
        ROW(u"100.", u"%G", 100.0), ROW(u"0.", u"%F", 0.0000001), ROW(u"-0.5", u"%f", -0.5),
        ROW(u"+1.5e+001", u"%+e", 15.0), ROW(u"1.5E+001", u"%E", 15.0), ROW(u"1.2345e+003", u"%e", 1234.5),
        ROW(u"-2.5e+000", u"%+e", -2.5), ROW(u"5.e-002", u"%e", 0.05), ROW(u"1.e+000", u"%e", 1.0),
        ROW(u"3.141     ", u"%10.3f", 3.14159), ROW(u"     3.141", u"%-10.3f", 3.14159),
        ROW(u"-003.14", u"%07.2f", -3.14159), ROW(u"3.14", u"%.*f", 2, 3.14159),
        ROW(u"3.141592", u"%.*f", -3, 3.14159265), // a negative ".*" counts as not given
        ROW(u"+0.", u"%+f", -0.0),
        // Zero, infinities and NaN, fixed and exponent forms.
        ROW(u"0.e+000", u"%e", 0.0), ROW(u"0.e+000", u"%e", -0.0), ROW(u"0.E+000", u"%E", 0.0),
        ROW(u"inf -inf nan", u"%e %e %e", inf, -inf, nan), ROW(u"inf -inf nan", u"%f %f %f", inf, -inf, nan),
        ROW(u"+inf nan", u"%+f %+f", inf, nan), ROW(u"INF NAN", u"%E %E", inf, nan),
        ROW(u"inf  ", u"%5f", inf),
        // Three-digit exponents, subnormals included.
        ROW(u"1.e+100", u"%e", 1e100), ROW(u"-1.e-100", u"%e", -1e-100),
        // Beyond the 64-bit range every digit of the value is printed.
        ROW(u"100000000000000000000.", u"%f", 1e20),
        ROW(u"9223372036854775808.", u"%f", 9223372036854775808.0),
        ROW(u"-18446744073709551616.", u"%f", -18446744073709551616.0),
        ROW(u"9223372036854774784.", u"%f", 9223372036854774784.0), // largest below 2^63
    });
}

TEST(ZQXFormat, ExtremeMagnitudesStayInsideTheWorkArea) {
    std::u16string max = Fmt(u"%f", DBL_MAX);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.0f.", DBL_MAX);
    EXPECT_EQ(Narrow(max), expected);
    EXPECT_EQ(max.size(), 310u);

    EXPECT_EQ(Narrow(Fmt(u"%e", DBL_MAX)).substr(0, 12), "1.797693e+30");
    std::string tiny = Narrow(Fmt(u"%e", std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(tiny.substr(tiny.size() - 5), "e-324");
    EXPECT_EQ(tiny.substr(0, 2), "4.");
}

TEST(ZQXFormat, HugePrecisionsAreCapped) {
    for (const char16_t* fmt : {u"%.100000f", u"%.99999999999999999999f", u"%.490f"}) {
        std::u16string text = Fmt(fmt, 1.0 / 3);
        EXPECT_LE(text.size(), static_cast<size_t>(ZQXFormatWorkUnits - 1)) << Narrow(fmt);
        EXPECT_EQ(Narrow(text).substr(0, 8), "0.333333");
        EXPECT_EQ(text, Fmt(u"%.490f", 1.0 / 3)) << Narrow(fmt);
    }
    EXPECT_EQ(Fmt(u"%.*f", INT_MAX, 1.0 / 3), Fmt(u"%.490f", 1.0 / 3));
    // The longest texts the forms can make still fit with sign and terminator.
    EXPECT_LE(Fmt(u"%+.1000f", 9223372036854774784.0 + 0.0).size(), 511u);
    EXPECT_LE(Fmt(u"%.1000e", -DBL_MIN).size(), 511u);
    EXPECT_LE(Fmt(u"%.1000f", -DBL_MAX).size(), 511u);
    EXPECT_LE(Fmt(u"%.1000f", -0.1).size(), 511u);
    EXPECT_LE(Fmt(u"%.1000e", -(1 - DBL_EPSILON / 2)).size(), 511u);
}

TEST(ZQXFormat, HugeWidthsAreCappedInsteadOfOverflowing) {
    std::u16string text = Fmt(u"%99999999999999d", 1);
    ASSERT_EQ(text.size(), static_cast<size_t>(ZQXFormatMaxWidth));
    EXPECT_EQ(Narrow(text.substr(0, 2)), "1 ");
}

TEST(ZQXFormat, FormatEndingInsideADirectiveEndsTheOutput) {
    RunTable({
        ROW(u"abc", u"abc%"),
        ROW(u"abc", u"abc%-+0# "),
        ROW(u"abc", u"abc%12"),
        ROW(u"abc", u"abc%5."),
        ROW(u"abc", u"abc%.3"),
        ROW(u"", u""),
    });
    // ".*" at the very end still takes its argument and then stops.
    EXPECT_EQ(Narrow(Fmt(u"x%.*", 3)), "x");
}

TEST(ZQXFormat, OnlyDigitsDirectlyThereAreAWidthOrPrecision) {
    RunTable({
        // After the '.', a blank is no flag but an unknown letter.
        ROW(u"3.53.5-3f", u"%f%. -3f", 3.5),
        ROW(u"42", u"%.d", 42), // '.' without digits leaves precision 0
        ROW(u"3.5", u"%.f", 3.5),
    });
}

TEST(ZQXFormat, MeasuringAnEmptyFormatGivesOne) {
    auto measure = [](int dummy, ...) {
        va_list args;
        va_start(args, dummy);
        int n = ZQXFormatL(Units(u"").data(), args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(measure(0), 1);
}

TEST(ZQXFormat, WritingStopsAtTheRoomAndStillTerminates) {
    struct Row {
        unsigned long dstMax;
        std::pair<std::u16string, int> got;
        std::u16string text;
        int left;
    };
    const Row rows[] = {
        {4, Cut(4, u"abcdef"), u"abc", 0},        {4, Cut(4, u"abc"), u"abc", 0}, // exact fit
        {10, Cut(10, u"abc"), u"abc", 6},         {1, Cut(1, u"abc"), u"", 0},
        {4, Cut(4, u"%5d|", 42), u"42 ", 0}, // cut in the padding
        {3, Cut(3, u"%d", 12345), u"12", 0}, // cut in a number
        {4, Cut(4, u"%-6d", 1), u"   ", 0},  // cut in leading spaces
        {5, Cut(5, u"%s!", kAbc), u"abc!", 0},    {4, Cut(4, u"%s!", kAbc), u"abc", 0},
        {6, Cut(6, u"%p", nullptr), u"00000", 0}, {20, Cut(20, u"%e", 15.0), u"1.5e+001", 11},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Narrow(r.got.first), Narrow(r.text)) << "dstMax " << r.dstMax;
        EXPECT_EQ(r.got.second, r.left) << "dstMax " << r.dstMax;
    }
}

TEST(ZQXFormat, ZeroRoomWritesNothing) {
    auto write = [](unsigned short* dst, ...) {
        va_list args;
        va_start(args, dst);
        int left = ZQXFormatV(dst, 0, Units(u"abc").data(), args);
        va_end(args);
        return left;
    };
    unsigned short guard = 0xBEEF;
    EXPECT_EQ(write(&guard), 0);
    EXPECT_EQ(guard, 0xBEEF);
}

TEST(ZQXFormatNumbers, FixedAndExponentForms) {
    struct Row {
        double value;
        int precision;
        const char* fixed;
        const char* exponent;
    };
    const Row rows[] = {
        {2.5, 6, "2.5", "2.5e+000"},
        {0.1, 6, "0.1", "1.e-001"},
        {1.0 / 3, 6, "0.333333", "3.333333e-001"},
        {2.675, 6, "2.674999", "2.674999e+000"},
        {3.0, 6, "3.", "3.e+000"},
        {100.0, 6, "100.", "1.e+002"},
        {0.0000001, 6, "0.", "1.e-007"},
        {-0.5, 6, "-0.5", "-5.e-001"},
        {3.14159, 2, "3.14", "3.14e+000"},
        {3.14159, 0, "3.", "3.e+000"}, // the routines take 0 as no digits
        {3.14159, -4, "3.", "3.e+000"},
        {0.0, 6, "0.", "0.e+000"},
        {1234.5, 6, "1234.5", "1.2345e+003"},
        {-2.5, 6, "-2.5", "-2.5e+000"},
    };
    for (const Row& r : rows) {
        unsigned short buf[ZQXFormatWorkUnits];
        EXPECT_EQ(l__ftoa(r.value, buf, r.precision), buf);
        EXPECT_EQ(Narrow(FromUnits(buf)), r.fixed) << r.value << " precision " << r.precision;
        EXPECT_EQ(l__etoa(r.value, buf, r.precision), buf);
        EXPECT_EQ(Narrow(FromUnits(buf)), r.exponent) << r.value << " precision " << r.precision;
    }
}

} // namespace

#undef ROW
