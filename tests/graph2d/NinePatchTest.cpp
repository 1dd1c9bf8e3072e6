// Nine-patch frames: the mesh arrays (built without GL), then frames drawn
// on a real context through both paths.
#include "GLSurface.h"

#include <tuple>

namespace {

// One row or column of cells: box range [d0, d1) showing picture range
// [p0, p1).
struct Cell {
    int d0, d1, p0, p1;
};

struct MeshCase {
    const char* name;
    int w, h;        // picture
    ZQXRect margins; // left, top, right, bottom
    int boxW, boxH;
    std::vector<Cell> columns, rows;
};
void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

// Every quad of the mesh: rows from the top, each left to right, each quad
// top-left, top-right, bottom-right, bottom-left, and six indices.
void ExpectMesh(ZQXEGLCanvas& canvas, int quads, const MeshCase& c, int tw, int th) {
    const size_t n = c.rows.size() * c.columns.size();
    ASSERT_EQ(size_t(quads), n);
    ASSERT_EQ(canvas.iMeshVerts.Num(), int(8 * n));
    ASSERT_EQ(canvas.iMeshUVs.Num(), int(8 * n));
    ASSERT_EQ(canvas.iMeshIndices.Num(), int(6 * n));
    auto u = [&](int p) { return p * 65536 / tw; };
    auto v = [&](int p) { return (c.h - p) * 65536 / th; };
    int q = 0;
    for (const Cell& r : c.rows)
        for (const Cell& col : c.columns) {
            const int* xy = canvas.iMeshVerts.Data() + 8 * q;
            const int* uv = canvas.iMeshUVs.Data() + 8 * q;
            const unsigned short* idx = canvas.iMeshIndices.Data() + 6 * q;
            const int wantXY[8] = {col.d0 << 16, r.d0 << 16, col.d1 << 16, r.d0 << 16,
                                   col.d1 << 16, r.d1 << 16, col.d0 << 16, r.d1 << 16};
            const int wantUV[8] = {u(col.p0), v(r.p0), u(col.p1), v(r.p0),
                                   u(col.p1), v(r.p1), u(col.p0), v(r.p1)};
            const int b = 4 * q;
            const int wantIdx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(xy[i], wantXY[i]) << "quad " << q << " vertex value " << i;
                EXPECT_EQ(uv[i], wantUV[i]) << "quad " << q << " uv value " << i;
            }
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(idx[i], wantIdx[i]) << "quad " << q << " index " << i;
            ++q;
        }
}

class NinePatchMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(NinePatchMesh, TilesTheCentreAndEdgesAndPlacesTheCorners) {
    const MeshCase& c = GetParam();
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    const ZQXRect all(0, 0, c.boxW, c.boxH);
    const int quads = canvas->Build3x3Mesh(c.w, c.h, 32, 32, c.boxW, c.boxH, c.margins, all);
    ExpectMesh(*canvas, quads, c, 32, 32);
}

const std::vector<Cell> k20Rows5 = {{0, 5, 0, 5}, {5, 15, 5, 15}, {15, 25, 5, 15}, {25, 30, 15, 20}};

INSTANTIATE_TEST_SUITE_P(
    Frames, NinePatchMesh,
    ::testing::Values(
        // 20 quads, 120 indices: three centre tiles across (the last one
        // full), two rows down (the last one full), corners and edges.
        MeshCase{"margins5box40x30",
                 20,
                 20,
                 {5, 5, 5, 5},
                 40,
                 30,
                 {{0, 5, 0, 5}, {5, 15, 5, 15}, {15, 25, 5, 15}, {25, 35, 5, 15}, {35, 40, 15, 20}},
                 k20Rows5},
        // 2.5 centres: the half tile shows the centre's left half.
        MeshCase{"halfTile",
                 20,
                 20,
                 {5, 5, 5, 5},
                 35,
                 30,
                 {{0, 5, 0, 5}, {5, 15, 5, 15}, {15, 25, 5, 15}, {25, 30, 5, 10}, {30, 35, 15, 20}},
                 k20Rows5},
        MeshCase{"narrowerThanTheCentre",
                 20,
                 20,
                 {5, 5, 5, 5},
                 14,
                 12,
                 {{0, 5, 0, 5}, {5, 9, 5, 9}, {9, 14, 15, 20}},
                 {{0, 5, 0, 5}, {5, 7, 5, 7}, {7, 12, 15, 20}}},
        // Left and right margins fill the picture: no centre column.
        MeshCase{
            "noCentreColumn", 20, 20, {10, 5, 10, 5}, 50, 30, {{0, 10, 0, 10}, {40, 50, 10, 20}}, k20Rows5},
        MeshCase{"noCentreRow",
                 20,
                 20,
                 {5, 10, 5, 10},
                 20,
                 40,
                 {{0, 5, 0, 5}, {5, 15, 5, 15}, {15, 20, 15, 20}},
                 {{0, 10, 0, 10}, {30, 40, 10, 20}}},
        // Narrower than both margins: the right cell overlaps the left one.
        MeshCase{"narrowerThanTheMargins",
                 20,
                 20,
                 {5, 5, 5, 5},
                 8,
                 15,
                 {{0, 5, 0, 5}, {3, 8, 15, 20}},
                 {{0, 5, 0, 5}, {5, 10, 5, 10}, {10, 15, 15, 20}}},
        MeshCase{"noRightNoBottom",
                 20,
                 20,
                 {5, 5, 0, 0},
                 35,
                 20,
                 {{0, 5, 0, 5}, {5, 20, 5, 20}, {20, 35, 5, 20}},
                 {{0, 5, 0, 5}, {5, 20, 5, 20}}},
        // Zero margins tile the whole picture; the top-left cells remain,
        // with no area.
        MeshCase{"zeroMargins",
                 20,
                 20,
                 {0, 0, 0, 0},
                 40,
                 30,
                 {{0, 0, 0, 0}, {0, 20, 0, 20}, {20, 40, 0, 20}},
                 {{0, 0, 0, 0}, {0, 20, 0, 20}, {20, 30, 0, 10}}}),
    [](const ::testing::TestParamInfo<MeshCase>& i) { return std::string(i.param.name); });

TEST(NinePatchMeshSize, TheTwentyQuadFrameHas120Indices) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    EXPECT_EQ(canvas->Build3x3Mesh(20, 20, 32, 32, 40, 30, ZQXRect(5, 5, 5, 5), ZQXRect(0, 0, 40, 30)), 20);
    EXPECT_EQ(canvas->iMeshIndices.Num(), 120);
    // A second build starts over in the same storage.
    const int* storage = canvas->iMeshVerts.Data();
    EXPECT_EQ(canvas->Build3x3Mesh(20, 20, 32, 32, 14, 12, ZQXRect(5, 5, 5, 5), ZQXRect(0, 0, 14, 12)), 9);
    EXPECT_EQ(canvas->iMeshVerts.Data(), storage);
    EXPECT_EQ(canvas->iMeshIndices.Num(), 54);
}

// Tiles that cannot show are left out, so a one-pixel centre over a huge
// box costs what the visible part needs.
TEST(NinePatchMeshSize, OnlyTilesReachingTheVisibleAreaAreBuilt) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    const int quads =
        canvas->Build3x3Mesh(20, 20, 32, 32, 30000, 30000, ZQXRect(5, 5, 14, 14), ZQXRect(100, 200, 50, 40));
    EXPECT_EQ(quads, (1 + 50 + 1) * (1 + 40 + 1));
    EXPECT_EQ(canvas->iMeshVerts[8], 100 << 16) << "the first centre tile starts at the visible edge";
    EXPECT_EQ(canvas->iMeshVerts[8 * 50], 149 << 16) << "the last one ends with it";
}

// 16-bit indices reach 16384 quads: each batch of that many indexes from
// its own first vertex.
TEST(NinePatchMeshSize, IndicesStartAgainEvery16384Quads) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    const int quads =
        canvas->Build3x3Mesh(20, 20, 32, 32, 300, 100, ZQXRect(5, 5, 14, 14), ZQXRect(0, 0, 300, 100));
    EXPECT_EQ(quads, (1 + 281 + 1) * (1 + 81 + 1));
    ASSERT_GT(quads, ZQXEGLCanvas::kMeshBatchQuads);
    const unsigned short* idx = canvas->iMeshIndices.Data();
    EXPECT_EQ(idx[6 * 16383 + 5], 4 * 16383 + 3);
    EXPECT_EQ(idx[6 * 16384], 0);
    EXPECT_EQ(idx[6 * 16384 + 5], 3);
}

// The picture pixel a destination pixel shows, by the tiling rule alone.
int Source(int d, int box, int near, int far, int picture) {
    if (d < near) return d;
    if (d >= box - far) return picture - far + (d - (box - far));
    return near + (d - near) % (picture - near - far);
}

// Cells of a 20 x 20 picture that all differ, with a gradient inside.
Rgba Frame(int x, int y) {
    return {x * 12, y * 12, (x < 5) * 40 + (y < 5) * 80 + (x >= 15) * 120, 255};
}

class NinePatchDraw : public GLCanvasTest {
protected:
    void SetUp() override { Open(320, 120); }

    ::testing::AssertionResult ShowsFrame(int x, int y, int w, int h, const ZQXRect& m, int W, int H,
                                          Rgba (*picture)(int, int)) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const Rgba want = picture(Source(i, w, m.left, m.right, W), Source(j, h, m.top, m.bottom, H));
                if (!Near(At(x + i, y + j), want))
                    return ::testing::AssertionFailure() << "(" << x + i << ", " << y + j << ") is "
                                                         << At(x + i, y + j) << ", expected " << want;
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(NinePatchDraw, OneTextureFramesAreOneMesh) {
    Ref<ZQXEGLImage> image = LoadPicture(20, 20, Frame);
    const ZQXRect margins(5, 5, 5, 5);
    ZQXRect before;
    canvas_->GetClip(before);
    EXPECT_EQ(canvas_->Draw3x3Image(image.get(), 4, 6, 47, 33, margins), 0);
    Grab();
    EXPECT_TRUE(ShowsFrame(4, 6, 47, 33, margins, 20, 20, Frame));
    EXPECT_EQ(Describe(Box({0, 0, 0, 255}, 1)), "(4, 6, 47, 33)");
    ZQXRect after;
    canvas_->GetClip(after);
    EXPECT_EQ(Describe(after), Describe(before));
    EXPECT_EQ(canvas_->iCurMode, ZQXEGLCanvas::MODE_IMAGE);
    EXPECT_EQ(canvas_->iBoundTex, image->iTexName);
}

TEST_F(NinePatchDraw, TheClipCutsTheFrame) {
    Ref<ZQXEGLImage> image = LoadPicture(20, 20, Frame);
    canvas_->SetClip(ZQXRect(10, 10, 20, 15));
    canvas_->Draw3x3Image(image.get(), 4, 6, 47, 33, ZQXRect(5, 5, 5, 5));
    Grab();
    EXPECT_EQ(Describe(Box({0, 0, 0, 255}, 1)), "(10, 10, 20, 15)");
}

TEST_F(NinePatchDraw, ManyTilesDrawInBatches) {
    // A one-pixel centre over 300 x 100 needs more than 16384 quads.
    auto onePixelCentre = [](int x, int y) {
        return x == 5 && y == 5 ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
    };
    Ref<ZQXEGLImage> image = LoadPicture(20, 20, onePixelCentre);
    canvas_->Draw3x3Image(image.get(), 10, 5, 300, 100, ZQXRect(5, 5, 14, 14));
    Grab();
    EXPECT_TRUE(AllAre(15, 10, 281, 81, {0, 255, 0, 255}));
    EXPECT_TRUE(AllAre(10, 5, 5, 100, {255, 0, 0, 255}));
    EXPECT_TRUE(AllAre(296, 5, 14, 100, {255, 0, 0, 255}));
}

// Tiles are made only where the screen shows them, however large the box
// and the clip.
TEST_F(NinePatchDraw, AHugeBoxCostsWhatTheScreenShows) {
    // A two-pixel centre with green around it, so that filtering at any
    // distance from the origin keeps the colour.
    auto greenCentre = [](int x, int y) {
        return x >= 4 && x <= 7 && y >= 4 && y <= 7 ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
    };
    Ref<ZQXEGLImage> image = LoadPicture(20, 20, greenCentre);
    canvas_->SetClip(ZQXRect(-200, -200, 720, 520)); // beyond the screen
    canvas_->Draw3x3Image(image.get(), -14000, -14000, 30000, 30000, ZQXRect(5, 5, 13, 13));
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 320, 120, {0, 255, 0, 255}));
    EXPECT_LE(canvas_->iMeshIndices.Num(), 6 * (160 + 3) * (60 + 3));
}

// Pictures held in several textures go tile by tile, each tile drawn from
// the parts that hold it.
TEST_F(NinePatchDraw, ManyPartPicturesGoTileByTile) {
    auto wide = [](int x, int y) { return Rgba{x & 255, (x >> 8) * 100 + y * 5, (x * 3 + y) & 255, 255}; };
    Ref<ZQXEGLImage> image = LoadPicture(260, 20, wide);
    ASSERT_NE(image->lpRight, nullptr);
    const ZQXRect margins(10, 5, 10, 5);
    canvas_->Draw3x3Image(image.get(), 3, 4, 300, 40, margins);
    Grab();
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 300; ++i) {
            const Rgba want = wide(Source(i, 300, 10, 10, 260), Source(j, 40, 5, 5, 20));
            ASSERT_TRUE(Near(At(3 + i, 4 + j), want))
                << i << ", " << j << ": " << At(3 + i, 4 + j) << " " << want;
        }
    canvas_->Clear(0xFF000000, 0);
    canvas_->SetClip(ZQXRect(100, 10, 50, 20));
    canvas_->Draw3x3Image(image.get(), 3, 4, 300, 40, margins);
    Grab();
    EXPECT_EQ(Describe(Box({0, 0, 0, 255}, 1)), "(100, 10, 50, 20)");
}

TEST_F(NinePatchDraw, EmptyPicturesAndBoxesDrawNothing) {
    Ref<ZQXEGLImage> empty = LoadImage("not a picture", -1);
    Ref<ZQXEGLImage> image = LoadPicture(20, 20, Frame);
    canvas_->SetClip(ZQXRect(0, 0, 100, 100));
    EXPECT_EQ(canvas_->Draw3x3Image(empty.get(), 0, 0, 50, 50, ZQXRect(5, 5, 5, 5)), 0);
    EXPECT_EQ(canvas_->Draw3x3Image(image.get(), 150, 0, 50, 50, ZQXRect(5, 5, 5, 5)), 0);
    EXPECT_EQ(canvas_->Draw3x3Image(image.get(), 10, 10, 0, 50, ZQXRect(5, 5, 5, 5)), 0);
    Grab();
    EXPECT_EQ(Box({0, 0, 0, 255}, 1).width, 0);
    ZQXRect clip;
    canvas_->GetClip(clip);
    EXPECT_EQ(Describe(clip), "(0, 0, 100, 100)");
}

// A picture wider than the largest texture stretches from its parts.
TEST_F(NinePatchDraw, APictureWiderThanOneTextureDrawsFromItsParts) {
    Ref<ZQXEGLImage> wide = LoadPicture(1921, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
    canvas_->SetClip(ZQXRect(0, 0, 320, 120));
    EXPECT_EQ(canvas_->Draw3x3Image(wide.get(), 0, 0, 100, 20, ZQXRect(1, 0, 1, 0)), 0);
    Grab();
    EXPECT_EQ(Describe(Box({0, 0, 0, 255}, 1)), "(0, 0, 100, 20)");
}

} // namespace
