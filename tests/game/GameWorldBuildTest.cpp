// Building a world from its description: order of the sections, keys
// deleted and merged, gravity and wind, groups, sky keys, ground, units.
#include <gtest/gtest.h>

#include <typeinfo>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXGround.h"
#include "ZQXSGameAIUnit.h"
#include "ZQXSGameNTUnit.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXSGameStaticUnit.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXSGameSubNodeUnit.h"
#include "ZQXSGameTowerUnit.h"
#include "ZQXSGameUserUnit.h"

namespace {

// Traces each section as the world builds it.
class TracingGame : public TestGame {
public:
    using TestGame::TestGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new TracingGame(layer); }
    // The comma runs Trace first and then returns the base result, so the trace records the order
    // in which the sections start.
    int InitGround(JSContext* cx, JS::HandleObject d) override { return Trace("ground"), TestGame::InitGround(cx, d); }
    int InitGroups(JSContext* cx, JS::HandleObject d) override { return Trace("groups"), TestGame::InitGroups(cx, d); }
    int InitUnitMap(JSContext* cx, JS::HandleObject d) override { return Trace("unitmap"), TestGame::InitUnitMap(cx, d); }
    int InitSky(JSContext* cx, JS::HandleObject d) override { return Trace("sky"), TestGame::InitSky(cx, d); }
    int InitBullets(JSContext* cx, JS::HandleObject d) override { return Trace("bullets"), TestGame::InitBullets(cx, d); }
    int InitPolygons(JSContext* cx, JS::HandleObject d) override { return Trace("lines"), TestGame::InitPolygons(cx, d); }
    // The units section comes through here for each description in its list. A null entry is
    // skipped before the call and leaves no "unit" in the trace.
    JSObject* AddUnit(JSContext* cx, JS::HandleObject d, int create) override {
        Trace("unit");
        return TestGame::AddUnit(cx, d, create);
    }
    static void Trace(const char* what) { GameTrace().push_back(what); }
};

class GameWorldBuildTest : public ::testing::Test {
protected:
    GameHarness g;
    // The maker decides the class of the world that InitGame builds later. Casting that world to
    // TestGame is valid with the default maker or with one for a derived class, but not with
    // ZQXS3DGame::Make.
    void Start(ZQXSGameEnv::Maker maker = &TestGame::Make) {
        GameTrace().clear();
        GameHarness::Options o;
        o.maker = maker;
        ASSERT_EQ("", g.Start(o));
    }
    TestGame* Game() { return static_cast<TestGame*>(g.Game()); }
};

TEST_F(GameWorldBuildTest, SectionsRunInOrderAndOnlyGroundMapAndUnitsAreDeleted) {
    Start(&TracingGame::Make);
    // The sections stand in another order here than in the expected trace: the world's own order
    // decides, not that of the script.
    ZQXS3DGame* game = g.InitGame(
        "{type: 'sgame', lines: [], units: [{type: 'test'}, null, {type: 'test'}], bullets: {}, sky: {},"
        " unitmap: {}, groups: [], ground: {type: 'none'}, gvforce: -9.5, wind: [1, 0.5, -2], extra: 'kept',"
        " skipped: null}");
    ASSERT_NE(nullptr, game);
    EXPECT_EQ((std::vector<std::string>{"ground", "groups", "unitmap", "sky", "bullets", "unit", "unit", "lines"}),
              GameTrace());
    EXPECT_EQ(-9 * kOne - kOne / 2, game->iGravity);
    EXPECT_EQ(kOne, game->iWind.x);
    EXPECT_EQ(kOne / 2, game->iWind.y);
    EXPECT_EQ(-2 * kOne, game->iWind.z);
    EXPECT_EQ(0, game->iState);
    // What is left of the description becomes properties of the world's script object. Ground,
    // unit map and units were deleted on the way; sky and lines were read but stay, and so does a
    // key whose value is null.
    EXPECT_EQ("\"bullets,extra,groups,gvforce,lines,skipped,sky,type,wind\"",
              g.Eval("Object.keys(game).sort().join()"));
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(game) === ZQXS3DGame"));
    // Built once.
    JS::RootedObject desc(g.CX(), g.Obj("{gvforce: 3}"));
    // A second description is refused as a whole, so the gravity of -9.5 stands.
    EXPECT_EQ(-1, game->ApplyFrom(g.CX(), desc));
    EXPECT_EQ(-9 * kOne - kOne / 2, game->iGravity);
}

TEST_F(GameWorldBuildTest, AWorldWithoutLeftoversHasNoScriptObjectUntilAsked) {
    Start();
    ZQXS3DGame* game = ZQXS3DGame::Create(g.layer);
    // Both keys are deleted even when null or empty, so nothing is left to store on a script
    // object. GetJSObject(0) looks for the object without making one, which passing 1 would do.
    JS::RootedObject desc(g.CX(), g.Obj("{ground: null, units: []}"));
    EXPECT_EQ(0, game->ApplyFrom(g.CX(), desc));
    EXPECT_EQ(nullptr, game->GetJSObject(0));
    EXPECT_EQ(0, game->iWind.x);
    // This world was created directly and not through InitGame, so the test has to release it
    // itself.
    game->Release();
}

TEST_F(GameWorldBuildTest, GroupMasks) {
    Start();
    // Group i gets an attack list of i zeros and a 1: group 3 reads [0,0,0,1] and must end with
    // the mask 1 << 3 = 8. Twelve groups are described, while ten masks are compared.
    std::string twelve;
    for (int i = 0; i < 12; ++i) {
        twelve += "{attack: [";
        for (int j = 0; j < i; ++j)
            twelve += "0,";
        twelve += "1]},";
    }
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', groups: [" + twelve + "]}");
    ASSERT_NE(nullptr, game);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(1 << i, game->iAttackMasks[i]) << i;

    // Move and ground pairs; entries past 32 add nothing; the ground bit is
    // ORed onto what "move" and "attack" set.
    g.Eval("layer.freeGame()");
    // A script array ignores one trailing comma, so this list has 40 entries, eight more than a
    // mask has bits.
    std::string forty = "[";
    for (int i = 0; i < 40; ++i)
        forty += "true,";
    forty += "]";
    game = g.InitGame("{type: 'sgame', groups: [{move: [true, false, true], ground: [true, false]}, null,"
                      " {move: " + forty + ", attack: [0, 'x', {}], ground: [false, true]}, {ground: [1, 1]}]}");
    ASSERT_NE(nullptr, game);
    // Entries 0 and 2 of "move" set bits 0 and 2, together 5, and the first ground entry adds bit
    // 31. The second ground entry does the same for the attack mask; it is false here, so that
    // mask stays 0.
    EXPECT_EQ(int(0x80000005u), game->iMoveMasks[0]);
    EXPECT_EQ(0, game->iAttackMasks[0]);
    // The null entry keeps its place: group 1 has an empty mask and the next description still
    // belongs to group 2.
    EXPECT_EQ(0, game->iMoveMasks[1]);
    EXPECT_EQ(-1, game->iMoveMasks[2]);
    // A non-empty string and an object count as true, so bits 1 and 2 give 6 before the ground bit
    // joins them.
    EXPECT_EQ(int(0x80000006u), game->iAttackMasks[2]);
    EXPECT_EQ(int(0x80000000u), game->iMoveMasks[3]);
    EXPECT_EQ(int(0x80000000u), game->iAttackMasks[3]);
}

TEST_F(GameWorldBuildTest, SkyKeysAreReadOnlyWithANode) {
    Start();
    struct Case {
        const char* sky;
        int fogStart, fogEnd;
        unsigned color;
        int uSpeed, vSpeed;
        bool node, exNode;
    } cases[] = {
        // No node: fog keys ignored, the defaults stand.
        {"{fog_start: 1, fog_end: 2, fog_color_r: 255, u_speed: 1, ex_node: 'fake://fake'}", 10 * kOne, 20 * kOne, 0,
         0, 0, false, true},
        // A node: fog end falls back to 0 (no fog); "v_Speed" is the key.
        {"{node: 'fake://fake', v_speed: 3, v_Speed: 0.25, fog_color_r: 255, fog_color_g: 16, fog_color_b: 1}",
         10 * kOne, 0, 0xFF1001, 0, kOne / 4, true, false},
        {"{node: 'fake://fake', fog_start: 5, fog_end: 50, u_speed: -0.5}", 5 * kOne, 50 * kOne, 0, -kOne / 2, 0,
         true, false},
    };
    for (const Case& c : cases) {
        g.Eval("layer.freeGame()");
        ZQXS3DGame* game = g.InitGame(std::string("{type: 'sgame', sky: ") + c.sky + "}");
        ASSERT_NE(nullptr, game) << c.sky;
        EXPECT_EQ(c.fogStart, game->iFogStart) << c.sky;
        // The two fog keys fall back differently beside a node: a missing end becomes 0, while a
        // missing start keeps its 10.
        EXPECT_EQ(c.fogEnd, game->iFogEnd) << c.sky;
        // Red 255, green 16 and blue 1 pack to 0xFF1001, with red in the highest of the three
        // bytes; missing parts count as 0.
        EXPECT_EQ(c.color, game->dwFogColor) << c.sky;
        EXPECT_EQ(c.uSpeed, game->iSkyUSpeed) << c.sky;
        // Keys are case-sensitive, so the 3 under "v_speed" has no effect and the 0.25 under
        // "v_Speed" does.
        EXPECT_EQ(c.vSpeed, game->iSkyVSpeed) << c.sky;
        EXPECT_EQ(c.node, game->lpSkyNode != nullptr) << c.sky;
        EXPECT_EQ(c.exNode, game->lpExSkyNode != nullptr) << c.sky;
        // The sky description stays on the world.
        EXPECT_EQ("\"object\"", g.Eval("typeof game.sky"));
    }
}

TEST_F(GameWorldBuildTest, GroundByTypeWithItsLeftovers) {
    Start();
    ZQXS3DGame* game = g.InitGame("{type: 'sgame'}");
    EXPECT_EQ("null", g.Eval("game.getGround()"));
    g.Eval("layer.freeGame()");
    // The type is matched whatever its case, and a key the ground has no use for, such as note,
    // ends up on the ground's script object.
    game = g.InitGame("{type: 'sgame', ground: {type: 'MAP', cell_size: 1, note: 'mine'}}");
    ASSERT_NE(nullptr, game);
    ASSERT_NE(nullptr, game->lpGround);
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(game.getGround()) === ZQXGridGround"));
    EXPECT_EQ("\"mine\"", g.Eval("game.getGround().note"));
    // Missing and unknown types make no ground; a second ground replaces
    // the first.
    JS::RootedObject desc(g.CX(), g.Obj("{}"));
    // The old ground goes even though the call fails, so a caller cannot count on keeping it: -2
    // stands for a missing type, -1 for an unknown one.
    EXPECT_EQ(-2, game->InitGround(g.CX(), desc));
    EXPECT_EQ(nullptr, game->lpGround);
    desc = g.Obj("{type: 'lava'}");
    EXPECT_EQ(-1, game->InitGround(g.CX(), desc));
    desc = g.Obj("{type: 'map'}");
    EXPECT_EQ(0, game->InitGround(g.CX(), desc));
    desc = g.Obj("{type: 'map'}");
    EXPECT_EQ(0, game->InitGround(g.CX(), desc));
    EXPECT_EQ(1, game->lpGround->iRefCount);
    // The star field: flat and never hit, even by a ground query.
    g.Eval("layer.freeGame()");
    game = g.InitGame("{type: 'sgame', ground: {type: 'Star'}}");
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(game.getGround()) === ZQXStarGround"));
    ZQColideChecker checker;
    // The probe is centred at z = -5 with radius 1, so it stays below zero height, and the result
    // must still be no hit.
    checker.dwKind = 0x405;
    checker.iPos1 = {0, 0, -5 * kOne};
    checker.iRadius = kOne;
    EXPECT_EQ(0, game->ColideTest(-1, &checker));
}

TEST_F(GameWorldBuildTest, UnitsAreFiledByKindAndCountedWhileLoading) {
    Start();
    TestGame* game = static_cast<TestGame*>(
        g.InitGame("{type: 'sgame', unitmap: {}, units: [{type: 'test', unit_id: 1, wait: 1},"
                   " {type: 'test', unit_id: 2, map_kind: 'Large'}, {type: 'test', unit_id: 3, map_kind: 'active'},"
                   " {type: 'test', unit_id: 4, map_kind: 'q'}, {type: 'nothing', unit_id: 5}, 7]}"));
    ASSERT_NE(nullptr, game);
    TestUnitMap* map = game->Map();
    // Six entries give four units, since the unknown type and the plain number add nothing. Kinds
    // are stored in lower case; a missing kind and the unknown 'q' both end as static.
    ASSERT_EQ(4u, map->units.size());
    EXPECT_EQ((std::vector<std::string>{"static", "large", "active", "static"}), map->kinds);
    // The map holds the only reference; the units' scripts got leftovers.
    EXPECT_EQ(1, map->units[0]->iRefCount);
    EXPECT_EQ(1, game->iPendingLoads);
    // An unknown type adds nothing and keeps the description's other keys.
    EXPECT_EQ("\"null 1\"", g.Eval("var d = {type: 'robot', unit_id: 9}; var r = game.addUnit(d, 1);"
                                   " r + ' ' + Object.keys(d).length"));
    EXPECT_EQ("\"object 9 true\"",
              g.Eval("var r = game.addUnit({type: 'test', unit_id: 9, wait: 1, note: 'n'}, 1);"
                     " typeof r + ' ' + r.getUnitID() + ' ' + (r.note === 'n')"));
    EXPECT_EQ(2, game->iPendingLoads);
    // Null means here that the unit has no script object and the 0 asked for none to be made.
    EXPECT_EQ("null", g.Eval("game.addUnit({type: 'test'}, 0)"));
    EXPECT_EQ("\"object hidden\"",
              g.Eval("typeof game.addHiddenUnit({type: 'test', map_kind: 'active'}, 1) + ' hidden'"));
    EXPECT_EQ("hidden", map->kinds.back());
    // Not a description: nothing.
    for (const char* call : {"game.addUnit(5, 1)", "game.addHiddenUnit('x', 1)", "game.creatUnit(null)"})
        EXPECT_EQ("null", g.Eval(call)) << call;
    EXPECT_EQ("undefined", g.Eval("game.addUnits(3)"));
    const size_t before = map->units.size();
    g.Eval("game.addUnits([{type: 'test'}, 'x', {type: 'test', wait: 1}])");
    EXPECT_EQ(before + 2, map->units.size());
    // Running: waited units no longer count.
    game->iState = ZQXS3DGame::kRunning;
    // Read after addUnits, because its waiting unit was added while the world was still loading
    // and counted.
    const int pending = game->iPendingLoads;
    g.Eval("game.addUnit({type: 'test', wait: 1}, 0)");
    EXPECT_EQ(pending, game->iPendingLoads);
}

TEST_F(GameWorldBuildTest, WithoutAUnitMapNoUnitIsAdded) {
    Start();
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', units: [{type: 'test', wait: 1}]}");
    ASSERT_NE(nullptr, game);
    // The unit asked to be waited for but was refused. Counting it would leave a load pending that
    // no unit could finish.
    EXPECT_EQ(0, game->iPendingLoads);
    EXPECT_EQ("null", g.Eval("game.addUnit({type: 'test'}, 1)"));
    EXPECT_EQ("null", g.Eval("game.addHiddenUnit({type: 'test'}, 1)"));
    EXPECT_EQ("0", g.Eval("game.showHiddenUnit({}, 1) + game.removeHiddenUnit(null)"));
    for (const char* getter : {"getUnitMap", "getBullets", "getPolySys"})
        EXPECT_EQ("null", g.Eval(std::string("game.") + getter + "()")) << getter;
}

TEST_F(GameWorldBuildTest, CreatedUnitsLiveUntilTheWorldGoes) {
    Start();
    g.InitGame("{type: 'sgame'}");
    // creatUnit uses the type alone: the 7 reaches neither the unit, which reports 0, nor its
    // script object, which has no unit_id.
    EXPECT_EQ("\"0 true\"", g.Eval("var made = game.creatUnit({type: 'test', unit_id: 7});"
                                   " made.getUnitID() + ' ' + (made.unit_id === undefined)"));
    EXPECT_EQ("null", g.Eval("game.creatUnit({type: 'plane'})"));
    // The empty trace shows that the unit is still alive; it is freed together with the world in
    // the next step.
    EXPECT_TRUE(GameTrace().empty());
    g.Eval("layer.freeGame()");
    // Not configured: "unit_id" never reached the unit.
    EXPECT_EQ((std::vector<std::string>{"unit 0 freed"}), GameTrace());
    EXPECT_EQ("undefined", g.Eval("made.getUnitID()"));
}

TEST_F(GameWorldBuildTest, ThePlainWorldMakesNoUnitOfAnUnknownKind) {
    Start(&ZQXS3DGame::Make);
    // Empty sections still make their objects, so a pointer that is not null does not yet mean a
    // usable unit map or walls; iDisabled and HasCells tell.
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', unitmap: {}, bullets: {}, lines: []}");
    ASSERT_NE(nullptr, game);
    // A unit map without its sizes stays disabled.
    ASSERT_NE(nullptr, game->lpUnitMap);
    EXPECT_EQ(1, game->lpUnitMap->iDisabled);
    ASSERT_NE(nullptr, game->lpBullets);
    EXPECT_NE(nullptr, g.Obj("game.getBullets()")) << "the bullets section makes the bullet system";
    // Walls are made; without grid and cell sizes they keep no cells.
    ASSERT_NE(nullptr, game->lpPolygons);
    EXPECT_FALSE(game->lpPolygons->HasCells());
    // The type key is taken out of the description even when no unit comes of it, which makes the
    // second part null as well.
    EXPECT_EQ("\"null null\"", g.Eval("var d = {type: 'nosuchkind', x: 1}; game.creatUnit(d) + ' ' + (d.type || null)"));
}

// Unit types are keywords compared in lower case by every caller of the
// real world's unit factory: addUnit, addHiddenUnit, creatUnit and the
// sub-units of a description.
struct UnitTypeCase {
    const char* name;
    const char* type;
    // A reference is enough, as the objects behind typeid last until the program ends.
    const std::type_info& kind;
};

const UnitTypeCase kUnitTypes[] = {
    {"Static", "Static", typeid(ZQXSGameStaticUnit)},  {"Stone", "STONE", typeid(ZQXSGameStoneUnit)},
    {"User", "User", typeid(ZQXSGameUserUnit)},        {"Ai", "aI", typeid(ZQXSGameAIUnit)},
    {"SubNode", "SubNode", typeid(ZQXSGameSubNodeUnit)}, {"Tower", "Tower", typeid(ZQXSGameTowerUnit)},
    {"NtMove", "NTMove", typeid(ZQXSGameNTUnit)},
};

class GameWorldUnitTypeTest : public GameWorldBuildTest, public ::testing::WithParamInterface<UnitTypeCase> {
protected:
    // The unit behind the script object expr evaluates to, else null.
    ZQX3DGameUnit* UnitFrom(const std::string& expr) { return zqxJSNativeOf<ZQX3DGameUnit>(g.Obj(expr)).get(); }
};

TEST_P(GameWorldUnitTypeTest, EveryCallerMatchesTheTypeInLowerCase) {
    const UnitTypeCase& c = GetParam();
    Start(&ZQXS3DGame::Make);
    // The map is given its sizes because one without them stays disabled.
    ASSERT_NE(nullptr, g.InitGame("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 8, cell_h: 8}}"));
    const std::string desc = std::string("{type: '") + c.type + "', map_kind: 'active'}";
    for (const char* call : {"game.addUnit(", "game.addHiddenUnit(", "game.creatUnit("}) {
        SCOPED_TRACE(call);
        // creatUnit takes the description alone, hence the different ending. The plain pointer can
        // be used after UnitFrom returns because the unit is held on the world's side, not by the
        // script object.
        ZQX3DGameUnit* unit = UnitFrom(call + desc + (std::string(call) == "game.creatUnit(" ? ")" : ", 1)"));
        ASSERT_NE(nullptr, unit);
        // Comparing typeid demands the exact class, where a dynamic_cast would also accept a class
        // derived from it.
        EXPECT_TRUE(typeid(*unit) == c.kind) << typeid(*unit).name();
    }
    // Sub-units of a description are the fourth way to the factory. The father is cast because
    // FirstChild is called on a ZQXSGameUnit; another kind of unit would give null and stop the
    // test.
    auto* father = dynamic_cast<ZQXSGameUnit*>(
        UnitFrom(std::string("game.addUnit({type: 'static', subunits: [{type: '") + c.type + "'}]}, 1)"));
    ASSERT_NE(nullptr, father);
    ZQXSGameUnit* child = father->FirstChild();
    ASSERT_NE(nullptr, child) << "the sub-unit was made";
    EXPECT_TRUE(typeid(*child) == c.kind) << typeid(*child).name();
}

INSTANTIATE_TEST_SUITE_P(Types, GameWorldUnitTypeTest, ::testing::ValuesIn(kUnitTypes),
                         [](const ::testing::TestParamInfo<UnitTypeCase>& i) { return std::string(i.param.name); });

// A dead active unit the map drops (its AboutFree) is then freed (whose
// Free runs AboutFree again): the script hears "onAboutFree" once.
TEST_F(GameWorldBuildTest, ADroppedDeadUnitHearsOnAboutFreeOnce) {
    Start(&ZQXS3DGame::Make);
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 8, cell_h: 8}}");
    ASSERT_NE(nullptr, game);
    // Both handlers are set before the unit is signed dead, and signing alone does not drop it:
    // that happens in the map's update below.
    g.Eval("var about = 0, freed = 0; var u = game.addUnit({type: 'static', map_kind: 'active', unit_id: 3}, 1);"
           " u.onAboutFree = function () { about++; }; u.onFree = function () { freed++; }; u.signAsDead();");
    game->lpUnitMap->Update();
    EXPECT_EQ("\"1 1\"", g.Eval("about + ' ' + freed"));
    // The unit must be gone from the look-up by id as well, where an entry left behind would lead
    // to a freed unit.
    EXPECT_EQ(nullptr, game->lpUnitMap->GetUnitById(3, 3));
}

} // namespace
