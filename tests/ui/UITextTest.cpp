// Text items: line tables with the fixed-metric font (advance 6, line
// height 10, face "c0"), painting through the recording canvas, attributes
// and the script methods.
#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXUIText.h"

namespace {

// Checks how text items cut text into lines, paint those lines, read attributes and answer script
// calls. The tests build an item under a root or a box, then compare either its line table or the
// list of calls the canvas recorded. The base fixture registers a fake font of constant advance as
// 'c0', so expected widths can be worked out by hand. A second fixture adds a font of uneven
// advances as 'c1', which also counts how much text it is asked to measure. Both fixtures must
// register their font before an item names it.
const int kAdv = 6, kL = 10;

class UIText : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Env()->GetEngine()->GetAppContext()->SetFont(0, ZQXString(), new FakeFont(kAdv, kL));
    }
    // A text item under father (the root when null), configured by literal
    // (the fake font added), with a fixed width when w >= 0.
    ZQXUIText* Text(const std::string& literal, int w = -1, ZQXUIItem* father = nullptr) {
        // The item joins its father before the attributes are applied, because a text of several
        // lines with automatic width takes its width from the father.
        ZQXUIText* t = Add(father ? father : root, ZQXUIText::Create(h.env));
        if (w >= 0) {
            // Automatic width is switched off before the size is set and the text arrives, so the
            // lines are built for w from the start. The height of 0 is replaced by the layout.
            t->iAutoW = 0;
            t->SetSize(w, 0);
        }
        // 'c0' comes first in the merge, so a font named in the literal wins over it.
        JS::RootedObject obj(CX(), Obj("Object.assign({font: 'c0'}, " + literal + ")"));
        t->ApplyFrom(obj);
        return t;
    }
    // Copies the item's line table into a vector, so that a failed comparison prints all of it.
    static std::vector<int> Lines(ZQXUIText* t) {
        std::vector<int> v;
        for (int i = 0; i < t->iLines.Num(); ++i)
            v.push_back(t->iLines[i]);
        return v;
    }
    std::vector<std::string> Drawn(ZQXUIText* t, int x = 0, int y = 0) {
        // Calls recorded by an earlier paint are dropped, so the answer holds this paint alone.
        h.recorder->calls.clear();
        ZQXPoint origin(x, y);
        t->Paint(h.recorder, origin);
        return h.recorder->All();
    }
};

struct LineRow {
    const char* text;
    int wrap;
    int width; // -1: automatic
    // In mode 1 a positive entry is the offset where a line ends and a negative one counts the
    // newlines skipped there: "a\n\nb" gives 1, -2, 4. In mode 0 the single entry is the number of
    // characters drawn, or -1 when only the dots are.
    std::vector<int> lines;
    // Each line adds 10 and each newline 3, the default paragraph space: "a\n\nb" is 2 * 10 + 2 *
    // 3 = 26. Leading newlines add their space without a line of their own.
    int height;
};

// Widths: 6 per character; "... " is 24.
const LineRow kLineRows[] = {
    {"a\nb", 1, -1, {1, -1, 3}, 2 * kL + 3},
    {"a\n\nb", 1, -1, {1, -2, 4}, 2 * kL + 6},
    {"\n\nab", 1, -1, {-2, 4}, kL + 6},
    {"aaa bbb ccc", 1, 30, {4, 8, 11}, 3 * kL},
    {"abcdefghij", 1, 30, {6, 10}, 2 * kL},   // cut inside the word, keeping the crossing character
    {"ab", 1, 4, {1, 2}, 2 * kL},             // a character wider than the line: one per line
    {"aaa  bbb", 1, 30, {5, 8}, 2 * kL},      // white space stays in the line
    {"abc", 0, -1, {3}, kL},
    {"abcdefghij", 0, 30, {1}, kL},           // "a" + "... " fits, "ab" + "... " does not
    {"abcdefghij", 0, 20, {-1}, kL},          // not even "... " fits
    {"", 0, 30, {0}, kL},
    {"abc", 7, -1, {}, 0},                    // no such mode: no lines
};

TEST_F(UIText, LineTablesOfModesZeroAndOne) {
    for (const LineRow& row : kLineRows) {
        SCOPED_TRACE(std::string(row.text) + " wrap " + std::to_string(row.wrap));
        std::string text;
        // The text goes into a quoted script string, where a raw newline would be a syntax error,
        // so it is written as a backslash and an n.
        for (const char* c = row.text; *c; ++c)
            text += *c == '\n' ? std::string("\\n") : std::string(1, *c);
        ZQXUIText* t = Text("{text: '" + text + "', wrap: " + std::to_string(row.wrap) + "}", row.width);
        EXPECT_EQ(row.lines, Lines(t));
        if (row.wrap == 1) {
            EXPECT_EQ(row.height, t->iTextHeight);
        }
        // The row with mode 7 is compared by its empty line table alone.
        if (row.wrap == 1 || row.wrap == 0) {
            EXPECT_EQ(row.height, t->iSize.h);
        }
    }
}

// A font whose characters differ in width (2 to 8), counting the units it
// measures.
class VarFont : public ZQXFont {
public:
    // Sum of the characters measured through the two extent methods; GetCharSize adds nothing to
    // it.
    long long iMeasured = 0;
    // 'a' (97) gives 2 + 6 = 8, 'b' (98) gives 2 and a space (32) gives 6. The recorded line
    // tables depend on this formula.
    static int Advance(int ch) { return 2 + ch % 7; }
    void Free() override {}
    // The font deletes itself here, so it must come from new and must not be deleted by a test.
    void Releasei() override { delete this; }
    int GetLineHeight() override { return kL; }
    int DrawString(ZQXCanvas*, int, int, const ZQXString&) override { return 0; }
    int GetStringExtent(const ZQXString& text, ZQXPoint* out) override {
        // Forwarding keeps measurements of whole strings in the count.
        return GetSubstringExtent(text, 0, text.Len(), out);
    }
    int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) override {
        // The range is clipped to the text. The end is reckoned from the unclipped start, so start
        // -2 with count 5 measures the 3 characters 0 to 2. A negative count measures nothing.
        const int from = std::max(0, start), to = std::min(text.Len(), start + std::max(0, count));
        *out = ZQXPoint(0, kL);
        for (int i = from; i < to; ++i)
            out->x += Advance((*text)[i]);
        // A start past the end makes to - from negative; without the max it would lower the count.
        iMeasured += std::max(0, to - from);
        return 0;
    }
    int GetCharSize(int ch, ZQXPoint* out) override {
        *out = ZQXPoint(Advance(ch), kL);
        return 0;
    }
};

// Adds the uneven font beside the constant one and keeps a pointer to it, so that tests can read
// and reset its count.
class UITextVar : public UIText {
protected:
    VarFont* font = nullptr;
    void SetUp() override {
        UIText::SetUp();
        font = new VarFont();
        Env()->GetEngine()->GetAppContext()->SetFont(1, ZQXString(), font);
    }
    // Unlike Text, this hands the text over directly, so newlines need no escaping. It comes last,
    // once width, font and mode are set, so it is laid out under its final settings.
    ZQXUIText* VarText(const std::string& text, int wrap, int w) {
        ZQXUIText* t = Add(root, ZQXUIText::Create(h.env));
        t->iAutoW = 0;
        t->SetSize(w, 0);
        JS::RootedObject obj(CX(), Obj("({font: 'c1', wrap: " + std::to_string(wrap) + "})"));
        t->ApplyFrom(obj);
        t->SetText(ZQXString(text.c_str()));
        return t;
    }
};

// Line tables with characters of differing widths, as the layout has always
// made them (recorded when every width was measured on its own).
TEST_F(UITextVar, LineTablesStayAsTheyWere) {
    // In mode 0 at width 50, "the " is 6 + 8 + 5 + 6 = 25 and "... " is 24, together 49; the 'q'
    // would add 3 and pass 50, hence 4. In mode 1 a line may also end after a hyphen: "a-b-" is 20
    // wide, and "c-" would bring it to 28, over 25.
    const struct {
        const char* text;
        int wrap, width;
        std::vector<int> lines;
    } rows[] = {
        {"the quick brown fox jumps over the lazy dog", 1, 60, {10, 20, 26, 35, 43}},
        {"the quick brown fox jumps over the lazy dog", 1, 23, {4, 10, 16, 20, 26, 31, 35, 40, 43}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb", 1, 40, {6, 12, 18, 24, 30, 36, 42, 47}},
        {"one\ntwo three\n\nfour five six seven", 1, 35, {3, -1, 8, 13, -2, 20, 25, 29, 34}},
        {"x  y   z    w", 1, 11, {3, 7, 12, 13}},
        {"wide WWWW words MMMM here", 1, 17, {5, 10, 14, 16, 21, 25}},
        {"the quick brown fox", 0, 50, {4}},
        {"the quick brown fox", 0, 500, {19}},
        {"a-b-c-d-e-f-g-h-i-j-k", 1, 25, {4, 8, 12, 14, 18, 21}},
        // Words longer than many lines, cut inside, alone and between others.
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 1, 30, {7, 14, 21, 28, 34, 41, 48, 56, 62, 68, 74, 78}},
        {"go abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz ok", 1, 30, {3, 10, 17, 24, 31, 37, 44, 51, 59, 65, 71, 77, 82, 84}},
        {"x-abcdefghijklmnopqrstuvwxyzabcdefghijklmn-y z", 1, 23, {2, 8, 13, 17, 23, 29, 35, 41, 45, 46}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " width " + std::to_string(row.width));
        ZQXUIText* t = VarText(row.text, row.wrap, row.width);
        EXPECT_EQ(row.lines, Lines(t));
    }
}

// Laying out measures each unit a bounded number of times, however long
// the text: 20,000 characters once cost hundreds of millions.
TEST_F(UITextVar, LayoutMeasuresInProportionToTheText) {
    std::string text;
    // Words of 1 to 9 letters, each followed by a space, give the wrapping plenty of places to
    // break.
    for (int i = 0; text.size() < 20000; ++i)
        text += std::string(1 + i % 9, char('a' + i % 26)) + " ";
    for (int wrap : {0, 1}) {
        // Both modes share one font, so the count starts again for each.
        font->iMeasured = 0;
        ZQXUIText* t = VarText(text, wrap, 120);
        // Without this, a layout that made no lines would pass the limit below.
        EXPECT_GT(t->iLines.Num(), 0);
        // The limit is about 200,000 units; measuring every prefix of the text anew would take
        // about 200 million.
        EXPECT_LT(font->iMeasured, 10 * static_cast<long long>(text.size())) << "wrap " << wrap;
    }
}

// The line width stays that of all ten characters (60) although only one is drawn. Room is kept
// for "... " with its space (24), but the space is not painted.
TEST_F(UIText, ModeZeroKeepsTheWholeWidthAndDrawsThePrefixWithDots) {
    ZQXUIText* t = Text("{text: 'abcdefghij', wrap: 'n', color: 0x112233}", 30);
    EXPECT_EQ(60, t->iLineWidth);
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4279312947", "DrawString a... 0 0"}), Drawn(t));
    // Writing the field directly does not rebuild the line table, so GenLines is called by hand.
    // At 20 not even the dots' 24 fit, and they are drawn alone.
    t->iSize.w = 20;
    t->GenLines();
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4279312947", "DrawString ... 0 0"}), Drawn(t));
    ZQXUIText* fits = Text("{text: 'abc', wrap: 'N'}");
    EXPECT_EQ(18, fits->iSize.w);
    EXPECT_EQ(18, fits->iLineWidth);
}

// Words select modes 0, 1 and 2, while a digit string is taken as a number even when no such mode
// exists; that item then paints nothing.
TEST_F(UIText, WrapWordsAndWidthFromTheFather) {
    EXPECT_EQ(2, Text("{wrap: 'Hang'}")->iWrap);
    EXPECT_EQ(1, Text("{wrap: 'Wide'}")->iWrap);
    EXPECT_EQ(0, Text("{wrap: 'None'}")->iWrap);
    ZQXUIText* seven = Text("{wrap: '7', text: 'abc'}");
    EXPECT_EQ(7, seven->iWrap);
    EXPECT_TRUE(Drawn(seven).empty());
    ZQXUIDiv* box = Add(root, Div());
    // The box needs a fixed width, since it is the width the text of two lines is expected to take
    // over.
    box->iAutoW = 0;
    box->SetSize(100, 50);
    ZQXUIText* t = Text("{text: 'abc'}", -1, box);
    EXPECT_EQ(18, t->iSize.w); // one line: the text's own width
    ZQXUIText* two = Text("{text: 'a\\nb'}", -1, box);
    EXPECT_EQ(100, two->iSize.w); // the father's client width
}

// Lines are 10 + 2 = 12 apart: 7, 19, 31. Mirrored, each line ends at the right edge with its
// trailing space counted: "aaa " is 24 wide and starts at 30 - 24 = 6, "ccc" is 18 wide and starts
// at 12.
TEST_F(UIText, ModeOnePaintsLinesInTheClipAndRightAlignsWhenMirrored) {
    ZQXUIText* t = Text("{text: 'aaa bbb ccc', l_space: 2}", 30);
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278190080", "DrawString aaa  5 7",
                                        "SetDrawColor 4278190080", "DrawString bbb  5 19",
                                        "SetDrawColor 4278190080", "DrawString ccc 5 31"}),
              Drawn(t, 5, 7));
    // The first line's bottom (7 + 2 + 12) lies above the clip; the third
    // starts more than 2 pixels below it.
    h.recorder->clip = ZQXRect(0, 22, 100, 5);
    // The second line covers 19 to 31 and meets the clip's 22 to 27; the third starts at 31,
    // beyond 27 + 2.
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278190080", "DrawString bbb  5 19"}), Drawn(t, 5, 7));
    // The clip is opened again, or it would also drop lines from the mirrored paint.
    h.recorder->clip = ZQXRect(0, 0, 4096, 4096);
    Env()->SetMirror(1);
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278190080", "DrawString aaa  6 0",
                                        "SetDrawColor 4278190080", "DrawString bbb  6 12",
                                        "SetDrawColor 4278190080", "DrawString ccc 12 24"}),
              Drawn(t));
}

// The shadow is drawn at (10 + 2, 10 + 3), then the edge as four copies one pixel up, down, left
// and right, then the text on top. A different order would let the shadow or edge cover the
// glyphs.
TEST_F(UIText, ShadowEdgeAndTextInThatOrderAllOpaque) {
    ZQXUIText* t = Text("{text: 'x', color: 0x10, shadow: 1, shadow_color: 0x20, shadow_x: 2, shadow_y: 3,"
                        " edge: 1, edgecolor: 0x30}");
    // The edge colour is stored as given; the opaque alpha appears only in the recorded draw
    // colour, 0xFF000030.
    EXPECT_EQ(0x30u, t->iEdgeColor);
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278190112", "DrawString x 12 13", "SetDrawColor 4278190128",
                                        "DrawString x 10 9", "DrawString x 10 11", "DrawString x 9 10",
                                        "DrawString x 11 10", "SetDrawColor 4278190096", "DrawString x 10 10"}),
              Drawn(t, 10, 10));
    // The sign of the horizontal offset is turned while the attribute is applied, so the mirror
    // has to be set before the item is made.
    Env()->SetMirror(1);
    EXPECT_EQ(-2, Text("{shadow_x: 2}")->iShadowX);
}

// The text shows while the clock divided by 512 is even: 1024 gives 2, 1536 and 2047 give 3 and
// hide it, 2048 gives 4 and shows it again.
TEST_F(UIText, FlashFollowsBitNineOfTheClock) {
    ZQXUIText* t = Text("{text: 'x', color: 0xff0000, flash: 1}");
    ZQXScopedClock clock(1024);
    EXPECT_EQ(2u, Drawn(t).size());
    ZQXDate::AdvanceTime(512);
    EXPECT_TRUE(Drawn(t).empty());
    ZQXDate::AdvanceTime(511);
    EXPECT_TRUE(Drawn(t).empty());
    ZQXDate::AdvanceTime(1);
    EXPECT_EQ(2u, Drawn(t).size());
    // With flash 2 the text is not hidden in the odd half (2560 / 512 = 5) but painted in the
    // flash colour, made opaque.
    t->iFlash = 2;
    t->iFlashColor = 0x00ff00;
    ZQXDate::AdvanceTime(512);
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278255360", "DrawString x 0 0"}), Drawn(t));
}

// The first item leaves 60 - 30 = 30 pixels: "aaa " (24) fits, "bbb" does not. The next line holds
// "bbb ccc" (42) and is 10 + 4 high, so the last one starts at 10 + 14 = 24.
TEST_F(UIText, InlineTextFlowsAfterAnItemAndBreaksAtTheFathersWidth) {
    ZQXUIDiv* box = Add(root, Div());
    box->SetMaxSize(60, 1000);
    TestItem* first = new TestItem(h.env, "first");
    // Automatic sizes are turned off so that the 30 x 10 set next stands.
    first->iAutoW = first->iAutoH = 0;
    first->SetSize(30, 10);
    Add(box, first);
    ZQXUIText* t = Text("{text: 'aaa bbb ccc\\nd', wrap: 'h', p_space: 4}", -1, box);
    box->Layout(nullptr, 1, 1);
    // An assertion that ends the test, because the segments are read by index below.
    ASSERT_EQ(3, t->iSegments.Num());
    // Writes a segment as start-end@x,y and width x height, the end being exclusive.
    auto seg = [&](int i) {
        ZQXUITextSeg* s = static_cast<ZQXUITextSeg*>(t->iSegments[i]);
        return std::to_string(s->iStart) + "-" + std::to_string(s->iEnd) + "@" + std::to_string(s->iPos.x) +
               "," + std::to_string(s->iPos.y) + " " + std::to_string(s->iSize.w) + "x" +
               std::to_string(s->iSize.h);
    };
    EXPECT_EQ("0-4@30,0 24x10", seg(0));  // "aaa " after the first item
    EXPECT_EQ("4-11@0,10 42x14", seg(1)); // the paragraph's end gets the paragraph space
    EXPECT_EQ("12-13@0,24 12x10", seg(2)); // the newline is measured but not drawn
    EXPECT_EQ(&t->iSegments, t->GetSubFocusItems());
    EXPECT_EQ((std::vector<std::string>{"SetDrawColor 4278190080", "DrawString aaa  30 0",
                                        "SetDrawColor 4278190080", "DrawString bbb ccc 0 10",
                                        "SetDrawColor 4278190080", "DrawString d 0 24"}),
              Drawn(t, t->iPos.x, t->iPos.y));
}

// Each character is 6 wide in a box of 4. A line must take at least one character, or the layout
// would never reach the end of the text; so there are three segments, the last at offset 2 and y
// 20.
TEST_F(UIText, InlineCharacterWiderThanTheWholeLineStillMovesOn) {
    ZQXUIDiv* box = Add(root, Div());
    box->SetMaxSize(4, 1000);
    ZQXUIText* t = Text("{text: 'abc', wrap: 'h'}", -1, box);
    box->Layout(nullptr, 1, 1);
    ASSERT_EQ(3, t->iSegments.Num());
    EXPECT_EQ(2, static_cast<ZQXUITextSeg*>(t->iSegments[2])->iStart);
    EXPECT_EQ(20, static_cast<ZQXUITextSeg*>(t->iSegments[2])->iPos.y);
}

// Plain and shadow colours gain an opaque alpha when applied, the flash colour does not. Style
// letters combine into one number.
TEST_F(UIText, AttributeWords) {
    ZQXUIText* t = Text("{color: 0x112233, flashcolor: 0x112233, style: 'bu', size: 'l', font: 'Mono',"
                        " shadow_color: 5, p_space: 7, l_space: 2}");
    EXPECT_EQ(0xFF112233u, t->iColor);
    EXPECT_EQ(0x112233u, t->iFlashColor);
    EXPECT_EQ(0xFF000005u, t->iShadowColor);
    EXPECT_EQ(5, t->iFontStyle);
    EXPECT_EQ(20, t->iFontSize);
    EXPECT_EQ(2, t->iFontFace);
    EXPECT_EQ("Mono", Utf8(t->sFontFaceName));
    EXPECT_EQ(7, t->iPSpace);
    EXPECT_EQ(2, t->iLSpace);
    // Custom faces are numbered from 16, so 'c1' is 17; an unknown name such as 'courier' falls
    // back to face 1.
    EXPECT_EQ(17, Text("{font: 'c1'}")->iFontFace);
    EXPECT_EQ(1, Text("{font: 'courier'}")->iFontFace);
    EXPECT_EQ(14, Text("{size: 's'}")->iFontSize);
    // An unknown size word gives 16, and a fraction is rounded: 12.6 becomes 13.
    EXPECT_EQ(16, Text("{size: 'huge'}")->iFontSize);
    EXPECT_EQ(13, Text("{size: 12.6}")->iFontSize);
    // Values of the wrong type are ignored. The literal's font also replaces the helper's 'c0', so
    // size and face keep their defaults.
    ZQXUIText* keep = Text("{size: true, font: 3}");
    EXPECT_EQ(12, keep->iFontSize);
    EXPECT_EQ(1, keep->iFontFace);
}

TEST_F(UIText, ScriptMethods) {
    ZQXUIText* t = Text("{text: 'abc', color: 0x112233}");
    JS::RootedObject obj(CX(), t->GetJSObject(1));
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    ASSERT_TRUE(JS_DefineProperty(CX(), global, "t", obj, 0));
    // The rows run in order on one item, so a row may rely on what earlier ones left: the line
    // height of 10 belongs to the font set by the 'mono', 'iu', 't' row. Inserting or moving rows
    // can change later results.
    struct Row {
        const char* script;
        // The result as JSON text, with strings in quotes. Colours come back as signed 32-bit
        // numbers: 0xFF112233 reads -15654349, while a colour set by script returns without an
        // added alpha.
        const char* result;
    } rows[] = {
        {"t.getColor()", "-15654349"},
        {"t.setColor(16711680); t.getColor()", "16711680"},
        {"t.setShadowColor(0x123456); t.setShadowY(-4); t.setWrap('0'); [t.getShadowColor(), t.getShadowY(),"
         " t.getWrap()]",
         "[1193046, -4, 0]"},
        {"t.setFont('m', 'b', 'l'); [t.getFontFace(), t.getFontStyle(), t.getFontSize()]",
         "[\"mono\", \"b\", \"large\"]"},
        {"t.setFont('p'); [t.getFontFace(), t.getFontStyle(), t.getFontSize()]", "[\"proportional\", \"\", \"small\"]"},
        {"t.setFont('mono', 'iu', 't'); [t.getFontFace(), t.getFontStyle(), t.getFontSize()]",
         "[\"system\", \"iu\", \"tiny\"]"},
        {"t.setText('hello'); t.getText()", "\"hello\""},
        {"t.setText(5); t.getText()", "\"\""},
        {"t.setShadow(1); var a = t.getShadow(); t.setShadow(true); [a, t.getShadow()]", "[false, true]"},
        {"t.setPSpace(9); t.getPSpace()", "9"},
        {"t.setEdge(1); t.setEdgeColor(7); t.setFlash(2); t.setFlashColor(8); t.setShadowX(3);"
         " [t.getEdge(), t.getEdgeColor(), t.getFlash(), t.getFlashColor(), t.getShadowX()]",
         "[1, 7, 2, 8, 3]"},
        {"t.getLineHeight()", "10"}, // the tiny system font
        {"t.setFont(); t.getW() >= 0", "true"},
        {"t.getText.call({})", "undefined"},
        {"var u = createItemByType('TEXT'); u.setText('x'); u.getText()", "\"x\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, h.Eval(row.script)) << row.script;
    // Face 16 is 'c0'. The field is written directly, so the font must be fetched again before the
    // line height can be 10 + 3 = 13.
    t->iFontFace = 16;
    t->FetchFont();
    t->iLSpace = 3;
    EXPECT_EQ("13", h.Eval("t.getLineHeight()"));
}

// The script object is held by a root and a global, so it outlives the item. Reading then gives
// undefined and setting does not throw; the C++ pointer must not be used after the steps.
TEST_F(UIText, MethodsOnAFreedTextDoNothing) {
    ZQXUIText* t = Text("{text: 'abc'}");
    JS::RootedObject obj(CX(), t->GetJSObject(1));
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    ASSERT_TRUE(JS_DefineProperty(CX(), global, "t", obj, 0));
    root->RemoveChild(t);
    h.Step(2);
    EXPECT_EQ("[undefined, 1]", h.Eval("[t.getText(), (t.setText('x'), 1)]"));
}

TEST_F(UIText, ResetAndFreeRestoreTheDefaults) {
    ZQXUIText* t = Text("{text: 'abc', size: 'l', flash: 1, edge: 1, wrap: 0, shadow: 1}");
    t->Reset();
    EXPECT_EQ("", Utf8(t->sText));
    EXPECT_EQ(12, t->iFontSize);
    EXPECT_EQ(1, t->iWrap);
    EXPECT_EQ(0, t->iShadow);
    // Reset leaves flash and edge as the literal set them, unlike the text, size, wrap mode and
    // shadow.
    EXPECT_EQ(1, t->iFlash);
    EXPECT_EQ(1, t->iEdge);
    // The font pointer and the line table are emptied too, so nothing of the old layout remains.
    EXPECT_EQ(nullptr, t->lpFont);
    EXPECT_EQ(0, t->iLines.Num());
}

} // namespace
