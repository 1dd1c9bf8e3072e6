// The 3D layer's paint on the offscreen OpenGL ES context: the GL state it
// leaves, the order of scene and HUD, native nodes and HUD items in pixels,
// landscape, and the draw walk surviving a HUD item that hides a container.
#include <GLES/gl.h>

#include <cstdint>

#include "Layer3DFixture.h"
#include "ZQX3DCamera.h"
#include "ZQX3DLight.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"

namespace ui3_d_layer_paint_test {

// A scene node made in native code: draws a clip-space quad of one colour
// over whatever viewport the layer set.
class QuadNode : public ZQX3DNode {
public:
    GLfixed rgb[3];
    int renders = 0;
    QuadNode(ZQX3DEnv* env, GLfixed r, GLfixed g, GLfixed b) : ZQX3DNode(env), rgb{r, g, b} {}
    int Render(void*) override {
        ++renders;
        DrawQuad(-kOne, -kOne, kOne, kOne, rgb);
        return 0;
    }
    static void DrawQuad(GLfixed x0, GLfixed y0, GLfixed x1, GLfixed y1, const GLfixed* rgb) {
        const GLfixed v[] = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glColor4x(rgb[0], rgb[1], rgb[2], kOne);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FIXED, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

// A lit quad facing the viewer (normal +z), drawn with the layer's
// material colours: opaque, blended or alpha-tested, over [x0, x1] of clip
// space.
class LitQuadNode : public ZQX3DNode {
public:
    enum Kind { OPAQUE, BLENDED, ALPHA_TESTED };
    Kind kind;
    GLfixed x0, x1;
    LitQuadNode(ZQX3DEnv* env, Kind k, GLfixed from, GLfixed to) : ZQX3DNode(env), kind(k), x0(from), x1(to) {}
    int Render(void* host) override {
        auto* layer = static_cast<ZQXUI3DLayer*>(host);
        const GLfixed v[] = {x0, -kOne, 0, x1, -kOne, 0, x0, kOne, 0, x1, kOne, 0};
        const GLfixed n[] = {0, 0, kOne, 0, 0, kOne, 0, 0, kOne, 0, 0, kOne};
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        if (kind == BLENDED) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (kind == ALPHA_TESTED) glEnable(GL_ALPHA_TEST);
        layer->SetLightOn(1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FIXED, 0, v);
        glNormalPointer(GL_FIXED, 0, n);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_NORMAL_ARRAY);
        layer->SetLightOn(0);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        return 0;
    }
};

class UI3DLayerPaint : public Layer3DFixture {
protected:
    ZQXUI3DLayer* layer = nullptr; // held by the page

    void SetUp() override {
        Layer3DFixture::SetUp();
        gl = true;
        Start();
        ZQX3DHudItem::SetMaker(&FakeHud::Make);
    }
    // A layer of w x ht at (x, y) on the root page.
    void Place(int x, int y, int w, int ht) {
        layer = ScriptLayer("var l = createItemByType('3dlayer'); l.setX(" + std::to_string(x) + "); l.setY(" +
                                std::to_string(y) + "); l.setW(" + std::to_string(w) + "); l.setH(" +
                                std::to_string(ht) + "); UIBody.appendChild(l);",
                            "l");
        ASSERT_NE(layer, nullptr);
        h.Step();
    }
    FakeHud* Hud(const std::string& desc) { return AddHud(layer, desc); }
    void PaintNow() {
        ZQXPoint origin(0, 0);
        layer->Paint(nullptr, origin); // the layer reads neither argument
        glFinish();
    }
    ZQXPoint Origin() {
        ZQXPoint p(0, 0);
        layer->Local2Screen(p);
        return p;
    }
};

std::vector<int> Ints(GLenum what, int n) {
    std::vector<int> v(n, -1);
    glGetIntegerv(what, v.data());
    return v;
}

std::vector<int> Fixed(GLenum what, int n) {
    std::vector<int> v(n, -1);
    glGetFixedv(what, v.data());
    return v;
}

// GL keeps matrices as floats: read back, 16.16 words may be one off.
void ExpectNear(const std::vector<int>& got, const std::vector<int>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1) << "word " << i;
}

TEST_F(UI3DLayerPaint, LeavesTheViewportOnTheItemAndTheHudStateBehind) {
    Place(10, 20, 100, 50);
    const ZQXPoint o = Origin();
    glEnable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    PaintNow();
    EXPECT_EQ(Ints(GL_VIEWPORT, 4), (std::vector<int>{o.x, 480 - o.y - 50, 100, 50}));
    EXPECT_EQ(Ints(GL_ALPHA_TEST_FUNC, 1)[0], GL_GREATER);
    EXPECT_NEAR(Fixed(GL_ALPHA_TEST_REF, 1)[0], 60000, 2);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Ints(GL_DEPTH_WRITEMASK, 1)[0], GL_TRUE);
    // HUD units are item pixels, y down: glOrthox(0, 100, 50, 0, -10, 10).
    ExpectNear(Fixed(GL_PROJECTION_MATRIX, 16),
               {1311, 0, 0, 0, 0, -2621, 0, 0, 0, 0, -6554, 0, -kOne, kOne, 0, kOne});
    EXPECT_EQ(Fixed(GL_MODELVIEW_MATRIX, 16),
              (std::vector<int>{kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne}));
    EXPECT_EQ(layer->IsLightOn(), 0);
}

// An item taller than 16.16 can say: the HUD's projection is held to the
// largest 16.16 value instead of wrapping to a negative height.
TEST_F(UI3DLayerPaint, AnItemTooLargeForFixedPointKeepsAPositiveHudProjection) {
    Place(0, 0, 100, 40000);
    ZQXGLRecorder rec(true);
    PaintNow();
    const std::vector<ZQXGLCall> orthos = rec.Named("glOrthox");
    ASSERT_EQ(orthos.size(), 1u);
    EXPECT_EQ(orthos[0].iArgs, (std::vector<int64_t>{0, 100 * kOne, INT32_MAX, 0, -0xa0000, 0xa0000}));
}

TEST_F(UI3DLayerPaint, AHudCameraGivesTheHudItsProjectionAndView) {
    Place(0, 0, 240, 160);
    Apply(layer, "{hud_size:[480, 320, 1]}");
    ASSERT_NE(layer->lpHudCamera, nullptr);
    EXPECT_EQ(layer->lpHudCamera->iPrjTM.m[0], kOne);
    EXPECT_EQ(layer->lpHudCamera->iPrjTM.m[5], 98304); // 480 / 320
    PaintNow();
    ExpectNear(Fixed(GL_PROJECTION_MATRIX, 16),
               std::vector<int>(layer->lpHudCamera->iPrjTM.m, layer->lpHudCamera->iPrjTM.m + 16));
    ExpectNear(Fixed(GL_MODELVIEW_MATRIX, 16),
               std::vector<int>(layer->lpHudCamera->iViewTM.m, layer->lpHudCamera->iViewTM.m + 16));
    // The plane's centre lies straight ahead of the HUD camera.
    ZQXFXVECTOR centre = {240 * kOne, 160 * kOne, 0};
    layer->lpHudCamera->Space2View(centre);
    EXPECT_NEAR(centre.x, 0, 2);
    EXPECT_NEAR(centre.y, 0, 2);
}

TEST_F(UI3DLayerPaint, LandscapeSwapsTheViewportAndTurnsTheProjection) {
    Place(10, 20, 100, 50);
    const ZQXPoint o = Origin();
    h.app.SetOrientationMode(2);
    PaintNow();
    EXPECT_EQ(Ints(GL_VIEWPORT, 4), (std::vector<int>{o.y, o.x, 50, 100}));
    // The landscape turn times the HUD's orthographic projection.
    std::vector<int> p = Fixed(GL_PROJECTION_MATRIX, 16);
    p.resize(8);
    ExpectNear(p, {0, 1311, 0, 0, 2621, 0, 0, 0});
    h.app.SetOrientationMode(1);
}

TEST_F(UI3DLayerPaint, DrawsTheSceneThenTheHudInOrderAndForgetsTheBoundTexture) {
    ZQXSGameEnv::SetMaker(&FakeGame::Make);
    Place(0, 0, 64, 64);
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({type:'sgame'})", &v));
    JS::RootedObject d(CX(), &v.toObject());
    layer->InitGame(d);
    FakeHud* a = Hud("{type:'fake', id:'a'}");
    FakeHud* b = Hud("{type:'fake', id:'b'}");
    Hud("{type:'fake', id:'c'}");
    ASSERT_TRUE(a && b);
    a->onUpdate = [&] { layer->RemoveHudItem(b); }; // the item the walk visits next
    layer->lp3DEnv->iCurTexture = 7;
    Trace().clear();
    ZQXGLRecorder rec(true);
    PaintNow();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"game render", "game ground end", "hud a update", "hud a render",
                                                 "hud c update", "hud c render"}));
    EXPECT_EQ(layer->lp3DEnv->iCurTexture, ZQX3DEnv::kTextureUnknown);
    // The scene's material colours, then the HUD's orthographic projection.
    const std::vector<ZQXGLCall> mats = rec.Named("glMaterialxv");
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_EQ(mats[0].iArgs, (std::vector<int64_t>{GL_FRONT_AND_BACK, GL_AMBIENT, 19660, 19660, 19660, kOne}));
    EXPECT_EQ(rec.Named("glOrthox").size(), 1u);
}

TEST_F(UI3DLayerPaint, ANativeNodeFillsTheLayerAndAHudItemAtTheOriginDrawsAtItsCorner) {
    Place(40, 100, 120, 80);
    const ZQXPoint o = Origin();
    auto* node = new QuadNode(layer->lp3DEnv, kOne, 0, 0);
    EXPECT_EQ(layer->AddNode(node), 0);
    EXPECT_EQ(layer->AddNode(node), 0); // once only
    EXPECT_EQ(node->iRefCount, 2);
    FakeHud* hud = Hud("{type:'fake', id:'corner'}");
    ASSERT_NE(hud, nullptr);
    static const GLfixed kGreen[3] = {0, kOne, 0};
    hud->onRender = [] { QuadNode::DrawQuad(0, 0, 10 * kOne, 10 * kOne, kGreen); };
    h.Step();
    EXPECT_EQ(node->renders, 1);
    EXPECT_EQ(h.Pixel(o.x + 60, o.y + 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(h.Pixel(o.x + 2, o.y + 2), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(h.Pixel(o.x + 12, o.y + 12), (Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(h.Pixel(o.x - 3, o.y + 40) == (Rgba{255, 0, 0, 255})); // outside the item
    EXPECT_FALSE(h.Pixel(o.x + 60, o.y + 83) == (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(layer->RemoveNode(node), 0);
    EXPECT_EQ(layer->RemoveNode(node), 0); // not there: nothing changes
    EXPECT_EQ(node->iRefCount, 1);
    node->Release();
}

// With lighting on GL takes a fragment's alpha from the material's diffuse
// alpha: the layer's default material is opaque, so lit geometry shows
// blended or alpha-tested, and opaque geometry leaves no hole in the
// framebuffer's alpha.
TEST_F(UI3DLayerPaint, LitGeometryIsDrawnOpaqueWithTheDefaultMaterial) {
    Place(0, 0, 90, 30);
    const ZQXPoint o = Origin();
    ZQX3DLight& light = layer->iLights[0];
    light.SetDirection(0, 0, kOne); // from the viewer: full diffuse
    light.iEnable = 1;
    const GLfixed third = kOne / 3;
    const LitQuadNode::Kind kinds[3] = {LitQuadNode::OPAQUE, LitQuadNode::BLENDED, LitQuadNode::ALPHA_TESTED};
    for (int i = 0; i < 3; ++i) {
        auto* node = new LitQuadNode(layer->lp3DEnv, kinds[i], -kOne + 2 * i * third, -kOne + 2 * (i + 1) * third);
        layer->AddNode(node);
        node->Release();
    }
    h.Step();
    const char* const names[3] = {"opaque", "blended", "alpha-tested"};
    for (int i = 0; i < 3; ++i) {
        const Rgba p = h.Pixel(o.x + 15 + 30 * i, o.y + 15);
        EXPECT_TRUE(p.r > 240 && p.g > 240 && p.b > 240) << names[i] << ": " << p;
        EXPECT_EQ(p.a, 255) << names[i];
    }
}

// The 2D canvas gets its state back after the layer: a division painted
// after it, outside the layer's viewport and projection, is drawn.
TEST_F(UI3DLayerPaint, ItemsPaintedAfterTheLayerAreDrawn) {
    Place(0, 0, 100, 100);
    auto* node = new QuadNode(layer->lp3DEnv, kOne, 0, 0);
    layer->AddNode(node);
    node->Release();
    h.Eval("UIBody.setW(320); UIBody.setH(480); var after = createItemByType('div'); after.setX(150); after.setY(200); after.setW(60); after.setH(40);"
           "after.setBackground(0x0000ff); UIBody.appendChild(after);");
    h.Step();
    const ZQXPoint o = Origin();
    EXPECT_EQ(h.Pixel(o.x + 50, o.y + 50), (Rgba{255, 0, 0, 255}));
    const Rgba blue = h.Pixel(o.x + 180, o.y + 220);
    EXPECT_TRUE(blue.r < 8 && blue.g < 8 && blue.b == 255) << blue;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(UI3DLayerPaint, TheEnvironmentMapBindsOnlyATextureAndFollowsTheModelView) {
    Place(0, 0, 64, 64);
    EXPECT_EQ(layer->SetEnvMap_JS(ZQXString("env.png"), ZQXString("res://maps")), 0);
    ZQXResStub* stub = layer->lpEnvMap;
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(Utf8(stub->sName), "res://maps/env.png");
    EXPECT_EQ(layer->InitEnvMap(), -1); // nothing has arrived yet
    // The texture arrives (the file itself does not exist: no update runs).
    ZQX3DTex* tex = ZQX3DTex::Create();
    tex->iTexID = 9;
    stub->lpRes = tex;
    stub->iState = ZQXResStub::STATE_LOADED;
    stub->iResType = ZQX3DResStub::KIND_TEXTURE;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatex(kOne, 0, 0);
    {
        ZQXGLRecorder rec(true);
        EXPECT_EQ(layer->ActiveEnvMap(), 0);
        EXPECT_EQ(layer->iEnvMapActive, 1);
        EXPECT_EQ(rec.Named("glBindTexture").at(0).iArgs, (std::vector<int64_t>{GL_TEXTURE_2D, 9}));
        EXPECT_EQ(rec.Named("glTexEnvx").at(0).iArgs,
                  (std::vector<int64_t>{GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD}));
        // Model-view times the scale (0.5, -0.5, 0) moved by (0.5, 0.5, 0).
        const std::vector<int64_t> tm = rec.Named("glLoadMatrixx").at(0).iArgs;
        EXPECT_EQ(tm, (std::vector<int64_t>{32768, 0, 0, 0, 0, -32768, 0, 0, 0, 0, 0, 0, kOne, 32768, 0, kOne}));
    }
    EXPECT_EQ(layer->InitEnvMap(), -1); // already on
    EXPECT_EQ(layer->DeactiveEnvMap(), 0);
    EXPECT_EQ(layer->iEnvMapActive, 0);
    stub->iResType = ZQX3DResStub::KIND_MODEL; // a model of the same URL is no map
    EXPECT_EQ(layer->InitEnvMap(), -1);
    stub->iResType = ZQX3DResStub::KIND_TEXTURE;
    EXPECT_EQ(layer->SetEnvMap_JS(ZQXString("res://maps/env.png"), ZQXString("res://other/")), 0); // in use
    EXPECT_EQ(layer->lpEnvMap, stub);
    layer->lpTexEnvx = nullptr; // a platform without the entry point
    {
        ZQXGLRecorder rec(true);
        EXPECT_EQ(layer->InitEnvMap(), 0);
        EXPECT_EQ(layer->ActiveEnvMap(), 0);
        EXPECT_TRUE(rec.Calls().empty());
    }
    EXPECT_EQ(layer->SetEnvMap_JS(ZQXString(""), ZQXString("")), 0);
    EXPECT_EQ(layer->lpEnvMap, nullptr);
}

TEST_F(UI3DLayerPaint, AHudUpdateThatHidesTheLayersContainerStillEndsTheDrawWalk) {
    layer = ScriptLayer("var box = createItemByType('div'); box.setW(200); box.setH(200); UIBody.appendChild(box);"
                        "var l = createItemByType('3dlayer'); l.setW(100); l.setH(100); box.appendChild(l);",
                        "l");
    ASSERT_NE(layer, nullptr);
    h.Step();
    FakeHud* hud = Hud("{type:'fake', id:'hider'}");
    ASSERT_NE(hud, nullptr);
    hud->onUpdate = [&] { h.Eval("box.setDisplay(0)"); };
    h.Step(); // hides the box during the layer's paint; the walk must still end
    EXPECT_EQ(hud->updates, 1);
    h.Step();
    EXPECT_EQ(hud->updates, 1); // the hidden box's layer is no longer painted
}

} // namespace ui3_d_layer_paint_test
