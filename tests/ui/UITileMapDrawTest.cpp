#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "PlatformGL.h"

#include "UIPictures.h"
#include "UITileMapFixture.h"
#include "ZQXEGLImage.h"

// Counts the indexed draw calls of the whole program, passing each on to
// the GL library.
static int gDrawElementsCalls = 0;

// Heap blocks asked for by this thread while tCountBlocks is set. A
// sanitizer build keeps its own allocator: nothing is counted there.
#if defined(__SANITIZE_ADDRESS__)
#define ZQX_TILE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQX_TILE_OWN_ALLOCATOR 1
#endif
#endif
#ifndef ZQX_TILE_OWN_ALLOCATOR
static thread_local bool tCountBlocks = false;
static thread_local int tBlocks = 0;
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* malloc(size_t size) {
    tBlocks += tCountBlocks;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    tBlocks += tCountBlocks;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    tBlocks += tCountBlocks;
    return __libc_realloc(block, size);
}
}
#endif

extern "C" GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    typedef void (*Real)(GLenum, GLsizei, GLenum, const void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawElements"));
    ++gDrawElementsCalls;
    if (real) real(mode, count, type, indices);
}

namespace {

// ---- The quads of the visible cells (no GL needed) ----

class TileQuads : public TileMapFixture {
protected:
    ZQXUITileMapLayer* layer = nullptr;
    ZQXUITileMap* Grid(const std::string& literal) {
        ZQXUITileMap* map = Map(literal);
        layer = map->Layer(0);
        return map;
    }
    // Left and top of quad q, in pixels.
    int Left(int q) { return layer->iVertices[4 * q].x >> 16; }
    int Top(int q) { return layer->iVertices[4 * q].y >> 16; }
};

TEST_F(TileQuads, AClipInsideTheMapStartsAtItsCell) {
    Grid("{mapw:10, maph:10, cellw:16, cellh:16, prefill:1}");
    ASSERT_EQ(3 * 2, layer->BuildQuads(0, 0, 20, 40, 40, 10, 1, 1));
    EXPECT_EQ(16, Left(0));
    EXPECT_EQ(32, Top(0));
    EXPECT_EQ(48, Left(2));
    // The last column and row are drawn whole beyond the clip's edges.
    EXPECT_EQ(64, layer->iVertices[4 * 2 + 1].x >> 16);
    EXPECT_EQ(64, layer->iVertices[4 * 5 + 2].y >> 16);
}

TEST_F(TileQuads, AClipLeftOfOrAboveTheMapStartsAtTheFirstCell) {
    Grid("{layer_x:30, layer_y:20, mapw:4, maph:4, cellw:10, cellh:10, prefill:1}");
    ASSERT_EQ(16, layer->BuildQuads(0, 0, 0, 0, 200, 200, 1, 1));
    EXPECT_EQ(30, Left(0));
    EXPECT_EQ(20, Top(0));
    EXPECT_EQ(60, Left(15));
    EXPECT_EQ(50, Top(15));
    // Wholly outside: nothing.
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 71, 0, 10, 200, 1, 1));
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 61, 200, 10, 1, 1));
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 29, 200, 1, 1));
}

// x = -20, cellw 16, clip (0, 0, 40, 10): columns 1 to 3 from x = -4.
TEST_F(TileQuads, TheClipOffsetCase) {
    Grid("{mapw:6, maph:2, cellw:16, cellh:16}");
    for (int c = 0; c < 6; ++c)
        layer->SetCellValue(c, 0, c + 1);
    ASSERT_EQ(3, layer->BuildQuads(-20, 0, 0, 0, 40, 10, 0x1000, 0x1000));
    EXPECT_EQ(-4, Left(0));
    EXPECT_EQ(12, Left(1));
    EXPECT_EQ(28, Left(2));
    // Column 1 holds tile 2: u from du to 2 du.
    EXPECT_EQ(0x1000, layer->iTexCoords[0]);
    EXPECT_EQ(0x2000, layer->iTexCoords[2]);
}

TEST_F(TileQuads, EmptyAndAnimatedCellsKeepTheirPlace) {
    Grid("{mapw:4, maph:1, cellw:8, cellh:8}");
    layer->SetCellValue(0, 0, 0);
    layer->SetCellValue(1, 0, -1);
    layer->SetCellValue(2, 0, 3);
    layer->SetCellValue(3, 0, 1024); // tile index 0
    ASSERT_EQ(2, layer->BuildQuads(0, 0, 0, 0, 100, 100, 100, 200));
    EXPECT_EQ(16, Left(0));
    EXPECT_EQ(24, Left(1));
    // Tile index 0 (and transform 1) gives u from -du to 0; v from 0 to dv.
    const int* uv = layer->iTexCoords.Data() + 8;
    EXPECT_EQ(-100, uv[0]);
    EXPECT_EQ(0, uv[1]);
    EXPECT_EQ(200, uv[3]);
    EXPECT_EQ(0, uv[4]);
    EXPECT_EQ(200, uv[5]);
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 100, 100, 1, 1) == 0);
}

// A row of 10 cells of 8 x 8 over a strip of four tiles (32 x 8).
// Animation 1 plays tiles 2, 3 (a quarter turned) and 4; animation 2 has
// no frames; 3 to 7 have one frame each that names no tile of the strip.
// The cells: animations 1 to 7, two left for script, then tile 1.
MapDefWords AnimatedRow() {
    MapDefWords d = MapDefWords::Head(10, 1, 8, 8);
    d.Add({7});
    d.Add({3, 2, 3 | (1 << 10), 4});
    d.Add({0});
    d.Add({1, -1}).Add({1, 0}).Add({1, 5}).Add({1, 1024}).Add({1, -32768});
    d.Add({0}); // reserved
    d.Add({-1, -2, -3, -4, -5, -6, -7, 0, 0, 1});
    d.Add({0, 0});
    return d;
}

class AnimatedQuads : public TileQuads {
protected:
    ZQXUITileMap* map = nullptr;
    void SetUp() override {
        TileQuads::SetUp();
        map = Grid("{image:'s.png', mapdef:'a.map'}");
        ServeImage("s.png", 32, 8);
        ServeDef("a.map", AnimatedRow());
        h.Step();
        ASSERT_EQ(1, layer->IsReady());
        layer->SetCellValue(7, 0, -8);     // past the animation table
        layer->SetCellValue(8, 0, -32768); // the farthest one
    }
    // The quads at animation step `step`, du 0x1000 and dv 0x2000.
    int QuadsAt(int step) {
        map->iAniFrame = step;
        return layer->BuildQuads(0, 0, 0, 0, 200, 200, 0x1000, 0x2000);
    }
};

TEST_F(AnimatedQuads, AnAnimatedCellShowsTheFrameOfTheClock) {
    struct Case {
        int step, tile, turned;
    };
    const Case cases[] = {
        {0, 2, 0}, {1, 3, 1}, {2, 4, 0}, {3, 2, 0}, {7, 3, 1}, {INT32_MAX, 3, 1},
        {-1, 4, 0}, // a clock run past INT32_MAX still picks a frame of the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        ASSERT_EQ(2, QuadsAt(c.step));
        EXPECT_EQ(0, Left(0));
        // V0 is the tile's top-left corner, or its bottom-left one when
        // turned a quarter clockwise.
        EXPECT_EQ((c.tile - 1) * 0x1000, layer->iTexCoords[0]);
        EXPECT_EQ(c.turned ? 0 : 0x2000, layer->iTexCoords[1]);
        EXPECT_EQ(72, Left(1)); // the plain tile 1 after the cells that show nothing
        EXPECT_EQ(0, layer->iTexCoords[8]);
    }
}

// Missing animations, animations without frames and frames that are empty,
// negative, of tile index 0 or past the strip draw nothing at any step.
TEST_F(AnimatedQuads, CellsThatNameNoTileDrawNothing) {
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(2, QuadsAt(step));
        EXPECT_EQ(0, Left(0));
        EXPECT_EQ(72, Left(1));
    }
}

// The quads are built for every frame the map draws: once the first build
// has sized the layer's arrays, a build allocates nothing (it made the
// picture's class name as a text to ask its type, each frame).
TEST_F(AnimatedQuads, ASteadyFrameBuildsItsQuadsWithoutAllocating) {
#ifdef ZQX_TILE_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    ASSERT_EQ(2, QuadsAt(0));
    tBlocks = 0;
    tCountBlocks = true;
    const int quads = QuadsAt(1);
    tCountBlocks = false;
    EXPECT_EQ(2, quads);
    EXPECT_EQ(0, tBlocks);
    // The count itself: a block asked for while counting is counted.
    tBlocks = 0;
    tCountBlocks = true;
    void* block = std::malloc(64);
    tCountBlocks = false;
    std::free(block);
    EXPECT_EQ(1, tBlocks) << "blocks were not counted";
#endif
}

TEST_F(TileQuads, CellsOfNoSizeDrawNothing) {
    Grid("{mapw:4, maph:4, cellw:0, cellh:8, prefill:1}");
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 100, 100, 1, 1));
    layer->iCellW = -8;
    EXPECT_EQ(0, layer->BuildQuads(0, 0, 0, 0, 100, 100, 1, 1));
}

// Each batch of 16384 quads indexes its own vertices from 0.
TEST_F(TileQuads, IndicesStartAgainEvery16384Quads) {
    Grid("{mapw:200, maph:100, cellw:1, cellh:1, prefill:1}");
    ASSERT_EQ(20000, layer->BuildQuads(0, 0, 0, 0, 400, 400, 1, 1));
    ASSERT_EQ(6 * 20000, layer->iIndices.Num());
    const unsigned short* idx = layer->iIndices.Data();
    EXPECT_EQ(4 * 16383, idx[6 * 16383]);
    EXPECT_EQ(4 * 16383 + 3, idx[6 * 16383 + 5]);
    EXPECT_EQ(0, idx[6 * 16384]);
    EXPECT_EQ(3, idx[6 * 16384 + 5]);
    EXPECT_EQ(4 * (19999 - 16384) + 2, idx[6 * 19999 + 4]);
    // The scratch arrays keep their storage for the next frame.
    ZQXFXVECTOR* storage = layer->iVertices.Data();
    layer->BuildQuads(0, 0, 0, 0, 400, 400, 1, 1);
    EXPECT_EQ(storage, layer->iVertices.Data());
}

// ---- Pixels on the headless OpenGL ES canvas ----

class TilePixels : public TileMapFixture {
protected:
    void SetUp() override { BeginGL(320, 240); }
    void ServeGLImage(const std::string& name, int w, int h_, const std::function<PictureRgba(int, int)>& colour) {
        const std::string path = h.ResPath() + "/" + name;
        ASSERT_TRUE(WritePicture(path, w, h_, colour));
        ZQXEGLImage* image = LoadGLPicture(path);
        h.resLib->Complete("res://app/" + name, image);
        image->Release();
    }
    // A strip of two 8 x 8 tiles: tile 1 has a red, green, blue and white
    // quarter (top-left, top-right, bottom-left, bottom-right), tile 2 is
    // yellow.
    void ServeStrip(const std::string& name) {
        ServeGLImage(name, 16, 8, [](int x, int y) {
            if (x >= 8) return PictureRgba{255, 255, 0, 255};
            if (y < 4) return x < 4 ? PictureRgba{255, 0, 0, 255} : PictureRgba{0, 255, 0, 255};
            return x < 4 ? PictureRgba{0, 0, 255, 255} : PictureRgba{255, 255, 255, 255};
        });
    }
    static bool Near(Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }
    ::testing::AssertionResult Is(int x, int y, Rgba want) {
        const Rgba got = h.Pixel(x, y);
        if (Near(got, want)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << got << ", expected " << want;
    }
};

struct Quarters {
    Rgba tl, tr, bl, br;
};

// Cell t of one row shows tile 1 with transform code t.
TEST_F(TilePixels, TheEightTransformCodes) {
    Map("{x:0, y:0, image:'s.png', mapw:9, maph:1, cellw:8, cellh:8}");
    for (int t = 0; t < 8; ++t)
        h.Eval("m.setCellImg(" + std::to_string(t) + ", 0, " + std::to_string(1 | (t << 10)) + ")");
    h.Eval("m.setCellImg(8, 0, 2)");
    ServeStrip("s.png");
    h.Step(2);
    const Quarters want[8] = {
        {kRed, kGreen, kBlue, kWhite},  // as in the picture
        {kBlue, kRed, kWhite, kGreen},  // a quarter turn clockwise
        {kWhite, kBlue, kGreen, kRed},  // half a turn
        {kGreen, kWhite, kRed, kBlue},  // three quarter turns
        {kGreen, kRed, kWhite, kBlue},  // mirrored left to right
        {kWhite, kGreen, kBlue, kRed},  // mirrored, a quarter turn
        {kBlue, kWhite, kRed, kGreen},  // upside down
        {kRed, kBlue, kGreen, kWhite},  // mirrored, three quarter turns
    };
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE("transform " + std::to_string(t));
        const int x = 8 * t;
        EXPECT_TRUE(Is(x + 1, 1, want[t].tl));
        EXPECT_TRUE(Is(x + 6, 1, want[t].tr));
        EXPECT_TRUE(Is(x + 1, 6, want[t].bl));
        EXPECT_TRUE(Is(x + 6, 6, want[t].br));
    }
    EXPECT_TRUE(Is(65, 1, kYellow));
    EXPECT_TRUE(Is(70, 6, kYellow));
    EXPECT_TRUE(Is(75, 4, kBlack));
}

// Strips whose sides are not powers of two sit in padded textures: the
// tile steps follow the texture, not the picture.
TEST_F(TilePixels, PaddedStripsDrawTheRightTiles) {
    Map("{x:0, y:0, image:'p.png', mapw:3, maph:1, cellw:6, cellh:6}");
    h.Eval("m.setCellImg(0,0,1); m.setCellImg(1,0,2); m.setCellImg(2,0,3)");
    ServeGLImage("p.png", 18, 10, [](int x, int y) {
        if (y < 4) return PictureRgba{255, 255, 255, 255}; // only the bottom 6 rows are tiles
        return x < 6 ? PictureRgba{255, 0, 0, 255} : x < 12 ? PictureRgba{0, 255, 0, 255} : PictureRgba{0, 0, 255, 255};
    });
    h.Step(2);
    for (int y : {1, 4}) {
        EXPECT_TRUE(Is(1, y, kRed));
        EXPECT_TRUE(Is(4, y, kRed));
        EXPECT_TRUE(Is(7, y, kGreen));
        EXPECT_TRUE(Is(10, y, kGreen));
        EXPECT_TRUE(Is(13, y, kBlue));
        EXPECT_TRUE(Is(16, y, kBlue));
    }
}

// The map sits 20 pixels left of the screen: columns 1 to 3 show from
// x = -4 on, cut by the canvas.
TEST_F(TilePixels, AMapLeftOfTheScreenStartsInsideACell) {
    Map("{x:-20, y:0, image:'s.png', mapw:6, maph:1, cellw:16, cellh:8}");
    ServeGLImage("s.png", 32, 8, [](int x, int) {
        return x < 16 ? PictureRgba{255, 0, 0, 255} : PictureRgba{0, 255, 0, 255};
    });
    h.Eval("for (var c = 0; c < 6; ++c) m.setCellImg(c, 0, c % 2 ? 2 : 1)");
    h.Step(2);
    EXPECT_TRUE(Is(0, 4, kGreen));  // column 1
    EXPECT_TRUE(Is(11, 4, kGreen));
    EXPECT_TRUE(Is(12, 4, kRed));   // column 2
    EXPECT_TRUE(Is(27, 4, kRed));
    EXPECT_TRUE(Is(28, 4, kGreen)); // column 3
    EXPECT_TRUE(Is(75, 4, kGreen)); // column 5 ends at 76
    EXPECT_TRUE(Is(76, 4, kBlack));
}

// A division's clip cuts the map's last column, drawn whole.
TEST_F(TilePixels, TheCanvasClipCutsTheLastColumn) {
    JS::RootedObject box(CX(), Obj("{x:0, y:0, w:20, h:20, clip:true}"));
    ZQXUIDiv* div = Add(root, Div());
    div->ApplyFrom(box);
    JS::RootedObject obj(CX(), Obj("{image:'s.png', mapw:4, maph:4, cellw:8, cellh:8, prefill:2}"));
    ZQXUITileMap* map = Add(div, ZQXUITileMap::Create(h.env));
    map->ApplyFrom(obj);
    ServeStrip("s.png");
    h.Step(2);
    EXPECT_TRUE(Is(19, 19, kYellow));
    EXPECT_TRUE(Is(20, 5, kBlack));
    EXPECT_TRUE(Is(5, 20, kBlack));
}

// More than 16384 visible quads are drawn in several calls, every cell in
// its place: the last cells are there and the first are not overdrawn.
TEST_F(TilePixels, MoreThan16384QuadsDrawEveryCell) {
    Map("{x:0, y:0, image:'one.png', mapw:200, maph:100, cellw:1, cellh:1, prefill:1}");
    ServeGLImage("one.png", 2, 1, [](int x, int) {
        return x == 0 ? PictureRgba{0, 255, 0, 255} : PictureRgba{255, 0, 0, 255};
    });
    h.Eval("m.setCellImg(0, 0, 2); m.setCellImg(199, 99, 2); m.setCellImg(100, 90, 0)");
    h.Step(2);
    EXPECT_TRUE(Is(0, 0, kRed));
    EXPECT_TRUE(Is(1, 0, kGreen));
    EXPECT_TRUE(Is(183, 81, kGreen)); // quad 16383
    EXPECT_TRUE(Is(184, 81, kGreen)); // quad 16384, the first of the second call
    EXPECT_TRUE(Is(100, 90, kBlack));
    EXPECT_TRUE(Is(198, 99, kGreen));
    EXPECT_TRUE(Is(199, 99, kRed));
    EXPECT_TRUE(Is(200, 99, kBlack));
    EXPECT_TRUE(Is(0, 100, kBlack));
}

// One indexed draw call per layer and 16384 quads; nothing visible, no call.
TEST_F(TilePixels, DrawCallsPerLayer) {
    ZQXUITileMap* map = Map("{x:0, y:0, image:'s.png', mapw:200, maph:100, cellw:1, cellh:1, prefill:1,"
                            " layers:[{image:'s.png', mapw:10, maph:10, cellw:8, cellh:8, prefill:2},"
                            " {image:'s.png', mapw:10, maph:10, cellw:8, cellh:8, prefill:-1}]}");
    ServeStrip("s.png");
    h.Step();
    ASSERT_EQ(1, map->iReady);
    gDrawElementsCalls = 0;
    h.Step();
    EXPECT_EQ(2 + 1, gDrawElementsCalls); // layer 2 shows only animated cells
    map->Layer(0)->SetMapSize(100, 100);
    gDrawElementsCalls = 0;
    h.Step();
    EXPECT_EQ(1 + 1, gDrawElementsCalls);
    map->SetPos(1000, 0);
    gDrawElementsCalls = 0;
    h.Step();
    EXPECT_EQ(0, gDrawElementsCalls);
}

// Cell 0 plays tile 2 (yellow) and tile 1 turned half round; cell 1 holds
// tile 1 as it is. A paint shows the frame of the clock it starts with; the
// clock steps after every paint, or after every aniSkip paints.
TEST_F(TilePixels, AnAnimatedCellPlaysItsFramesOnScreen) {
    ZQXUITileMap* map = Map("{x:0, y:0, image:'s.png', mapdef:'a.map'}");
    MapDefWords def = MapDefWords::Head(2, 1, 8, 8);
    def.Add({1, 2, 2, 1 | (2 << 10)}).Add({0}).Add({-1, 1}).Add({0, 0});
    ServeStrip("s.png");
    ServeDef("a.map", def);
    h.Step();
    ASSERT_EQ(1, map->iReady);
    // Which frame cell 0 shows, read from its corners.
    auto shown = [&]() {
        if (Is(1, 1, kYellow) && Is(6, 6, kYellow)) return 0;
        if (Is(1, 1, kWhite) && Is(6, 1, kBlue) && Is(1, 6, kGreen) && Is(6, 6, kRed)) return 1;
        return -1;
    };
    ASSERT_EQ(1, map->iAniFrame) << "painted once";
    EXPECT_EQ(0, shown()) << "the first paint shows the first frame";
    for (int paint = 0; paint < 4; ++paint) {
        const int clock = map->iAniFrame;
        h.Step();
        SCOPED_TRACE("clock " + std::to_string(clock));
        EXPECT_EQ(clock % 2, shown());
        EXPECT_TRUE(Is(9, 1, kRed));
        EXPECT_TRUE(Is(14, 6, kWhite));
        EXPECT_EQ(clock + 1, map->iAniFrame);
    }
    // Every frame holds for three paints.
    h.Eval("m.setAniSkip(3)");
    std::string frames;
    for (int paint = 0; paint < 9; ++paint) {
        h.Step();
        frames += std::to_string(shown());
    }
    EXPECT_TRUE(frames == "000111000" || frames == "111000111") << frames;
}

// Later layers cover earlier ones; layers wait for their own pictures.
TEST_F(TilePixels, LayersDrawInSlotOrder) {
    ZQXUITileMap* map = Map("{x:0, y:0, image:'s.png', mapw:4, maph:1, cellw:8, cellh:8, prefill:2,"
                            " layers:[{layer_x:8, image:'s.png', mapw:1, maph:1, cellw:8, cellh:8, prefill:1}]}");
    ServeStrip("s.png");
    h.Step(2);
    ASSERT_EQ(1, map->iReady);
    EXPECT_TRUE(Is(2, 2, kYellow));
    EXPECT_TRUE(Is(9, 1, kRed));
    EXPECT_TRUE(Is(14, 6, kWhite));
    EXPECT_TRUE(Is(20, 2, kYellow));
}

TEST_F(TilePixels, ANotReadyMapDrawsNothing) {
    Map("{x:0, y:0, background:0x0000ff, image:'s.png', mapw:4, maph:1, cellw:8, cellh:8}");
    ServeStrip("s.png");
    h.Step(2); // the image is in, but no cell values
    EXPECT_TRUE(Is(2, 2, kBlack));
    h.Eval("m.setCellImg(0, 0, 2)");
    h.Step();
    EXPECT_TRUE(Is(2, 2, kBlack)); // values set by script do not make it ready
}

// Strips wider than one texture are cut into texture parts: every part
// draws its tiles, also the tiles that lie across two parts.
TEST_F(TilePixels, WideStripsDrawEveryTileFromItsPart) {
    // 30 tiles of 12 x 8: 360 pixels, held as a 128-texel part and a
    // 232-pixel right part. Tile k is grey 8 k on a white bottom row.
    auto tile = [](int x, int y) {
        const int k = x / 12 + 1;
        return y == 7 ? PictureRgba{255, 255, 255, 255} : PictureRgba{8 * k, 8 * k, 8 * k, 255};
    };
    Map("{x:0, y:0, image:'w.png', mapw:15, maph:2, cellw:12, cellh:8}");
    for (int k = 1; k <= 30; ++k)
        h.Eval("m.setCellImg(" + std::to_string((k - 1) % 15) + ", " + std::to_string((k - 1) / 15) + ", " +
               std::to_string(k) + ")");
    h.Eval("m.setCellImg(0, 0, 11 | (2 << 10))"); // tile 11 turned half round, across both parts
    ServeGLImage("w.png", 360, 8, tile);
    h.Step(2);
    for (int k = 2; k <= 30; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const int x = 12 * ((k - 1) % 15), y = 8 * ((k - 1) / 15);
        const Rgba grey{8 * k, 8 * k, 8 * k, 255};
        EXPECT_TRUE(Is(x, y, grey));
        EXPECT_TRUE(Is(x + 11, y + 6, grey));
        EXPECT_TRUE(Is(x + 5, y + 7, kWhite));
    }
    // Turned half round: the white row on top, still grey 88 throughout.
    EXPECT_TRUE(Is(0, 0, kWhite));
    EXPECT_TRUE(Is(11, 0, kWhite));
    EXPECT_TRUE(Is(3, 4, Rgba({88, 88, 88, 255})));
    EXPECT_TRUE(Is(8, 7, Rgba({88, 88, 88, 255})));
}

// A strip wider than two of the largest textures (2064 pixels: parts of
// 1024, 1024 and 16 pixels) draws every tile from its part: 129 tiles of
// 16 x 8 in 144 cells, the last 15 cells starting over.
TEST_F(TilePixels, AStripWiderThanTheLargestTextureUsesEveryPart) {
    auto colour = [](int k) { return PictureRgba{(k * 2) & 255, 255 - k, (k & 1) * 255, 255}; };
    Map("{x:0, y:0, image:'wide.png', mapw:16, maph:9, cellw:16, cellh:8}");
    for (int c = 0; c < 144; ++c)
        h.Eval("m.setCellImg(" + std::to_string(c % 16) + ", " + std::to_string(c / 16) + ", " +
               std::to_string(c % 129 + 1) + ")");
    ServeGLImage("wide.png", 2064, 8, [&](int x, int) { return colour(x / 16 + 1); });
    h.Step(2);
    for (int c = 0; c < 144; ++c) {
        SCOPED_TRACE("cell " + std::to_string(c));
        const PictureRgba want = colour(c % 129 + 1);
        const Rgba rgba{want.r, want.g, want.b, 255};
        EXPECT_TRUE(Is(16 * (c % 16) + 1, 8 * (c / 16) + 1, rgba));
        EXPECT_TRUE(Is(16 * (c % 16) + 14, 8 * (c / 16) + 6, rgba));
    }
}

} // namespace
