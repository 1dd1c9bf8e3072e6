// The cloud ground made by the factory for ground type "cloud": its layers
// read from "clouds", scrolled every tick, queued in the 3D layer's render
// list and drawn blended with their offset counted twice; "onLoad" after
// the layer textures arrive; mark kinds kept, marks never placed; and the
// "ZQXCloudGround" script class.
#include "FlatGroundFixture.h"
#include "ZQX3DRenderList.h"
#include "ZQXCloudGnd.h"
#include "ZQXGL.h"

namespace {

class CloudGroundTest : public FlatGroundFixture {
protected:
    ZQXCloudGnd* Cloud() { return As<ZQXCloudGnd>(); }
    ZQXCloudGndLayer* Layer(int i) { return static_cast<ZQXCloudGndLayer*>(Cloud()->iLayers[i]); }
};

TEST_F(CloudGroundTest, LayersAreReadFromTheCloudsArray) {
    ASSERT_EQ(
        0, Make("{type: 'cloud', z: -2, x: 1, clouds: [{x: 1, y: 2, z: 3, w: 4, h: 5, tex_u: 0.5, tex_w: 2, "
                "tex_dv: 0.25, color_r: 16, color_a: 32}, {}, 'no', null], layers: 1}"));
    ASSERT_EQ(2, Cloud()->iLayers.Num());
    const ZQXCloudGndLayer* l = Layer(0);
    EXPECT_EQ(kOne, l->iOffset.x);
    EXPECT_EQ(3 * kOne, l->iOffset.z);
    EXPECT_EQ(4 * kOne, l->iW);
    EXPECT_EQ(5 * kOne, l->iH);
    EXPECT_EQ(kOne / 2, l->iU);
    EXPECT_EQ(2 * kOne, l->iTexW);
    EXPECT_EQ(kOne, l->iTexH);
    EXPECT_EQ(kOne / 4, l->iDV);
    EXPECT_EQ(0x2010FFFFu, l->dwColor);
    EXPECT_EQ(0u, Layer(1)->iW);
    EXPECT_EQ(0xFFFFFFFFu, Layer(1)->dwColor);
    EXPECT_EQ(-2 * kOne, ground->GetZ({100 * kOne, -7 * kOne, 0}));
    EXPECT_EQ(2, Cloud()->iPendingLayers);
    // "x", "y", "z" and "clouds" are taken off; the rest lands on the script object.
    EXPECT_EQ("\"1,false,false\"",
              EvalWith(ground->GetJSObject(0), "[it.layers, 'x' in it, 'clouds' in it].join()"));
}

TEST_F(CloudGroundTest, TexturesScrollEveryTickWithoutBound) {
    ASSERT_EQ(0, Make("{type: 'cloud', clouds: [{tex_du: 0.01, tex_dv: -3}]}"));
    for (int i = 0; i < 5; ++i)
        ground->Update(0);
    EXPECT_EQ(5 * int(0.01f * 65536.0f), Layer(0)->iU);
    EXPECT_EQ(-15 * kOne, Layer(0)->iV);
}

TEST_F(CloudGroundTest, LayersGoThroughTheRenderListWithinItsDepthWindow) {
    ASSERT_EQ(0,
              Make("{type: 'cloud', z: -1, clouds: [{z: -2, w: 1, h: 1}, {z: 10, w: 1, h: 1}, {w: 1, h: 1}, "
                   "{z: -200, w: 1, h: 1}]}"));
    for (int i = 0; i < 4; ++i)
        Layer(i)->lpTex = FakeTex(GLuint(40 + i));
    ZQXGLRecorder rec;
    ground->Render(nullptr);
    EXPECT_TRUE(rec.Named("glDrawArrays").empty()); // only queued
    layer->renderList.RenderNodes();
    // View depths 3 and 1 are drawn, farthest first; -9 and 201 fall outside.
    std::vector<int> bound;
    for (const ZQXGLCall& c : rec.Named("glBindTexture"))
        bound.push_back(int(c.iArgs[1]));
    EXPECT_EQ((std::vector<int>{40, 42}), bound);
    EXPECT_EQ(2u, rec.Named("glDrawArrays").size());
}

TEST_F(CloudGroundTest, MarksAreKindsOnly) {
    const std::string white = Picture("white.png", {255, 255, 255, 255});
    ASSERT_EQ(0, Make("{type: 'cloud'}"));
    JSObject* obj = ground->GetJSObject(1);
    ASSERT_NE(nullptr, obj);
    ZQX3DNode* node = Node({0, 0, 0});
    Global("node", node->GetJSObject(1));
    EXPECT_EQ("true", EvalWith(obj, "Object.getPrototypeOf(it) === ZQXCloudGround"));
    EXPECT_EQ(
        "\"0,0,0,0,true\"",
        EvalWith(obj, "[it.addMarkType('" + white +
                          "', 1, 2, 'x', 4), it.addMark(0, [1, 2, 3], 1), "
                          "it.addMarkByNode(0, node, 1), it.removeMark(0), it.getMark(0) === null].join()"));
    EXPECT_EQ("\"0,0,0,1,0,0\"", EvalWith(obj, "var n = []; it.getN([1, 2, 3], n); "
                                               "[it.getZ([1, 2, 3])].concat(n, it.getAttrib([1, 2, 3], 1), "
                                               "it.getGroundSize()).join()"));
    ASSERT_EQ(1, Cloud()->iMarkTypes.Num());
    EXPECT_EQ((std::vector<int>{kOne, 2 * kOne, 0, 4 * kOne}),
              std::vector<int>(Cloud()->iMarkTypes[0]->iValues, Cloud()->iMarkTypes[0]->iValues + 4));
    ASSERT_TRUE(PumpUntil([&] { return Cloud()->iMarkTypes[0]->lpTex != nullptr; }));
    // Another ground's object as this: nothing.
    EXPECT_EQ("\"undefined\"", EvalWith(obj, "String(it.addMark.call(ZQXCloudGround, 0, [1, 2, 3], 1))"));
    node->Release();
}

class CloudGroundDrawTest : public CloudGroundTest {
protected:
    void SetUp() override {
        withGL = true;
        CloudGroundTest::SetUp();
    }
};

TEST_F(CloudGroundDrawTest, TheOffsetCountsTwiceAndLayersBlendFarthestFirst) {
    const std::string red = Picture("red.png", {255, 0, 0, 255});
    const std::string green = Picture("green.png", {0, 255, 0, 255});
    h.Eval("var loads = 0;");
    // Ground at (2, 2). A red layer offset by (2, 2): its 4 x 4 rectangle is
    // centred at (6, 6); a half-transparent green one without offset, 6 x 6
    // around (2, 2) and nearer; one without a size shows nothing.
    ASSERT_EQ(0, Make("{type: 'cloud', x: 2, y: 2, onLoad: function() { ++loads; }, clouds: [{url: '" + red +
                      "', x: 2, y: 2, z: -1, w: 4, h: 4}, {url: '" + green +
                      "', w: 6, h: 6, color_a: 128}, "
                      "{url: '" +
                      red + "', x: -1, y: 6}]}"));
    ASSERT_TRUE(PumpUntil([&] { return h.Eval("loads") == "1"; }));
    View(0, 0, 16); // 10 pixels a unit
    ground->Render(nullptr);
    layer->renderList.RenderNodes();
    const std::vector<Rgba> pixels = Grab("cloud-ground.png");
    auto near = [](Rgba want, Rgba got) {
        return std::abs(want.r - got.r) <= 4 && std::abs(want.g - got.g) <= 4 &&
               std::abs(want.b - got.b) <= 4;
    };
    EXPECT_TRUE(near({255, 0, 0}, At(pixels, 70, 70))) << At(pixels, 70, 70);   // red only
    EXPECT_TRUE(near({127, 128, 0}, At(pixels, 45, 45))) << At(pixels, 45, 45); // green over red
    EXPECT_TRUE(near({0, 128, 0}, At(pixels, 5, 5))) << At(pixels, 5, 5);       // green over black
    EXPECT_TRUE(near({0, 0, 0}, At(pixels, 20, 100))) << At(pixels, 20, 100);   // the rectangle of size 0
    EXPECT_TRUE(near({0, 0, 0}, At(pixels, 100, 100))) << At(pixels, 100, 100);
}

} // namespace
