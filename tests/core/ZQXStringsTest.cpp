/*
 * Checks that splitting text into a list and joining it back keep the empty pieces, and that items
 * leave the list from its end. Each test fills its own list; Items copies one into a vector so
 * that a whole list compares in one assertion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

std::vector<std::u16string> Items(const ZQXStrings& a) {
    std::vector<std::u16string> out;
    for (int i = 0; i < a.Num(); ++i)
        out.push_back(U16(a[i]));
    return out;
}

TEST(ZQXStrings, SplitKeepsEmptyPieces) {
    struct Case {
        std::u16string text, sep;
        std::vector<std::u16string> items;
    } cases[] = {
        {u"a,,b,", u",", {u"a", u"", u"b", u""}}, {u"abc", u",", {u"abc"}}, {u"", u",", {u""}},
        {u"a::b", u"::", {u"a", u"b"}},           {u"abc", u"", {u"abc"}}, // an empty separator does not
                                                                           // split
    };
    for (const Case& c : cases) {
        ZQXStrings a;
        // The item added first appears in no expected result, which shows that a split replaces
        // what the list held.
        a.AddItem(ZQXString(ZQX_T("stale")));
        EXPECT_EQ(a.SplitFm(Z(c.text), Z(c.sep)), 0);
        EXPECT_EQ(Items(a), c.items);
    }
}

TEST(ZQXStrings, JoinIsTheInverseOfSplit) {
    ZQXStrings a;
    EXPECT_EQ(U16(a.JoinTo(ZQXString(ZQX_T(",")))), u"");
    a.SplitFm(ZQXString(ZQX_T("")), ZQXString(ZQX_T(",")));
    // The list holds one empty item here and none above, yet both join to an empty text.
    EXPECT_EQ(U16(a.JoinTo(ZQXString(ZQX_T(",")))), u"");
    a.SplitFm(ZQXString(ZQX_T("a,,b,")), ZQXString(ZQX_T(",")));
    EXPECT_EQ(U16(a.JoinTo(ZQXString(ZQX_T(", ")))), u"a, , b, ");
}

TEST(ZQXStrings, PopLastReadsAndRemoves) {
    ZQXStrings a;
    ZQXString out(ZQX_T("untouched"));
    // An empty list answers -1 and leaves the output text alone.
    EXPECT_EQ(a.PopLast(out), -1);
    EXPECT_EQ(U16(out), u"untouched");
    a.AddItem(ZQXString(ZQX_T("first")));
    a.AddItem(ZQXString(ZQX_T("second")));
    EXPECT_EQ(a.PopLast(out), 0);
    EXPECT_EQ(U16(out), u"second");
    EXPECT_EQ(a.Num(), 1);
    EXPECT_EQ(a.PopLast(out), 0);
    EXPECT_EQ(U16(out), u"first");
    EXPECT_EQ(a.Num(), 0);
}

} // namespace
