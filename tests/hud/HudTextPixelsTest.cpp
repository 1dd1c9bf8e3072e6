// HUD text and scores drawn by the real OpenGL ES context with real glyphs
// (DejaVu Sans through FreeType and the canvas's glyph cache): the text's
// ink lies inside its laid-out box, a large size shows whole glyphs (also
// beyond 128 pixels), and the digit score shows its cells in order. The frame is written to
// out/hud-text.png (in the tests' working folder) for looking at.
#include <chrono>
#include <thread>

#include "../graph2d/PictureFixtures.h"
#include "HudFixture.h"
#include "PlatformFont.h"
#include "ZQX3DHudScore.h"
#include "ZQX3DHudTextItem.h"

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    void Add(int x, int y) {
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

class HudTextPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        // Sixteen one-texel cells: 0 red, 3 green, 7 blue, the rest grey.
        std::vector<unsigned char> strip;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba c = x == 0 ? kRed : x == 3 ? kGreen : x == 7 ? kBlue : Rgba{90, 90, 90, 255};
                strip.insert(strip.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, 255});
            }
        h.dir.Write("res/digits.png", fixtures::EncodeRgbaPng(16, 2, strip));
    }
    // The bright pixels within x0..x1, y0..y1 (exclusive ends).
    Box Ink(int x0, int y0, int x1, int y1) {
        Box b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba p = h.Pixel(x, y);
                if (p.r + p.g + p.b >= 300) b.Add(x, y);
            }
        return b;
    }
};

TEST_F(HudTextPixels, TextAndScoresDrawWhereTheyAreLaidOut) {
    ASSERT_EQ(h.Eval("var t = L.addHudItem({type:'text', id:'t', pos:[10, 8, 0], font_size:14, text:'HUD 42'});"
                     "var big = L.addHudItem({type:'text', id:'big', pos:[120, 4, 0], font_size:40, text:'H'});"
                     "var s = L.addHudItem({type:'score', id:'s', pos:[10, 60, 0], tex:'res://digits.png',"
                     " tex_w:0.0625, tex_h:1, num_w:10, num_h:10, digit:4, score:307});"
                     "var ts = L.addHudItem({type:'txt_score', id:'ts', pos:[80, 60, 0], font_size:12, score:42,"
                     " digit:4, show_add:1, color_g:0});"
                     "[t.getTextW() > 30, t.getTextH() > 10, ts.getText()]"),
              "[true, true, \"[{text:\"+0042\"}]\"]");
    auto* score = static_cast<ZQX3DHudScore*>(layer->GetHudItem(ZQXString("s")));
    for (int i = 0; i < 20000 && !score->lpTexture; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.Step();
    SavePixels("hud-text.png");

    auto* text = static_cast<ZQX3DHudTextItem*>(layer->GetHudItem(ZQXString("t")));
    const int w = text->GetTextW(), ht = text->GetTextH();
    const Box ink = Ink(0, 0, 110, 50);
    EXPECT_GT(ink.count, 40);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + w);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.bottom, 8 + ht);
    EXPECT_GT(ink.right - ink.left, w * 3 / 4) << "the glyphs spread over the measured width";

    // A 40-pixel H: its ink is most of its measured box, not squeezed into a corner.
    auto* big = static_cast<ZQX3DHudTextItem*>(layer->GetHudItem(ZQXString("big")));
    const Box h40 = Ink(115, 0, 200, 60);
    EXPECT_GT(h40.right - h40.left, big->GetTextW() / 2);
    EXPECT_GT(h40.bottom - h40.top, big->GetTextH() / 2);

    // "0307": cells 0, 3, 0, 7 from the left.
    EXPECT_TRUE(Near(h.Pixel(15, 65), kRed)) << h.Pixel(15, 65);
    EXPECT_TRUE(Near(h.Pixel(25, 65), kGreen)) << h.Pixel(25, 65);
    EXPECT_TRUE(Near(h.Pixel(35, 65), kRed)) << h.Pixel(35, 65);
    EXPECT_TRUE(Near(h.Pixel(45, 65), kBlue)) << h.Pixel(45, 65);
    EXPECT_TRUE(Near(h.Pixel(55, 65), Rgba{0, 0, 0, 255})) << "nothing after the last cell";

    // The text score in magenta: red and blue ink, no green.
    const Box magenta = Ink(78, 58, 140, 80);
    EXPECT_GT(magenta.count, 15);
    const Rgba p = h.Pixel((magenta.left + magenta.right) / 2, (magenta.top + magenta.bottom) / 2);
    EXPECT_LT(p.g, 40) << p;
}

// The ink of one glyph as FreeType draws it at a pixel size, in its line
// box: where the HUD's glyph must show the same, whole and once.
Box FreeTypeInk(unsigned short unit, int size) {
    std::string error;
    std::unique_ptr<PlatformFont> font = PlatformFont::Open(0, size, &error);
    EXPECT_TRUE(font) << error;
    Box b;
    if (!font) return b;
    const int side = 1024;
    std::vector<unsigned char> coverage(size_t(side) * side, 0);
    int advance = 0, height = 0;
    font->Render(unit, coverage.data(), side, &advance, &height);
    for (int row = 0; row < side; ++row)
        for (int x = 0; x < side; ++x) {
            // The buffer holds the line box upside down.
            if (coverage[size_t(row) * side + x] >= 100) b.Add(x, side - 1 - row);
        }
    return b;
}

// Glyphs taller than 128 pixels draw whole: a "g" keeps its descender and
// is drawn once, the same ink as FreeType's within a pixel or two. Each
// size has an engine of its own: sizes above 18 share the first large font
// an engine makes.
class HudBigGlyphPixels : public HudTextPixels, public ::testing::WithParamInterface<int> {};

TEST_P(HudBigGlyphPixels, AGlyphDrawsWhole) {
    const int size = GetParam();
    h.Eval("L.setW(320); L.setH(400);"
           "L.addHudItem({type:'text', id:'g', pos:[10, 10, 0], font_size:" + std::to_string(size) + ", text:'g'});");
    h.Step();
    h.Step();
    const Box want = FreeTypeInk('g', size);
    const Box got = Ink(10, 10, 320, 400);
    ASSERT_GT(want.count, 0);
    EXPECT_NEAR(got.left - 10, want.left, 2);
    EXPECT_NEAR(got.right - 10, want.right, 2);
    EXPECT_NEAR(got.top - 10, want.top, 2);
    EXPECT_NEAR(got.bottom - 10, want.bottom, 2) << "the descender is there";
    EXPECT_NEAR(got.count, want.count, want.count / 10) << "drawn once";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudBigGlyphPixels, ::testing::Values(40, 128, 160, 300),
                         [](const ::testing::TestParamInfo<int>& i) { return "Size" + std::to_string(i.param); });

// Rich text: three coloured segments, the second opening a new line, the
// third a bigger font on that line (the UI's fonts come in size groups:
// 12 and 28 are in different ones). Each run's ink has its own colour and
// lies where the layout put it.
TEST_F(HudTextPixels, RichTextSegmentsDrawInTheirColoursAndLines) {
    ASSERT_EQ(h.Eval("var r = L.addHudItem({type:'text', id:'r', pos:[10, 10, 0], font_size:12, text:'x'});"
                     "[r.setTextEx([{text:'HH', color_r:255, color_g:0, color_b:0},"
                     " {text:'\\nHH', color_r:0, color_g:0, color_b:255},"
                     " {text:'HH', color_r:0, color_g:255, color_b:0, font_size:28}]),"
                     " r.isJSONText(), r.getText()]"),
              "[0, 1, \"[{text:\"HH\"},{text:\"\\nHH\"},{text:\"HH\"}]\"]");
    h.Step();
    SavePixels("hud-rich-text.png");
    auto* text = static_cast<ZQX3DHudTextItem*>(layer->GetHudItem(ZQXString("r")));
    ASSERT_EQ(text->iLineGps.Num(), 2);
    const int lineH = text->iLineGps[0].iH;
    Box red, blue, green;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgba p = h.Pixel(x, y);
            Box* b = p.r > 150 && p.g < 80 && p.b < 80   ? &red
                     : p.b > 150 && p.r < 80 && p.g < 80 ? &blue
                     : p.g > 150 && p.r < 80 && p.b < 80 ? &green
                                                         : nullptr;
            if (!b) continue;
            ++b->count;
            b->left = std::min(b->left, x);
            b->right = std::max(b->right, x);
            b->top = std::min(b->top, y);
            b->bottom = std::max(b->bottom, y);
        }
    ASSERT_GT(red.count, 20);
    ASSERT_GT(blue.count, 20);
    ASSERT_GT(green.count, 20);
    EXPECT_GE(red.top, 10);
    EXPECT_LE(red.bottom, 10 + lineH);
    EXPECT_GT(blue.top, red.bottom) << "the line feed starts a new line";
    EXPECT_LE(blue.left, red.left + 2) << "at the start of the box";
    EXPECT_GT(green.left, blue.right) << "the third segment goes on the blue line";
    EXPECT_GT(green.bottom - green.top, (blue.bottom - blue.top) * 5 / 4) << "in its bigger font";
    EXPECT_LE(green.bottom, 10 + text->GetTextH());
    EXPECT_LE(green.right, 10 + text->GetTextW());
}

} // namespace
