/*
 * Checks what Format writes, how much storage it leaves behind and that its inputs may lie in the
 * string being written. Format replaces the string's text and returns 0 in the cases checked here.
 * The tests look at iText directly, where iArrayNum counts the terminator and iArrayMax is the
 * room allocated.
 */
#include "ZQXString.h"

#include "ZQXTestText.h"

#include <gtest/gtest.h>

namespace {

TEST(ZQXStringFormat, CallersTextsComeOutAsMeasured) {
    ZQXString s;
    struct Row {
        int result;
        std::u16string text;
        const char16_t* expected;
    };
    ZQXString name("hero"), catalog("weapons");
    // Each row copies the text out of the shared s at once, because the next Format overwrites it.
    // The braced list is evaluated in order, so the rows keep their places.
    auto run = [&](int result) { return Row{result, U16(s), nullptr}; };
    Row rows[] = {
        run(s.Format(ZQX_T("%02d"), 7)),
        run(s.Format(ZQX_T("max-age=%d"), 3600)),
        run(s.Format(ZQX_T("photo%d.jpg"), 12)),
        run(s.Format(ZQX_T("file://%s"), *ZQXString("/tmp/a b"))),
        run(s.Format(ZQX_T("%x%x"), 0xdeadbeefu, 0x0badf00d)),
        run(s.Format(ZQX_T("Buy %s from %s?"), *name, *catalog)),
        run(s.Format(ZQX_T("%5.2f|%-6S|"), 3.14159, *name)),
    };
    // The last row differs from C's printf: %5.2f puts its padding behind the number, and %-6S
    // gives the text in upper case without padding.
    const char16_t* expected[] = {u"07",
                                  u"max-age=3600",
                                  u"photo12.jpg",
                                  u"file:///tmp/a b",
                                  u"deadbeefbadf00d",
                                  u"Buy hero from weapons?",
                                  u"3.14 |HERO|"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].result, 0) << i;
        EXPECT_EQ(rows[i].text, expected[i]) << i;
    }
}

TEST(ZQXStringFormat, CapacityIsExactlyTheMeasuredCount) {
    ZQXString s("a much longer text than the result will be");
    s += *ZQXString(" and grown in place");
    // Appending left spare room, so a Format that reused the old storage would keep the larger
    // capacity. "42-x" needs 4 units and a terminator, hence 5.
    ASSERT_GT(s.iText.iArrayMax, s.iText.iArrayNum);
    s.Format(ZQX_T("%d-%s"), 42, ZQX_T("x"));
    EXPECT_EQ(U16(s), u"42-x");
    EXPECT_EQ(s.iText.iArrayNum, 5);
    EXPECT_EQ(s.iText.iArrayMax, 5);
}

TEST(ZQXStringFormat, EmptyFormatLeavesTheOneUnitEmptyString) {
    ZQXString s("old");
    EXPECT_EQ(s.Format(ZQX_T("")), 0);
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(s.iText.iArrayNum, 1);
    EXPECT_EQ(s.iText.iArrayMax, 1);
    EXPECT_EQ((*s)[0], 0);
}

TEST(ZQXStringFormat, ZeroUnitFromCIsCounted) {
    ZQXString s;
    s.Format(ZQX_T("a%cb"), 0);
    EXPECT_EQ(s.Len(), 3);
    EXPECT_EQ(U16(s), std::u16string(u"a\0b", 3));
}

// The format and the arguments may be the string's own text: they are read
// while the new text is written into fresh storage.
TEST(ZQXStringFormat, FormattingAStringIntoItselfIsSafe) {
    ZQXString s("ab");
    s.Format(ZQX_T("[%s|%s]"), *s, *s);
    EXPECT_EQ(U16(s), u"[ab|ab]");

    s = ZQXString("%d and %d");
    s.Format(*s, 1, 2); // the format is this string
    EXPECT_EQ(U16(s), u"1 and 2");

    s = ZQXString("value %s");
    // s(6) points at the "%s" behind "value ". The inserted text is not scanned for directives
    // again, so it stays as it is.
    s.Format(*s, s(6)); // an argument points into the middle of it
    EXPECT_EQ(U16(s), u"value %s");

    ZQXString big;
    for (int i = 0; i < 50; ++i)
        big += ZQX_T("0123456789");
    // The text has 500 units and big(490) is its last ten, which gives 510.
    big.Format(ZQX_T("%s%s"), *big, big(490)); // grows past the old storage
    EXPECT_EQ(big.Len(), 510);
    EXPECT_EQ(U16(big).substr(500), u"0123456789");
}

TEST(ZQXStringFormat, FormatsAHeapString) {
    ZQXString* s = ZQXString::Create();
    s->Format(ZQX_T("%S-%03d"), ZQX_T("id"), 5);
    EXPECT_EQ(U16(*s), u"ID-005");
    s->Release();
}

} // namespace
