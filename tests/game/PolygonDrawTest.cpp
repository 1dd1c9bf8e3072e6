// The walls' drawing: each edge once per pass whatever the cells listing
// it, the window around the camera, flash lines subdivided and jittered
// anew each pass (through the GL recorder), and the lines on the real
// offscreen OpenGL ES context read back as pixels.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <filesystem>

#include "FixedOne.h"
#include "GameHarness.h"
#include "PlatformFrameGrabber.h"
#include "ZQX3DCamera.h"
#include "ZQXGL.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonSys.h"

namespace {

class PolygonDrawTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQXSGamePolygonSys* walls = nullptr;

    void Build(const std::string& lines, bool gl = false) {
        GameHarness::Options o;
        o.gl = gl;
        ASSERT_EQ("", g.Start(o));
        ZQXS3DGame* game = g.InitGame("{type: 'sgame', lines: " + lines + "}");
        ASSERT_NE(nullptr, game);
        walls = game->GetPolySys();
        ASSERT_NE(nullptr, walls);
    }
    void LookAt(double x, double y) {
        g.layer->GetCamera()->iPos = {int(x * kOne), int(y * kOne), 4 * kOne};
    }
    // The line draws of one pass.
    std::vector<ZQXGLDraw> Pass() {
        ZQXGLRecorder recorder;
        walls->Render();
        std::vector<ZQXGLDraw> lines;
        for (const ZQXGLDraw& d : recorder.Draws())
            if (d.iMode == GL_LINES) lines.push_back(d);
        return lines;
    }
};

const char* kGrid = "grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, render_w: 8, render_h: 8";

TEST_F(PolygonDrawTest, EachEdgeIsDrawnOncePerPassInOneLineList) {
    // The square's edges lie on cell sides: each is listed in up to six
    // cells. The polygon without a drawing flag is not drawn.
    Build(std::string("{") + kGrid +
          ", polys: [{flags: 4, color_r: 10, color_g: 20, color_b: 30, color_a: 40,"
          " points: [{pos: [2, 2, 1]}, {pos: [4, 2, 1]}, {pos: [4, 4, 1]}, {pos: [2, 4, 1]}]},"
          " {flags: 1, points: [{pos: [1, 1, 0]}, {pos: [6, 1, 0]}]}]}");
    LookAt(3, 3);
    for (int pass = 1; pass <= 2; ++pass) {
        const std::vector<ZQXGLDraw> draws = Pass();
        ASSERT_EQ(1u, draws.size());
        ASSERT_EQ(8, draws[0].iCount);
        // Cells row by row: edge 0 and edge 3 first meet in cell (1, 1),
        // edge 1 in (3, 1), edge 2 in row 3.
        const int want[8][2] = {{2, 2}, {4, 2}, {2, 4}, {2, 2}, {4, 2}, {4, 4}, {4, 4}, {2, 4}};
        for (int v = 0; v < 8; ++v) {
            EXPECT_EQ(want[v][0] * kOne, draws[0].V(v, 0)) << v;
            EXPECT_EQ(want[v][1] * kOne, draws[0].V(v, 1)) << v;
            EXPECT_EQ(kOne, draws[0].V(v, 2)) << v;
        }
        EXPECT_EQ(pass, walls->iPass);
    }
    ASSERT_EQ(8, walls->iLineColours.Num());
    EXPECT_EQ(0x281E140Au, walls->iLineColours[0]);
}

TEST_F(PolygonDrawTest, OnlyCellsAroundTheCameraAreDrawnAndLateFlagsGetStamps) {
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, render_w: 1, render_h: 1,"
          " polys: [{flags: 4, points: [{pos: [0.5, 0.5, 0]}, {pos: [1.5, 0.5, 0]}], closed: 0},"
          "         {flags: 4, points: [{pos: [6.5, 6.5, 0]}, {pos: [7.5, 6.5, 0]}], closed: 0},"
          "         {flags: 1, points: [{pos: [1.2, 1.5, 0]}, {pos: [1.8, 1.5, 0]}], closed: 0}]}");
    LookAt(0.5, 0.5);
    std::vector<ZQXGLDraw> draws = Pass();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(2, draws[0].iCount);
    EXPECT_EQ(kOne / 2, draws[0].V(0, 0));
    LookAt(7, 7);
    draws = Pass();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(13 * kOne / 2, draws[0].V(0, 0));
    // Far from every wall nothing is drawn.
    LookAt(4, 1);
    EXPECT_TRUE(Pass().empty());
    // A drawing flag given later: the polygon gets stamps when drawn; an
    // edge added since loading is in no cell, so it is not drawn.
    ZQXSGamePolygon* late = walls->QGetByID(2);
    EXPECT_EQ(0, late->iStamps.Num());
    late->iFlags |= ZQXSGamePolygon::DRAWASLINE;
    late->AddPoint({int(1.8 * kOne), int(0.2 * kOne), 0});
    LookAt(1.5, 1.5);
    draws = Pass();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(4, draws[0].iCount); // the first polygon's edge and the late one's first
    EXPECT_EQ(2, late->iStamps.Num());
}

TEST_F(PolygonDrawTest, FlashLinesSplitEachEdgeAndJitterAnewEveryPass) {
    Build(std::string("{") + kGrid +
          ", polys: [{flags: 8 | 4, flash_deep: 3, flash_size: 1, closed: 0,"
          " points: [{pos: [1, 4, 0]}, {pos: [7, 4, 0]}]}]}");
    LookAt(4, 4);
    std::vector<std::vector<GLfixed>> joints;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<ZQXGLDraw> draws = Pass();
        ASSERT_EQ(1u, draws.size());
        // 2^(3 - 1) segments, joined end to end from A to B.
        ASSERT_EQ(8, draws[0].iCount);
        const ZQXGLDraw& d = draws[0];
        EXPECT_EQ(kOne, d.V(0, 0));
        EXPECT_EQ(4 * kOne, d.V(0, 1));
        EXPECT_EQ(7 * kOne, d.V(7, 0));
        EXPECT_EQ(4 * kOne, d.V(7, 1));
        std::vector<GLfixed> ys;
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(d.V(2 * s + 1, 0), d.V(2 * s + 2, 0));
            EXPECT_EQ(d.V(2 * s + 1, 1), d.V(2 * s + 2, 1));
            ys.push_back(d.V(2 * s + 1, 1));
        }
        // The middle joint lies just short of x = 4 (32678 / 65536 of the
        // way) and within a quarter of the length across the line.
        EXPECT_EQ(kOne + int((int64_t(6 * kOne) * 32678) >> 16), d.V(3, 0));
        EXPECT_LE(std::abs(ys[1] - 4 * kOne), 6 * kOne / 4);
        joints.push_back(ys);
    }
    EXPECT_NE(joints[0], joints[1]);
    // A flash size of 0 keeps every joint on the line.
    walls->QGetByID(0)->iFlashSize = 0;
    const std::vector<ZQXGLDraw> flat = Pass();
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(4 * kOne, flat[0].V(v, 1)) << v;
}

// The camera looks straight down on (4, 4) from 4.0 with a 90 degree view:
// the 64 x 64 layer shows x and y from 0 to 8, eight pixels a unit, y up.
// A flash line of size 0 lies on its edge.
TEST_F(PolygonDrawTest, LinesAppearInTheirColoursOnTheGLContext) {
    Build(std::string("{") + kGrid +
              ", polys: [{flags: 4, closed: 0, color_r: 255, color_g: 0, color_b: 0,"
              "   points: [{pos: [1, 6.0625, 0]}, {pos: [7, 6.0625, 0]}]},"
              " {flags: 8, closed: 0, color_r: 0, color_g: 255, color_b: 0, flash_size: 0, flash_deep: 4,"
              "   points: [{pos: [2.0625, 1, 0]}, {pos: [2.0625, 5, 0]}]}]}",
          true);
    g.Eval("var cam = layer.getCamera(); cam.setPerspective(1.5707963, 1, 10);"
           " cam.placeAtAndViewAt([4, 4, 4], [4, 4, 0], [0, 1, 0]);");
    g.h.Step();
    // The frame is kept as out/polygon-walls.png for a look.
    std::filesystem::create_directories("out");
    std::string error;
    EXPECT_EQ(0, PlatformFrameGrabber::WritePng("out/polygon-walls.png", 64, 64, &error)) << error;
    const Rgba red = g.h.Pixel(32, 15), green = g.h.Pixel(16, 40), empty = g.h.Pixel(40, 40);
    EXPECT_GT(red.r, 200) << red;
    EXPECT_LT(red.g, 50) << red;
    EXPECT_GT(green.g, 200) << green;
    EXPECT_LT(green.r, 50) << green;
    EXPECT_LT(empty.r, 50) << empty;
    EXPECT_LT(empty.g, 50) << empty;
    // Past the line's ends nothing is drawn.
    const Rgba beyond = g.h.Pixel(60, 15);
    EXPECT_LT(beyond.r, 50) << beyond;
}

} // namespace
