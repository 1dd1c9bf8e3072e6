// Textured HUD items and icons: one texture request per URL and the old one
// dropped on change, the description's texture and colour rules, the drawn
// rectangle (anchors, texture rectangle, colour, distance scaling) through
// the GL call recorder, touch bounds and blocking, and the script class.

#include "../graph2d/PictureFixtures.h"
#include "FixedOne.h"
#include "HudFixture.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudIconItem.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"

namespace {

class HudIcon : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        h.dir.Write("res/a.png", fixtures::EncodeRgbaPng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                                                 255, 255, 255, 255}));
        h.dir.Write("res/b.png", fixtures::EncodeRgbaPng(1, 1, {9, 9, 9, 255}));
    }
    // The cast is unchecked, so the description has to say type 'icon'. The caller gets one
    // reference and ends with Release(); a description that is no object gives null.
    ZQX3DHudIconItem* Icon(const std::string& desc) { return static_cast<ZQX3DHudIconItem*>(Make(desc)); }
    // Runs frames until the texture arrives and gives up after 20000 tries, so a load that fails
    // returns false instead of hanging the test.
    bool Loaded(ZQX3DHudIconItem* icon) { return TextureLoaded(icon); }
    // The icon's one draw.
    ZQXGLDraw Draw(ZQX3DHudIconItem* icon) {
        ZQXGLRecorder rec;
        // Render() is called here without the layer's paint, so the layer's factor is set by hand.
        // At 1.0 an opaque icon draws with alpha 65535.
        layer->lp3DEnv->iHudAlpha = kOne;
        icon->Render();
        EXPECT_EQ(rec.Draws().size(), 1u);
        // A failed count above does not stop the test, so an empty draw is returned. Callers that
        // index its vertices check their number first.
        return rec.Draws().empty() ? ZQXGLDraw() : rec.Draws()[0];
    }
};

TEST_F(HudIcon, OneRequestPerURLAndAChangeDropsTheOldOne) {
    ZQX3DHudIconItem* icon = Icon("{type:'icon', tex:'res://a.png', w:10, h:10}");
    ASSERT_NE(icon, nullptr);
    ZQXResStub* first = icon->lpTexStub;
    ASSERT_NE(first, nullptr);
    // Counted after the first request, so that setting the same URL again must neither make a new
    // stub nor add a reference.
    const int refs = first->iRefCount;
    icon->SetTexURL(ZQXString("res://a.png"));
    EXPECT_EQ(icon->lpTexStub, first);
    EXPECT_EQ(first->iRefCount, refs);
    ASSERT_TRUE(Loaded(icon));
    EXPECT_EQ(icon->lpTexture, ZQX3DResStub::TexOf(first));
    // Another stub's load is not taken.
    icon->SetTexURL(ZQXString("res://b.png"));
    // The old texture goes at once with the change of URL, before the new one has loaded; until
    // then the icon has nothing to draw.
    EXPECT_EQ(icon->lpTexture, nullptr);
    EXPECT_NE(icon->lpTexStub, first);
    // Plays a late load notice from the stub the icon has already left. Taking it would show the
    // old picture under the new URL.
    icon->OnResLoad(first, 0);
    EXPECT_EQ(icon->lpTexture, nullptr);
    ASSERT_TRUE(Loaded(icon));
    EXPECT_NE(icon->lpTexture, ZQX3DResStub::TexOf(first));
    // An empty URL releases the texture and asks for nothing.
    icon->SetTexURL(ZQXString(""));
    EXPECT_EQ(icon->lpTexStub, nullptr);
    EXPECT_EQ(icon->lpTexture, nullptr);
    icon->Release();
}

TEST_F(HudIcon, DescriptionsRebuildTheColourAndDropTextureKeysWithoutTex) {
    // The description is kept in a script variable so that its keys can be looked at after the
    // item is made: reading a key also deletes it.
    h.Eval("var d = {type:'icon', tex_u:0.5, tex_w:0.25, filter:1, color_a:128, w:64, h:32, block_touch:1};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* icon = static_cast<ZQX3DHudIconItem*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iTexU, 0); // no "tex": the rectangle is not read ...
    EXPECT_EQ(icon->iFilter, 0);
    EXPECT_EQ(h.Eval("Object.keys(d).join()"), "\"\""); // ... but its keys go
    // Colour channels left out count as 255, so color_a 128 (0x80) alone gives 0x80FFFFFF.
    EXPECT_EQ(icon->dwColor, 0x80FFFFFFu);
    EXPECT_EQ(icon->iW, 64 * kOne);
    EXPECT_EQ(icon->iBlockTouch, 1);
    icon->Release();
    icon = Icon("{type:'icon', tex:'res://a.png', tex_u:0.5, tex_h:0.25}");
    EXPECT_EQ(icon->dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(icon->iTexU, kOne / 2);
    EXPECT_EQ(icon->iTexH, kOne / 4);
    icon->Release();
}

// The wanted corner is relative to the item's position, in whole units; the test multiplies it by
// kOne to compare with the 16.16 vertices.
struct AnchorCase {
    const char* name;
    int anchorH, anchorV;
    int x0, y0; // HUD units
};

class HudIconAnchor : public HudIcon, public testing::WithParamInterface<AnchorCase> {};

TEST_P(HudIconAnchor, TheRectangleStartsWhereItsAnchorsSay) {
    const AnchorCase& c = GetParam();
    ZQX3DHudIconItem* icon = Icon("{type:'icon', tex:'res://a.png', tex_u:0.5, tex_v:0.25, tex_w:0.5, tex_h:0.75,"
                                  " w:64, h:20, color_r:10, color_g:20, color_b:30, color_a:255, anchor_h:" +
                                  std::to_string(c.anchorH) + ", anchor_v:" + std::to_string(c.anchorV) + "}");
    ASSERT_TRUE(Loaded(icon));
    const ZQXGLDraw d = Draw(icon);
    EXPECT_EQ(d.iMode, GLenum(GL_TRIANGLE_FAN));
    // For "Centre" the 64 x 20 box runs from -32 to 32 across and from -10 to 10 down. The texture
    // rectangle in the description must not change these corners.
    const int x0 = c.x0 * kOne, y0 = c.y0 * kOne, x1 = x0 + 64 * kOne, y1 = y0 + 20 * kOne;
    EXPECT_EQ(d.iVertices, (std::vector<GLfixed>{x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0}));
    EXPECT_EQ(d.iTexture, icon->lpTexture->iTexID);
    EXPECT_EQ(d.iColor[0], 10 << 8);
    EXPECT_EQ(d.iColor[1], 20 << 8);
    EXPECT_EQ(d.iColor[2], 30 << 8);
    // Alpha is widened differently from the colours: 255 << 8 with the low byte filled is 65535,
    // where a colour of 255 would stop at 65280.
    EXPECT_EQ(d.iColor[3], 65535);
    icon->Release();
}

const AnchorCase kAnchors[] = {
    {"TopLeft", 0, 0, 0, 0},
    {"Centre", 1, 1, -32, -10},
    {"BottomRight", 2, 2, -64, -20},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Anchors, HudIconAnchor, testing::ValuesIn(kAnchors),
                         [](const testing::TestParamInfo<AnchorCase>& i) { return std::string(i.param.name); });

TEST_F(HudIcon, HalfAlphaTimesTheLayerAlphaAndNothingWithoutTexture) {
    ZQX3DHudIconItem* icon = Icon("{type:'icon', w:8, h:8, color_a:128}");
    {
        // The inner scope ends this recorder before the texture is loaded, which runs whole
        // frames.
        ZQXGLRecorder rec;
        icon->Render();
        EXPECT_TRUE(rec.Draws().empty());
    }
    icon->SetTexURL(ZQXString("res://a.png"));
    ASSERT_TRUE(Loaded(icon));
    ZQXGLRecorder rec;
    layer->lp3DEnv->iHudAlpha = kOne / 2;
    icon->Render();
    ASSERT_EQ(rec.Draws().size(), 1u);
    // 128 widens to 128 * 256 + 255 = 33023, and half of that rounds down to 16511. The layer's
    // factor touches alpha alone; red below stays at full strength.
    EXPECT_EQ(rec.Draws()[0].iColor[3], (128 * 256 + 255) / 2);
    EXPECT_EQ(rec.Draws()[0].iColor[0], 255 << 8);
    icon->Release();
}

// A scene node standing at the origin.
class OriginNode : public ZQX3DNode {
public:
    explicit OriginNode(ZQX3DEnv* env) : ZQX3DNode(env) {}
    // A fixed answer makes the icon's distance depend on the camera alone, which the test below
    // puts 4 units away.
    int GetWorldPos(ZQXFXVECTOR& out) override {
        out = {0, 0, 0};
        return 0;
    }
};

TEST_F(HudIcon, AnAnchoredIconScalesWithDistanceWithinItsBounds) {
    ZQX3DCamera* cam = layer->GetCamera();
    ASSERT_NE(cam, nullptr);
    cam->SetPerspective(102943, kOne, 100 * kOne);
    cam->PlaceAtAndViewAt({0, 0, 4 * kOne}, {0, 0, 0}, {0, kOne, 0});
    struct Case {
        const char* desc;
        int want; // drawn width, 16.16; 0: the scaled width
    };
    // The first width is free to follow the distance, the second is cut to the upper bound of
    // 1024, and the third is raised to its own min_w.
    const Case cases[] = {{"w:64, h:64", 0}, {"w:100000, h:64", 1024 * kOne}, {"w:1, h:1, min_w:16, min_h:16", 16 * kOne}};
    for (const Case& c : cases) {
        ZQX3DHudIconItem* icon = Icon(std::string("{type:'icon', tex:'res://a.png', ") + c.desc + "}");
        ASSERT_TRUE(Loaded(icon));
        auto* node = new OriginNode(layer->lp3DEnv);
        icon->SetAnchorNode(node, ZQXFXVECTOR{0, 0, 0});
        // The test gives up its reference before drawing, so from here the node lives by the
        // icon's hold on it.
        node->Release();
        const ZQXGLDraw d = Draw(icon);
        ASSERT_EQ(d.iVertices.size(), 12u);
        // iPrjDepth is read after the draw, which works it out from the anchor node and the
        // camera.
        ASSERT_GT(icon->iPrjDepth, 0);
        // The product needs 64 bits: a width of 64 is 4194304 in 16.16, and a factor of just 512
        // raw (1/128) already takes it to 2^31.
        const int scaled = int((int64_t(icon->iPrjDepth) * icon->iW) >> 16);
        EXPECT_EQ(d.iVertices[3] - d.iVertices[0], c.want ? c.want : scaled) << c.desc;
        EXPECT_NE(scaled, icon->iW) << "the depth factor scales";
        icon->Release();
    }
}

TEST_F(HudIcon, PenBoundsAreInclusiveAndBlockingTakesPassOneOnly) {
    ZQX3DHudIconItem* icon = Icon("{type:'icon', pos:[10, 10, 0], w:20, h:10, block_touch:1}");
    ZQXFXVECTOR p;
    // The position comes back relative to the box's corner: 30 - 10 = 20 and 20 - 10 = 10. No
    // texture is needed for this.
    EXPECT_TRUE(icon->GetPenPos(30, 20, p)); // the right and bottom edges
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 10);
    EXPECT_FALSE(icon->GetPenPos(31, 20, p));
    EXPECT_FALSE(icon->GetPenPos(9, 15, p));
    EXPECT_EQ(icon->OnTouchEvent(0, 30, 20, 0, 1), 1);
    EXPECT_EQ(icon->OnTouchEvent(0, 30, 20, 0, 0), 0);
    EXPECT_EQ(icon->OnTouchEvent(0, 50, 50, 0, 1), 0);
    // With 2 the icon takes a pass-one touch outside its box too; pass 0 is still let through.
    icon->iBlockTouch = 2;
    EXPECT_EQ(icon->OnTouchEvent(0, 150, 90, 0, 1), 1);
    EXPECT_EQ(icon->OnTouchEvent(0, 150, 90, 0, 0), 0);
    icon->iAnchorH = 1; // centred: x from -10 to 10 around 10
    EXPECT_TRUE(icon->GetPenPos(0, 12, p));
    // Measured from the box's left edge, not from the anchor: the edge is at 10 - 10 = 0, so a pen
    // at 0 gives 0.
    EXPECT_EQ(p.x, 0);
    icon->Release();
}

TEST_F(HudIcon, TheScriptClassSetsColoursSizesTexturesAndUVAdjusters) {
    // The blanks in the expected text are calls that give nothing: inserting before an adjuster of
    // another icon, and adding an unknown type. Type names match in any case ('SCALE'), and
    // removing the other icon's adjuster leaves this list alone.
    EXPECT_EQ(h.Eval("var I = L.addHudItem({type:'icon', w:10}); var c = [];"
                     "I.setColor([1, 2, 3, 4]); I.getColor(c);"
                     "I.setW(2.5); I.setH(3); I.setTexURL('res://a.png'); var uv = [];"
                     "I.setTexUV([0.5, 0, 1, 0.25]); I.getTexUV(uv);"
                     "var a = I.addUVAdTMLast('move'), b = I.addUVAdTMFirst('SCALE');"
                     "var other = L.addHudItem({type:'icon'}).addUVAdTMLast('move'); I.removeUVAdTM(other);"
                     "[c.join(), I.getW(), I.getH(), I.getTexURL(), uv.join(), I.getFirstUVAdTM() === b,"
                     " I.insertUVAdTM('rotate', other), I.addUVAdTMLast('nope'), typeof I.setColor,"
                     " typeof I.fadeIn].join(' ')"),
              "\"1,2,3,4 2.5 3 res://a.png 0.5,0,1,0.25 true   function function\"");
    // With b gone from the front, a moves up, which also shows that the refused insert and add
    // left nothing in the list.
    EXPECT_EQ(h.Eval("I.removeUVAdTM(b); I.getFirstUVAdTM() === a"), "true");
}

} // namespace

namespace {

// Move adjusters of the icon's place and of its picture that remove
// themselves in their own "onAniDone" while the icon draws: each is held
// until the draw has read its matrix.
TEST_F(HudIcon, AdjustersMayRemoveThemselvesWhileTheIconDraws) {
    ZQX3DHudIconItem* icon = Icon("{type:'icon', tex:'res://a.png', w:10, h:10}");
    ASSERT_TRUE(Loaded(icon));
    EXPECT_EQ(EvalOn(icon, "var log = [], I = it;"
                           "function once(m, remove) {"
                           "  m.onAniDone = function () { remove(m); log.push(m.getNext()); m = null; };"
                           "  m.startAni(3, [1, 1, 1], 1);"
                           "}"
                           "once(it.addAdTMLast('move'), function (m) { I.removeAdTM(m); });"
                           "once(it.addUVAdTMLast('move'), function (m) { I.removeUVAdTM(m); }); 0"),
              "0");
    // Each round runs a frame and then draws directly, enough for both animations to end.
    for (int i = 0; i < 4; ++i) {
        h.Step();
        Draw(icon);
    }
    // A count of 2 means each callback ran once, and the two blanks are the emptied lists.
    EXPECT_EQ(EvalOn(icon, "[log.length, I.getFirstAdTM(), I.getFirstUVAdTM()].join()"), "\"2,,\"");
    icon->Release();
}

} // namespace
