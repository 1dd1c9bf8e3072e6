/*
 * Checks the string's storage and value rules: construction, copying, assignment, appending,
 * hashing and conversion to and from bytes. The text lives in iText, whose iArrayNum includes the
 * terminator and whose iArrayMax is the allocated room; an empty string has either no storage or
 * just a terminator. Copies work on the counted length, while comparing, hashing and appending
 * stop at the first zero unit. Several tests pass a string its own text, which must be read before
 * its storage is changed or released.
 */
#include "ZQXString.h"

#include <gtest/gtest.h>

#include "ZQXTestText.h"

namespace {

TEST(ZQXString, LiteralHelper) {
    static constexpr ZQXLiteral kName(u"h\u00e9!");
    static_assert(kName.Len == 3, "three units");
    static_assert(kName.iUnits[1] == 0xE9, "converted at compile time");
    EXPECT_EQ(U16(ZQX_T("h\u00e9!")), u"h\u00e9!");
    EXPECT_EQ(U16(ZQX_T(u"abc")), u"abc");
    EXPECT_EQ(ZQX_T("")[0], 0);
    ZQXString s(kName);
    EXPECT_TRUE(s == kName);
}

TEST(ZQXString, BothEmptyFormsReadAlike) {
    ZQXString none;
    ZQXString one("");
    EXPECT_EQ(none.iText.lpData, nullptr);
    EXPECT_EQ(one.iText.iArrayNum, 1); // only the terminator
    for (const ZQXString* s : {&none, &one}) {
        EXPECT_EQ(s->Len(), 0);
        // The first star follows the loop's pointer, the second is the string's own operator. That
        // operator gives a readable terminator even when lpData is null.
        ASSERT_NE(**s, nullptr);
        EXPECT_EQ((**s)[0], 0);
        EXPECT_EQ(s->HashCode(), 0u);
    }
    EXPECT_TRUE(none == one);
    EXPECT_EQ(ZQXString(static_cast<const char*>(nullptr)).iText.lpData, nullptr);
    EXPECT_EQ(ZQXString(ZQX_T("")).iText.lpData, nullptr); // an empty UTF-16 text allocates nothing
    EXPECT_FALSE(none == static_cast<const unsigned short*>(nullptr)); // null never equals
}

TEST(ZQXString, ConstructorsHaveExactCapacity) {
    ZQXString a(ZQX_T("abc"));
    EXPECT_EQ(a.iText.iArrayNum, 4);
    EXPECT_EQ(a.iText.iArrayMax, 4);
    // Four bytes decode to two units, so the room is 3 with the terminator: it is measured after
    // decoding.
    ZQXString b("\xE2\x82\xAC!");
    EXPECT_EQ(U16(b), u"\u20AC!");
    EXPECT_EQ(b.iText.iArrayMax, 3);
    a += ZQX_T("d");
    ZQXString c(a); // a copy holds exactly the other's count
    EXPECT_EQ(c.iText.iArrayMax, 5);
    EXPECT_GT(a.iText.iArrayMax, 5);
}

TEST(ZQXString, PrefixConstructorPadsAndTerminates) {
    ZQXString s(5, ZQX_T("ab"));
    EXPECT_EQ(s.Len(), 5);
    // The source has only two units, so the rest is filled with zeros. They count towards Len, but
    // a read through the bare pointer ends at the first one.
    EXPECT_EQ(U16(s), std::u16string(u"ab\0\0\0", 5));
    EXPECT_EQ(U16(*s), u"ab");
    ZQXString t(2, ZQX_T("abcdef"));
    EXPECT_EQ(U16(t), u"ab");
    EXPECT_EQ(ZQXString(0, ZQX_T("x")).iText.iArrayNum, 1);
}

// The sign counts as a digit place: "-5" has two characters, so a minimum of 3 puts one zero in
// front of it.
TEST(ZQXString, NumberConstructorPadsInFrontOfTheSign) {
    struct Case {
        int value, minDigits;
        std::u16string text;
    } cases[] = {
        {-5, 3, u"0-5"}, {7, 3, u"007"}, {123, 2, u"123"}, {0, 0, u"0"}, {-2147483648, 1, u"-2147483648"},
        {42, 1, u"42"}};
    for (const Case& c : cases)
        EXPECT_EQ(U16(ZQXString(c.value, c.minDigits)), c.text);
}

TEST(ZQXString, HashIsTheSignedShiftHash) {
    // The values fit h = (h << 4) ^ (h >> 28) ^ unit with a signed right shift: "abc" goes 0x61,
    // 0x672, 0x6743. The ten z's set the top bit at the eighth unit, 0xDDDDDDDD, so from there an
    // unsigned shift would give another result.
    EXPECT_EQ(ZQXString(ZQX_T("abc")).HashCode(), 0x6743u);
    EXPECT_EQ(ZQXString(ZQX_T("zzzzzzzzzz")).HashCode(), 0x22222508u);
    EXPECT_EQ(Z(std::u16string(u"ab\0cd", 5)).HashCode(), ZQXString(ZQX_T("ab")).HashCode());
}

TEST(ZQXString, EmbeddedZeroIsCountedAndCopiedButEndsTextReads) {
    ZQXString s = ZQXString(ZQX_T("ab")) + ZQXString::Chr(0).iText.Data(); // appending stops at the 0
    EXPECT_EQ(s.Len(), 2);
    ZQXString z = Z(std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(z.Len(), 5);
    ZQXString copy(z);
    EXPECT_EQ(U16(copy), std::u16string(u"ab\0cd", 5));
    ZQXString assigned;
    assigned = z;
    EXPECT_EQ(assigned.Len(), 5);
    // Equality here does not mean equal length: z has 5 units and the other string 2.
    EXPECT_TRUE(z == ZQXString(ZQX_T("ab"))); // comparison reads to the first 0
    ZQXString appended(ZQX_T("x"));
    appended += z;
    EXPECT_EQ(U16(appended), u"xab");
    EXPECT_EQ(ZQXString::Chr(0).Len(), 1);
}

TEST(ZQXString, AppendAliasesItself) {
    ZQXString s(ZQX_T("abc"));
    s += s;
    EXPECT_EQ(U16(s), u"abcabc");
    // Force a reallocation while appending a tail of the own text.
    ZQXString t(ZQX_T("0123456789"));
    // Each round appends all but the first five units, so the length goes 10, 15, 25, 45, 85.
    for (int i = 0; i < 4; ++i)
        t += *t + 5;
    EXPECT_EQ(t.Len(), 10 + 5 + 10 + 20 + 40);
    EXPECT_EQ(U16(t).substr(0, 15), u"012345678956789");
    ZQXString self(ZQX_T("xy"));
    self += *self;
    EXPECT_EQ(U16(self), u"xyxy");
}

TEST(ZQXString, AppendGrowsByTheArrayRule) {
    ZQXString s;
    s += ZQX_T("");
    EXPECT_EQ(s.iText.lpData, nullptr); // nothing to append
    s += ZQX_T("a");
    // One unit and the terminator are in use; the 32 on top are spare room, which the exact
    // constructors do not leave.
    EXPECT_EQ(s.iText.iArrayNum, 2);
    EXPECT_EQ(s.iText.iArrayMax, 2 + 32 + 0);
}

TEST(ZQXString, AssignmentAliasing) {
    ZQXString s(ZQX_T("hello world"));
    ZQXString& same = s;
    s = same;
    EXPECT_EQ(U16(s), u"hello world");
    s = *s; // its own unit array: nothing happens
    EXPECT_EQ(U16(s), u"hello world");
    // The source lies inside the text being replaced, so the old storage has to last until "world"
    // is copied. The new storage is exact: 5 units and a terminator.
    s = *s + 6; // a pointer into the middle keeps that tail
    EXPECT_EQ(U16(s), u"world");
    EXPECT_EQ(s.iText.iArrayMax, 6);
    s = ZQX_T("");
    EXPECT_EQ(s.iText.lpData, nullptr);
    s = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(U16(s), u"\u00e9t\u00e9");
}

TEST(ZQXString, FromTextForms) {
    ZQXString s;
    s.FromText8("abcdef", 3);
    EXPECT_EQ(U16(s), u"abc");
    s.FromText8(nullptr);
    EXPECT_EQ(s.iText.lpData, nullptr);
    s.FromText8(nullptr, 4);
    EXPECT_EQ(s.iText.lpData, nullptr);
    const unsigned short units[] = {'a', 0, 'b'};
    s.FromText16(units, 3);
    EXPECT_EQ(U16(s), std::u16string(u"a\0b", 3));
    EXPECT_EQ(s.iText.iArrayMax, 4);
    // A null source gives empty text whatever count comes with it.
    s.FromText16(nullptr, 3);
    EXPECT_EQ(s.Len(), 0);
    s.FromText16(units, 0);
    // A count of 0 with a real pointer still allocates the terminator, unlike the null source of
    // FromText8 above.
    EXPECT_EQ(s.iText.iArrayNum, 1);
}

TEST(ZQXString, AdoptUnitsTakesFreshStorage) {
    ZQXString s(ZQX_T("old"));
    // The block comes from ZQXMem because the string takes it over instead of copying it. The
    // count passed on includes the terminator.
    auto* units = static_cast<unsigned short*>(ZQXMem::Alloc(3 * 2));
    units[0] = 'n';
    units[1] = 'w';
    units[2] = 0;
    s.AdoptUnits(units, 3);
    EXPECT_EQ(U16(s), u"nw");
    EXPECT_EQ(s.iText.Data(), units);
    EXPECT_EQ(s.iText.iArrayMax, 3);
}

TEST(ZQXString, ToText8) {
    char buf[16];
    ZQXString none;
    EXPECT_EQ(none.ToText8(buf, 1), 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(none.ToText8(buf, 0), 0);
    ZQXString euro(ZQX_T("\u20ACx"));
    // The second argument asks for a terminator and is no buffer size: 3 bytes for the euro sign,
    // 1 for 'x' and the zero make 5. The caller has to provide the room.
    EXPECT_EQ(euro.ToText8(buf, 1), 5);
    EXPECT_STREQ(buf, "\xE2\x82\xACx");
}

TEST(ZQXString, ObjectSlots) {
    ZQXString s(ZQX_T("ZQXString"));
    // InstanceOf compares its argument with the class name. s serves as that argument only because
    // its text happens to be "ZQXString".
    EXPECT_EQ(s.InstanceOf(s), 1);
    EXPECT_EQ(s.InstanceOf(ZQXString(ZQX_T("ZQXObject"))), 0);
    ZQXString same(ZQX_T("ZQXString"));
    EXPECT_EQ(s.Equals(same), 1);
    EXPECT_EQ(s.Equals(ZQXString(ZQX_T("zqxstring"))), 0);
    ZQXString* heap = ZQXString::Create(s);
    // Create hands over one reference, so a single Release brings the count to 0.
    EXPECT_EQ(heap->iRefCount, 1);
    EXPECT_EQ(U16(heap->ToString()), u"ZQXString");
    EXPECT_EQ(heap->Release(), 0);
}

TEST(ZQXString, ConcatenationIsExact) {
    ZQXString a(ZQX_T("ab"));
    ZQXString b = a + ZQX_T("cd");
    EXPECT_EQ(U16(b), u"abcd");
    // Unlike +=, the + operator leaves no spare room: 4 units and the terminator.
    EXPECT_EQ(b.iText.iArrayMax, 5);
    EXPECT_EQ(U16(a + a), u"abab");
    EXPECT_EQ(U16(ZQXString() + ZQX_T("x")), u"x");
}

} // namespace
