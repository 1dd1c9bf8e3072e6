// The sea made by the factory for ground type "sea": its layers placed
// around the hot point and drawn in two passes, scrolling and frame
// textures, the mark pool and the marks' squares and flashes, collision
// against the sea plane, "onLoad" after the layer textures arrive, the
// "ZQXSeaGround" script class, and one picture on the offscreen GL context.
#include "FlatGroundFixture.h"
#include "ZQColideChecker.h"
#include "ZQXGL.h"
#include "ZQXSeaGnd.h"

namespace sea_ground_test {

std::vector<int> V(const ZQXFXVECTOR& v) {
    return {v.x, v.y, v.z};
}

class SeaGroundTest : public FlatGroundFixture {
protected:
    ZQXSeaGnd* Sea() { return As<ZQXSeaGnd>(); }
    ZQXSeaGndLayer* Layer(int i) { return static_cast<ZQXSeaGndLayer*>(Sea()->iLayers[i]); }
    // A sea with one mark kind whose texture is there.
    void SeaWithMarkKind(int additive = 0) {
        ASSERT_EQ(0, Make("{type: 'sea', z: 2}"));
        ASSERT_EQ(0, Sea()->AddMarkType(ZQXString(""), additive));
        Sea()->iMarkTypes[0]->lpTex = FakeTex(9);
    }
    std::vector<int> Translations(const ZQXGLRecorder& rec, int arg) {
        std::vector<int> out;
        for (const ZQXGLCall& c : rec.Named("glTranslatex"))
            out.push_back(int(c.iArgs[arg]));
        return out;
    }
};

TEST_F(SeaGroundTest, TheGridFollowsTheHotPointByWholeTiles) {
    ASSERT_EQ(0, Make("{type: 'sea', z: 3, layers: [{grid_w: 10, show_grid: 5, x: 1, y: 2, z: 0.5}]}"));
    Layer(0)->lpTex = FakeTex(5);
    Sea()->SetHotPos({23 * kOne + kOne / 2, -kOne / 2, 0});
    EXPECT_EQ(0, Layer(0)->Placed(Sea()->lpRData->iHotX));
    EXPECT_EQ(-30 * kOne, Layer(0)->Placed(Sea()->lpRData->iHotY));
    ZQXGLRecorder rec;
    ground->Render(nullptr);
    // The grid's place, then the offset; the quad repeats the offset in its
    // corners: x from 1 to 51, y from 2 to 52 inside both translations.
    EXPECT_EQ((std::vector<int>{0, kOne}), Translations(rec, 0));
    EXPECT_EQ((std::vector<int>{-30 * kOne, 2 * kOne}), Translations(rec, 1));
    EXPECT_EQ((std::vector<int>{3 * kOne, kOne / 2}), Translations(rec, 2));
    const std::vector<ZQXGLCall> draws = rec.Named("glDrawArrays");
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ((std::vector<int64_t>{GL_TRIANGLE_FAN, 0, 4}), draws[0].iArgs);
}

TEST_F(SeaGroundTest, OpaqueLayersDrawWithTheSceneTranslucentOnesAfterAndNoneBeyondTheFirstTranslucent) {
    ASSERT_EQ(0,
              Make("{type: 'sea', layers: [{grid_w: 1}, {grid_w: 1, color_a: 128}, {grid_w: 1}, 7, null]}"));
    ASSERT_EQ(3, Sea()->iLayers.Num());
    for (int i = 0; i < 3; ++i)
        Layer(i)->lpTex = FakeTex(GLuint(21 + i));
    auto bound = [](const ZQXGLRecorder& rec) {
        std::vector<int> ids;
        for (const ZQXGLCall& c : rec.Named("glBindTexture"))
            ids.push_back(int(c.iArgs[1]));
        return ids;
    };
    {
        ZQXGLRecorder rec;
        ground->Render(nullptr);
        EXPECT_EQ(std::vector<int>{21}, bound(rec));
    }
    ZQXGLRecorder rec;
    ground->PostRender(nullptr);
    EXPECT_EQ(std::vector<int>{22}, bound(rec));
    EXPECT_EQ(1u, rec.Named("glDrawArrays").size());
}

TEST_F(SeaGroundTest, LayersScrollAndATileSizeOfZeroDrawsNothing) {
    ASSERT_EQ(
        0, Make("{type: 'sea', layers: [{tex_du: 0.01, tex_dv: -1, tex_u: 2}, {grid_w: 0}, {grid_w: -3}]}"));
    for (int i = 0; i < 3; ++i)
        Layer(i)->lpTex = FakeTex(GLuint(30 + i));
    for (int i = 0; i < 3; ++i)
        ground->Update(0);
    EXPECT_EQ(2 * kOne + 3 * int(0.01f * 65536.0f), Layer(0)->iU);
    EXPECT_EQ(-3 * kOne, Layer(0)->iV);
    ZQXGLRecorder rec;
    ground->Render(nullptr);
    EXPECT_TRUE(rec.Named("glDrawArrays").empty());
}

TEST_F(SeaGroundTest, FramesAreNamedByNumberAndCycleWithTheFrameSpeed) {
    const std::string dir = "file://" + h.dir.Path() + "/wave";
    ASSERT_EQ(0, Make("{type: 'sea', layers: [{frames: '" + dir +
                      "', frame_num: 10, frame_speed: 0.5}, "
                      "{frames: 'x', frame_num: 3, frame_speed: 0.5}, {frame_speed: 1}]}"));
    ZQXSeaGndLayer* ten = Layer(0);
    ASSERT_EQ(10, ten->iFrameStubs.Num());
    EXPECT_EQ(dir + "01_32.png", Utf8(ten->iFrameStubs[0]->sName));
    EXPECT_EQ(dir + "09_32.png", Utf8(ten->iFrameStubs[8]->sName));
    EXPECT_EQ(dir + "10_32.png", Utf8(ten->iFrameStubs[9]->sName));
    // The description keeps the frame keys.
    std::vector<int> seq;
    for (int i = 0; i < 8; ++i) {
        ground->Update(0);
        seq.push_back(Layer(1)->iFramePos >> 16);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}), seq);
    // A frame speed without frames steps nothing.
    EXPECT_EQ(0, Layer(2)->iFramePos);
    EXPECT_EQ(nullptr, Layer(2)->lpFrameTex);
}

TEST_F(SeaGroundTest, ThePoolGrowsFrom80To200MarksAndRecyclesRecordsAfresh) {
    SeaWithMarkKind();
    std::vector<int> ids;
    for (int i = 0; i < 81; ++i)
        ids.push_back(Sea()->AddMark_JS(0, {i * kOne, 0, 0}, kOne));
    EXPECT_EQ(200, Sea()->iMarks.iAllItems.Num());
    EXPECT_EQ(79, ids[0]); // the newest record is at the front of the free list
    EXPECT_EQ(81, Sea()->iMarks.iUsedNum);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(i, Sea()->GetMark(i)->iID);
    EXPECT_EQ(nullptr, Sea()->GetMark(200));
    EXPECT_EQ(nullptr, Sea()->GetMark(-1));

    // A flashing mark ended and its record taken again starts without the flash.
    ZQXGroundMark* mark = Sea()->GetMark(ids[5]);
    mark->iFlashPeriod = 60;
    mark->iFlashSize = 2 * kOne;
    mark->dwColor = 0x11223344u;
    EXPECT_EQ(0, Sea()->RemoveMark(mark));
    EXPECT_EQ(0, Sea()->RemoveMark(mark)); // a free record stays where it is
    EXPECT_EQ(-1, Sea()->RemoveMark(nullptr));
    for (int i = 0; i < 119; ++i)
        Sea()->AddMark_JS(0, {0, 0, 0}, kOne);
    EXPECT_EQ(200, Sea()->iMarks.iAllItems.Num());
    const int again = Sea()->AddMark_JS(0, {0, 0, 0}, kOne);
    EXPECT_EQ(ids[5], again);
    EXPECT_EQ(0, mark->iFlashPeriod);
    EXPECT_EQ(0xFFFFFFFFu, mark->dwColor);
    EXPECT_EQ(200, Sea()->iMarks.iUsedNum);
}

TEST_F(SeaGroundTest, MarksNeedAKnownKindAndANode) {
    SeaWithMarkKind();
    ZQX3DNode* node = Node({kOne, 2 * kOne, 3 * kOne});
    EXPECT_EQ(-1, Sea()->AddMark_JS(1, {0, 0, 0}, kOne));
    EXPECT_EQ(-1, Sea()->AddMark_JS(-1, {0, 0, 0}, kOne));
    EXPECT_EQ(-1, Sea()->AddMarkByNode_JS(0, nullptr, kOne));
    EXPECT_EQ(-1, Sea()->AddMarkByNode_JS(3, node, kOne));
    EXPECT_EQ(0, Sea()->iMarks.iUsedNum);
    ZQXGroundMark* mark = Sea()->GetMark(Sea()->AddMarkByNode_JS(0, node, kOne));
    ASSERT_NE(nullptr, mark);
    EXPECT_EQ(node, mark->lpPosNode);
    EXPECT_EQ((std::vector<int>{kOne, 2 * kOne, 3 * kOne}), V(mark->iPos));
    EXPECT_EQ(2, node->iRefCount);
    ground->Release(); // the pool lets go of the node
    ground = nullptr;
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
}

// The mark's square as drawn: its side and its alpha.
struct Drawn {
    int side;
    int alpha;
};

Drawn DrawOne(ZQXSeaGnd* sea, ZQXGroundMark* mark) {
    sea->lpRData->iVertices.iArrayNum = 0;
    sea->lpRData->iColors.iArrayNum = 0;
    sea->RenderMark(mark);
    const ZQXFXVECTOR& v0 = sea->lpRData->iVertices[0];
    const ZQXFXVECTOR& v1 = sea->lpRData->iVertices[1];
    return {v1.x - v0.x, int(sea->lpRData->iColors[0] >> 24)};
}

TEST_F(SeaGroundTest, AFlashOfPeriod60PeaksAtEveryPeriodAndRestsHalfwayThrough) {
    SeaWithMarkKind();
    ZQXGroundMark* mark = Sea()->GetMark(Sea()->AddMark_JS(0, {5 * kOne, 5 * kOne, 0}, 2 * kOne));
    mark->SetColor(255, 255, 255, 200);
    mark->iFlashPeriod = 60;
    mark->iFlashSize = 3 * kOne;  // three times the size
    mark->iFlashAlpha = kOne / 2; // alpha 128 at the peak
    for (int counter : {0, 60, 120}) {
        mark->iFlashCount = counter;
        const Drawn d = DrawOne(Sea(), mark);
        EXPECT_EQ(6 * kOne, d.side) << counter;
        EXPECT_EQ(128, d.alpha) << counter;
    }
    for (int counter : {30, 90}) {
        mark->iFlashCount = counter;
        const Drawn d = DrawOne(Sea(), mark);
        EXPECT_EQ(2 * kOne, d.side) << counter;
        EXPECT_EQ(200, d.alpha) << counter;
    }
    // The mark's own fields do not change; a period beyond 1024 is drawn as 1024.
    EXPECT_EQ(2 * kOne, mark->iSize);
    mark->iFlashPeriod = 5000;
    mark->iFlashCount = 512;
    EXPECT_EQ(2 * kOne, DrawOne(Sea(), mark).side);
}

TEST_F(SeaGroundTest, TheMarkPassUpdatesDrawsAndEndsMarksAtZeroHeight) {
    SeaWithMarkKind(1);
    const int tiny = Sea()->AddMark_JS(0, {0, 0, kOne}, 100);
    const int live = Sea()->AddMark_JS(0, {4 * kOne, 4 * kOne, kOne}, 2 * kOne);
    const int ending = Sea()->AddMark_JS(0, {8 * kOne, 8 * kOne, kOne}, kOne);
    Sea()->GetMark(ending)->SetLife(1, 0);
    ZQXGLRecorder rec;
    ground->PostRender(nullptr);
    // Both live marks drawn in one call; none ended on the first frame.
    const std::vector<ZQXGLCall> draws = rec.Named("glDrawElements");
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(12, draws[0].iArgs[1]);
    for (int i = 0; i < Sea()->lpRData->iVertices.Num(); ++i)
        EXPECT_EQ(0, Sea()->lpRData->iVertices[i].z); // whatever the sea level
    EXPECT_EQ(0, Sea()->GetMark(tiny)->iFlashCount);  // too small: not updated
    EXPECT_EQ(1, Sea()->GetMark(live)->iFlashCount);
    ground->PostRender(nullptr);
    EXPECT_EQ(0, Sea()->iMarks.iLive[ending]);
    EXPECT_EQ(2, Sea()->iMarks.iUsedNum);
    EXPECT_EQ(GL_LESS, rec.Named("glDepthFunc").back().iArgs[0]);
}

TEST_F(SeaGroundTest, TheSeaIsAPlaneAtItsLevel) {
    ASSERT_EQ(0, Make("{type: 'sea', x: 4, y: 5, z: 2}"));
    EXPECT_EQ(2 * kOne, ground->GetZ({-100 * kOne, 7 * kOne, 0}));
    ZQXFXVECTOR n;
    ground->GetN({1, 2, 3}, n);
    EXPECT_EQ((std::vector<int>{0, 0, kOne}), V(n));
    EXPECT_EQ(0, ground->GetGroundSize());
    ZQColideChecker chk;
    chk.dwKind = ZQColideChecker::TEST_GROUND | ZQColideChecker::USE_RADIUS | ZQColideChecker::WANT_NORMAL;
    chk.iRadius = kOne / 2;
    chk.iPos1 = {0, 0, 2 * kOne + kOne / 2}; // exactly the level plus the radius
    EXPECT_EQ(0, ground->ColideTest(&chk));
    chk.iPos1.z -= 1;
    EXPECT_EQ(1, ground->ColideTest(&chk));
    EXPECT_EQ(static_cast<ZQXColideResultObj*>(ground), chk.lpResult);
    EXPECT_EQ((std::vector<int>{0, 0, kOne}), V(chk.iNormal));
    chk.dwKind |= 3u << ZQColideChecker::CLASS_SHIFT;
    EXPECT_EQ(0, ground->ColideTest(&chk));
}

TEST_F(SeaGroundTest, OnLoadFiresOnceEveryLayerTextureArrived) {
    const std::string blue = Picture("blue.png", {0, 0, 255, 255});
    const std::string model = "file://" + h.dir.Write("boat.j3d", "not a texture");
    h.Eval("var loads = 0;");
    ASSERT_EQ(0, Make("{type: 'sea', onLoad: function() { ++loads; }, layers: [{url: '" + blue +
                      "', grid_w: 1}, {url: '" + blue + "', grid_w: 1, color_a: 10}]}"));
    ASSERT_TRUE(PumpUntil([&] { return h.Eval("loads") == "1"; }));
    EXPECT_NE(nullptr, Layer(0)->lpTex);
    EXPECT_NE(nullptr, Layer(1)->lpTex);
    // A layer whose texture is no picture keeps "onLoad" from firing.
    ground->Release();
    ground = nullptr;
    ASSERT_EQ(0, Make("{type: 'sea', onLoad: function() { ++loads; }, layers: [{url: '" + model + "'}]}"));
    ASSERT_TRUE(PumpUntil([&] { return Layer(0)->lpStub == nullptr; }));
    EXPECT_EQ(nullptr, Layer(0)->lpTex);
    EXPECT_EQ("1", h.Eval("loads"));
}

TEST_F(SeaGroundTest, ScriptClassPlacesFindsAndEndsMarks) {
    ASSERT_EQ(0, Make("{type: 'sea', z: 1.5}"));
    ZQX3DNode* node = Node({kOne, kOne, 0});
    JSObject* nodeObj = node->GetJSObject(1);
    Global("node", nodeObj);
    Global("cam", layer->camera->GetJSObject(1));
    JSObject* obj = ground->GetJSObject(1);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ("true", EvalWith(obj, "Object.getPrototypeOf(it) === ZQXSeaGround"));
    EXPECT_EQ("\"1.5,0,0,1,0,0\"", EvalWith(obj, "var n = []; it.getN([1, 2, 3], n); "
                                                 "[it.getZ([9, 9, 9])].concat(n, it.getAttrib([1, 2, 3], 2), "
                                                 "it.getGroundSize()).join()"));
    EXPECT_EQ("0", EvalWith(obj, "it.addMarkType('', 1)"));
    EXPECT_EQ("\"79,78,-1,-1,-1,-1\"",
              EvalWith(obj, "[it.addMark(0, [1, 2, 0], 0.5), it.addMarkByNode(0, node, 1), "
                            "it.addMark(1, [1, 2, 0], 1), it.addMarkByNode(0, null, 1), "
                            "it.addMarkByNode(0, cam, 1), it.addMark('0', [1, 2, 0], 1)].join()"));
    EXPECT_EQ("\"1,2,0.5\"", EvalWith(obj, "var m = it.getMark(79); var p = []; m.getPos(p); "
                                           "p.slice(0, 2).concat(m.getSize()).join()"));
    // Free records answer too; ids beyond the pool do not.
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(3) !== null && it.getMark(0) !== null"));
    EXPECT_EQ("true", EvalWith(obj, "it.getMark(80) === null && it.getMark(-1) === null"));
    EXPECT_EQ("\",0,0\"", EvalWith(obj, "[it.removeMark(79), it.setHotPos([4, 5, 6]), "
                                        "it.setFogRange(1, 'x')].join()"));
    EXPECT_EQ(0, Sea()->iMarks.iLive[79]);
    EXPECT_EQ(4 * kOne, Sea()->lpRData->iHotX);
    // A hot node whose last reference the sea holds, set again.
    EvalWith(obj, "it.setHotNode(node)");
    EXPECT_EQ(node, Sea()->lpHotNode);
    node->Release(); // the mark 78 and the sea hold it now
    EvalWith(obj, "it.setHotNode(node)");
    EXPECT_EQ(2, node->iRefCount);
    node->SetObjPos({7 * kOne, 8 * kOne, 0}, 0);
    node->Transform(1);
    ground->Render(nullptr);
    EXPECT_EQ(7 * kOne, Sea()->lpRData->iHotX);
    // null stops following: the hot point stays.
    EvalWith(obj, "it.setHotNode(null); it.setHotNode(cam)");
    EXPECT_EQ(nullptr, Sea()->lpHotNode);
    ground->Render(nullptr);
    EXPECT_EQ(8 * kOne, Sea()->lpRData->iHotY);
    // Methods of another ground's object do nothing.
    EXPECT_EQ("\"undefined\"", EvalWith(obj, "String(it.addMark.call({}, 0, [1, 2, 3], 1))"));
}

class SeaGroundDrawTest : public SeaGroundTest {
protected:
    void SetUp() override {
        withGL = true;
        SeaGroundTest::SetUp();
    }
};

TEST_F(SeaGroundDrawTest, LayersAndMarksInOnePicture) {
    const std::string blue = Picture("blue.png", {0, 0, 255, 255});
    const std::string red = Picture("red.png", {255, 0, 0, 255});
    const std::string white = Picture("white.png", {255, 255, 255, 255});
    h.Eval("var loads = 0;");
    // An opaque blue sea of 4 x 4 tiles of 4 around the hot point, half
    // covered by a translucent red layer offset by 8 in x (counted twice).
    ASSERT_EQ(0, Make("{type: 'sea', onLoad: function() { ++loads; }, layers: [{url: '" + blue +
                      "', grid_w: 4, show_grid: 4}, {url: '" + red +
                      "', grid_w: 4, show_grid: 4, x: 4, color_a: 128}]}"));
    ASSERT_EQ(0, Sea()->AddMarkType(ZQXString(white.c_str()), 0));
    ASSERT_TRUE(PumpUntil([&] { return h.Eval("loads") == "1" && Sea()->iMarkTypes[0]->lpTex; }));
    Sea()->SetHotPos({8 * kOne, 8 * kOne, 0}); // tile (2, 2): the grid from (0, 0) to (16, 16)
    ZQXGroundMark* mark = Sea()->GetMark(Sea()->AddMark_JS(0, {4 * kOne, 12 * kOne, 0}, 2 * kOne));
    mark->SetColor(0, 255, 0, 255); // green
    View(0, 0, 16);                 // 10 pixels a unit
    ground->BeginScene();
    ground->Render(nullptr);
    ground->PostRender(nullptr);
    ground->EndScene();
    const std::vector<Rgba> pixels = Grab("sea-ground.png");
    auto near = [](Rgba want, Rgba got) {
        return std::abs(want.r - got.r) <= 4 && std::abs(want.g - got.g) <= 4 &&
               std::abs(want.b - got.b) <= 4;
    };
    EXPECT_TRUE(near({0, 0, 255}, At(pixels, 40, 40))) << At(pixels, 40, 40);     // blue only
    EXPECT_TRUE(near({128, 0, 127}, At(pixels, 120, 40))) << At(pixels, 120, 40); // red over blue
    EXPECT_TRUE(near({0, 255, 0}, At(pixels, 40, 120))) << At(pixels, 40, 120);   // the mark
    EXPECT_TRUE(near({0, 0, 255}, At(pixels, 40, 100))) << At(pixels, 40, 100);   // beside it
}

} // namespace sea_ground_test
