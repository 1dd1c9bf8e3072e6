// The render environment: render styles and the texture cache as GL calls,
// the scratch-buffer pool, the lightning bolt and touch forwarding.
#include <gtest/gtest.h>

#include "GLCalls.h"

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DResLib.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

namespace {

// Checks the render environment by capturing the GL calls it issues in a ZQXGLRecorder and
// comparing them, in order, with lists built by the helpers here. The style and texture tests rest
// on the environment remembering what it last set: a repeated request must send nothing, so an
// empty recorder is as much a result as a full one. Each test builds its own environment, because
// that memory, the random seed and the scratch pool carry over from call to call. Lightning is
// judged by the vertices left in iLightningVtx.
const std::vector<ZQXGLCall> kNormals = {C("glDisable", {GL_NORMALIZE}), C("glEnable", {GL_RESCALE_NORMAL})};

// Concatenates the lists in the order given. Order counts: a style that reaches the right state
// through calls in another order fails the comparison.
std::vector<ZQXGLCall> Join(std::initializer_list<std::vector<ZQXGLCall>> parts) {
    std::vector<ZQXGLCall> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The source is weighted by its alpha in both uses. With GL_ONE as dst the pixel behind is added
// in full; with GL_ONE_MINUS_SRC_ALPHA it fades as the source grows more opaque.
std::vector<ZQXGLCall> Blend(GLenum dst) {
    return {C("glEnable", {GL_BLEND}), C("glBlendFunc", {GL_SRC_ALPHA, dst})};
}

struct StyleCase {
    int style;
    std::vector<ZQXGLCall> calls;
};

// Each entry sits at the index of its style, which lets a test take StyleCases()[0] for style 0.
// Styles 1 and 5 switch the alpha test on before they set the depth mask; the others set the mask
// first.
std::vector<StyleCase> StyleCases() {
    const auto depth = [](int on) { return std::vector<ZQXGLCall>{C("glDepthMask", {on})}; };
    const auto off = [](GLenum cap) { return std::vector<ZQXGLCall>{C("glDisable", {cap})}; };
    const auto on = [](GLenum cap) { return std::vector<ZQXGLCall>{C("glEnable", {cap})}; };
    // Style 2 with face culling off. Styles 4 and 8 both expect exactly these calls.
    const auto translucentTwoSided =
        Join({depth(0), kNormals, off(GL_ALPHA_TEST), Blend(GL_ONE_MINUS_SRC_ALPHA), off(GL_CULL_FACE)});
    return {
        {0, Join({depth(1), kNormals, off(GL_ALPHA_TEST), off(GL_BLEND), on(GL_CULL_FACE)})},
        {1, Join({on(GL_ALPHA_TEST), kNormals, depth(1), Blend(GL_ONE_MINUS_SRC_ALPHA), on(GL_CULL_FACE)})},
        {2, Join({depth(0), kNormals, off(GL_ALPHA_TEST), Blend(GL_ONE_MINUS_SRC_ALPHA), on(GL_CULL_FACE)})},
        {3, Join({depth(0), kNormals, off(GL_ALPHA_TEST), Blend(GL_ONE), on(GL_CULL_FACE)})},
        {4, translucentTwoSided},
        {5, Join({on(GL_ALPHA_TEST), kNormals, depth(1), Blend(GL_ONE_MINUS_SRC_ALPHA), off(GL_CULL_FACE)})},
        {6, Join({depth(1), kNormals, off(GL_ALPHA_TEST), off(GL_BLEND), off(GL_CULL_FACE)})},
        {7, Join({depth(0), kNormals, off(GL_ALPHA_TEST), off(GL_BLEND), off(GL_CULL_FACE)})},
        {8, translucentTwoSided},
        {9, Join({depth(0), kNormals, off(GL_DEPTH_TEST), off(GL_ALPHA_TEST), Blend(GL_ONE_MINUS_SRC_ALPHA),
                  off(GL_CULL_FACE)})},
    };
}

class RenderStyleTest : public testing::TestWithParam<StyleCase> {};

// Three requests for one style. The first differs from the initial -1 and sends the full list, the
// second matches the stored style and sends nothing, and the third matches too but is forced by
// its second argument, so the list goes out again.
TEST_P(RenderStyleTest, SetsItsStateOnceUnlessForced) {
    ZQX3DEnv env(nullptr);
    ZQXGLRecorder rec;
    env.SetRenderStyle(GetParam().style, 0);
    EXPECT_EQ(rec.Text(), Text(GetParam().calls));
    EXPECT_EQ(env.iRenderStyle, GetParam().style);
    rec.Clear();
    env.SetRenderStyle(GetParam().style, 0);
    EXPECT_EQ(rec.Text(), "");
    env.SetRenderStyle(GetParam().style, 1);
    EXPECT_EQ(rec.Text(), Text(GetParam().calls));
}

INSTANTIATE_TEST_SUITE_P(Styles, RenderStyleTest, testing::ValuesIn(StyleCases()),
                         [](const testing::TestParamInfo<StyleCase>& info) {
                             return "Style" + std::to_string(info.param.style);
                         });

// An unknown number sends nothing even when forced, yet it replaces the stored style. So style 0
// after 12 counts as a change and sends its whole list.
TEST(ZQX3DEnvTest, StylesOutsideTheTableAreOnlyStored) {
    ZQX3DEnv env(nullptr);
    ZQXGLRecorder rec;
    env.SetRenderStyle(12, 0);
    env.SetRenderStyle(12, 0);
    env.SetRenderStyle(-3, 1);
    EXPECT_EQ(rec.Text(), "");
    EXPECT_EQ(env.iRenderStyle, -3);
    env.SetRenderStyle(12, 0);
    env.SetRenderStyle(0, 0);
    EXPECT_EQ(rec.Text(), Text(StyleCases()[0].calls));
}

TEST(ZQX3DEnvTest, OnlyTheOverlayTouchesTheDepthTest) {
    ZQX3DEnv env(nullptr);
    ZQXGLRecorder rec;
    // Counts down so that style 9 disables the depth test first and every later style has the
    // chance to turn it back on. None does, so the test stays off until something else enables it.
    for (int style = 9; style >= 0; --style)
        env.SetRenderStyle(style, 0);
    for (const ZQXGLCall& c : rec.Calls()) {
        if (c.iArgs.size() == 1 && c.iArgs[0] == GL_DEPTH_TEST) {
            EXPECT_EQ(c.sName, "glDisable");
        }
    }
    EXPECT_EQ(rec.Text().find("glEnable(" + std::to_string(GL_DEPTH_TEST) + ")"), std::string::npos);
}

TEST(ZQX3DEnvTest, TextureCacheSkipsTheBoundId) {
    ZQX3DEnv env(nullptr);
    ZQXGLRecorder rec;
    env.SetTexture(0, 0); // the cache is 0: texturing is not turned off
    EXPECT_EQ(rec.Text(), "");
    env.SetTexture(1, 7);
    env.SetTexture(1, 7);
    env.SetTexture(0, 7); // cached: nothing, whatever enable says
    EXPECT_EQ(rec.Text(), Text({C("glEnable", {GL_TEXTURE_2D}), C("glBindTexture", {GL_TEXTURE_2D, 7})}));
    rec.Clear();
    env.SetTexture(1, 0); // enables, clears the cache, binds nothing
    EXPECT_EQ(rec.Text(), Text({C("glEnable", {GL_TEXTURE_2D})}));
    EXPECT_EQ(env.iCurTexture, 0u);
    env.SetTexture(1, 9);
    rec.Clear();
    // The id differs from the cached 9, so the call is not skipped. With enable at 0 the cache
    // becomes 0, and the 3 is neither bound nor remembered.
    env.SetTexture(0, 3);
    EXPECT_EQ(rec.Text(), Text({C("glDisable", {GL_TEXTURE_2D})}));
    EXPECT_EQ(env.iCurTexture, 0u);
}

TEST(ZQX3DEnvTest, AnUploadMakesTheNextBindHappen) {
    ZQX3DEnv env(nullptr);
    env.SetTexture(1, 5);
    // Without this the cache would still hold 5 and the request below would be skipped, leaving
    // the upload's texture bound.
    env.MarkTextureUnknown(); // a texture upload bound its own name
    ZQXGLRecorder rec;
    env.SetTexture(1, 5);
    EXPECT_EQ(rec.Text(), Text({C("glEnable", {GL_TEXTURE_2D}), C("glBindTexture", {GL_TEXTURE_2D, 5})}));
}

// The pool grows when a request finds no free buffer: the 11th take lifts the total from 10 to 30,
// and the 31st (11 + 20) lifts it to 75. Buffers handed out before a growth must stay valid after
// it, so all 31 are written to only once both growths are over.
TEST(ZQX3DEnvTest, ScratchPoolGrowsFromTenToThirtyToSeventyFive) {
    ZQX3DEnv env(nullptr);
    EXPECT_EQ(env.iTempMems.iAllItems.Num(), 10);
    std::vector<ZQX3DTempMemLink*> taken;
    for (int i = 0; i < 11; ++i)
        taken.push_back(env.GetTempMem());
    EXPECT_EQ(env.iTempMems.iAllItems.Num(), 30);
    EXPECT_EQ(env.iTempMemUsed, 11);
    for (int i = 0; i < 20; ++i)
        taken.push_back(env.GetTempMem());
    EXPECT_EQ(env.iTempMems.iAllItems.Num(), 75);
    for (ZQX3DTempMemLink* link : taken) {
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Num(), ZQX3DTempMemItem::kSize);
        link->Data()[ZQX3DTempMemItem::kSize - 1] = 1; // the whole buffer is writable
    }
    for (ZQX3DTempMemLink* link : taken)
        env.FreeTempMem(link);
    // Returning every buffer brings both use counts back to 0 but does not shrink the pool.
    EXPECT_EQ(env.iTempMemUsed, 0);
    EXPECT_EQ(env.iTempMems.iUsedNum, 0);
    EXPECT_EQ(env.iTempMems.iAllItems.Num(), 75);
    // Returned at the tail, handed out from the head: the first returned
    // buffer is not the next one taken while older free ones remain.
    ZQX3DTempMemLink* next = env.GetTempMem();
    EXPECT_NE(next, taken.front());
    env.FreeTempMem(next);
}

TEST(ZQX3DEnvTest, ConstructionState) {
    ZQX3DEnv env(nullptr);
    EXPECT_EQ(env.iRenderStyle, -1);
    EXPECT_EQ(env.iCurTexture, 0u);
    EXPECT_EQ(env.iDefLODDist, 655360);
    // LightningJitterFollowsTheSeed starts its own generator from this number, so the two must
    // change together.
    EXPECT_EQ(env.iRandSeed, 1977);
    ASSERT_NE(env.lpResLib, nullptr);
    EXPECT_EQ(env.lpResLib->lpEnv, &env);
    EXPECT_NE(env.lpFontLib, nullptr);
    EXPECT_NE(env.lpAniSpSys, nullptr);
    // The placeholder entry is locked, so it is never collected.
    auto* fake = static_cast<ZQXGenResStub*>(env.lpResLib->FindRes(ZQXString("fake://fake")));
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->iLockCount, 1);
    EXPECT_EQ(fake->lpRes, nullptr);
    // Runs five updates more than kGCDelay, so the entry's survival cannot be put down to the
    // delay not having run out.
    for (int i = 0; i < ZQXGenResLib::kGCDelay + 5; ++i)
        env.lpResLib->Update();
    EXPECT_EQ(env.lpResLib->FindRes(ZQXString("fake://fake")), fake);
    // The entry counts as loaded although its lpRes is null, so the state alone does not promise a
    // resource.
    EXPECT_EQ(fake->iState, ZQXResStub::STATE_LOADED);
}

// Keeps the five arguments and answers 42, which cannot be confused with the 0 the environment
// returns when it has no top layer.
class TopLayer : public ZQX3DLayerHost {
public:
    std::vector<int> got;
    void Space2View(ZQXFXVECTOR&) override {}
    int OnTouchEvent(int a, int b, int c, int d, int e) override {
        got = {a, b, c, d, e};
        return 42;
    }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
};

TEST(ZQX3DEnvTest, TouchesGoToTheTopLayer) {
    ZQX3DEnv env(nullptr);
    EXPECT_EQ(env.OnTouchEvent(1, 2, 3, 4, 5), 0);
    TopLayer layer;
    env.lpTopLayer = &layer;
    EXPECT_EQ(env.OnTouchEvent(1, 2, 3, 4, 5), 42);
    EXPECT_EQ(layer.got, (std::vector<int>{1, 2, 3, 4, 5}));
}

// ---- Lightning ----

std::vector<ZQXFXVECTOR> Bolt(ZQX3DEnv& env) {
    // Copies the vertices out, because the next RenderLightning writes its bolt into the same
    // buffer.
    return std::vector<ZQXFXVECTOR>(env.iLightningVtx.Data(), env.iLightningVtx.Data() + env.iLightningVtx.Num());
}

// With one level nothing is split, so the amplitude of 32768 has no effect and the end point is
// exactly b. Each colour byte is shifted left by 8: red 0xFF becomes 255 * 256 = 65280, a little
// under 1.0, while alpha is a full 65536.
TEST(ZQX3DEnvTest, LightningOfOneLevelIsOneSegmentInItsColour) {
    ZQX3DEnv env(nullptr);
    env.SetTexture(1, 4);
    ZQXGLRecorder rec;
    const ZQXFXVECTOR a = {0, 0, 0}, b = {10 << 16, 5 << 16, -(2 << 16)};
    env.RenderLightning(a, b, 0xFF0000, 32768, 1);
    const std::vector<ZQXFXVECTOR> v = Bolt(env);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].x, b.x);
    EXPECT_EQ(v[1].z, b.z);
    // Taken after the draw, since filling the buffer may move its storage.
    const int64_t data = int64_t(reinterpret_cast<intptr_t>(env.iLightningVtx.Data()));
    EXPECT_EQ(rec.Text(), Text({C("glColor4x", {65280, 0, 0, 65536}), C("glDisable", {GL_TEXTURE_2D}),
                                C("glVertexPointer", {3, GL_FIXED, 0, data}),
                                C("glEnableClientState", {GL_VERTEX_ARRAY}),
                                C("glDisableClientState", {GL_COLOR_ARRAY}),
                                C("glDisableClientState", {GL_TEXTURE_COORD_ARRAY}),
                                C("glDisableClientState", {GL_NORMAL_ARRAY}), C("glDrawArrays", {GL_LINES, 0, 2}),
                                C("glColor4x", {65536, 65536, 65536, 65536})}));
    // The bolt is drawn untextured, so the cached id 4 has to go; otherwise a later SetTexture(1,
    // 4) would be skipped with texturing still off.
    EXPECT_EQ(env.iCurTexture, 0u);
    EXPECT_EQ(env.iRenderStyle, -1); // the caller's business
}

// Every further level splits each segment in two, so n levels give 2^(n-1) segments of two
// vertices each: 5 levels give 16 segments and 32 vertices.
TEST(ZQX3DEnvTest, LightningSegmentsDoubleWithEachLevel) {
    ZQX3DEnv env(nullptr);
    const ZQXFXVECTOR a = {0, 0, 0}, b = {0, 8 << 16, 0};
    const std::pair<int, size_t> cases[] = {{1, 2}, {2, 4}, {3, 8}, {5, 32}};
    for (const auto& c : cases) {
        env.RenderLightning(a, b, 0x00FF00, 65536, c.first);
        EXPECT_EQ(Bolt(env).size(), c.second) << "levels " << c.first;
        // Segments chain end to start from a to b.
        const std::vector<ZQXFXVECTOR> v = Bolt(env);
        EXPECT_EQ(v.front().y, a.y);
        EXPECT_EQ(v.back().y, b.y);
        // Compares the end of one segment with the start of the next: vertices 1 and 2, then 3 and
        // 4, and so on. A single segment has no joint and skips the loop.
        for (size_t i = 1; i + 1 < v.size(); i += 2)
            EXPECT_TRUE(v[i].x == v[i + 1].x && v[i].y == v[i + 1].y && v[i].z == v[i + 1].z);
    }
}

// The split lies at 32678 / 65536 of the way, not at 32768. With amplitude 0 there is no jitter to
// hide that, so z comes to 131072 * 32678 >> 16 = 65356.
TEST(ZQX3DEnvTest, LightningWithoutAmplitudeSplitsJustShortOfTheMiddle) {
    ZQX3DEnv env(nullptr);
    const ZQXFXVECTOR a = {0, 0, 0}, b = {65536, 0, 131072};
    env.RenderLightning(a, b, 0xFFFFFF, 0, 2);
    const std::vector<ZQXFXVECTOR> v = Bolt(env);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].x, 32678); // 65536 * 32678 >> 16
    EXPECT_EQ(v[1].y, 0);
    EXPECT_EQ(v[1].z, 65356);
    env.RenderLightning(a, b, 0xFFFFFF, 0, 3);
    const std::vector<ZQXFXVECTOR> w = Bolt(env);
    ASSERT_EQ(w.size(), 8u);
    // The fraction applies again to the first half: 32678 * 32678 >> 16 = 16294.
    EXPECT_EQ(w[1].x, (32678 * 32678) >> 16);
    for (const ZQXFXVECTOR& p : w)
        EXPECT_EQ(p.y, 0);
}

TEST(ZQX3DEnvTest, LightningJitterFollowsTheSeed) {
    ZQX3DEnv env(nullptr);
    const ZQXFXVECTOR a = {0, 0, 0}, b = {65536, 0, 0};
    env.RenderLightning(a, b, 0, 65536, 2);
    int seed = 1977;
    const int r = ZQXMath::Rand(seed);
    // The low eight bits give 0 to 255, so j runs from -16384 to 16256, about a quarter of a unit
    // either way. Two levels make one split and use one random number, which is why the seeds
    // agree after a single Rand here. The jitter shows in y, while x stays at the plain split
    // point.
    const int j = ((r & 255) * 128 - 16384); // times amplitude 1.0
    const std::vector<ZQXFXVECTOR> v = Bolt(env);
    EXPECT_EQ(v[1].x, 32678);
    EXPECT_EQ(v[1].y, int((int64_t(j) * 65536) >> 16));
    EXPECT_EQ(env.iRandSeed, seed);
}

// Levels below 1 act as 1 and levels above kMaxLightningLevels act as that maximum. The limit
// matters because the vertex count doubles with each level.
TEST(ZQX3DEnvTest, LightningLevelsAreKeptInRange) {
    ZQX3DEnv env(nullptr);
    const ZQXFXVECTOR a = {0, 0, 0}, b = {65536, 0, 0};
    env.RenderLightning(a, b, 0, 65536, 0);
    EXPECT_EQ(Bolt(env).size(), 2u);
    env.RenderLightning(a, b, 0, 65536, -5);
    EXPECT_EQ(Bolt(env).size(), 2u);
    env.RenderLightning(a, b, 0, 65536, 40);
    EXPECT_EQ(Bolt(env).size(), size_t(2) << (ZQX3DEnv::kMaxLightningLevels - 1));
}

} // namespace
