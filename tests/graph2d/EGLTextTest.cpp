// System fonts and text on the screen canvas. Expected positions come from
// the font's own measures, never from fixed pixel numbers: the system font
// stands in for another platform's and its metrics differ.
#include "GLSurface.h"
#include "PlatformFont.h"
#include "ZQXFontiPhone.h"

namespace {

// Checks how system fonts are chosen and measured, and how the canvas turns them into pixels.
// SystemFont makes the fonts; the style and measure tests use them without a surface, while the
// EGLText tests open one of 160 x 120. There Ink clears the frame, draws a string in white, grabs
// the pixels and returns the box they cover, which the tests compare with the font's own extents.
// A line box starts one row above the y passed to DrawString, so text drawn at 20 is expected from
// row 19.
Ref<ZQXFontiPhone> SystemFont(int style, int size) {
    return Ref<ZQXFontiPhone>(static_cast<ZQXFontiPhone*>(ZQXFont::CreateFont(0, style, size)));
}

struct StyleCase {
    int style;
    const char* file; // the DejaVu face the style picks
};
void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << "style " << c.style;
}

class SystemFontStyle : public ::testing::TestWithParam<StyleCase> {};

// The face is picked by comparing the whole style value, not its bits, so 3 and 4 both fall back
// to the regular face.
TEST_P(SystemFontStyle, PicksItsFaceByTheExactStyleValue) {
    Ref<ZQXFontiPhone> font = SystemFont(GetParam().style, 12);
    ASSERT_NE(font->lpFont, nullptr);
    EXPECT_EQ(font->GetLineHeight(), 12);
    EXPECT_EQ(font->GetStyle(), GetParam().style);
    EXPECT_EQ(font->GetFace(), 0);
    EXPECT_EQ(font->IsCustom(), 0);
    EXPECT_EQ(font->HasChar('x'), 1);
    const std::string& file = font->lpFont->File();
    // Compares the file name only, since the directory differs between systems. Without a slash,
    // rfind gives npos and npos + 1 wraps to 0, which keeps the whole string.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Styles, SystemFontStyle,
                         ::testing::Values(StyleCase{0, "DejaVuSans.ttf"},
                                           StyleCase{1, "DejaVuSans-Bold.ttf"},
                                           StyleCase{2, "DejaVuSans-Oblique.ttf"},
                                           StyleCase{3, "DejaVuSans.ttf"}, StyleCase{4, "DejaVuSans.ttf"}),
                         [](const ::testing::TestParamInfo<StyleCase>& i) { return "Style" + std::to_string(i.param.style); });

TEST(SystemFontMeasure, CharSizeIsTheAdvanceAndTheLineBoxKeepingALargerHeight) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 16);
    const int box = font->lpFont->LineHeight();
    EXPECT_GT(box, 16) << "the line box holds ascent and descent";
    ZQXPoint size;
    EXPECT_EQ(font->GetCharSize('W', &size), 0);
    EXPECT_GT(size.x, 8);
    EXPECT_EQ(size.y, box);
    // The y passed in takes part in the result: the larger of it and the line box is kept, so 1000
    // stays. The x is overwritten.
    ZQXPoint tall(0, 1000);
    font->GetCharSize('i', &tall);
    EXPECT_LT(tall.x, size.x);
    EXPECT_EQ(tall.y, 1000);
    int w = 0, h = 0;
    font->GetCharSize(static_cast<unsigned short>('W'), &w, &h);
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, box);
}

TEST(SystemFontMeasure, ExtentsAddTheAdvances) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 14);
    ZQXPoint a, b, c;
    font->GetCharSize('A', &a);
    font->GetCharSize('b', &b);
    font->GetCharSize('c', &c);
    // The start values must not leak into the result; unlike GetCharSize, a string extent replaces
    // a larger y.
    ZQXPoint out(99, 99);
    font->GetStringExtent(ZQXString("Abc"), &out);
    EXPECT_EQ(out.x, a.x + b.x + c.x);
    EXPECT_EQ(out.y, a.y);
    font->GetSubstringExtent(ZQXString("Abc"), 1, 100, &out);
    EXPECT_EQ(out.x, b.x + c.x) << "a count beyond the end measures to the end";
    font->GetSubstringExtent(ZQXString("Abc"), 1, 0, &out);
    EXPECT_EQ(out.x, 0);
    // An empty string has no height either, not the height of one line.
    font->GetStringExtent(ZQXString(""), &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    ZQXPoint ref;
    font->GetStringExtent(ZQXString("Abc"), ref);
    EXPECT_EQ(ref.x, a.x + b.x + c.x);
}

class EGLText : public GLCanvasTest {
protected:
    void SetUp() override { Open(160, 120); }

    // Draws text in white on a cleared frame and returns the box it covers.
    ZQXRect Ink(ZQXFont* font, int x, int y, const char* text) {
        // The clear comes first so that the ink of an earlier call is not measured again.
        canvas_->Clear(0xFF000000, 0);
        canvas_->SetFont(font);
        canvas_->SetDrawColor(0xFFFFFFFF);
        EXPECT_EQ(canvas_->DrawString(x, y, ZQXString(text)), 0);
        Grab();
        return Box(kBlack, 24);
    }
    // The right and bottom edges are compared as one past the last pixel, so boxes that share an
    // edge count as inside.
    static bool Inside(const ZQXRect& in, const ZQXRect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
               in.y + in.height <= out.y + out.height;
    }
};

TEST_F(EGLText, GlyphsFallInsideTheLineBoxOneRowAboveThePen) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 16);
    ZQXPoint extent;
    font->GetStringExtent(ZQXString("Hg"), &extent);
    const ZQXRect ink = Ink(font.get(), 10, 20, "Hg");
    EXPECT_TRUE(Inside(ink, ZQXRect(10, 19, extent.x, extent.y))) << Describe(ink);
    // Blank output could pass the check above, so the ink must also fill more than half of the
    // width and of the ascent.
    EXPECT_GT(ink.width, extent.x / 2);
    EXPECT_GT(ink.height, font->lpFont->Ascent() / 2);
}

// The full block fills the line box: its top is the box's top (line top at
// the texture's last row), its height the box's height.
TEST_F(EGLText, TheLineBoxMapsOntoTheScreenUpright) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 16);
    const int box = font->lpFont->LineHeight();
    ZQXPoint extent;
    // U+2588 is the full block, whose ink shows where the box itself lies. A tolerance of one
    // pixel allows for rounding at its edges.
    font->GetStringExtent(ZQXString(u8"\u2588"), &extent);
    const ZQXRect ink = Ink(font.get(), 10, 20, u8"\u2588");
    EXPECT_NEAR(ink.y, 19, 1);
    EXPECT_NEAR(ink.height, box, 1);
    EXPECT_NEAR(ink.x, 10, 1);
    EXPECT_NEAR(ink.width, extent.x, 1);
    // And the glyph's baseline: 'x' ends on it.
    const ZQXRect x = Ink(font.get(), 10, 20, "x");
    // The letter has no descender, so its lowest ink marks the baseline: the box top at 19 plus
    // the ascent.
    EXPECT_NEAR(x.y + x.height, 19 + font->lpFont->Ascent(), 1);
}

TEST_F(EGLText, GlyphsUseTheDrawColour) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 20);
    canvas_->SetFont(font.get());
    canvas_->SetDrawColor(0xFF00FF00);
    canvas_->DrawString(5, 5, ZQXString(u8"\u2588"));
    Grab();
    EXPECT_TRUE(Near(At(8, 10), {0, 255, 0, -1}, 2)) << At(8, 10);
}

TEST_F(EGLText, ANewLineStartsOneLineHeightLowerAtTheSameX) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 14);
    const ZQXRect one = Ink(font.get(), 12, 10, "A");
    const ZQXRect two = Ink(font.get(), 12, 10, "A\nA");
    EXPECT_EQ(two.x, one.x);
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.y, one.y);
    // The step is GetLineHeight, the font size of 14 here, and not the taller line box that the
    // extents report.
    EXPECT_EQ(two.y + two.height, one.y + one.height + font->GetLineHeight());
}

TEST_F(EGLText, ATabAdvancesFourLineHeightsAndACarriageReturnNothing) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 10);
    const ZQXRect plain = Ink(font.get(), 5, 10, "A");
    const ZQXRect tabbed = Ink(font.get(), 5, 10, "\tA");
    // Four line heights at size 10 are 40 pixels.
    EXPECT_EQ(tabbed.x, plain.x + 4 * font->GetLineHeight());
    const ZQXRect ab = Ink(font.get(), 5, 10, "AB");
    // Copied because the next Ink call grabs into pixels_ again.
    const std::vector<uint8_t> withoutReturn = pixels_;
    const ZQXRect aReturnB = Ink(font.get(), 5, 10, "A\rB");
    EXPECT_EQ(Describe(aReturnB), Describe(ab));
    EXPECT_EQ(pixels_, withoutReturn);
}

TEST_F(EGLText, BoldDrawsASecondPassOnePixelRight) {
    // Style 3 keeps the regular face (the face follows the exact style) but
    // has the bold bit.
    Ref<ZQXFontiPhone> regular = SystemFont(0, 16);
    // Both fonts share one face, so the extra column can come only from the second pass.
    Ref<ZQXFontiPhone> bold = SystemFont(3, 16);
    const ZQXRect plain = Ink(regular.get(), 10, 10, "l");
    const ZQXRect thick = Ink(bold.get(), 10, 10, "l");
    EXPECT_EQ(thick.x, plain.x);
    EXPECT_EQ(thick.width, plain.width + 1);
    EXPECT_EQ(thick.y, plain.y);
    EXPECT_EQ(thick.height, plain.height);
}

TEST_F(EGLText, UnderlineRunsUnderTheLineBox) {
    Ref<ZQXFontiPhone> font = SystemFont(4, 16);
    ZQXPoint extent;
    font->GetStringExtent(ZQXString("ab"), &extent);
    const ZQXRect ink = Ink(font.get(), 10, 20, "ab");
    // The box covers rows 19 to 19 + extent.y - 1, which puts the line at about row 20 + extent.y,
    // just below it.
    EXPECT_NEAR(ink.y + ink.height - 1, 20 + extent.y, 1);
    EXPECT_NEAR(ink.x, 10, 1);
    EXPECT_NEAR(ink.width, extent.x, 1);
}

TEST_F(EGLText, TheClipCutsText) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 16);
    canvas_->SetClip(ZQXRect(0, 0, 20, 120));
    const ZQXRect ink = Ink(font.get(), 10, 20, "WWWW");
    // The clip ends at column 20, long before four wide letters would, so the ink is cut exactly
    // there.
    EXPECT_EQ(ink.x + ink.width, 20);
    // SetClip replaces the earlier clip rather than narrowing it. The new top at 25 cuts a block
    // that would start near row 19.
    canvas_->SetClip(ZQXRect(0, 25, 160, 95));
    const ZQXRect lower = Ink(font.get(), 10, 20, u8"\u2588");
    EXPECT_EQ(lower.y, 25);
}

TEST_F(EGLText, SubstringsDrawTheirUnitsOnly) {
    Ref<ZQXFontiPhone> font = SystemFont(0, 16);
    const ZQXRect whole = Ink(font.get(), 10, 20, "bc");
    canvas_->Clear(0xFF000000, 0);
    // Start 1 and count 2 pick "bc" out of "abcd". The font and colour are still those that Ink
    // set.
    canvas_->DrawSubstring(10, 20, ZQXString("abcd"), 1, 2);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 24)), Describe(whole));
}

TEST_F(EGLText, WithoutAFontNothingIsDrawn) {
    // With no font set the call still reports success.
    EXPECT_EQ(canvas_->DrawString(10, 10, ZQXString("abc")), 0);
    Grab();
    EXPECT_EQ(Box(kBlack, 24).width, 0);
}

// Glyph textures are 32 texels square while the line box fits; large sizes
// get larger textures instead of losing their lower rows.
TEST_F(EGLText, LargeSizesGetLargerGlyphTextures) {
    struct Case {
        int size, side;
    };
    // The side is the next power of two that holds the line box, not the font size: size 31
    // already needs 64, because its box is taller than 32.
    for (Case c : {Case{12, 32}, Case{31, 64}, Case{48, 64}, Case{80, 128}}) {
        Ref<ZQXFontiPhone> font = SystemFont(0, c.size);
        ZQXEGLImage* glyph = canvas_->iFontStore.GetCharTexImg(0x2588, c.size, 0, 0, font.get());
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->iTexWidth, c.side) << c.size;
        EXPECT_EQ(glyph->iTexHeight, c.side) << c.size;
    }
    Ref<ZQXFontiPhone> font = SystemFont(0, 40);
    const ZQXRect ink = Ink(font.get(), 10, 20, u8"\u2588");
    EXPECT_NEAR(ink.height, font->lpFont->LineHeight(), 1);
    // More than 32 rows of ink show that the glyph was not cut off at the smallest texture's side.
    EXPECT_GT(ink.height, 32);
}

} // namespace
