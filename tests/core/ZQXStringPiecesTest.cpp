/*
 * Checks the calls that search a string or build a changed piece of it, mostly as tables of input
 * and expected text. Pieces come back as new strings, and the source keeps its text. Searches
 * answer with an index, or -1 when nothing is found. Most rows sit on an edge: negative or
 * oversized positions, empty needles and empty text.
 */
#include <gtest/gtest.h>

#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

const ZQXString kText(ZQX_T("hello"));

TEST(ZQXStringPieces, SubstringMidLeftRight) {
    // Mid takes a start and a count, Substring a start and an end. A count or end of -1 means up
    // to the end, and one that is too large is cut there. A negative start gives empty text rather
    // than counting from 0.
    struct Case {
        const char* what;
        ZQXString got;
        std::u16string expected;
    } cases[] = {
        {"Mid(0,-1)", kText.Mid(0, -1), u"hello"},
        {"Mid(-1,5)", kText.Mid(-1, 5), u""},
        {"Mid(1,0x40000000)", kText.Mid(1, 0x40000000), u"ello"},
        {"Mid(2,2)", kText.Mid(2, 2), u"ll"},
        {"Substring(-2,3)", kText.Substring(-2, 3), u""},
        {"Substring(2,-1)", kText.Substring(2, -1), u"llo"},
        {"Substring(3,1)", kText.Substring(3, 1), u""},
        {"Substring(0,99)", kText.Substring(0, 99), u"hello"},
        {"Left(0)", kText.Left(0), u""},
        {"Left(2)", kText.Left(2), u"he"},
        {"Left(9)", kText.Left(9), u"hello"},
        {"Right(-1)", kText.Right(-1), u""},
        {"Right(3)", kText.Right(3), u"llo"},
        {"Right(5)", kText.Right(5), u"hello"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(c.got), c.expected) << c.what;
        // Each piece is allocated exactly, with no spare room behind the terminator.
        EXPECT_EQ(c.got.iText.iArrayMax, c.got.iText.iArrayNum) << c.what;
    }
}

TEST(ZQXStringPieces, IndexOf) {
    ZQXString s(ZQX_T("abcabc"));
    EXPECT_EQ(s.IndexOf(ZQX_T("bc"), 0), 1);
    EXPECT_EQ(s.IndexOf(ZQX_T("bc"), 2), 4);
    // A negative start searches from 0, and for an empty needle a start past the end is pulled
    // back to the length, 6.
    EXPECT_EQ(s.IndexOf(ZQX_T("bc"), -7), 1);
    EXPECT_EQ(s.IndexOf(ZQX_T("bc"), 5), -1);
    EXPECT_EQ(s.IndexOf(ZQX_T(""), 3), 3); // an empty needle is found at the start
    EXPECT_EQ(s.IndexOf(ZQX_T(""), -2), 0);
    EXPECT_EQ(s.IndexOf(ZQX_T(""), 99), 6);
    EXPECT_EQ(s.IndexOf(ZQXString(ZQX_T("ca")), 0), 2);
    EXPECT_EQ(ZQXString().IndexOf(ZQX_T("a"), 0), -1);
}

TEST(ZQXStringPieces, LastIndexOf) {
    ZQXString s(ZQX_T("a/b/c"));
    EXPECT_EQ(s.LastIndexOf(ZQX_T("/")), 3);
    EXPECT_EQ(s.LastIndexOf(ZQX_T("a/")), 0);
    EXPECT_EQ(s.LastIndexOf(ZQX_T("x")), -1);
    EXPECT_EQ(s.LastIndexOf(ZQX_T("")), 4); // Len() - 1
    EXPECT_EQ(s.LastIndexOf(ZQX_T("c/")), -1);
    // Len() - 1 is -1 for an empty string, so this result looks the same as not found.
    EXPECT_EQ(ZQXString().LastIndexOf(ZQX_T("")), -1);
}

TEST(ZQXStringPieces, StartAndEndWith) {
    ZQXString s(ZQX_T("file.png"));
    EXPECT_TRUE(s.StartWith(ZQXString(ZQX_T("file"))));
    EXPECT_TRUE(s.StartWith(ZQXString()));
    EXPECT_FALSE(s.StartWith(ZQXString(ZQX_T("File"))));
    EXPECT_FALSE(s.StartWith(ZQXString(ZQX_T("file.png.x"))));
    EXPECT_TRUE(s.EndWith(ZQXString(ZQX_T(".png"))));
    EXPECT_TRUE(s.EndWith(ZQXString()));
    // The needle is longer than the text, 10 units against 8, so a comparison aligned at the end
    // would begin before the first unit.
    EXPECT_FALSE(s.EndWith(ZQXString(ZQX_T("x.file.png"))));
}

TEST(ZQXStringPieces, TrimOnlyTheFourBlanks) {
    struct Case {
        std::u16string text, left, right, both;
    } cases[] = {
        {u" \t\r\nab c\n ", u"ab c\n ", u" \t\r\nab c", u"ab c"},
        {u"\vab\f", u"\vab\f", u"\vab\f", u"\vab\f"}, // vertical tab and form feed stay
        {u"  \t ", u"", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        ZQXString s = Z(c.text);
        // All three calls use the same s. The expected right-trimmed text still has its leading
        // blanks, which shows that TrimLeft left s alone.
        EXPECT_EQ(U16(s.TrimLeft()), c.left);
        EXPECT_EQ(U16(s.TrimRight()), c.right);
        EXPECT_EQ(U16(s.Trim()), c.both);
    }
}

TEST(ZQXStringPieces, CaseMapsAsciiOnly) {
    // '@' and '[' sit directly before 'A' and after 'Z', so a range check that is off by one would
    // change them.
    ZQXString s(ZQX_T("AbZ\u00c9\u00e9[@"));
    EXPECT_EQ(U16(s.ToLowerCase()), u"abz\u00c9\u00e9[@");
    EXPECT_EQ(U16(s.ToUpperCase()), u"ABZ\u00c9\u00e9[@");
    EXPECT_EQ(U16(s), u"AbZ\u00c9\u00e9[@");
}

TEST(ZQXStringPieces, Replace) {
    struct Case {
        std::u16string text, find, with, result;
    } cases[] = {
        {u"aaa", u"aa", u"b", u"ba"}, // no overlapping matches
        {u"a.b.c", u".", u"::", u"a::b::c"},
        {u"abc", u"x", u"y", u"abc"},
        {u"abab", u"ab", u"", u""},
        {u"abc", u"", u"y", u"abc"}, // an empty find changes nothing
        {u"", u"a", u"b", u""},
    };
    // In "aaa" the match at 0 uses up two units and the search goes on at 2, where a single 'a'
    // remains: "ba".
    for (const Case& c : cases)
        EXPECT_EQ(U16(Z(c.text).Replace(Z(c.find), Z(c.with))), c.result);
}

} // namespace
