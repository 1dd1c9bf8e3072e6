// The "ZQXBullets" script class: methods and flag constants as a page sees
// them, arguments of the wrong kind passed as none, a dead system's object,
// and a level in the real zqx firing and stepping bullets.
#include "BulletFixture.h"
#include "LevelRun.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DUINode.h"

using namespace bulletfix;

namespace {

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
    EXPECT_EQ(std::string::npos, r.err.find("Javascript error")) << r.err;
}

} // namespace
