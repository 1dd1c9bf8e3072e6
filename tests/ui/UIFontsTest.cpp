/*
 * Checks how the UI environment finds and shares fonts. Built-in fonts are made on request and
 * kept in a table indexed by size bucket, style and face, so requests that land on the same slot
 * must return the same pointer. Custom fonts are loaded by name into numbered slots and then
 * fetched through face numbers from 16 up. Each test gets a fresh environment from the fixture, so
 * the order of requests within a test decides which size fills a bucket.
 */
#include "TestCaseName.h"
#include "UIFixture.h"
#include "ZQXFont.h"

namespace {

class UIFonts : public UIFixture {};

// A FreeType / DejaVu smoke test: size 14 is made as 12, shared with 12.
TEST_F(UIFonts, FourteenIsMadeAsTwelve) {
    ZQXFont* f14 = Env()->GetFont(0, 0, 14);
    ASSERT_NE(nullptr, f14);
    EXPECT_EQ(12, f14->GetLineHeight());
    EXPECT_EQ(f14, Env()->GetFont(0, 0, 12));
    ZQXPoint extent;
    f14->GetStringExtent(ZQXString("Hello"), extent);
    EXPECT_GT(extent.x, 0);
}

TEST_F(UIFonts, TheFirstSizeOfABucketWins) {
    // Size 11 has to be asked for first: the bucket keeps the font its first request made, so the
    // later request for 12 gets one of line height 11.
    ZQXFont* f11 = Env()->GetFont(0, 0, 11);
    EXPECT_EQ(f11, Env()->GetFont(0, 0, 12));
    EXPECT_EQ(11, f11->GetLineHeight());
    EXPECT_EQ(Env()->GetFont(0, 0, 17), Env()->GetFont(0, 0, 18));
    EXPECT_NE(Env()->GetFont(0, 0, 18), Env()->GetFont(0, 0, 19));
    EXPECT_EQ(Env()->GetFont(0, 0, 19), Env()->GetFont(0, 0, 90));
    // The end buckets are open: 1 shares with 10, and 90 shares with 19.
    EXPECT_EQ(Env()->GetFont(0, 0, 1), Env()->GetFont(0, 0, 10));
}

// Slot = variant * 3 + group + bucket * 12: faces 2 and 4 have groups of
// their own, every other face shares one; style bits 1 and 2 pick variants.
TEST_F(UIFonts, FacesAndStylesPickSlots) {
    ZQXFont* plain = Env()->GetFont(0, 0, 12);
    EXPECT_EQ(plain, Env()->GetFont(7, 0, 12));
    EXPECT_EQ(plain, Env()->lpFonts[12 + 0]);
    EXPECT_EQ(Env()->GetFont(2, 0, 12), Env()->lpFonts[12 + 1]);
    EXPECT_EQ(Env()->GetFont(4, 0, 12), Env()->lpFonts[12 + 2]);
    EXPECT_EQ(Env()->GetFont(0, 2, 12), Env()->lpFonts[12 + 3]);
    EXPECT_EQ(Env()->GetFont(0, 1, 12), Env()->lpFonts[12 + 6]);
    // Bucket 5, both style bits (variant 3) and group 2 give 60 + 9 + 2 = 71.
    EXPECT_EQ(Env()->GetFont(4, 3, 19), Env()->lpFonts[5 * 12 + 9 + 2]);
    // Guards the line above, which would also pass if both sides were null.
    EXPECT_NE(nullptr, Env()->lpFonts[71]);
}

TEST_F(UIFonts, CustomFaces) {
    // Face 16 + n stands for custom slot n, so 17 is slot 1, still empty here.
    EXPECT_EQ(nullptr, Env()->GetFont(17, 0, 12));
    EXPECT_EQ(nullptr, Env()->GetFont(21, 0, 12));
    EXPECT_EQ(0, Env()->LoadCutomFont(1, ZQXString("digits"), '0', 0, 0, 12));
    ZQXFont* custom = Env()->GetFont(17, 0, 12);
    ASSERT_NE(nullptr, custom);
    EXPECT_EQ(1, custom->IsCustom());
    ZQXString* name = Env()->GetCutomFont(1);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("digits", Utf8(*name));
    EXPECT_EQ(nullptr, Env()->GetCutomFont(0));
    EXPECT_EQ(nullptr, Env()->GetCutomFont(5));
    // Custom fonts outlive the application.
    Env()->LoadApp(ZQXString("res://other.zml"), 0, 0, 1);
    EXPECT_EQ(custom, Env()->GetFont(17, 0, 12));
}

struct NameCase {
    const char* name;
    int result;
};

class UIFontNames : public UIFonts, public ::testing::WithParamInterface<NameCase> {};

// Names join the resource folder's "fonts" prefix as they are: "/" reaches a
// sub-folder, but nothing may climb out or cut the path short.
TEST_P(UIFontNames, UnsafeNamesAreRefusedBeforeTheSlotIsTouched) {
    // Fills slot 2 first, so that a refused load can be seen to leave the old font and name in
    // place.
    ASSERT_EQ(0, Env()->LoadCutomFont(2, ZQXString("keep"), 32, 0, 0, 12));
    ZQXFont* before = Env()->GetFont(18, 0, 12);
    const std::string raw = GetParam().name;
    ZQXString name;
    name.FromText8(raw.data(), int(raw.size()));
    EXPECT_EQ(GetParam().result, Env()->LoadCutomFont(2, name, 32, 0, 0, 12)) << raw;
    if (GetParam().result < 0) {
        EXPECT_EQ(before, Env()->GetFont(18, 0, 12));
        EXPECT_EQ("keep", Utf8(*Env()->GetCutomFont(2)));
    }
}

// Two dots are refused only as a whole path component: "a..b" loads, "a/.." does not.
INSTANTIATE_TEST_SUITE_P(Names, UIFontNames,
                         ::testing::Values(NameCase{"plain", 0}, NameCase{"/sub/face", 0}, NameCase{"a..b", 0},
                                           NameCase{"..", -1}, NameCase{"/../../etc/x", -1}, NameCase{"a/..", -1},
                                           NameCase{"a\\b", -1}),
                         [](const ::testing::TestParamInfo<NameCase>& i) {
                             return zqxTestCaseName(i.param.name,
                                                    {{"..", "dotdot"}, {"/", "slash"}, {"\\", "backslash"}});
                         });

TEST_F(UIFonts, SlotsOutsideTheRangeAreRefused) {
    EXPECT_EQ(-1, Env()->LoadCutomFont(-1, ZQXString("x"), 32, 0, 0, 12));
    EXPECT_EQ(-1, Env()->LoadCutomFont(5, ZQXString("x"), 32, 0, 0, 12));
}

TEST_F(UIFonts, ANameWithANulIsRefused) {
    const unsigned short units[] = {'a', 0, 'b'};
    ZQXString full;
    full.FromText16(units, 3);
    // Proves the NUL was kept; a string cut to "a" would not test the refusal.
    ASSERT_EQ(3, full.Len());
    EXPECT_EQ(-1, Env()->LoadCutomFont(0, full, 32, 0, 0, 12));
    EXPECT_EQ(nullptr, Env()->GetCutomFont(0));
}

} // namespace
