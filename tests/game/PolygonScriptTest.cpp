// The script classes "ZQXPolySys" and "ZQXPolygon": look-ups, the flag
// constants, point edits and tests from scripts (edits are not refiled into
// the cells), objects that outlive their natives, and a level in the real
// zqx that builds walls and runs into them.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "LevelRun.h"
#include "ZQXSGamePolygonSys.h"

namespace polygon_script_test {

const char* kWorld =
    "{type: 'sgame', lines: {grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1,"
    " polys: [{id: 5, name: 'wall', flags: 1 | 128, points: [{pos: [2, 2, 0]}, {pos: [4, 2, 0]},"
    "          {pos: [4, 4, 0]}, {pos: [2, 4, 0]}]},"
    "         {id: 5, name: 'twin', closed: 0, points: [{pos: [6, 6, 0]}, {pos: [7, 6, 0]}]}],"
    " l_polys: [{id: 9, name: 'line', points: [{pos: [0, 0, 0]}, {pos: [1, 1, 0]}]}]}}";

class PolygonScriptTest : public ::testing::Test {
protected:
    GameHarness g;
    void SetUp() override {
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
        // These script globals outlive the call, so the scripts in the tests use sys and wall
        // without fetching them again. The wall object still stands for the same polygon after its
        // id and name change.
        g.Eval("var sys = game.getPolySys(), wall = sys.getPolygon('wall');");
    }
};

// The rows share one world and run in order: index 3 is asked for while it is still empty, and the
// last row then fills 3 and 4. Array join writes null and undefined as nothing, so four failed
// look-ups read as three commas. In the posTest row the wall's lower edge is y = 2: (3, 1.5) is
// 0.5 away, squared 0.25, which the reach of 0.25 just covers, while (3, 1) is 1 away and misses.
TEST_F(PolygonScriptTest, TheSystemLooksPolygonsUpAndCarriesTheFlags) {
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"Object.getPrototypeOf(sys) === ZQXPolySys && sys === game.getPolySys()", "true"},
        {"[ZQXPolySys.COLIDEMOVE, ZQXPolySys.EVENTCHECK, ZQXPolySys.DRAWASLINE, ZQXPolySys.DRAWASFLASH,"
         " ZQXPolySys.COLIDECALLBACK, ZQXPolySys.ENTERCALLBACK, ZQXPolySys.LEAVECALLBACK, ZQXPolySys.EDGEINFO,"
         " ZQXPolySys.SOLID, ZQXPolySys.GROUNDZ].join()",
         "\"1,2,4,8,16,32,64,128,256,512\""},
        {"ZQXPolySys.SOLID = 3; delete ZQXPolySys.SOLID; ZQXPolySys.SOLID", "256"},
        {"Object.getPrototypeOf(wall) === ZQXPolygon && wall === sys.qGetByID(0)", "true"},
        {"sys.getByID(5) === wall && sys.getByID(9) === sys.qGetByID(2)", "true"},
        {"[sys.qGetByID(3), sys.qGetByID(-1), sys.getByID(4), sys.getPolygon('none')].join()", "\",,,\""},
        {"sys.getPolygon('line').getId()", "9"},
        {"[sys.updatePolygon(0), sys.pickPolygon(0, [1, 1, 0]), sys.colideTest()].join()", "\"0,0,0\""},
        {"[sys.posTest(1, [3, 1.5, 0], 0.25), sys.posTest(1, [3, 1, 0], 0.25), sys.posTest(1)].join()",
         "\"1,0,-1\""},
        {"[sys.addPolygon({id: 11, name: 'new'}, 0), sys.addPolygon({id: 12}, 1), sys.addPolygon(3)].join()",
         "\"3,4,-1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, g.Eval(c.script)) << c.script;
}

// The rows edit one and the same wall, so their order matters. Setting point 1 to (5, 2.5),
// inserting (3, 1) before it and adding (1, 3) leaves six points that end with (2, 4) and (1, 3).
// The edge between those two passes about 0.35 from (1, 3.5), squared 0.125, so the later posTest
// with 0.25 hits; the row before it has built the edge info. After setClosed(0) the point (3, 3)
// is not inside, although the flags include SOLID.
TEST_F(PolygonScriptTest, APolygonIsReadAndEditedFromScripts) {
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"[wall.getId(), wall.getName(), wall.getFlags(), wall.isClosed(), wall.getNum()].join()",
         "\"5,wall,129,1,4\""},
        {"wall.setId(6); wall.setName('w2'); wall.setFlags(129 | 256); [wall.getId(), wall.getName(),"
         " wall.getFlags(), sys.getByID(6) === wall].join()",
         "\"6,w2,385,true\""},
        {"var n = [9, 9, 9]; [wall.moveTest([3, 0, 0], [3, 1.5, 0], 1, n), n.join(' '),"
         " wall.moveTest([3, 0, 0], [3, 0.5, 0], 1, n), wall.moveTest([3, 0, 0])].join()",
         "\"1,0 1 0,0,-1\""},
        {"var p = []; [wall.getPoint(1, p), p.join(' '), wall.getPoint(4, p), wall.getPoint(0)].join()",
         "\"0,4 2 0,-1,0\""},
        {"var q = [5, 2.5, 1]; [wall.setPoint(1, q), q.join(' '), wall.getPoint(1, p), p.join(' ')].join()",
         "\"0,5 2.5 1,0,5 2.5 1\""},
        {"[wall.setPoint(4, [0, 0, 0]), wall.setPoint(0), wall.addPoint(), wall.insertPoint(0)].join()",
         "\"-1,-1,-1,-1\""},
        {"[wall.insertPoint(wall.getNum(), [1, 1, 0]), wall.getNum(), wall.insertPoint(1, [3, 1, 0]),"
         " wall.getNum(), wall.addPoint([1, 3, 0]), wall.getNum()].join()",
         "\"-1,4,0,5,0,6\""},
        {"wall.setClosed(0); [wall.isClosed(), wall.buildEdgeInfo()].join()", "\"0,0\""},
        {"[wall.isPosIn([3, 3, 0]), wall.isPosIn(), wall.posTest([1, 3.5, 0], 0.25), wall.posTest([8, 8, 0], 1)].join()",
         "\"0,-1,1,0\""},
        {"wall.applyFrom({closed: 1, points: [{pos: [0, 0, 0]}, {pos: [1, 0, 0]}, {pos: [1, 1, 0]}]});"
         " [wall.getNum(), wall.isClosed(), wall.isPosIn([0.75, 0.25, 0]), wall.applyFrom(2)].join()",
         "\"3,1,1,-1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, g.Eval(c.script)) << c.script;
}

// The cells keep the edges filed when the polygon was added: a point added
// from a script makes an edge the polygon's own tests see and the system's
// do not.
TEST_F(PolygonScriptTest, EditsAreNotRefiledIntoTheCells) {
    // The added edge runs from (7, 6) to (7, 7.5), 0.2 from the tested point: squared 0.04, within
    // 0.25. The edge from (6, 6) to (7, 6) comes no nearer than a squared 1.48, so the two queries
    // that go through the cells have nothing to hit. The edge info is built after the point is
    // added, or the polygon's own test would miss the new edge too.
    EXPECT_EQ("\"1,0,0\"", g.Eval("var twin = sys.qGetByID(1); twin.setFlags(ZQXPolySys.EDGEINFO | ZQXPolySys.COLIDEMOVE);"
                                  " twin.addPoint([7, 7.5, 0]); twin.buildEdgeInfo();"
                                  " [twin.posTest([7.2, 7.2, 0], 0.25), sys.posTest(1, [7.2, 7.2, 0], 0.25),"
                                  " game.posColide(1, [7.2, 7.2, 0], 0.25)].join()"));
}

TEST_F(PolygonScriptTest, ObjectsOfDroppedPolygonsDoNothing) {
    // The missing polygon joins as an empty text after the 0 of a successful reset. The checks
    // below map through String first, so that undefined can be told from null.
    EXPECT_EQ("\"0,\"", g.Eval("[sys.reset(), sys.qGetByID(0)].join()"));
    EXPECT_EQ("\"undefined,undefined,undefined\"",
              g.Eval("[wall.getId(), wall.getPoint(0, []), wall.moveTest([0, 0, 0], [1, 1, 1], 1, [])].map(String).join()"));
    // A new "lines" world drops the old system: its object does nothing.
    g.InitGame("{type: 'sgame'}");
    EXPECT_EQ("\"undefined,null\"", g.Eval("[sys.reset(), game.getPolySys()].map(String).join()"));
}

// A page in the real engine builds its walls, reads them from the world's
// script object, and hears a point collision against them.
TEST(PolygonLevelRun, APageBuildsWallsAndCollidesWithThem) {
    // The three point queries cover different outcomes: (8, 2.5) is 0.5 from the lower edge,
    // squared 0.25, and hits it; (3, 3) has no reach and lies 1 from the nearest edge, so it
    // counts only because the arena is solid; (20, 8) is outside the 16 x 16 grid. The flags 1 | 4
    // | 128 | 256 add up to the 389 expected from the frame callback, which then ends the run
    // through exitApp.
    LevelRun level;
    const std::string url = level.Page(
        "walls.zml",
        LevelRun::WorldScript(
            "{type: 'sgame', lines: {grid_w: 16, grid_h: 16, cell_w: 1, cell_h: 1, render_w: 4, render_h: 4,"
            " polys: [{id: 3, name: 'arena', flags: 1 | 4 | 128 | 256, color_r: 255, color_g: 0, color_b: 0,"
            "  points: [{pos: [2, 2, 0]}, {pos: [14, 2, 0]}, {pos: [14, 14, 0]}, {pos: [2, 14, 0]}]}]}}") +
            "var sys = game.getPolySys(), arena = sys.getPolygon('arena');\n"
            "DBOut('walls: ', Object.getPrototypeOf(sys) === ZQXPolySys, ' ', ZQXPolySys.SOLID, ' ', arena.getId(),"
            " ' ', arena.getNum(), ' ', game.posColide(1, [8, 2.5, 0], 0.25), ' ', game.posColide(1, [3, 3, 0], 0),"
            " ' ', game.posColide(1, [20, 8, 0], 0), ' ', typeof game.lines);\n"
            "layer.setFrameout(3, function () { DBOut('drawn: ', sys.qGetByID(0).getFlags()); exitApp(); }, null);\n");
    ZQXChildResult r = level.Run(url, 20);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"walls: true 256 3 4 1 1 0 object"}), LevelRun::Lines(r.err, "walls: "))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"drawn: 389"}), LevelRun::Lines(r.err, "drawn: ")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace polygon_script_test
