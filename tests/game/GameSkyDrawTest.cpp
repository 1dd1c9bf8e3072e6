// The world's drawing order and its sky: fog only around the sky, depth
// writes off while it draws, the texture scroll (wrapping, paused layers
// draw without scrolling), through the GL call recorder.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXGL.h"
#include "ZQXGround.h"

namespace {

// Draws a test world and checks two records of it: the GL calls caught by a recorder, and the
// names that the parts push to the shared GameTrace list. The fixture's maker makes the harness
// build a TestGame, so that tests can reach the scroll fields and swap in parts such as
// NamedGround. Each test calls Init with a sky description before Draw, because Draw renders
// through the pointer Init stores. GameTrace outlives a single draw, so it is cleared after the
// harness starts and again before the ground scene is ended.
class NamedGround : public ZQXGround {
public:
    // push_back returns nothing, so the comma operator supplies the 0 that the method must return.
    int BeginScene() override { return GameTrace().push_back("ground begin"), 0; }
    int Render(void*) override { return GameTrace().push_back("ground render"), 0; }
    int PostRender(void*) override { return GameTrace().push_back("ground post"), 0; }
    int EndScene() override { return GameTrace().push_back("ground end"), 0; }
    void Free() override {}
    void Releasei() override { delete this; }
};

class GameSkyDrawTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        ASSERT_EQ("", g.Start(o));
        GameTrace().clear();
    }
    // The sky text is pasted into the description as script source. The cast holds because SetUp
    // set TestGame::Make as the maker. A failed assertion here only leaves this helper, and the
    // calling test runs on.
    void Init(const std::string& sky) {
        game = static_cast<TestGame*>(g.InitGame("{type: 'sgame', unitmap: {}, sky: " + sky + "}"));
        ASSERT_NE(nullptr, game);
    }
    // The recorded calls of one world draw, without the sky model's own.
    std::vector<std::string> Draw() {
        ZQXGLRecorder recorder;
        game->Render(g.layer);
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the name, so "glFog" takes in both
        // glFogx and glFogxv.
        for (const ZQXGLCall& c : recorder.Calls())
            if (c.sName == "glEnable" || c.sName == "glDisable" || c.sName.rfind("glFog", 0) == 0 ||
                c.sName == "glDepthMask" || c.sName.rfind("glPushMatrix", 0) == 0 ||
                c.sName.rfind("glPopMatrix", 0) == 0 || c.sName == "glMatrixMode" || c.sName == "glTranslatex" ||
                c.sName == "glColor4x")
                out.push_back(c.Text());
        return out;
    }
};

TEST_F(GameSkyDrawTest, FogIsOnOnlyAroundTheSky) {
    Init("{node: 'fake://fake', fog_start: 2, fog_end: 30, fog_color_r: 255, fog_color_g: 1, fog_color_b: 128,"
         " u_speed: 0.25, v_Speed: -0.25}");
    // Colour bytes are scaled by 256: 255 gives 65280, 1 gives 256, 128 gives 32768. The first
    // draw already shows one scroll step: 0.25 is 16384 in 16.16, and -0.25 is -16384, which wraps
    // to 49152.
    const std::vector<std::string> want = {
        "glEnable(" + std::to_string(GL_FOG) + ")",
        "glFogx(" + std::to_string(GL_FOG_MODE) + ", " + std::to_string(GL_LINEAR) + ")",
        "glFogx(" + std::to_string(GL_FOG_START) + ", " + std::to_string(2 * kOne) + ")",
        "glFogx(" + std::to_string(GL_FOG_END) + ", " + std::to_string(30 * kOne) + ")",
        "glFogxv(" + std::to_string(GL_FOG_COLOR) + ", 65280, 256, 32768, 0)",
        "glDepthMask(0)",
        "glPushMatrix()",
        "glMatrixMode(" + std::to_string(GL_TEXTURE) + ")",
        "glPushMatrix()",
        "glTranslatex(16384, 49152, 0)",
        "glMatrixMode(" + std::to_string(GL_MODELVIEW) + ")",
        "glColor4x(65536, 65536, 65536, 65536)",
        "glMatrixMode(" + std::to_string(GL_TEXTURE) + ")",
        "glPopMatrix()",
        "glMatrixMode(" + std::to_string(GL_MODELVIEW) + ")",
        "glDisable(" + std::to_string(GL_FOG) + ")",
        "glPopMatrix()",
        "glDepthMask(1)",
    };
    std::vector<std::string> got = Draw();
    // The sky model adds calls of its own while it draws: ours come in
    // this order among them.
    size_t at = 0;
    // An ordered subsequence match: at moves on only when the next expected call turns up, so
    // foreign calls are skipped. A missing or misplaced call stops it short of want.size().
    for (const std::string& c : got)
        if (at < want.size() && c == want[at]) ++at;
    EXPECT_EQ(want.size(), at) << ::testing::PrintToString(got);
    // The match above would let a second enabling of fog pass as a foreign call, hence the count.
    EXPECT_EQ(1, std::count(got.begin(), got.end(), "glEnable(" + std::to_string(GL_FOG) + ")"));
}

TEST_F(GameSkyDrawTest, TheScrollWrapsAndStopsWhileThePageIsPaused) {
    Init("{node: 'fake://fake', u_speed: -0.75, v_Speed: 0.5}");
    for (int i = 0; i < 3; ++i)
        Draw();
    // Three steps of -0.75 are -147456, whose low 16 bits are 49152; three steps of 0.5 are 98304,
    // which leaves 32768.
    EXPECT_EQ((0 - 3 * 49152) & 0xFFFF, game->iSkyU);
    EXPECT_EQ((3 * 32768) & 0xFFFF, game->iSkyV);
    g.Eval("layer.pause()");
    const int u = game->iSkyU;
    const std::vector<std::string> drawn = Draw();
    EXPECT_EQ(u, game->iSkyU);
    // Still drawn, without fog (no "fog_end").
    EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "glColor4x(65536, 65536, 65536, 65536)"));
    EXPECT_EQ(drawn.end(), std::find(drawn.begin(), drawn.end(), "glEnable(" + std::to_string(GL_FOG) + ")"));
}

TEST_F(GameSkyDrawTest, PartsDrawInOrderAndAWorldWithoutSkyTouchesNoFog) {
    Init("{}");
    game->lpGround = new NamedGround();
    game->lpPolygons = new TestWalls();
    // Empty means that none of the calls Draw filters for were made: no fog, depth mask, matrix or
    // colour call.
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ((std::vector<std::string>{"ground begin", "ground render", "map render", "ground post",
                                        "walls render"}),
              GameTrace());
    GameTrace().clear();
    // The draw leaves the ground scene open; "ground end" comes only from this separate call.
    EXPECT_EQ(0, game->EndGroundScene());
    EXPECT_EQ((std::vector<std::string>{"ground end"}), GameTrace());
}

} // namespace
