// Bitmap fonts: strips, glyph table, measures, fallback, glyph textures and
// drawing on the screen canvas.
#include "GLSurface.h"
#include "StripFixtures.h"
#include "ZQXCsmFont.h"

namespace {

// Writes the strip to a PNG and loads it. The directory object ends with this function, so the
// returned font has to work without the file. LoadFont's result is passed out only when asked for;
// a failed load still returns the font.
Ref<ZQXCsmFont> Load(const Strip& strip, int firstChar, ZQXFont* fallback = nullptr, int* result = nullptr) {
    TempDir dir;
    Ref<ZQXCsmFont> font(ZQXCsmFont::Create(fallback));
    const int r = font->LoadFont(ZQXString(strip.WriteTo(dir, "strip.png").c_str()), firstChar);
    if (result) *result = r;
    return font;
}

// A strip described by its marker pixels in row 0, and the glyph table that loading it must
// produce.
struct MarkerCase {
    const char* name;
    int width;
    std::vector<std::pair<int, unsigned char>> markers; // column, grey level
    std::vector<std::pair<int, int>> glyphs;            // x, width
};
// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.name;
}

class StripMarkers : public ::testing::TestWithParam<MarkerCase> {};

// A marker closes the glyph that began at the previous marker, or at column 0. Markers at 5 and 12
// give x 0, width 5 and x 5, width 7. Row 0 only holds markers, so a strip 9 pixels high has a
// line height of 8.
TEST_P(StripMarkers, EachMarkerAbove16EndsAGlyph) {
    const MarkerCase& c = GetParam();
    Strip strip(c.width, 9);
    for (auto [x, level] : c.markers)
        strip.At(x, 0) = level;
    int result = -1;
    Ref<ZQXCsmFont> font = Load(strip, 'A', nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(font->GetLineHeight(), 8);
    // The counts must agree before the loop, which uses the font's count to index the expected
    // list.
    ASSERT_EQ(font->iGlyphNum, int(c.glyphs.size()));
    for (int i = 0; i < font->iGlyphNum; ++i) {
        EXPECT_EQ(font->iGlyphs[i].x, c.glyphs[size_t(i)].first) << i;
        EXPECT_EQ(font->iGlyphs[i].width, c.glyphs[size_t(i)].second) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, StripMarkers,
                         ::testing::Values(
                             // Columns after the last marker belong to no glyph.
                             MarkerCase{"TwoMarkers", 20, {{5, 255}, {12, 255}}, {{0, 5}, {5, 7}}},
                             MarkerCase{"Grey16IsNoMarker", 20, {{5, 16}, {12, 17}}, {{0, 12}}},
                             // Column 0 never ends a glyph; a marker in the last column does.
                             MarkerCase{"FirstAndLastColumns", 20, {{0, 255}, {19, 200}}, {{0, 19}}},
                             MarkerCase{"NoMarkers", 20, {}, {}},
                             MarkerCase{"Adjacent", 6, {{1, 255}, {2, 255}, {3, 255}}, {{0, 1}, {1, 1}, {2, 1}}}),
                         [](const ::testing::TestParamInfo<MarkerCase>& i) { return std::string(i.param.name); });

TEST(CsmFont, ServesItsRunOfCharactersOnly) {
    Ref<ZQXCsmFont> font = Load(Strip(20, 9).Mark({5, 12}), 'A');
    EXPECT_EQ(font->IsCustom(), 1);
    EXPECT_EQ(font->GetStyle(), 0);
    EXPECT_EQ(font->HasChar('A'), 1);
    EXPECT_EQ(font->HasChar('B'), 1);
    EXPECT_EQ(font->HasChar('C'), 0) << "first character + glyph count";
    EXPECT_EQ(font->HasChar('@'), 0);
}

TEST(CsmFont, MeasuresStripGlyphsAndAsksTheFallbackForTheRest) {
    Ref<ZQXFont> fallback(ZQXFont::CreateFont(0, 0, 20));
    Ref<ZQXCsmFont> font = Load(Strip(20, 9).Mark({5, 12}), 'A', fallback.get());
    // One reference is the test's own and the second the font's.
    EXPECT_EQ(fallback->iRefCount, 2) << "the font holds its fallback";
    ZQXPoint size;
    font->GetCharSize('B', &size);
    EXPECT_EQ(size.x, 7);
    EXPECT_EQ(size.y, 8);
    ZQXPoint x;
    // The fallback's size is asked for rather than written down, because it depends on the font
    // that CreateFont supplies.
    fallback->GetCharSize('x', &x);
    font->GetCharSize('x', &size);
    EXPECT_EQ(size.x, x.x);
    EXPECT_EQ(size.y, x.y);

    ZQXPoint extent;
    font->GetStringExtent(ZQXString("ABx"), &extent);
    // Widths add up over both fonts, while the height is that of the tallest character.
    EXPECT_EQ(extent.x, 5 + 7 + x.x);
    EXPECT_EQ(extent.y, std::max(8, x.y));
    font->GetStringExtent(ZQXString("AB"), &extent);
    EXPECT_EQ(extent.x, 12);
    EXPECT_EQ(extent.y, 8);
    font->GetSubstringExtent(ZQXString("ABAB"), 2, 50, &extent);
    EXPECT_EQ(extent.x, 12) << "a count beyond the end measures to the end";
    // Starts in the middle: "BA" is 7 + 5 = 12 wide.
    font->GetSubstringExtent(ZQXString("ABAB"), 1, 2, &extent);
    EXPECT_EQ(extent.x, 12);
}

TEST(CsmFont, WithoutAFallbackOtherCharactersMeasureNothing) {
    Ref<ZQXCsmFont> font = Load(Strip(20, 9).Mark({5, 12}), 'A');
    // Starts at 3 x 3 so that the zeros below must have been written by the call.
    ZQXPoint size(3, 3);
    font->GetCharSize('z', &size);
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    ZQXPoint extent;
    font->GetStringExtent(ZQXString("AzB"), &extent);
    EXPECT_EQ(extent.x, 12);
}

TEST(CsmFont, AMissingOrBrokenFileLeavesAnEmptyFont) {
    TempDir dir;
    // Starts from a font that loaded well, so the checks show that a failed load also drops the
    // glyphs it had before.
    Ref<ZQXCsmFont> font = Load(Strip(20, 9).Mark({5, 12}), 'A');
    EXPECT_EQ(font->LoadFont(ZQXString((dir / "missing.png").c_str()), 'A'), -1);
    EXPECT_EQ(font->iGlyphNum, 0);
    EXPECT_EQ(font->HasChar('A'), 0);

    const std::string png = Strip(20, 9).Mark({5}).Png();
    // Half of a valid PNG begins like a good file and fails only during reading, a different path
    // from the missing file.
    const std::string broken = dir.Write("broken.png", png.substr(0, png.size() / 2));
    EXPECT_EQ(font->LoadFont(ZQXString(broken.c_str()), 'A'), -1);
    EXPECT_EQ(font->iGlyphNum, 0);
    EXPECT_EQ(font->GetLineHeight(), -1);
    EXPECT_EQ(font->GetCharEGLImage('A'), nullptr);
}

class CsmFontGL : public GLCanvasTest {
protected:
    void SetUp() override { Open(96, 64); }
};

// A "Γ": the glyph's top row and left column.
Strip GammaStrip() {
    Strip strip(20, 9);
    strip.Mark({5, 12});
    // Row 0 belongs to the markers, so row 1 is the glyph's top row. Only columns 0 to 4, the
    // glyph 'A', are painted; 'B' stays blank.
    for (int x = 0; x < 5; ++x)
        strip.At(x, 1) = 255;
    for (int y = 1; y < 9; ++y)
        strip.At(0, y) = 255;
    return strip;
}

TEST_F(CsmFontGL, GlyphTexturesAre32SquareWithTheGlyphsSize) {
    Ref<ZQXCsmFont> font = Load(GammaStrip(), 'A');
    Ref<ZQXEGLImage> glyph(font->GetCharEGLImage('B'));
    ASSERT_NE(glyph, nullptr);
    // The image reports the glyph's size, 7 x 8, while the texture behind it stays 32 x 32.
    EXPECT_EQ(glyph->Width(), 7);
    EXPECT_EQ(glyph->Height(), 8);
    EXPECT_EQ(glyph->iTexWidth, 32);
    EXPECT_EQ(glyph->iTexHeight, 32);
    EXPECT_TRUE(glyph->HasTexture());
    EXPECT_EQ(font->GetCharEGLImage('C'), nullptr);
}

TEST_F(CsmFontGL, DrawsTheStripGlyphUpright) {
    Ref<ZQXCsmFont> font = Load(GammaStrip(), 'A');
    canvas_->SetFont(font.get());
    canvas_->SetDrawColor(0xFFFFFFFF);
    canvas_->DrawString(10, 20, ZQXString("A"));
    Grab();
    // Line top one row above the pen.
    EXPECT_EQ(Describe(Box(kBlack, 24)), "(10, 19, 5, 8)");
    EXPECT_TRUE(AllAre(10, 19, 5, 1, {255, 255, 255, -1}));
    EXPECT_TRUE(AllAre(10, 19, 1, 8, {255, 255, 255, -1}));
    // The inside of the shape must be black. Together with the bar on top and at the left, this
    // rules out a glyph drawn upside down or mirrored.
    EXPECT_TRUE(AllAre(11, 20, 4, 7, kBlack));
}

TEST_F(CsmFontGL, CharactersOutsideTheStripComeFromTheFallback) {
    Ref<ZQXFont> fallback(ZQXFont::CreateFont(0, 0, 16));
    Ref<ZQXCsmFont> font = Load(GammaStrip(), 'A', fallback.get());
    canvas_->SetFont(font.get());
    canvas_->SetDrawColor(0xFFFFFFFF);
    canvas_->DrawString(10, 20, ZQXString(u8"A\u2588"));
    Grab();
    ZQXPoint block;
    fallback->GetCharSize(0x2588, &block);
    // The block follows the 5-pixel glyph, one line box high.
    EXPECT_TRUE(AllAre(15 + 1, 19 + 2, block.x - 2, block.y - 4, {255, 255, 255, -1}));
}

// A glyph wider and taller than the 32 x 32 texture is cut to it and
// keeps its advance.
TEST_F(CsmFontGL, OversizedGlyphsAreCutToTheTexture) {
    // Two glyphs, 40 and 10 pixels wide and both 40 high, so the first exceeds the texture in both
    // directions.
    Strip strip(60, 41);
    strip.Mark({40, 50});
    for (int y = 1; y < 41; ++y)
        for (int x = 0; x < 50; ++x)
            strip.At(x, y) = 255;
    Ref<ZQXCsmFont> font = Load(strip, 'A');
    Ref<ZQXEGLImage> glyph(font->GetCharEGLImage('A'));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->Width(), 40);
    EXPECT_EQ(glyph->Height(), 40);
    canvas_->SetFont(font.get());
    canvas_->SetDrawColor(0xFFFFFFFF);
    canvas_->DrawString(2, 3, ZQXString("AB"));
    Grab();
    EXPECT_TRUE(AllAre(2, 2, 32, 32, {255, 255, 255, -1}));
    // The first glyph covers x 2 to 33. Its missing 40 - 32 = 8 columns stay black, and the second
    // starts at 2 + 40 = 42.
    EXPECT_TRUE(AllAre(34, 2, 8, 32, kBlack)) << "cut at the texture's side";
    EXPECT_TRUE(AllAre(42, 2, 10, 32, {255, 255, 255, -1})) << "the next glyph after the full advance";
}

} // namespace
