// Text items drawn with the system font (DejaVu Sans) on the headless
// OpenGL ES canvas, checked by sampled pixels. Full blocks (U+2588) give
// solid glyphs to sample.
#include <cstdlib>

#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXFont.h"
#include "ZQXUIText.h"

namespace {

// Each test adds items under root, calls h.Step() to paint them, then reads pixels back, so a
// change to an item or the clock shows up only after another Step.
class UITextPixels : public UIFixture {
protected:
    void SetUp() override { BeginGL(320, 200); }
    // Object.assign lets keys in literal override the defaults, so a test passing its own text
    // gets one block instead of two. The doubled backslash leaves the escape for the script engine
    // to decode.
    ZQXUIText* Text(const std::string& literal) {
        JS::RootedObject obj(CX(), Obj("Object.assign({size: 20, text: '\\u2588\\u2588'}, " + literal + ")"));
        ZQXUIText* t = Add(root, ZQXUIText::Create(h.env));
        t->ApplyFrom(obj);
        return t;
    }
    // Allows 8 levels of difference per colour channel and ignores alpha.
    static bool Near(Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    }
    ::testing::AssertionResult Is(int x, int y, Rgba want) {
        const Rgba got = h.Pixel(x, y);
        if (Near(got, want)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << got << ", expected " << want;
    }
    // First and last x of row y whose pixel is not black (-1 when none).
    int FirstLit(int y) {
        for (int x = 0; x < 320; ++x)
            if (!Near(h.Pixel(x, y), kBlack)) return x;
        return -1;
    }
    int LastLit(int y) {
        for (int x = 319; x >= 0; --x)
            if (!Near(h.Pixel(x, y), kBlack)) return x;
        return -1;
    }
};

TEST_F(UITextPixels, ColourAndShadow) {
    ZQXUIText* plain = Text("{x: 10, y: 10, color: 0xff0000}");
    Text("{x: 10, y: 60, text: '\\u2588', color: 0xff0000, shadow: true, shadow_color: 0x00ff00, shadow_x: 40,"
         " shadow_y: 2}");
    h.Step();
    ASSERT_GT(plain->GetLineHeight(), 10);
    const int left = FirstLit(20);
    ASSERT_GE(left, 10);
    ASSERT_LE(left, 13);
    EXPECT_TRUE(Is(left + 4, 20, kRed));
    EXPECT_TRUE(Is(left + 4, 72, kRed));
    EXPECT_TRUE(Is(left + 44, 72, kGreen));
    // The shadow is the block moved 40 right, so left + 4 reappears at left + 44. Column left + 28
    // lies past the single block and before the shadow starts at left + 40, which shows the two
    // are separate.
    EXPECT_TRUE(Is(left + 28, 72, kBlack));
}

TEST_F(UITextPixels, EdgeOutlinesTheGlyphOnePixelWide) {
    Text("{x: 10, y: 10, text: '\\u2588', color: 0xff0000, edge: 1, edgecolor: 0x0000ff}");
    h.Step();
    int red = -1;
    for (int x = 0; x < 60 && red < 0; ++x)
        if (Near(h.Pixel(x, 20), kRed)) red = x;
    ASSERT_GT(red, 0);
    // Only a clear lean towards blue is asked of the outline, so a blended edge pixel still
    // passes.
    const Rgba outside = h.Pixel(red - 1, 20);
    EXPECT_GT(outside.b, 128) << outside;
    EXPECT_LT(outside.r, 128) << outside;
    // A wider outline would light a pixel further left than red - 1.
    EXPECT_EQ(red - 1, FirstLit(20));
}

TEST_F(UITextPixels, FlashModeOneBlinksWithTheClock) {
    // Starting the clock at 0 fixes the blink phase: shown at 0, switched at 512, shown again at
    // 1024.
    ZQXScopedClock clock(0);
    Text("{x: 10, y: 10, color: 0xff0000, flash: 1}");
    Text("{x: 10, y: 60, color: 0xff0000, flash: 2, flashcolor: 0x00ff00}");
    h.Step();
    const int left = FirstLit(20);
    ASSERT_GT(left, 0);
    EXPECT_TRUE(Is(left + 4, 20, kRed));
    EXPECT_TRUE(Is(left + 4, 70, kRed));
    ZQXDate::AdvanceTime(512);
    h.Step();
    EXPECT_EQ(-1, FirstLit(20));
    EXPECT_TRUE(Is(left + 4, 70, kGreen));
    ZQXDate::AdvanceTime(512);
    h.Step();
    EXPECT_TRUE(Is(left + 4, 20, kRed));
}

TEST_F(UITextPixels, MirroredLinesEndAtTheItemsRightEdge) {
    Text("{x: 0, y: 10, w: 100, color: 0xff0000, text: '\\u2588'}");
    h.Step();
    const int plainLeft = FirstLit(20);
    EXPECT_LE(plainLeft, 2);
    EXPECT_LT(LastLit(20), 30);
    Env()->SetMirror(1);
    h.Step();
    // The item is mirrored about the screen's middle (x 220 to 320) and its
    // line right-aligned in it.
    EXPECT_GE(LastLit(20), 316);
    // A line left-aligned in the mirrored item would start near 220 and fail here.
    EXPECT_GT(FirstLit(20), 290);
}

TEST_F(UITextPixels, SystemFontBreaksLinesWithinTheWidth) {
    ZQXUIText* t = Text("{x: 0, y: 0, w: 80, size: 14, text: 'hello world again and again'}");
    ZQXFont* font = t->lpFont;
    ASSERT_NE(nullptr, font);
    ASSERT_GT(t->iLines.Num(), 2);
    int s = 0;
    for (int i = 0; i < t->iLines.Num(); ++i) {
        // Each entry is the exclusive end of its line, and the previous entry is its start.
        const int e = t->iLines[i];
        ASSERT_GT(e, s);
        ZQXPoint trimmed;
        // Trailing spaces belong to the line but may hang past the width, so they are left out of
        // the measurement.
        int end = e;
        while (end > s && (*t->sText)[end - 1] == ' ')
            --end;
        font->GetSubstringExtent(t->sText, s, end - s, trimmed);
        EXPECT_LE(trimmed.x, 80) << i;
        s = e;
    }
    // The last end must reach the text's length, so no characters are dropped.
    EXPECT_EQ(t->sText.Len(), s);
    EXPECT_EQ(t->iLines.Num() * font->GetLineHeight(), t->iTextHeight);
}

} // namespace
