// Value texts: the cells printed for a value (sign, padding, truncated
// fraction digits, clamped digit counts), the alignment width without the
// minus, cell geometry through the GL call recorder, hiding until a source
// is bound and following it.
#include "HudValueKit.h"
#include "ZQX3DHudValueText.h"

namespace {

class HudValueText : public HudFixture {
protected:
    // The keys follow a comma, so an empty or comma-ended string still parses, as script object
    // literals allow a trailing comma. The result is null when the item made is of another type.
    ZQX3DHudValueText* Num(const std::string& keys) {
        return dynamic_cast<ZQX3DHudValueText*>(Make("{type:'num', " + keys + "}"));
    }
};

struct CellCase {
    const char* name;
    const char* keys;
    int value;               // raw 16.16
    std::vector<int> cells;  // 10 minus, 11 point
    // Halves occur because the point takes half a digit's width; the minus adds nothing, so -1.5
    // counts 1 + 0.5 + 1 = 2.5.
    double width;            // in digit widths of 10 units
};

const int M = 10, P = 11;
// Values sit where rounding or overflow would show: 65470 / 65536 is about 0.999 and must print
// 0.99, not 1.00, and INT32_MIN is -32768.0, whose raw magnitude does not fit in an int.
const CellCase kCells[] = {
    {"ZeroPadsBothParts", "", 0, {0, 0, P, 0, 0}, 4.5},
    {"NegativeOneAndAHalf", "int_minlen:1, frc_maxlen:1", -3 * 32768, {M, 1, P, 5}, 2.5},
    {"FractionsTruncate", "", 65470, {0, 0, P, 9, 9}, 4.5},
    {"NoFractionNoPoint", "frc_maxlen:0", 123 * 65536 + 40000, {1, 2, 3}, 3},
    {"LongerThanThePadding", "int_minlen:1, frc_maxlen:0", 4567 * 65536, {4, 5, 6, 7}, 4},
    {"MostNegativeValue", "int_minlen:0, frc_maxlen:1", INT32_MIN, {M, 3, 2, 7, 6, 8, P, 0}, 6.5},
    {"DigitCountsClampToTen", "int_minlen:12, frc_maxlen:-4", 7 * 65536,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 10},
    {"ZeroWithoutPadding", "int_minlen:0, frc_maxlen:0", 0, {}, 0},
};

class HudValueTextCells : public HudValueText, public testing::WithParamInterface<CellCase> {};

TEST_P(HudValueTextCells, ValuesPrintTheirDigits) {
    const CellCase& c = GetParam();
    ZQX3DHudValueText* num = Num(std::string("num_w:10, ") + c.keys);
    ASSERT_NE(num, nullptr);
    num->SetValue(c.value);
    int cells[32];
    int width = 0;
    const int n = num->Cells(cells, width);
    EXPECT_EQ(std::vector<int>(cells, cells + n), c.cells);
    // Each width is a multiple of a half, so the conversion to 16.16 is exact: 4.5 digits of 10
    // units give 45 * 65536.
    EXPECT_EQ(width, int(c.width * 10 * 65536));
    num->Release();
}

INSTANTIATE_TEST_SUITE_P(Values, HudValueTextCells, testing::ValuesIn(kCells),
                         [](const testing::TestParamInfo<CellCase>& i) { return std::string(i.param.name); });

TEST_F(HudValueText, CellsAreCutFromTheStripAndAlignedWithoutTheMinus) {
    h.dir.Write("res/digits.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    ZQX3DHudValueText* num = Num("tex:'res://digits.png', tex_w:0.0625, tex_h:1, num_w:10, num_h:16, num_pad:2,"
                                 " int_minlen:1, frc_maxlen:1, anchor_h:2, anchor_v:1, color_r:5, color_a:128");
    // This also fails on a null item, so the cast needs no check of its own.
    ASSERT_TRUE(TexturesLoaded(h, layer, {num}));
    num->SetValue(-3 * 32768); // -1.5: minus, 1, point, 5
    ZQXGLRecorder rec;
    layer->lp3DEnv->iHudAlpha = kOne;
    num->Render();
    const std::vector<ZQXGLDraw>& d = rec.Draws();
    ASSERT_EQ(d.size(), 4u);
    // Width 8 + 5 + 8 = 21 from the right edge; each cell advances by its
    // width less the overlap, the point by half a cell.
    const double x0 = -21;
    // Digits advance by 10 - 2 = 8 and the point by 5 - 2 = 3, which puts the cells at -21, -13,
    // -5 and -2. The minus is left out of the 21 but still takes the first place.
    const double starts[4] = {x0, x0 + 8, x0 + 16, x0 + 19};
    const double widths[4] = {10, 10, 5, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[i].V(0, 0) / 65536.0, starts[i]) << i;
        EXPECT_EQ((d[i].V(1, 0) - d[i].V(0, 0)) / 65536.0, widths[i]) << i;
        // The vertical anchor centres the 16 unit height on the origin, from -8 to 8.
        EXPECT_EQ(d[i].V(0, 1), -8 * kOne);
        EXPECT_EQ(d[i].V(2, 1), 8 * kOne);
    }
    EXPECT_EQ(d[0].iColor[0], 5 << 8);
    // Alpha fills its low byte as well, so 128 becomes 33023, while red 5 is only shifted to 1280.
    EXPECT_EQ(d[0].iColor[3], 128 * 256 + 255);
    // The current colour is GL state that outlasts the draw, so the text must end by setting it
    // back to opaque white or later drawing would be tinted.
    EXPECT_EQ(rec.Named("glColor4x").back(), (ZQXGLCall{"glColor4x", {kOne, kOne, kOne, kOne}}));
    num->Release();
}

TEST_F(HudValueText, ANeededSourceHidesTheTextUntilBoundAndThenLeadsIt) {
    h.dir.Write("res/digits.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    // The description stays in a script variable so that its keys can be looked at after the item
    // is made.
    h.Eval("var d = {type:'num', tex:'res://digits.png', tex_w:0.05, need_source:1, num_w:4, frc_minlen:3};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject desc(CX(), &v.toObject());
    auto* num = dynamic_cast<ZQX3DHudValueText*>(ZQX3DHudItem::MakeItem(layer, CX(), desc));
    ASSERT_TRUE(TexturesLoaded(h, layer, {num}));
    // Making the item removes the keys it consumes, type included; need_source is the one left on
    // the object.
    EXPECT_EQ(h.Eval("Object.keys(d).join()"), "\"need_source\"");
    {
        ZQXGLRecorder rec;
        num->Render();
        EXPECT_TRUE(rec.Draws().empty());
    }
    TestValueSource source;
    source.values[2] = 42 * kOne;
    source.BindToHud(num, 2);
    // Binding reads the source at once, with no Update in between; later changes arrive with
    // Update.
    EXPECT_EQ(EvalOn(num, "it.getValue()"), "42");
    source.values[2] = 9 * kOne;
    num->Update();
    EXPECT_EQ(num->GetValue(), 9 * kOne);
    {
        ZQXGLRecorder rec;
        num->Render();
        // A frc_minlen of 3 does not push the fraction past the two digits printed by default.
        EXPECT_EQ(rec.Draws().size(), 5u); // 0 9 . 0 0
    }
    source.UnbindFmHud(num);
    EvalOn(num, "it.setValue(-2.25)");
    // -2.25 is exact in 16.16: -2.25 * 65536 = -9 * 16384.
    EXPECT_EQ(num->GetValue(), -9 * 16384);
    EvalOn(num, "it.setValue(undefined)"); // bad: nothing changes
    EXPECT_EQ(num->GetValue(), -9 * 16384);
    num->Release();
}

} // namespace
