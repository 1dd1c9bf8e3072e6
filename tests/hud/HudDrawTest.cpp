// HUD item animation and drawing: fades and their handlers, plain
// animations, the alpha and size a fade applies, flash timing on the
// engine clock, anchoring to a scene node with its on-screen reports, and
// the transform adjuster chain. GL calls are recorded, not drawn.
#include "FixedOne.h"
#include "HudFixture.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXDate.h"

namespace {

// A scene node standing wherever the test puts it.
class SpotNode : public ZQX3DNode {
public:
    ZQXFXVECTOR at = {0, 0, 0};
    explicit SpotNode(ZQX3DEnv* env) : ZQX3DNode(env) {}
    int GetWorldPos(ZQXFXVECTOR& out) override {
        out = at;
        return 0;
    }
};

class HudDraw : public HudFixture {
protected:
    // A white box of 10 x 10 with its face alpha a, whose handlers log to
    // the script array `log`.
    ZQX3DHudShapeItem* Box(const std::string& extra = "") {
        h.Eval("var log = [];");
        return Shape("{type:'shape', w:10, h:10, face_r:255, face_g:255, face_b:255, face_a:255" + extra +
                     ", onFadeDone:function (d) { log.push('fade ' + d); },"
                     " onAniDone:function (d) { log.push('ani ' + d); },"
                     " onHUDEvent:function (c) { log.push('hud ' + c); }}");
    }
    // The face alpha the box drew with in one render.
    int DrawnAlpha(ZQX3DHudItem* item) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = kOne;
        item->Render();
        return rec.Draws().empty() ? -1 : rec.Draws()[0].iColor[3];
    }
};

TEST_F(HudDraw, FadeInShowsTheItemAtItsFadedStateAndReachesItsShownStateInItsFrames) {
    ZQX3DHudShapeItem* item = Box(", pos:[10, 20, 0], fade:1, fade_pos:[0, 120, 0], fade_size:0.5, fade_alpha:0, display:0");
    ASSERT_NE(item, nullptr);
    item->FadeIn(10, 0);
    EXPECT_EQ(item->iDisplay, 1);
    EXPECT_EQ(item->iPos.y, 120 * kOne);
    EXPECT_EQ(item->iSize, kOne / 2);
    EXPECT_EQ(item->iAlpha, 0);
    for (int i = 0; i < 9; ++i)
        item->Update();
    EXPECT_EQ(h.Eval("log"), "[]");
    EXPECT_EQ(item->iPos.y, 120 * kOne - int((int64_t(100 * kOne) * 58982) >> 16)); // 9/10 of the way
    item->Update();
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\"]");
    EXPECT_EQ(item->iPos.x, 10 * kOne);
    EXPECT_EQ(item->iPos.y, 20 * kOne);
    EXPECT_EQ(item->iSize, kOne);
    EXPECT_EQ(item->iAlpha, kOne);
    item->Update();
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\"]"); // once

    item->FadeOut(4, 0);
    for (int i = 0; i < 4; ++i)
        item->Update();
    EXPECT_EQ(item->iDisplay, 0);
    EXPECT_EQ(item->iPos.y, 120 * kOne);
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\", \"fade 0\"]");
    item->Release();
}

TEST_F(HudDraw, APlainAnimationNeverInterruptsAFadeButRestartsAPlainOne) {
    ZQX3DHudShapeItem* item = Box(", fade:1, fade_pos:[0, 100, 0]");
    item->FadeOut(10, 0);
    item->Update();
    item->StartAniEx_JS(ZQXFXVECTOR{50 * kOne, 0, 0}, kOne, kOne, 2, 0);
    EXPECT_EQ(item->iKind, 2);
    EXPECT_EQ(item->iTgtPos.x, 0); // the fade keeps its own targets
    EXPECT_EQ(item->iTgtPos.y, 100 * kOne);
    EXPECT_EQ(item->iFrames, 10);
    item->FadeIn(1, 0);
    item->Update();
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\"]");

    item->StartAniEx_JS(ZQXFXVECTOR{40 * kOne, 0, 0}, kOne, kOne, 4, 0);
    item->Update();
    EXPECT_EQ(item->iPos.x, 10 * kOne);
    item->StartAni_JS(2, 0); // from where it stands now
    EXPECT_EQ(item->iStartPos.x, 10 * kOne);
    item->Update();
    item->Update();
    EXPECT_EQ(item->iPos.x, 40 * kOne);
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\", \"ani 1\"]");

    // Factor mode: nothing sets the factor, so it ends on its first step.
    item->StartAni(5, 3, 0);
    item->Update();
    EXPECT_EQ(item->iAnimating, 0);
    EXPECT_EQ(h.Eval("log"), "[\"fade 1\", \"ani 1\", \"ani 1\"]");
    item->Release();
}

// Positions a whole 16.16 range apart: the way between them needs 33 bits.
TEST_F(HudDraw, AnimationsAcrossTheWholeRangeDoNotOverflow) {
    ZQX3DHudShapeItem* item = Box(", pos:[-30000, 0, 0], fade:1, fade_pos:[30000, 0, 0]");
    item->FadeOut(2, 0);
    item->Update();
    EXPECT_EQ(item->iPos.x, 0);
    item->Update();
    EXPECT_EQ(item->iPos.x, 30000 * kOne);
    item->Release();
}

TEST_F(HudDraw, AFadeAppliesAlphaAndSizeWhenDrawingAndOnlyThen) {
    ZQX3DHudShapeItem* item = Box(", pos:[3, 4, 0]");
    item->iAlpha = kOne / 2;
    item->iSize = 2 * kOne;
    ZQXGLRecorder rec;
    item->Render();
    EXPECT_TRUE(rec.Named("glScalex").empty());
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].iColor[3], 65535);
    EXPECT_EQ(rec.Draws()[0].iModelView[12], 3 * kOne);

    item->iFade = 1;
    rec.Clear();
    item->Render();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].iColor[3], 32767);
    EXPECT_EQ(rec.Draws()[0].iModelView[0], 2 * kOne);
    EXPECT_EQ(rec.Draws()[0].iModelView[10], kOne);
    EXPECT_EQ(layer->lp3DEnv->iHudAlpha, kOne); // restored after the item
    item->Release();
}

TEST_F(HudDraw, ABlinkDimsTheSecondHalfOfEachSecondAndAPulseSweeps) {
    ZQX3DHudShapeItem* item = Box(", flash:1, flash_alpha:0.25");
    struct At {
        int64_t ms;
        int alpha;
    };
    for (const At& at : {At{10240, 65535}, At{10240 + 512, 65535}, At{10240 + 513, 16383}, At{10240 + 1023, 16383},
                         At{10240 + 1024, 65535}}) {
        ZQXScopedClock clock(at.ms);
        EXPECT_EQ(DrawnAlpha(item), at.alpha) << at.ms;
    }
    item->SetFlash(2, kOne / 4);
    for (const At& at : {At{10240, 65535}, At{10240 + 256, 40959}, At{10240 + 512, 16383}, At{10240 + 768, 40959}}) {
        ZQXScopedClock clock(at.ms);
        EXPECT_EQ(DrawnAlpha(item), at.alpha) << at.ms;
    }
    item->SetFlash(0, kOne / 4);
    EXPECT_EQ(item->IsFlash(), 0);
    item->Release();
}

class HudAnchor : public HudDraw {
protected:
    SpotNode* node = nullptr;
    ZQX3DHudShapeItem* item = nullptr;

    void SetUp() override {
        HudDraw::SetUp();
        // 90 degrees from 4.0 away: the origin lands at the layer's centre.
        ZQX3DCamera* cam = layer->GetCamera();
        ASSERT_NE(cam, nullptr);
        cam->SetPerspective(102943, kOne, 100 * kOne);
        cam->PlaceAtAndViewAt({0, 0, 4 * kOne}, {0, 0, 0}, {0, kOne, 0});
        node = new SpotNode(layer->lp3DEnv);
        item = Box(", callbacks:1");
        item->SetAnchorNode(node, ZQXFXVECTOR{0, 0, 0});
        node->Release(); // the item holds it
    }
    void TearDown() override {
        if (item) item->Release();
        HudDraw::TearDown();
    }
    void Frame() {
        ZQXGLRecorder rec;
        item->Update();
        item->Render();
        translate = rec.Named("glTranslatex");
    }
    std::vector<ZQXGLCall> translate;
};

TEST_F(HudAnchor, AnAnchoredItemFollowsItsNodeAndReportsLeavingAndComingBackOnce) {
    EXPECT_EQ(node->iRefCount, 1);
    Frame();
    ASSERT_EQ(translate.size(), 1u);
    EXPECT_EQ(translate[0].iArgs[0], 100 * kOne); // the layer's centre
    EXPECT_EQ(translate[0].iArgs[1], 50 * kOne);
    EXPECT_EQ(h.Eval("log"), "[]"); // the first placement reports nothing
    node->at = {100 * kOne, 0, 0};
    Frame();
    Frame();
    node->at = {0, 0, 0};
    Frame();
    Frame();
    EXPECT_EQ(h.Eval("log"), "[\"hud 0\", \"hud 1\"]");
    // Behind the camera: skipped, nothing drawn, nothing reported.
    node->at = {0, 0, 8 * kOne};
    Frame();
    EXPECT_TRUE(translate.empty());
    EXPECT_EQ(h.Eval("log"), "[\"hud 0\", \"hud 1\"]");
    // A moved item starts unplaced again.
    node->at = {100 * kOne, 0, 0};
    item->SetPos(ZQXFXVECTOR{kOne, 0, 0});
    Frame();
    EXPECT_EQ(h.Eval("log"), "[\"hud 0\", \"hud 1\"]");
}

TEST_F(HudAnchor, ALinearAnimationHoldsBackReportsUntilItEnds) {
    Frame();
    item->StartAniEx_JS(ZQXFXVECTOR{0, kOne, 0}, kOne, kOne, 3, 0);
    node->at = {100 * kOne, 0, 0};
    Frame();
    Frame();
    EXPECT_EQ(h.Eval("log"), "[]");
    Frame(); // the last step still moves the item
    Frame();
    EXPECT_EQ(h.Eval("log"), "[\"ani 1\", \"hud 0\"]");
}

TEST_F(HudAnchor, AViewRangeSkipsFartherNodesAndScriptsSetTheAnchor) {
    item->iViewRange = int((int64_t(1) << 32) / (2 * kOne)); // 2.0 away at most
    Frame();
    EXPECT_TRUE(translate.empty()); // 4.0 away
    item->iViewRange = 0;
    EXPECT_EQ(EvalOn(item, "var n = ZQX3DNode.createByCSS({}); it.setAnchorNode(n, [0, 0, 0]); n.release();"
                           "[it.getAnchorNode() === n, typeof it.getAnchorNode().appendChild]"),
              "[true, \"function\"]");
    EXPECT_NE(item->GetAnchorNode(), node);
    EXPECT_EQ(EvalOn(item, "it.setAnchorNode({}, [0, 0, 0]); it.getAnchorNode()"), "null");
    item->Release();
    item = nullptr;
}

TEST_F(HudDraw, AdjustersAreMadeByKindNameAndOnlyThisChainIsEdited) {
    ZQX3DHudShapeItem* a = Box();
    ZQX3DHudShapeItem* b = Box();
    ZQX3DTMAdjuster* move = a->AddAdTMLast(ZQXString("MOVE"));
    ASSERT_NE(move, nullptr);
    EXPECT_NE(dynamic_cast<ZQX3DTMMover*>(move), nullptr);
    EXPECT_EQ(a->AddAdTMLast(ZQXString("spin")), nullptr);
    ZQX3DTMAdjuster* tm = a->AddAdTMFirst(ZQXString("Tm"));
    ZQX3DTMAdjuster* other = b->AddAdTMLast(ZQXString("scale"));
    EXPECT_EQ(a->GetFirstAdTM(), tm);
    EXPECT_EQ(a->InsertAdTM(ZQXString("rotate"), other), nullptr); // another item's
    EXPECT_EQ(a->InsertAdTM(ZQXString("rotate"), nullptr), nullptr);
    ZQX3DTMAdjuster* rot = a->InsertAdTM(ZQXString("rotate"), move);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(tm->GetNext(), rot);
    EXPECT_EQ(rot->GetNext(), move);
    a->RemoveAdTM(other); // not in a's chain: b's stays whole
    EXPECT_EQ(b->GetFirstAdTM(), other);
    EXPECT_EQ(other->iRefCount, 1);

    ZQXFXMATRIX shift = ZQX3DMath::IdentityMatrix();
    shift.m[12] = 7 * kOne;
    tm->SetTM(shift);
    ZQXGLRecorder rec;
    a->Render();
    EXPECT_EQ(rec.Named("glMultMatrixx").size(), 3u);
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].iModelView[12], 7 * kOne);

    EXPECT_EQ(EvalOn(a, "var f = it.getFirstAdTM(); it.removeAdTM(f); var g = it.getFirstAdTM();"
                        "[typeof f.setTM, g !== f, it.addAdTMLast('nothing'), typeof it.insertAdTM('tm', g)]"),
              "[\"function\", true, null, \"object\"]");
    a->Release();
    b->Release();
}

// A handler that removes its own item during the layer's HUD pass: the
// layer and the father hold the item until its update and render are done.
TEST_F(HudDraw, FadeHandlersMayRemoveTheirItemsDuringTheLayersPaint) {
    h.Eval("var gone = [];"
           "var top = L.addHudItem({type:'shape', id:'top', fade:1, w:5, h:5, face_a:255,"
           "  onFadeDone:function (d) { gone.push(this.getId()); L.removeHudItem(this); },"
           "  items:[{type:'shape', id:'kid', fade:1,"
           "          onFadeDone:function (d) { gone.push(this.getId()); this.getFather().removeChild(this); }},"
           "         {type:'shape', id:'next'}]});"
           "top.getItemById('kid').fadeOut(1, 0); top.fadeOut(1, 0);");
    ZQXGLRecorder rec;
    PaintHud(rec);
    EXPECT_EQ(h.Eval("gone"), "[\"top\", \"kid\"]");
    EXPECT_EQ(layer->lpHudHead, nullptr);
    PaintHud(rec);
    EXPECT_TRUE(rec.Draws().empty());
}

} // namespace
