// The terrain's marks and fog: identifiers handed out by the pool, removal
// and reuse, refused adds, the quads a mark lays on the height grid, the
// mark pass with its flashes, the fog's GL state, and the mark methods of
// "ZQXGridGround" on a terrain made by the ground factory.
#include <GLES/gl.h>

#include <vector>

#include "GameFixture.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXGroundFactory.h"

namespace {

// A 3D layer as far as marks see it: its step counter.
class StepLayer : public ZQX3DLayerHost {
public:
    int steps = 0;
    void Space2View(ZQXFXVECTOR&) override {}
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
    int GetStepCount() override { return steps; }
};

class TerrainMarkTest : public GameFixture {
protected:
    ZQXGroundFactory factory;
    ZQXGround* ground = nullptr;
    ZQX3DTex* tex = nullptr;
    StepLayer layer;

    void SetUp() override {
        GameFixture::SetUp();
        tex = ZQX3DTex::Create();
    }
    void TearDown() override {
        if (ground) ground->Release();
        tex->Release();
        GameFixture::TearDown();
    }
    // A terrain made from desc by the factory, as levels make it.
    ZQX3DQPatch* Make(const std::string& desc) {
        JS::RootedObject d(CX(), Obj(desc));
        EXPECT_EQ(0, factory.Create(CX(), d, env.get(), &layer, ground));
        return dynamic_cast<ZQX3DQPatch*>(ground);
    }
    // A 16 x 16 flat map of cell size 1.0, full detail within 4 cells of
    // the hot cell (0, 0), with one mark kind whose texture has arrived.
    ZQX3DQPatch* Terrain(const std::string& extra = "") {
        ZQX3DQPatch* p =
            Make("{type: 'map', raw_size: 1, h_factor: 1, view_min: 4, view_max: 8, view_clip: 20, "
                 "test: 1, raw_w: 16, raw_h: 16" +
                 extra + "}");
        EXPECT_NE(nullptr, p);
        EXPECT_EQ(0, p->AddMarkType(ZQXString(""), 0));
        p->iMarkTypes[0]->lpTex = tex;
        return p;
    }
    int Quads(ZQX3DQPatch* p, ZQXGroundMark* m) {
        ZQX3DQTerrainRData* rd = p->lpRData;
        rd->iMarkVertices.iArrayNum = rd->iMarkColors.iArrayNum = rd->iMarkUVs.iArrayNum = 0;
        rd->iMarkIndices.iArrayNum = 0;
        p->RenderMark(m);
        EXPECT_EQ(rd->iMarkIndices.Num(), rd->iMarkVertices.Num() / 4 * 6);
        return rd->iMarkVertices.Num() / 4;
    }
};

TEST_F(TerrainMarkTest, IdentifiersRunDownFromTwentyNineThenThePoolGrowsToSeventyFive) {
    ZQX3DQPatch* p = Terrain();
    std::vector<int> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(p->AddMark_JS(0, {0, 0, 0}, kOne));
    EXPECT_EQ(29, ids.front());
    EXPECT_EQ(0, ids.back());
    EXPECT_EQ(74, p->AddMark_JS(0, {0, 0, 0}, kOne));
    EXPECT_EQ(75, p->iMarks.iAllItems.Num());
    for (int i = 30; i < 75; ++i)
        EXPECT_EQ(i, p->iMarks.iAllItems[i]->iID);
    EXPECT_EQ(31, p->iMarks.iUsedNum);
    EXPECT_EQ(73, p->AddMark_JS(0, {0, 0, 0}, kOne));
}

TEST_F(TerrainMarkTest, ARemovedIdentifierReturnsAfterEveryOtherFreeRecord) {
    ZQX3DQPatch* p = Terrain();
    for (int i = 0; i < 27; ++i)
        p->AddMark_JS(0, {0, 0, 0}, kOne); // 29 .. 3 taken; 2, 1, 0 free
    EXPECT_EQ(0, p->RemoveMark_JS(3));
    EXPECT_EQ(0, p->RemoveMark_JS(5));
    EXPECT_EQ(0, p->RemoveMark_JS(5)); // already free: nothing changes
    EXPECT_EQ(25, p->iMarks.iUsedNum);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(p->AddMark_JS(0, {0, 0, 0}, kOne));
    EXPECT_EQ((std::vector<int>{2, 1, 0, 3, 5}), ids);
    // The kind's list holds each live mark once.
    int listed = 0;
    for (auto* m = p->iMarkTypes[0]->iKindMarks.lpHead; m; m = static_cast<ZQXGroundMarkLink*>(m->lpNext))
        ++listed;
    EXPECT_EQ(30, listed);
}

TEST_F(TerrainMarkTest, RefusedAddsTakeNoRecord) {
    ZQX3DQPatch* p = Terrain();
    EXPECT_EQ(-1, p->AddMark_JS(1, {0, 0, 0}, kOne)); // no such kind
    EXPECT_EQ(-1, p->AddMark_JS(-1, {0, 0, 0}, kOne));
    EXPECT_EQ(-1, p->AddMarkByNode_JS(0, nullptr, kOne));
    EXPECT_EQ(-1, p->RemoveMark(nullptr));
    ZQXGroundMark stranger;
    EXPECT_EQ(-1, p->RemoveMark(&stranger)); // not one of this terrain's
    p->iMarkOn = 0;
    EXPECT_EQ(-1, p->AddMark_JS(0, {0, 0, 0}, kOne));
    EXPECT_EQ(0, p->iMarks.iUsedNum);
    EXPECT_EQ(nullptr, p->GetMark(30));
    EXPECT_NE(nullptr, p->GetMark(29)); // free records are found too
}

TEST_F(TerrainMarkTest, AReusedRecordStartsWhiteWithoutFlashFollowingItsNode) {
    ZQX3DQPatch* p = Terrain();
    const int id = p->AddMark_JS(0, {0, 0, 0}, kOne);
    ZQXGroundMark* m = p->GetMark(id);
    m->iFlashPeriod = 8;
    m->dwColor = 0x80112233u;
    p->RemoveMark(m);
    for (int i = 0; i < 29; ++i)
        p->AddMark_JS(0, {0, 0, 0}, kOne);
    ZQX3DNode* node = Node({3 * kOne, 4 * kOne, 5 * kOne});
    ASSERT_EQ(id, p->AddMarkByNode_JS(0, node, 2 * kOne));
    EXPECT_EQ(0, m->iFlashPeriod);
    EXPECT_EQ(0xFFFFFFFFu, m->dwColor);
    EXPECT_EQ(node, m->lpPosNode);
    EXPECT_EQ(3 * kOne, m->iPos.x);
    EXPECT_EQ(2, node->iRefCount);
    p->RemoveMark(m);
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
}

TEST_F(TerrainMarkTest, AHalfCellMarkAtACellCornerLaysFourQuads) {
    ZQX3DQPatch* p = Terrain();
    p->lpHeights[2 * 16 + 2] = 9;
    const int id = p->AddMark_JS(0, {2 * kOne, 2 * kOne, 0}, kOne / 2);
    ASSERT_EQ(4, Quads(p, p->GetMark(id)));
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    // The quad of cell (1, 1) ends at the raised corner (2, 2); the texture
    // spans the mark's square only: its corner (1.75, 1.75) is u = 0.
    EXPECT_EQ(9 * kOne, rd.iMarkVertices[2].z);
    EXPECT_EQ(kOne, rd.iMarkVertices[0].x);
    EXPECT_EQ(-kOne * 3 / 2, rd.iMarkUVs[0]); // (1 - 2) / 0.5 + 0.5
    EXPECT_EQ(kOne / 2, rd.iMarkUVs[4]);      // corner (2, 2): the middle
    EXPECT_EQ(0xFFFFFFFFu, rd.iMarkColors[0]);
}

TEST_F(TerrainMarkTest, MarksOutsideTheFullDetailZoneOrTooSmallAreNotDrawn) {
    ZQX3DQPatch* p = Terrain();
    EXPECT_EQ(0, Quads(p, p->GetMark(p->AddMark_JS(0, {6 * kOne, 6 * kOne, 0}, kOne / 2))));
    EXPECT_EQ(4, Quads(p, p->GetMark(p->AddMark_JS(0, {2 * kOne, 2 * kOne, 0}, kOne / 2))));
    EXPECT_EQ(0, Quads(p, p->GetMark(p->AddMark_JS(0, {kOne, kOne, 0}, 100))));
}

TEST_F(TerrainMarkTest, AFlashFollowsTheLayersStepsAndASizeOfZeroSkipsTheFrame) {
    ZQX3DQPatch* p = Terrain();
    env->lpCurLayer = &layer;
    ZQXGroundMark* m = p->GetMark(p->AddMark_JS(0, {kOne / 2, kOne / 2, 0}, kOne / 4));
    m->iFlashPeriod = 4;
    m->iFlashSize = 3 * kOne;
    m->iFlashAlpha = -kOne / 2;
    layer.steps = 0; // start of the period: the mark's own size
    EXPECT_EQ(1, Quads(p, m));
    EXPECT_EQ(0x7Fu, p->lpRData->iMarkColors[0] >> 24); // alpha halved whatever the phase
    layer.steps = 6; // middle of the period: the flash size, 3 cells and more
    EXPECT_GE(Quads(p, m), 9);
    m->iFlashSize = 0;
    EXPECT_EQ(0, Quads(p, m)); // shrunk to nothing: not drawn, no division by zero
    m->iFlashPeriod = 5000;    // clamped: still drawn or skipped, never stuck
    layer.steps = 512;
    EXPECT_EQ(0, Quads(p, m));
    env->lpCurLayer = nullptr;
}

TEST_F(TerrainMarkTest, TheMarkPassUpdatesEndsAndDrawsInOneCall) {
    ZQX3DQPatch* p = Terrain();
    ZQXGroundMark* ending = p->GetMark(p->AddMark_JS(0, {kOne, kOne, 0}, kOne / 4));
    ending->SetLife(1, 0);
    ending->iTime = 1; // its life is over at the next update
    ZQXGroundMark* tiny = p->GetMark(p->AddMark_JS(0, {kOne, kOne, 0}, 100));
    ZQXGroundMark* live = p->GetMark(p->AddMark_JS(0, {kOne / 2, kOne / 2, 0}, kOne / 4));
    ZQXGLRecorder rec;
    p->iMarkTypes[0]->Render();
    EXPECT_EQ(2, p->iMarks.iUsedNum); // the ended one went back to the pool
    EXPECT_EQ(0, tiny->iFlashCount);  // neither updated nor drawn
    EXPECT_EQ(1, live->iFlashCount);
    const auto draws = rec.Named("glDrawElements");
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(6, draws[0].iArgs[1]);
    // A kind whose texture has not arrived leaves its marks waiting.
    p->iMarkTypes[0]->lpTex = nullptr;
    rec.Clear();
    p->iMarkTypes[0]->Render();
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
    EXPECT_EQ(1, live->iFlashCount);
}

TEST_F(TerrainMarkTest, FogColourGoesToGLAsFractionsOfTwoHundredFiftySix) {
    ZQX3DQPatch* p = Terrain(", fog: {r: 255, g: 128, b: 0, range_min: 5, range_max: 30}");
    ZQXGLRecorder rec;
    p->BeginScene();
    p->EndScene();
    EXPECT_EQ(rec.Text(), "glEnable(" + std::to_string(GL_FOG) + ")\nglFogx(" + std::to_string(GL_FOG_MODE) +
                              ", " + std::to_string(GL_LINEAR) + ")\nglFogx(" + std::to_string(GL_FOG_START) +
                              ", " + std::to_string(5 * kOne) + ")\nglFogx(" + std::to_string(GL_FOG_END) +
                              ", " + std::to_string(30 * kOne) + ")\nglFogxv(" +
                              std::to_string(GL_FOG_COLOR) + ", 65280, 32768, 0, 0)\nglDisable(" +
                              std::to_string(GL_FOG) + ")\n");
}

TEST_F(TerrainMarkTest, WithoutFogNoFogIsDrawnEvenAfterSetFogRange) {
    ZQX3DQPatch* p = Terrain();
    EXPECT_EQ("0", EvalWith(p->GetJSObject(1), "it.setFogRange(3, 9)"));
    EXPECT_EQ(3 * kOne, p->iFogMin);
    ZQXGLRecorder rec;
    p->BeginScene();
    p->EndScene();
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(TerrainMarkTest, ScriptsDeclareKindsAddFindAndRemoveMarks) {
    ZQX3DQPatch* p = Terrain();
    JSObject* obj = p->GetJSObject(1);
    EXPECT_EQ("1", EvalWith(obj, "it.addMarkType('res://app/mark.png', 1)"));
    EXPECT_EQ(1, p->iMarkTypes[1]->iAdditive);
    EXPECT_EQ("res://app/mark.png", Utf8(p->iMarkTypes[1]->sTexURL));
    EXPECT_EQ("29", EvalWith(obj, "it.addMark(1, [2, 3, 0], 0.5)"));
    EXPECT_EQ(2 * kOne, p->GetMark(29)->iPos.x);
    EXPECT_EQ(kOne / 2, p->GetMark(29)->iSize);
    EXPECT_EQ("-1", EvalWith(obj, "it.addMark(7, [2, 3, 0], 0.5)"));
    EXPECT_EQ("-1", EvalWith(obj, "it.addMarkByNode(0, null, 1)"));
    EXPECT_EQ("-1", EvalWith(obj, "it.addMarkByNode(0, {}, 1)"));
    EXPECT_EQ("-1", EvalWith(obj, "it.addMarkByNode(0, it, 1)")); // a ground is no node
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(29) === it.getMark(29) && it.getMark(29) !== null"));
    // Every record of the store answers, free ones too; only identifiers
    // outside it answer null.
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(0) !== null && it.getMark(28) !== null"));
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(30) === null && it.getMark(75) === null && it.getMark(-1) === null"));
    EXPECT_EQ("0", EvalWith(obj, "it.removeMark(29)"));
    EXPECT_EQ(0, p->iMarks.iUsedNum);
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(29) !== null"));
    EXPECT_EQ("0", EvalWith(obj, "it.removeMark('x')")); // no such record: nothing happens
}

TEST_F(TerrainMarkTest, FreeingTheTerrainReturnsLiveMarksBeforeItsKindsGo) {
    ZQX3DQPatch* p = Terrain();
    ZQX3DNode* node = Node({0, 0, 0});
    p->AddMarkByNode_JS(0, node, kOne);
    p->AddMark_JS(0, {0, 0, 0}, kOne);
    p->Free();
    EXPECT_EQ(0, p->iMarks.iUsedNum);
    EXPECT_EQ(0, p->iMarkTypes.Num());
    EXPECT_EQ(1, node->iRefCount);
    EXPECT_EQ(-1, p->AddMark_JS(0, {0, 0, 0}, kOne));
    node->Release();
}

} // namespace
