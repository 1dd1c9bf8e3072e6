// HUD text layout with a font of fixed glyph sizes: pieces, visual lines,
// end marks, widths and heights for line feeds, wrapping at break
// opportunities, cuts of unbreakable words, white space after a wrap,
// glyph-less characters and segments that continue a line.
#include <gtest/gtest.h>

#include <string>

#include "HudTextFont.h"
#include "ZQX3DHudTextItem.h"

namespace hud_text_layout_test {

// The visual lines as "text[width]end | ...", a line feed shown as '^'.
std::string Lines(ZQX3DHudTextItem& t) {
    std::string out;
    for (int g = 0; g < t.iLineGps.Num(); ++g) {
        const ZQX3DTextLineGp& gp = t.iLineGps[g];
        if (g) out += " | ";
        for (int k = 0; k < gp.iLines.Num(); ++k) {
            const ZQX3DTextLine& piece = t.iLines[gp.iLines[k]];
            const ZQXString& text = t.iSegs[piece.iSeg].sText;
            for (int i = piece.iStart; i < piece.iStart + piece.iCount; ++i) {
                const int c = (*text)[i];
                out += c == 10 ? '^' : char(c);
            }
        }
        out += "[" + std::to_string(gp.iW) + "]" + std::to_string(gp.iEnd);
    }
    return out;
}

struct LayoutCase {
    const char* name;
    const char* text; // '|' separates segments
    int wrap;         // wrap width in pixels, 0 for no wrapping
    const char* lines;
    int textW, textH, chars;
};

const LayoutCase kCases[] = {
    {"EmptyTextIsOneEmptyLine", "", 0, "[0]0", 0, 0, 0},
    {"LineFeedOpensTheNextPiece", "A\nB", 0, "A[10]2 | ^B[10]0", 10, 24, 3},
    {"TrailingLineFeedAddsNoHeight", "ab\n", 0, "ab[20]2 | ^[0]0", 20, 12, 3},
    {"WithoutWrappingOnlyLineFeedsBreak", "aaaa bbbb cccc", 0, "aaaa bbbb cccc[140]0", 140, 12, 14},
    {"WrapBreaksBeforeTheFirstB", "aaaa bbbb", 70, "aaaa [50]1 | bbbb[40]0", 50, 24, 9},
    {"UnbreakableWordIsCutWhereItOverflows", "abcdefghij", 35, "abc[30]1 | def[30]1 | ghi[30]1 | j[10]0", 30, 48,
     10},
    {"WhiteSpaceRunAfterAWrapIsSkipped", "aaaa    bb", 40, "aaaa[40]1 | bb[20]0", 40, 24, 10},
    {"BreakAtAPiecesStartNeverMakesAnEmptyLine", "aaaa bbbbbbbb", 40, "aaaa[40]1 | bbbb[40]1 | bbbb[40]0", 40, 36,
     13},
    {"GlyphWiderThanTheBoxTakesALineOfItsOwn", "aWb", 20, "a[10]1 | W[30]1 | b[10]0", 30, 36, 3},
    {"GlyphlessCharactersCountButAddNoWidth", "a~b", 0, "a~b[20]0", 20, 12, 3},
    {"SegmentContinuingAFullLineStartsTheNext", "aaaa|bb", 40, "aaaa[40]1 | bb[20]0", 40, 24, 6},
    {"SegmentsShareALineWhileTheyFit", "aa|bb", 40, "aabb[40]0", 40, 12, 4},
    {"SegmentCutInsideContinuesOnTheNextLine", "aaa|bbb", 40, "aaab[40]1 | bb[20]0", 40, 24, 6},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class HudTextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HudTextLayout, LinesWidthsAndHeights) {
    const LayoutCase& c = GetParam();
    FixedFontLib font;
    ZQX3DHudTextItem t(nullptr);
    t.lpFontLib = &font;
    t.iWrap = c.wrap ? 1 : 0;
    t.iW = c.wrap << 16;
    const std::string all = c.text;
    size_t from = 0;
    do {
        const size_t bar = all.find('|', from);
        const std::string part = all.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        ZQX3DTextSeg& seg = t.iSegs[t.iSegs.Add(1)];
        seg.sText = ZQXString(part.c_str());
        seg.iFontSize = 12;
        seg.iFace = 1;
        from = bar == std::string::npos ? bar : bar + 1;
    } while (from != std::string::npos);
    t.GenLines();
    EXPECT_EQ(Lines(t), c.lines);
    EXPECT_EQ(t.GetTextW(), c.textW);
    EXPECT_EQ(t.GetTextH(), c.textH);
    EXPECT_EQ(t.iCharNum, c.chars);
}

INSTANTIATE_TEST_SUITE_P(Cases, HudTextLayout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// Every layout starts from nothing: a second layout of other text leaves no
// piece or line of the first, and a width change lays out again.
TEST(HudTextRelayout, SetTextSetWAndSetWrapLayOutAgain) {
    FixedFontLib font;
    ZQX3DHudTextItem t(nullptr);
    t.lpFontLib = &font;
    t.SetText(ZQXString("aaaa bbbb"));
    EXPECT_EQ(Lines(t), "aaaa bbbb[90]0");
    t.SetW(70 << 16);
    EXPECT_EQ(Lines(t), "aaaa bbbb[90]0") << "wrapping is off";
    t.SetWrap(5);
    EXPECT_EQ(t.IsWrap(), 1);
    EXPECT_EQ(Lines(t), "aaaa [50]1 | bbbb[40]0");
    const int asks = font.iAsks;
    t.SetWrap(1);
    EXPECT_EQ(font.iAsks, asks) << "an unchanged flag lays nothing out";
    t.SetText(ZQXString("x"));
    EXPECT_EQ(Lines(t), "x[10]0");
    EXPECT_EQ(t.iLines.Num(), 1);
    // Without a font library every character is glyph-less.
    t.lpFontLib = nullptr;
    t.SetText(ZQXString("abc"));
    EXPECT_EQ(Lines(t), "abc[0]0");
    EXPECT_EQ(t.iCharNum, 3);
}

} // namespace hud_text_layout_test
