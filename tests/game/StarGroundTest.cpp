// The star field made by the factory for ground type "star": the runs of
// the box by count, the wall sphere, the seed taken from the clock, the
// tile origin that follows the camera, the drawing (recorded and on the
// offscreen GL context) and the "ZQXStarGround" script class.
#include <cmath>

#include "FlatGroundFixture.h"
#include "ZQXDate.h"
#include "ZQXGL.h"
#include "ZQXUniversGnd.h"

namespace {

// Each test builds a star ground from a script description with Make, then reads its star arrays,
// records its GL calls, draws it offscreen or talks to it through its script object. Star() casts
// the ground that the fixture holds, so it is of use only once Make has succeeded. Where positions
// or colours matter, a ZQXScopedClock is set up before Make, because the field takes its seed
// while the ground is being built. A test that builds a further ground releases the old one and
// clears the pointer first.
class StarGroundTest : public FlatGroundFixture {
protected:
    ZQXUniversGnd* Star() { return As<ZQXUniversGnd>(); }
    // Box stars at z = 0, below 0 and at 2h, in that order.
    std::vector<int> Runs(int h) {
        std::vector<int> runs(3, 0);
        // A positive z other than 2h also lands in the first slot, so a star of another run at a
        // wrong height shows up as a surplus there.
        for (const ZQXFXVECTOR& p : Star()->iBoxPos)
            ++runs[p.z == 0 ? 0 : p.z < 0 ? 1 : p.z == 2 * h * kOne ? 2 : 0];
        return runs;
    }
};

// The outer runs each hold num / 4 stars, rounded down, and the middle one takes the rest: 9 gives
// 2, 5, 2, and 3 gives 0, 3, 0.
struct RunCase {
    const char* name;
    int num;
    std::vector<int> runs; // at z = 0, below, at 2h
};

// Cases print as their names in test output.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class StarRunTest : public StarGroundTest, public testing::WithParamInterface<RunCase> {};

TEST_P(StarRunTest, ModeZeroSplitsTheBoxIntoThreeRuns) {
    const RunCase& c = GetParam();
    ZQXScopedClock clock(123456);
    ASSERT_EQ(0, Make("{type: 'star', w: 10, h: 4, num: " + std::to_string(c.num) + "}"));
    ASSERT_NE(nullptr, Star());
    // A negative count must give an empty box. The assertion also guards the indexing in the loop
    // below.
    ASSERT_EQ(size_t(std::max(0, c.num)), Star()->iBoxPos.size());
    // Index of the first coloured star: 9 - 9 / 4 = 7, so stars 7 and 8 are coloured. With 3 stars
    // it is 3 and all stay grey.
    const int last = c.num - c.num / 4;
    for (int i = 0; i < c.num; ++i) {
        const ZQXFXVECTOR& p = Star()->iBoxPos[i];
        const ZQXUniversGnd::Rgba& col = Star()->iBoxColor[i];
        EXPECT_TRUE(p.x >= 0 && p.x < 10 * kOne && p.y >= 0 && p.y < 10 * kOne) << i;
        // With h = 4 the lower run stays above -4, while the far run sits at exactly 8 and nowhere
        // in between.
        EXPECT_TRUE((p.z > -4 * kOne && p.z <= 0) || p.z == 8 * kOne) << i;
        EXPECT_EQ(255, col.a);
        EXPECT_GE(std::min({col.r, col.g, col.b}), 127) << i;
        // Grey before the last run, coloured in it.
        if (i < last) {
            // Stars from last on are held only to the brightness floor above.
            EXPECT_TRUE(col.r == col.g && col.g == col.b) << i;
        }
    }
    EXPECT_EQ(c.runs, Runs(4));
}

INSTANTIATE_TEST_SUITE_P(Counts, StarRunTest,
                         testing::Values(RunCase{"Three", 3, {0, 3, 0}}, RunCase{"Four", 4, {1, 2, 1}},
                                         RunCase{"Nine", 9, {2, 5, 2}}, RunCase{"Zero", 0, {0, 0, 0}},
                                         RunCase{"Negative", -5, {0, 0, 0}}),
                         [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

TEST_F(StarGroundTest, OtherModesSpreadGreyStarsAroundHalfTheDepth) {
    ZQXScopedClock clock(99);
    // With h = 8 the box reaches from -4 up to, but not including, 4, and mode 2 fills the wall as
    // well.
    ASSERT_EQ(0, Make("{type: 'star', mode: 2, w: 10, h: 8, num: 200, wall_num: 50}"));
    for (size_t i = 0; i < Star()->iBoxPos.size(); ++i) {
        const ZQXFXVECTOR& p = Star()->iBoxPos[i];
        const ZQXUniversGnd::Rgba& c = Star()->iBoxColor[i];
        EXPECT_TRUE(p.z >= -4 * kOne && p.z < 4 * kOne) << i;
        EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r >= 127 && c.r <= 190) << i;
    }
    // The wall is a sphere of radius 2 around the origin.
    ASSERT_EQ(50u, Star()->iWallPos.size());
    for (const ZQXFXVECTOR& p : Star()->iWallPos) {
        // The products are taken in double: a coordinate of 2 units is 131072 in 16.16, and its
        // square does not fit in 32 bits.
        const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z) / kOne;
        EXPECT_NEAR(2.0, r, 0.01);
    }
}

TEST_F(StarGroundTest, TheFieldComesFromTheMillisecondOfCreation) {
    auto field = [&](int64_t ms) {
        // The clock lives until the lambda returns, so it covers the Make below and each call
        // starts from its own time.
        ZQXScopedClock clock(ms);
        if (ground) ground->Release();
        ground = nullptr;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // lambda that returns a vector.
        EXPECT_EQ(0, Make("{type: 'star', w: 100, h: 10, num: 16}"));
        std::vector<int> xs;
        for (const ZQXFXVECTOR& p : Star()->iBoxPos)
            xs.push_back(p.x);
        return xs;
    };
    const std::vector<int> first = field(5000);
    EXPECT_EQ(first, field(5000));
    EXPECT_NE(first, field(5001));
}

TEST_F(StarGroundTest, ADescriptionWithoutTheBoxKeysBuildsNoBoxAndKeysStayWhereTheyBelong) {
    // Only "h" is missing here; "w" and "num" alone are not enough for a box, while the wall is
    // built regardless.
    ASSERT_EQ(0, Make("{type: 'star', mode: 1, w: 10, num: 7, wall_num: 3, tag: 'x'}"));
    EXPECT_TRUE(Star()->iBoxPos.empty());
    EXPECT_EQ(3u, Star()->iWallPos.size());
    JSObject* obj = ground->GetJSObject(0);
    ASSERT_NE(nullptr, obj);
    // "w", "h" and "num" are taken off; the rest lands on the script object.
    EXPECT_EQ("\"1,3,x,false,false\"",
              EvalWith(obj, "[it.mode, it.wall_num, it.tag, 'w' in it, 'num' in it].join()"));
}

// The eye is fixed point but the width and origin are whole units, so the test scales the expected
// origin by kOne.
struct TileCase {
    const char* name;
    int eyeX; // 16.16
    int w;
    int origin; // world units
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class StarTileTest : public StarGroundTest, public testing::WithParamInterface<TileCase> {};

TEST_P(StarTileTest, TheTileOriginRoundsTheCameraToTheNearestBoxHalvesAwayFromZero) {
    const TileCase& c = GetParam();
    EXPECT_EQ(c.origin * kOne, ZQXUniversGnd::TileOrigin(c.eyeX, c.w));
}

// -5 / 10 is -0.5 and rounds to -1 tile, so the origin is -10. An eye at -4.5 is first cut down to
// -5 and gives -10 too, though -0.45 alone would round to 0. Width 0 must answer 0 instead of
// dividing.
INSTANTIATE_TEST_SUITE_P(
    Origins, StarTileTest,
    testing::Values(TileCase{"MinusHalf", -5 * kOne, 10, -10}, TileCase{"FourTenths", 4 * kOne, 10, 0},
                    TileCase{"PlusHalf", 5 * kOne, 10, 10}, TileCase{"MinusFourTenths", -4 * kOne, 10, 0},
                    TileCase{"FractionDropped", -5 * kOne + kOne / 2, 10, -10},
                    TileCase{"FarOut", 1234 * kOne, 100, 1200}, TileCase{"WidthZero", 7 * kOne, 0, 0}),
    [](const testing::TestParamInfo<TileCase>& i) { return std::string(i.param.name); });

// Keeps the calls in the order they were made, so a comparison checks sequence as well as
// arguments.
std::vector<std::vector<int64_t>> Args(const ZQXGLRecorder& rec, const char* name) {
    std::vector<std::vector<int64_t>> out;
    for (const ZQXGLCall& c : rec.Named(name))
        out.push_back(c.iArgs);
    return out;
}

TEST_F(StarGroundTest, TheBoxIsDrawnFourTimesAroundTheCamerasTile) {
    ASSERT_EQ(0, Make("{type: 'star', w: 10, h: 2, num: 8}"));
    layer->camera->iPos = {-5 * kOne, 4 * kOne, 3 * kOne}; // tile (-10, 0)
    ZQXGLRecorder rec;
    ground->Render(nullptr);
    const int w = 10 * kOne;
    // The translations add up: the copies start at (-10, 0), (-20, 0), (-20, -10) and (-10, -10).
    // Together they cover x from -20 to 0 and y from -10 to 10, with the camera inside.
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{-w, 0, 0}, {-w, 0, 0}, {0, -w, 0}, {w, 0, 0}}),
              Args(rec, "glTranslatex"));
    EXPECT_EQ(std::vector<std::vector<int64_t>>(4, {GL_POINTS, 0, 8}), Args(rec, "glDrawArrays"));
    EXPECT_EQ(1u, rec.Named("glPushMatrix").size());
    EXPECT_EQ(1u, rec.Named("glPopMatrix").size());
}

TEST_F(StarGroundTest, TheWallTravelsWithTheCameraAndModeTwoAddsTheBox) {
    ASSERT_EQ(0, Make("{type: 'star', mode: 2, w: 10, h: 2, num: 8, wall_num: 5}"));
    layer->camera->iPos = {kOne, 2 * kOne, 3 * kOne};
    ZQXGLRecorder rec;
    ground->Render(nullptr);
    const int w = 10 * kOne;
    // The wall takes the camera's full position, z included. The box starts again from tile (0,
    // 0), as 1 and 2 both round to 0 for a width of 10.
    EXPECT_EQ((std::vector<std::vector<int64_t>>{
                  {kOne, 2 * kOne, 3 * kOne}, {0, 0, 0}, {-w, 0, 0}, {0, -w, 0}, {w, 0, 0}}),
              Args(rec, "glTranslatex"));
    EXPECT_EQ(
        (std::vector<std::vector<int64_t>>{
            {GL_POINTS, 0, 5}, {GL_POINTS, 0, 8}, {GL_POINTS, 0, 8}, {GL_POINTS, 0, 8}, {GL_POINTS, 0, 8}}),
        Args(rec, "glDrawArrays"));
}

TEST_F(StarGroundTest, NothingToDrawDrawsNothing) {
    // Mode 1 without wall stars; a box 0 wide is not tiled.
    for (const char* desc :
         {"{type: 'star', mode: 1, w: 10, h: 2, num: 8}", "{type: 'star', w: 0, h: 2, num: 8}"}) {
        // The loop builds two grounds, so the first must go before Make runs again.
        if (ground) ground->Release();
        ground = nullptr;
        ASSERT_EQ(0, Make(desc));
        ZQXGLRecorder rec;
        ground->Render(nullptr);
        EXPECT_TRUE(rec.Named("glDrawArrays").empty()) << desc;
        // Only the balance counts: an early way out must not leave a matrix pushed.
        EXPECT_EQ(rec.Named("glPushMatrix").size(), rec.Named("glPopMatrix").size());
    }
}

TEST_F(StarGroundTest, ScriptClassAnswersAFlatGroundAndOnlyForItsOwnObjects) {
    ASSERT_EQ(0, Make("{type: 'star', w: 10, h: 2, num: 8}"));
    JSObject* obj = ground->GetJSObject(1);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(obj, ground->GetColideResultJSObj());
    EXPECT_EQ("true", EvalWith(obj, "Object.getPrototypeOf(it) === ZQXStarGround"));
    // The array starts with nines, so the expected 0, 0, 1 proves that getN overwrites every
    // element.
    EXPECT_EQ("\"0,0,0,1,0,0\"", EvalWith(obj, "var n = [9, 9, 9]; it.getN([5, 6, 7], n); "
                                               "[it.getZ([5, 6, 7])].concat(n, it.getAttrib([1, 2, 3], 4), "
                                               "it.getGroundSize()).join()"));
    // Another object as this: nothing happens.
    EXPECT_EQ("\"undefined\"", EvalWith(obj, "String(it.getZ.call({}, [1, 2, 3]))"));
    // The prototype has the methods but is no ground itself, so it is refused like a plain object.
    EXPECT_EQ("\"undefined\"", EvalWith(obj, "String(it.getZ.call(ZQXStarGround, [1, 2, 3]))"));
    ZQXFXVECTOR n;
    ground->GetN({kOne, kOne, kOne}, n);
    EXPECT_EQ(kOne, n.z);
}

class StarGroundDrawTest : public StarGroundTest {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, so that the fixture sees it while setting up.
        withGL = true;
        StarGroundTest::SetUp();
    }
};

TEST_F(StarGroundDrawTest, StarsLightPointsOfTheirColoursInEveryTile) {
    ZQXScopedClock clock(4242);
    // The eye at 8 is exactly half of the width 16 and rounds up to origin 16, so the copies start
    // at 0 and 16 on both axes.
    ASSERT_EQ(0, Make("{type: 'star', w: 16, h: 1, num: 400}"));
    // The camera at (8, 8): tiles from (0, 0) to (32, 32); the view shows
    // x and y from 0 to 32 at 5 pixels a unit.
    layer->camera->iPos = {8 * kOne, 8 * kOne, 10 * kOne};
    View(0, 0, 32);
    ground->Render(nullptr);
    const std::vector<Rgba> pixels = Grab("star-ground.png");
    int lit[2][2] = {{0, 0}, {0, 0}}, dim = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Rgba c = At(pixels, x, y);
            if (c.r + c.g + c.b == 0) continue;
            // A copy is 16 units of 5 pixels, 80 in all, so dividing by 80 picks the copy a pixel
            // belongs to.
            ++lit[x / 80][y / 80];
            // Star channels start at 127, so 120 leaves a little room for rounding in the drawing.
            if (std::max({c.r, c.g, c.b}) < 120) ++dim;
        }
    // Stars that share a pixel count once, so the bound lies well below 400.
    for (auto& row : lit)
        for (int n : row)
            EXPECT_GT(n, 200); // most of the 400 stars of each copy
    EXPECT_EQ(0, dim);
}

} // namespace
