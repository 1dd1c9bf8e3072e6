/*
 * Pins down the text helpers for 16-bit units: comparing, copying, searching, parsing and printing
 * numbers, joining paths and finding line breaks. Where a helper has many edge cases, a table of
 * inputs and expected results runs through one loop, so a new case is one more row. Z turns a
 * std::u16string into an argument for the helper, and U16 turns results back for comparison.
 */
#include "ZQXTextKit.h"

#include <gtest/gtest.h>

#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

// The result is exactly -1, 0 or 1, not just a value with the right sign. A null pointer sorts
// before an empty text and equals another null.
TEST(ZQXTextKit, Strcmp) {
    const unsigned short e9[] = {0x00E9, 0};
    const unsigned short a41[] = {0x0041, 0};
    struct Case {
        const unsigned short *a, *b;
        int expected;
    } cases[] = {
        {nullptr, ZQX_T(""), -1},
        {ZQX_T(""), nullptr, 1},
        {nullptr, nullptr, 0},
        {ZQX_T("ab"), ZQX_T("abc"), -1},
        {ZQX_T("abc"), ZQX_T("ab"), 1},
        {ZQX_T("abc"), ZQX_T("abc"), 0},
        {e9, a41, 1},                 // units compare unsigned
        {ZQX_T("B"), ZQX_T("a"), -1}, // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQXTextKit::Strcmp(c.a, c.b), c.expected);
}

TEST(ZQXTextKit, StrlenStrcpyStrncpy) {
    EXPECT_EQ(ZQXTextKit::Strlen(ZQX_T("")), 0);
    EXPECT_EQ(ZQXTextKit::Strlen(ZQX_T("h\u00e9llo")), 5);
    unsigned short buf[8];
    ZQXTextKit::Strcpy(buf, ZQX_T("abc"));
    EXPECT_EQ(U16(buf), u"abc");
    // The 0xFFFF fill shows which units the copy writes: a count of 5 gives 'a', 'b' and three
    // zeros, and the sixth unit keeps the fill.
    for (auto& u : buf)
        u = 0xFFFF;
    ZQXTextKit::Strncpy(buf, ZQX_T("ab"), 5); // pads with zeros
    const unsigned short padded[] = {'a', 'b', 0, 0, 0, 0xFFFF};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buf[i], padded[i]);
    for (auto& u : buf)
        u = 0xFFFF;
    ZQXTextKit::Strncpy(buf, ZQX_T("abcdef"), 3); // no terminator added
    EXPECT_EQ(buf[2], 'c');
    EXPECT_EQ(buf[3], 0xFFFF);
    // A count of 0 writes nothing, so the 'a' from the copy before is still there.
    ZQXTextKit::Strncpy(buf, ZQX_T("xyz"), 0);
    EXPECT_EQ(buf[0], 'a');
}

TEST(ZQXTextKit, Strstr) {
    const unsigned short* text = ZQX_T("abcabd");
    // The search must go on after the partial match "ab" at the start; the result points into the
    // searched text itself.
    EXPECT_EQ(ZQXTextKit::Strstr(text, ZQX_T("abd")), text + 3);
    EXPECT_EQ(ZQXTextKit::Strstr(text, ZQX_T("")), text);
    EXPECT_EQ(ZQXTextKit::Strstr(text, ZQX_T("abe")), nullptr);
    EXPECT_EQ(ZQXTextKit::Strstr(ZQX_T(""), ZQX_T("a")), nullptr);
    EXPECT_EQ(ZQXTextKit::Strstr(text, ZQX_T("abdx")), nullptr); // runs out at the end
}

TEST(ZQXTextKit, CaseAndWhiteSpace) {
    EXPECT_EQ(ZQXTextKit::ToUpper('a'), 'A');
    EXPECT_EQ(ZQXTextKit::ToUpper('z'), 'Z');
    EXPECT_EQ(ZQXTextKit::ToUpper(0xE9), 0xE9);
    EXPECT_EQ(ZQXTextKit::ToLower('Q'), 'q');
    // '[' directly follows 'Z', so it guards the upper end of the range that is converted.
    EXPECT_EQ(ZQXTextKit::ToLower('['), '[');
    for (int c : {9, 10, 11, 12, 13, 28, 29, 30, 31, 32})
        EXPECT_EQ(ZQXTextKit::IsWhiteSpace(c), 1) << c;
    // The no-break space 0xA0 and the ideographic space 0x3000 do not count as white space.
    for (int c : {0, 8, 14, 27, 33, 0xA0, 0x3000})
        EXPECT_EQ(ZQXTextKit::IsWhiteSpace(c), 0) << c;
}

TEST(ZQXTextKit, ParseNumbers) {
    struct Case {
        // Each text is parsed three ways, and parsing stops at the first unit that is no digit of
        // the base: "1f" gives 1 in decimal but 31 in hexadecimal. A sign is accepted by Atoi
        // alone. On overflow the low 32 bits remain, so 4294967297, which is 2^32 + 1, gives 1.
        const unsigned short* text;
        int atoi;
        unsigned atou, xtou;
    } cases[] = {
        {ZQX_T("  -12abc"), -12, 0, 0},
        {ZQX_T("\t5"), 0, 0, 0}, // only spaces are skipped
        {ZQX_T("+7"), 7, 0, 0},
        {ZQX_T("1f"), 1, 1, 31},
        {ZQX_T("0x1F"), 0, 0, 0}, // no prefix: stops at the x
        {ZQX_T("FFFFFFFF"), 0, 0, 0xFFFFFFFFu},
        {ZQX_T("4294967297"), 1, 1, 0x94967297u}, // wraps as 32 bits
        {ZQX_T("-2147483648"), INT32_MIN, 0, 0},
        {ZQX_T(""), 0, 0, 0},
        {ZQX_T("abc"), 0, 0, 0xABC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZQXTextKit::Atoi(c.text), c.atoi) << U16(c.text).size();
        EXPECT_EQ(ZQXTextKit::Atou(c.text), c.atou);
        EXPECT_EQ(ZQXTextKit::Xtou(c.text), c.xtou);
    }
    EXPECT_EQ(ZQXTextKit::Atoi(nullptr), 0);
    EXPECT_EQ(ZQXTextKit::Atou(nullptr), 0u);
    EXPECT_EQ(ZQXTextKit::Xtou(nullptr), 0u);
}

TEST(ZQXTextKit, StrFromInt) {
    struct Case {
        // The row with radix 16 still expects the decimal digits "255".
        int value, radix;
        std::u16string text;
    } cases[] = {{0, 10, u"0"},
                 {-2147483648, 10, u"-2147483648"},
                 {2147483647, 10, u"2147483647"},
                 {255, 16, u"255"},
                 {-7, 10, u"-7"}};
    for (const Case& c : cases) {
        // Twelve units just hold the longest result, the 11 characters of -2147483648 and the
        // terminator.
        unsigned short buf[12];
        ZQXTextKit::StrFromInt(buf, c.value, c.radix);
        EXPECT_EQ(U16(buf), c.text);
    }
}

TEST(ZQXTextKit, ContactURLPath) {
    struct Case {
        // A rel with its own scheme or drive replaces base; otherwise the two are joined with one
        // added '/', whatever slashes they already have. An empty base adds none.
        std::u16string base, rel, url;
    } cases[] = {
        {u"dod://res/Trelk", u"ui/a.png", u"dod://res/Trelk/ui/a.png"},
        {u"dod://res/Trelk", u"dod://res/x.png", u"dod://res/x.png"}, // already a full URL
        {u"res/ui", u"../a.png", u"res/ui/../a.png"},                 // no "../" resolution
        {u"res/ui/", u"a.png", u"res/ui//a.png"},                     // trailing '/' kept
        {u"res", u"/abs", u"res//abs"},
        {u"", u"a.png", u"a.png"},
        {u"res", u"", u"res/"},
        {u"res", u"c:/f", u"c:/f"},
        {u"res", u"://x", u"res/://x"}, // "://" at the very start is not a scheme
        {u"a\\b", u"c\\d", u"a/b/c/d"}, // backslashes come out as '/'
        {u"pak@ui", u"img", u"pak@ui/img"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(ZQXTextKit::ContactURLPath(Z(c.base), Z(c.rel))), c.url)
            << std::string(c.base.begin(), c.base.end());
}

TEST(ZQXTextKit, IsBreakableChar) {
    struct Case {
        // The answer for index i also depends on the unit before it: 'b' gives 0 in "ab" but 1 in
        // "a b", where it follows a space.
        std::u16string text;
        int i, expected;
    } cases[] = {
        {u"ab", 0, 0}, {u"a\u4e2d", 1, 1}, {u"ab", 1, 0},      {u"12", 1, 1},      {u"a.", 1, 0},
        {u"a_", 1, 1}, {u"(a", 1, 1},      {u"a b", 2, 1},     {u"a\tb", 2, 1},    {u"a-", 1, 0},
        {u"a@", 1, 1}, {u"a\u0080", 1, 1}, {u"a\u0101", 1, 1}, {u"\u0001a", 1, 0}, {u"{a", 1, 1},
        {u"a", 1, 0}, // the terminator is not breakable
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQXTextKit::IsBreakableChar(Z(c.text), c.i), c.expected)
            << "text " << std::string(c.text.begin(), c.text.end()) << " at " << c.i;
}

TEST(ZQXTextKit, BreakalbeString) {
    ZQXString text(ZQX_T("hello world"));
    EXPECT_EQ(ZQXTextKit::BreakalbeString(text, 3, 3), 3);
    EXPECT_EQ(ZQXTextKit::BreakalbeString(text, 5, 2), 5);
    // Index 6 is the 'w' after the space. A range without a break gives its end, while the empty
    // and reversed ranges above give their start.
    EXPECT_EQ(ZQXTextKit::BreakalbeString(text, 0, 11), 6);
    EXPECT_EQ(ZQXTextKit::BreakalbeString(text, 1, 5), 5); // none in [1, 5)
}

} // namespace
