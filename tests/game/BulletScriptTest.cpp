// The "ZQXBullets" script class: methods and flag constants as a page sees
// them, arguments of the wrong kind passed as none, a dead system's object,
// a level in the real zqx firing and stepping bullets, and the sample
// level's bullet types against a wall.
#include "BulletFixture.h"
#include "LevelRun.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DUINode.h"

namespace bullet_script_test {

using namespace bulletfix;

class BulletScript : public BulletFixture {
protected:
    void SetUp() override {
        Build("{group: 1, max_num: 4, types: [{name: 'shot', speed: 2, life: 9}]}");
        g.Eval("var b = game.getBullets();");
    }
};

TEST_F(BulletScript, MethodsReachTheSystem) {
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(b) === ZQXBullets"));
    EXPECT_EQ("\"0 7 -1\"", g.Eval("var id = b.fire([0, 0, 1], 0, 7, null, [1, 0, 0]);"
                                   " id + ' ' + b.getBltTag(id) + ' ' + b.getType('none')"));
    EXPECT_EQ("0", g.Eval("b.getType('shot')"));
    EXPECT_EQ("\"2,0,0 0,0,1\"", g.Eval("var s = [9, 9, 9], p = []; b.getBltSpeed(id, s); b.getBltPos(id, p);"
                                        " s.join() + ' ' + p.join()"));
    g.Eval("b.setBltTag(id, 8); b.setBltPos(id, [1, 2, 3]); b.setBltSpeed(id, [0.5, 0, 0]);");
    EXPECT_EQ("\"8 1,2,3 0.5,0,0\"", g.Eval("b.getBltPos(id, p); b.getBltSpeed(id, s);"
                                           " b.getBltTag(id) + ' ' + p.join() + ' ' + s.join()"));
    EXPECT_EQ("1", g.Eval("b.addType({name: 'more'})"));
    EXPECT_EQ("\"null null null 0\"", g.Eval("b.getBltOwner(id) + ' ' + b.getBltTarget(id) + ' ' + b.getBltNode(id) +"
                                             " ' ' + b.simFire([0, 0, 0], 0, 1, null, [1, 0, 0])"));
    EXPECT_EQ("undefined", g.Eval("b.dCSyncBlt(id)"));
}

TEST_F(BulletScript, FlagConstantsAreFixed) {
    EXPECT_EQ("\"1 2 4 8 16 32 64 256 512 1024 2048 4096 8192\"",
              g.Eval("['MUSTHIT', 'HITCALLBACK', 'DIECALLBACK', 'CLEARCALLBACK', 'RANDOMDIT', 'APPLYWIND',"
                     " 'APPLYGFORCE', 'OVERGROUND', 'RANGEDAMMAGE', 'NOCOLIDESTOP', 'BOUCEBYGROUND', 'FLOATGROUND',"
                     " 'GNDCALLBACK'].map(function (k) { return b[k]; }).join(' ')"));
    EXPECT_EQ("4096", g.Eval("b.FLOATGROUND = 1; delete b.FLOATGROUND; ZQXBullets.FLOATGROUND = 2; b.FLOATGROUND"));
}

TEST_F(BulletScript, ArgumentsOfTheWrongKindPassNone) {
    DamageUnit* owner = Unit(1);
    ZQX3DUINode* node = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
    JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
    JS::RootedValue v(g.CX(), JS::ObjectValue(*node->GetJSObject(1)));
    JS_SetProperty(g.CX(), global, "node", v);
    v.setObject(*owner->GetJSObject(1));
    JS_SetProperty(g.CX(), global, "owner", v);
    struct Case {
        const char* call;
        const char* result;
    } cases[] = {
        {"b.fire([0, 0, 0], 0, 0, game, [1, 0, 0]) >= 0 && b.getBltOwner(0) === null", "true"},
        {"b.fire([0, 0, 0], 0, 0, owner, [1, 0, 0]) >= 0 && b.getBltOwner(1) === owner", "true"},
        {"b.fireByNode(owner, 0, 0, null, [1, 0, 0])", "-1"},
        {"b.fireByNode({}, 0, 0, null, [1, 0, 0])", "-1"},
        {"b.fireTraced(node, 0, 0, null, null)", "-1"},
        {"b.fireTraced({}, 0, 0, null, null)", "-1"},
        {"b.fireAt([0, 0, 0], 0, 0, null, node, 1)", "-1"},
        {"b.fireByUnit(node, node, 0, 0, null)", "-1"},
        {"b.fire([0, 0, 0], '0', 0, null, [1, 0, 0])", "-1"},
        {"b.fire([0, 0, 0], 1.5, 0, null, [1, 0, 0])", "-1"},
        {"b.getBltTag('0') + b.getBltTag(-1) + b.getBltTag(0x10000000)", "0"},
        {"b.fireNode(node, 0, owner, 1) === 0x10000000 && b.getBltNode(0x10000000) === node", "true"},
        {"b.fireNodeTgt(owner, 0, null, 1, owner)", "-1"},
        {"b.fireTraced.call(game, new ZQX3DMatrix(), 0, 0, null, null)", "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, g.Eval(c.call)) << c.call;
    EXPECT_EQ("2", g.Eval("b.fireTraced(new ZQX3DMatrix(), 0, 0, null, owner)")) << "a matrix of its own class fires";
    node->Release();
}

TEST_F(BulletScript, AnObjectKeptPastItsWorldReachesNothing) {
    g.Eval("var kept = b; layer.freeGame();");
    EXPECT_EQ("undefined", g.Eval("kept.fire([0, 0, 0], 0, 0, null, [1, 0, 0])"));
    EXPECT_EQ("undefined", g.Eval("kept.getBltTag(0)"));
}

TEST(BulletLevelRun, APageFiresAndStepsBulletsInTheRealEngine) {
    LevelRun level;
    const std::string url = level.Page(
        "bullets.zml",
        LevelRun::WorldScript("{type: 'sgame', bullets: {group: 1, max_num: 2, types: [{name: 'shot', speed: 0.5,"
                              " life: 3}, {css: {speed: 1, life: 1}}]}}") +
            "var b = game.getBullets();\n"
            "DBOut('class: ', Object.getPrototypeOf(b) === ZQXBullets, ' ', b.FLOATGROUND, ' ', b.getType('shot'));\n"
            "var id = b.fire([0, 0, 0], 0, 7, null, [1, 0, 0]);\n"
            "var ids = [id, b.fire([0, 0, 0], 1, 0, null, [0, 1, 0]), b.fire([0, 0, 0], 1, 0, null, [0, 1, 0])];\n"
            "game.onLoad = function () { game.startGame(); };\n"
            "game.waitForLoad();\n"
            "layer.setFrameout(3, function () {\n"
            "  var p = []; b.getBltPos(id, p);\n"
            "  DBOut('flight: ', ids.join(), ' ', b.getBltTag(id), ' ', p.join());\n"
            "  exitApp();\n"
            "}, null);\n");
    ZQXChildResult r = level.Run(url, 30);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"class: true 4096 0"}), LevelRun::Lines(r.err, "class: ")) << r.err;
    const std::vector<std::string> flight = LevelRun::Lines(r.err, "flight: ");
    ASSERT_EQ(1u, flight.size()) << r.err;
    // The store of two grew for the third shot by 2 + 10, the last made first.
    EXPECT_EQ(0u, flight[0].find("flight: 0,1,13 7 ")) << flight[0];
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

// The text of the object literal given to "var NAME = " in a page, from its
// opening brace to the matching closing one ("" when there is none); strings
// and line comments are passed over.
std::string ObjectLiteral(const std::string& page, const std::string& name) {
    size_t at = page.find("var " + name + " = {");
    if (at == std::string::npos) return "";
    at = page.find('{', at);
    int depth = 0;
    for (size_t i = at; i < page.size(); ++i) {
        const char c = page[i];
        if (c == '"' || c == '\'') {
            for (++i; i < page.size() && page[i] != c; ++i)
                if (page[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < page.size() && page[i + 1] == '/') {
            i = page.find('\n', i);
            if (i == std::string::npos) return "";
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return page.substr(at, i + 1 - at);
        }
    }
    return "";
}

// The sample level's straight-flying bullet types, fired across a wall of
// its arena's kind: none comes out on the other side. A wall stops a bullet
// whose step ends within the bullet's size of it, so a step longer than
// twice the size can jump it unless the type splits its steps.
TEST(BulletLevelRun, TheSampleLevelsBulletsStopAtAWall) {
    const std::string level = TempDir::Read(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/ui_3d.zml");
    const std::string bullets = ObjectLiteral(level, "playerBullets");
    ASSERT_NE("", bullets);
    LevelRun run;
    const std::string url = run.Page(
        "wall.zml",
        "var playerBullets = " + bullets + ";\n" +
            LevelRun::WorldScript(
                "{type: 'sgame', groups: [{move: [1], attack: [1]}], bullets: playerBullets,"
                " lines: {grid_w: 16, grid_h: 16, cell_w: 1, cell_h: 1, render_w: 4, render_h: 4,"
                "  polys: [{name: 'wall', id: 1, flags: 1 | 4 | 128 | 512,"
                "   points: [{pos: [6, 4, 0]}, {pos: [8, 4, 0]}, {pos: [8, 6, 0]}, {pos: [6, 6, 0]}]}]}}") +
            // Forty shots of each kind at the wall's face x = 6, from starts
            // a little apart, so the steps end at every distance from it.
            "var b = game.getBullets(), shots = {};\n"
            "['shot', 'enemy'].forEach(function (name) {\n"
            "  shots[name] = [];\n"
            "  for (var i = 0; i < 40; ++i)\n"
            "    shots[name].push(b.fire([2 + i * 0.0137, 4.1 + i * 0.045, 0.2], b.getType(name), 0, null,"
            " [1, 0, 0]));\n"
            "});\n"
            "game.onLoad = function () { game.startGame(); };\n"
            "game.waitForLoad();\n"
            "layer.setFrameout(16, function () {\n"
            "  var crossed = [], p = [];\n"
            "  ['shot', 'enemy'].forEach(function (name) {\n"
            "    var n = 0;\n"
            "    shots[name].forEach(function (id) { b.getBltPos(id, p); if (p[0] > 6) ++n; });\n"
            "    crossed.push(name + ' ' + n + ' of ' + shots[name].filter(function (id) { return id >= 0; }).length);\n"
            "  });\n"
            "  DBOut('crossed: ', crossed.join(', '));\n"
            "  exitApp();\n"
            "}, null);\n");
    ZQXChildResult r = run.Run(url, 60);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"crossed: shot 0 of 40, enemy 0 of 40"}), LevelRun::Lines(r.err, "crossed: "))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace bullet_script_test
