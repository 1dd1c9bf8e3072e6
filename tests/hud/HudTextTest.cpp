// The HUD text item in a layer: description keys and their defaults, the
// text form, the setters that lay out and those that do not, the script
// class, the read-out frame by frame with "onReadDone", and the exact
// glyph quads (alignment, anchors, spacing, colour) through the GL call
// recorder with a font of fixed glyph sizes.
#include "FixedOne.h"
#include "HudFixture.h"
#include "HudTextFont.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudTextItem.h"

namespace {

class HudText : public HudFixture {
protected:
    FixedFontLib font;
    // A text item of desc laid out with the fixed font (desc's text is set
    // again once the font is in).
    ZQX3DHudTextItem* Text(const std::string& desc) {
        auto* t = static_cast<ZQX3DHudTextItem*>(Make(desc));
        if (!t) return nullptr;
        t->lpFontLib = &font;
        if (t->iSegs.Num()) t->SetText(t->iSegs[0].sText);
        return t;
    }
    // The glyph quads of one render as "x,y" of their top-left corners in
    // the item's frame.
    std::vector<std::string> Quads(ZQX3DHudItem* item, std::vector<ZQXGLDraw>* draws = nullptr) {
        layer->lp3DEnv->MarkTextureUnknown(); // so the recorder sees the binding
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = kOne;
        item->Render();
        std::vector<std::string> out;
        for (const ZQXGLDraw& d : rec.Draws())
            out.push_back(std::to_string((d.V(0, 0) + d.iModelView[12]) >> 16) + "," +
                          std::to_string((d.V(0, 1) + d.iModelView[13]) >> 16));
        if (draws) *draws = rec.Draws();
        return out;
    }
};

TEST_F(HudText, ADescriptionWithOnlyATextIsOpaqueWhiteAtSizeTwelve) {
    auto* t = static_cast<ZQX3DHudTextItem*>(Make("{type:'text', text:'hi', note:1}"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(t->iFontSize, 12);
    EXPECT_EQ(t->iLSpace, 2);
    EXPECT_EQ(t->iPSpace, 3);
    EXPECT_EQ(t->iFace, 1);
    ASSERT_EQ(t->iSegs.Num(), 1);
    EXPECT_EQ(t->iSegs[0].dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(t->iSegs[0].iFontSize, 12);
    EXPECT_EQ(EvalOn(t, "[it.note, it.text, it.getText(), it.getFace(), it.getStyle(), it.isJSONText()]"),
              "[1, undefined, \"[{text:\"hi\"}]\", \"system\", \"\", 0]");
    t->Release();
}

// Alignments from a description are stored as given (5 then aligns as 0);
// the setters clamp. "wrap" is stored raw (and answered so by isWrap) and
// stays on the script object; setWrap stores 1 or 0.
TEST_F(HudText, DescriptionKeysAreStoredRawAndTheSettersClamp) {
    ZQX3DHudTextItem* t = Text("{type:'text', w:100, h:40, wrap:1, align_h:5, align_v:-1, color_r:10, color_g:20,"
                               " color_b:30, color_a:40, l_space:4, p_space:6, font_size:20, text:'ab'}");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->iW, 100 * kOne);
    EXPECT_EQ(t->iH, 40 * kOne);
    EXPECT_EQ(t->iWrap, kOne);
    EXPECT_EQ(t->iAlignH, 5);
    EXPECT_EQ(t->iAlignV, -1);
    EXPECT_EQ(t->dwColor, 0x280A141Eu);
    EXPECT_EQ(t->iSegs[0].iFontSize, 20) << "the text takes the keys read before it";
    EXPECT_EQ(t->iSegs[0].dwColor, 0x280A141Eu);
    EXPECT_EQ(Quads(t), (std::vector<std::string>{"0,0", "10,0"})) << "stored alignments beyond 2 align as 0";
    EXPECT_EQ(EvalOn(t, "[it.wrap, it.w, it.align_h, it.isWrap(), it.getAlignH(),"
                        " it.setAlignH(5), it.getAlignH(), it.setAlignV(-3), it.getAlignV()]"),
              "[1, undefined, undefined, 65536, 5, undefined, 2, undefined, 0]");
    EXPECT_EQ(EvalOn(t, "[it.setWrap(1), it.isWrap(), it.setWrap(0), it.isWrap(), it.setWrap(7), it.isWrap()]"),
              "[undefined, 1, undefined, 0, undefined, 1]");
    EXPECT_EQ(Quads(t), (std::vector<std::string>{"80,0", "90,0"}));
    t->Release();
}

TEST_F(HudText, TheTextFormEscapesInOrder) {
    EXPECT_EQ(ZQX3DHudTextItem::TextForm(ZQXString("a\\b\"c'd\ne\tf")),
              ZQXString("[{text:\"a\\\\b\\\"c\\'d\\ne\\tf\"}]"));
    ZQX3DHudTextItem* t = Text("{type:'text'}");
    EXPECT_EQ(EvalOn(t, "var a = [it.getText()]; it.setText('x\\\\y'); a.push(it.getText());"
                        "it.setTextEx([{text:'q'}]); a.concat([it.isJSONText(), it.getText()])"),
              "[\"\", \"[{text:\"x\\\\y\"}]\", 1, \"[{text:\"q\"}]\"]");
    t->Release();
}

// The font size applies from the next text; the colour at once, to the
// first segment too; getColor fills an array.
TEST_F(HudText, FontSizeWaitsForTheNextTextColourAppliesAtOnce) {
    ZQX3DHudTextItem* t = Text("{type:'text', text:'ab'}");
    EXPECT_EQ(EvalOn(t, "it.setFontSize(30); var a = [it.getFontSize(), it.getTextH()]; it.setText('ab');"
                        "a.push(it.getTextH(), it.getTextW()); it.setColor(1, 2, 3, 4);"
                        "var c = []; it.getColor(c); a.concat(c)"),
              "[30, 12, 30, 20, 1, 2, 3, 4]");
    EXPECT_EQ(t->iSegs[0].dwColor, 0x04010203u);
    EXPECT_EQ(EvalOn(t, "it.setW(12.5); it.setH(3.25); [it.getW(), it.getH(), it.setShadow(1, 2, 3),"
                        " it.setFace('monospace'), it.getFace(), it.setStyle('bold'), it.getStyle()]"),
              "[12.5, 3.25, 0, 0, \"system\", 0, \"\"]");
    t->iFace = 2;
    EXPECT_EQ(EvalOn(t, "it.getFace()"), "\"monospace\"");
    t->Release();
}

// Lines go down by the tallest glyph plus the line spacing, and by the
// paragraph spacing too after a line feed; each line is aligned on its own.
TEST_F(HudText, GlyphQuadsFollowAlignmentAnchorsAndSpacing) {
    struct Case {
        const char* desc;
        std::vector<std::string> quads;
    };
    const Case cases[] = {
        {"w:100, h:50, text:'ab\\ncde'", {"0,0", "10,0", "0,17", "10,17", "20,17"}},
        {"w:100, h:50, align_h:2, text:'ab\\ncde'", {"80,0", "90,0", "70,17", "80,17", "90,17"}},
        {"w:100, h:50, align_h:1, align_v:1, text:'ab\\ncde'", {"40,13", "50,13", "35,30", "45,30", "55,30"}},
        {"w:100, h:50, align_v:2, anchor_h:2, anchor_v:1, text:'ab'", {"-100,13", "-90,13"}},
        {"w:30, wrap:1, l_space:1, text:'aaa bb'", {"0,0", "10,0", "20,0", "0,13", "10,13"}},
        {"w:10, align_h:1, text:'abcd'", {"-15,0", "-5,0", "5,0", "15,0"}},
        {"text:'a~b'", {"0,0", "10,0"}},
        // The widest negative box: its far-edge origin wraps (-INT_MIN).
        {"w:-32768, anchor_h:2, text:'a'", {"-32768,0"}},
    };
    for (const Case& c : cases) {
        ZQX3DHudTextItem* t = Text(std::string("{type:'text', ") + c.desc + "}");
        ASSERT_NE(t, nullptr) << c.desc;
        std::vector<ZQXGLDraw> draws;
        EXPECT_EQ(Quads(t, &draws), c.quads) << c.desc;
        ASSERT_FALSE(draws.empty());
        // Every glyph is a 10 x 12 fan with the glyph's texture rectangle.
        const ZQXGLDraw& d = draws[0];
        EXPECT_EQ(d.iMode, GLenum(GL_TRIANGLE_FAN));
        EXPECT_EQ(d.iTexture, 7u);
        EXPECT_EQ(d.V(2, 0) - d.V(0, 0), 10 * kOne);
        EXPECT_EQ(d.V(2, 1) - d.V(0, 1), 12 * kOne);
        t->Release();
    }
}

// Rich text: each segment keeps its colour and font size (keys it lacks
// come from the item), a line feed in a segment starts a new line, and the
// layout measures the whole.
TEST_F(HudText, RichTextSegmentsAreLaidOutAndDrawnLikePlainText) {
    ZQX3DHudTextItem* t = Text("{type:'text', color_r:1, color_g:2, color_b:3, text:'x'}");
    EXPECT_EQ(EvalOn(t, "[it.setTextEx([{text:'ab', color_r:200}, {text:'c\\nd', font_size:20}, {text:'e'}]),"
                        " it.getTextW(), it.getTextH()]"),
              "[0, 30, 40]"); // two lines of 20
    ASSERT_EQ(t->iSegs.Num(), 3);
    EXPECT_EQ(t->iSegs[0].dwColor, 0xFFC80203u);
    EXPECT_EQ(t->iSegs[1].dwColor, 0xFF010203u);
    EXPECT_EQ(t->iSegs[1].iFontSize, 20);
    EXPECT_EQ(t->iSegs[2].iFontSize, 12);
    std::vector<ZQXGLDraw> draws;
    EXPECT_EQ(Quads(t, &draws), (std::vector<std::string>{"0,0", "10,0", "20,0", "0,25", "10,25"}));
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].iColor[0], 200 << 8);
    EXPECT_EQ(draws[2].iColor[0], 1 << 8);
    EXPECT_EQ(draws[2].V(2, 1) - draws[2].V(0, 1), 20 * kOne) << "'c' in the second segment's size";
    EXPECT_EQ(draws[4].V(2, 1) - draws[4].V(0, 1), 12 * kOne);

    // A lone segment object is a text of one segment.
    EXPECT_EQ(EvalOn(t, "[it.setTextEx({text:'q', font_size:30}), it.getText(), it.getTextH()]"),
              "[0, \"[{text:\"q\"}]\", 30]");
    t->Release();
}

// What is not a rich text, or too much of one, is refused with -1 and the
// text shown before stays.
TEST_F(HudText, RichTextThatCannotBeReadKeepsTheText) {
    ZQX3DHudTextItem* t = Text("{type:'text', text:'keep'}");
    const char* const refused[] = {
        "it.setTextEx(5)",
        "it.setTextEx()",
        "it.setTextEx([{text:'a'}, 7])",
        "it.setTextEx(new Array(257).fill({text:'a'}))",
        "it.setTextEx([{text:'a'.repeat(16385)}])",
    };
    for (const char* call : refused) {
        EXPECT_EQ(EvalOn(t, std::string("[") + call + ", it.getText(), it.isJSONText(), it.getTextW()]"),
                  "[-1, \"[{text:\"keep\"}]\", 0, 40]")
            << call;
    }
    EXPECT_EQ(EvalOn(t, "[it.setTextEx([{text:'a', font_size:100000}]), it.getTextH()]"), "[0, 512]")
        << "font sizes are bounded";
    t->Release();
}

// The item's alpha and the layer's alpha set the transparency; the
// segment's colour gives red, green and blue.
TEST_F(HudText, TheItemsAlphaTimesTheLayersSetsTransparency) {
    ZQX3DHudTextItem* t = Text("{type:'text', color_r:255, color_g:128, color_b:0, color_a:128, text:'a'}");
    t->iSegs[0].dwColor = 0x10FF8000u; // a segment's own alpha does not count
    ZQXGLRecorder rec;
    layer->lp3DEnv->iHudAlpha = kOne / 2;
    t->Paint();
    ASSERT_EQ(rec.Draws().size(), 1u);
    const ZQXGLDraw& d = rec.Draws()[0];
    EXPECT_EQ(d.iColor[0], 255 << 8);
    EXPECT_EQ(d.iColor[1], 128 << 8);
    EXPECT_EQ(d.iColor[2], 0);
    EXPECT_EQ(d.iColor[3], ((128 << 8) | 255) / 2);
    EXPECT_EQ(rec.Named("glColor4x").back().iArgs, (std::vector<int64_t>{kOne, kOne, kOne, kOne}));
    layer->lp3DEnv->iHudAlpha = kOne;
    t->Release();
}

TEST_F(HudText, AnEmptyTextDrawsNothing) {
    ZQX3DHudTextItem* t = Text("{type:'text', text:''}");
    EXPECT_TRUE(Quads(t).empty());
    ASSERT_EQ(t->iLineGps.Num(), 1);
    EXPECT_EQ(t->GetTextW() + t->GetTextH(), 0);
    ZQX3DHudTextItem* none = Text("{type:'text'}");
    EXPECT_TRUE(Quads(none).empty());
    t->Release();
    none->Release();
}

// One more character a frame; "onReadDone" once, with the display value,
// in the frame the position reaches the character count (the line feed
// and the glyph-less character count).
TEST_F(HudText, TheReadOutShowsOneMoreCharacterAFrameAndReportsOnce) {
    h.Eval("var done = [];");
    ZQX3DHudTextItem* t = Text("{type:'text', text:'ab\\nc~', onReadDone:function (d) { done.push(d); }}");
    t->SetDisplay(1);
    EXPECT_EQ(EvalOn(t, "it.startRead(); it.isReading()"), "1");
    std::vector<size_t> shown;
    std::vector<std::string> reports;
    for (int frame = 0; frame < 7; ++frame) {
        shown.push_back(Quads(t).size());
        t->Update();
        reports.push_back(h.Eval("done.join()"));
    }
    EXPECT_EQ(shown, (std::vector<size_t>{1, 2, 3, 3, 3, 3, 3}));
    EXPECT_EQ(reports, (std::vector<std::string>{"\"\"", "\"\"", "\"\"", "\"\"", "\"1\"", "\"1\"", "\"1\""}));
    EXPECT_EQ(t->IsReading(), 0);
    // Half a character a frame.
    EXPECT_EQ(EvalOn(t, "it.setReadSpeed(0.5); it.startRead(); it.getReadSpeed()"), "0.5");
    t->Update();
    EXPECT_EQ(Quads(t).size(), 1u);
    t->Update();
    EXPECT_EQ(Quads(t).size(), 2u);
    // Reading out shows everything and never reports.
    EXPECT_EQ(EvalOn(t, "it.readOut(); it.isReading()"), "0");
    EXPECT_EQ(Quads(t).size(), 3u);
    for (int i = 0; i < 10; ++i) t->Update();
    EXPECT_EQ(h.Eval("done.join()"), "\"1\"");
    // A huge speed ends at once instead of wrapping around.
    t->SetReadSpeed(0x7FFFFFFF);
    t->StartRead();
    t->iReadPos = 0x7FFFFFF0;
    t->Update();
    EXPECT_EQ(t->IsReading(), 0);
    EXPECT_EQ(h.Eval("done.join()"), "\"1,1\"");
    t->Release();
}

// A handler that removes its own item from the layer does not end the
// item's update under it.
TEST_F(HudText, OnReadDoneMayRemoveItsItem) {
    ASSERT_EQ(h.Eval("var t = L.addHudItem({type:'text', text:'a', onReadDone:function () {"
                     " L.removeHudItem(this); }}); t.startRead(); typeof t"),
              "\"object\"");
    ZQXGLRecorder rec;
    for (int i = 0; i < 3; ++i) PaintHud(rec);
    EXPECT_EQ(h.Eval("t.getText()"), "undefined");
}

} // namespace
