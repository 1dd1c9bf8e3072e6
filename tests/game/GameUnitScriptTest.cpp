// Script class "ZQXSGameUnit": placement and heading, the tree methods with
// their argument checks, hit-point methods, animation and network flags,
// and objects whose unit has gone.
#include <gtest/gtest.h>

#include "GameDoubles.h"
#include "GameHarness.h"

namespace {

// (Array join writes null as an empty string.)
class GameUnitScriptTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;

    void SetUp() override {
        game = StartTestGame(g);
        ASSERT_NE(nullptr, game);
        // The helper copies the extra keys into a fresh description; its d is local and leaves the
        // global unit d alone. The globals last across later Eval calls, and a is added first,
        // which is why later tests find it as units[0].
        g.Eval("function unit(id, extra) { var d = {type: 'gameunit', unit_id: id};"
               " for (var k in extra) d[k] = extra[k]; return game.addUnit(d, 1); }"
               " var a = unit(1), b = unit(2), c = unit(3), d = unit(4), base = game.addUnit({type: 'test'}, 1);");
    }
};

TEST_F(GameUnitScriptTest, PlaceWritesThePositionBackAndTheHeadingIsReadable) {
    // The array q starts empty and getPos fills it. It stays a global and is used again at the end
    // of this test.
    EXPECT_EQ("\"10,20,0|10,20,0\"", g.Eval("var p = [10, 20, 0]; a.place(p, 0); var q = []; a.getPos(q);"
                                            " p.join() + '|' + q.join()"));
    EXPECT_EQ("\"1,-2,0.5|0.5\"", g.Eval("var p = [1, -2]; p[2] = 0.5; a.place(p, 0.5); p.join() + '|' +"
                                         " a.getHeadDit()"));
    // Heading 0 points along x, and all three old 7s are overwritten.
    EXPECT_EQ("\"1,0,0\"", g.Eval("a.setHeadDit(0); var v = [7, 7, 7]; a.getHeadDitV(v); v.join()"));
    EXPECT_EQ("\"0,0,0\"", g.Eval("var s = [9]; a.getSpeed(s); s.join()"));
    EXPECT_EQ("\"1,-2,0.5\"", g.Eval("a.getPos(q); q.join()")); // the heading kept the position
    // A unit with a model places it.
    EXPECT_EQ("\"null 3,4,0\"", g.Eval("var before = a.getNode(); var m = unit(9, {jsn_node: {}}); m.place([3, 4, 0], 0);"
                                       " var t = []; m.getNode().getTMPos(t); before + ' ' + t.join()"));
}

TEST_F(GameUnitScriptTest, TreeMethodsTakeOnlyGameUnits) {
    // The third call fails because b already has a as its father: a unit must be removed before it
    // can be appended elsewhere.
    EXPECT_EQ("\"0 0 -1\"", g.Eval("[a.appendChild(b), a.appendChild(c), d.appendChild(b)].join(' ')"));
    // Anything but a game unit counts as null: refused, nothing linked.
    EXPECT_EQ("\"-1 -1 -1 -1 -1 -1 -1\"",
              g.Eval("[a.appendChild(), a.appendChild(null), a.appendChild(undefined), a.appendChild({}),"
                     " a.appendChild(layer), a.appendChild(base), a.appendChild(game)].join(' ')"));
    // The new unit comes first, then the sibling it goes before. The childless d answers -1, while
    // a, which has children but not unit 6, answers -2. The bare -3 is a literal in the list, not
    // a result. Moving b fails because it already has a father.
    EXPECT_EQ("\"-1 -2 -3 -1 0\"",
              g.Eval("var stray = unit(5); [d.insertBefore(stray, b), a.insertBefore(stray, unit(6)),"
                     " -3, a.insertBefore(b, c), a.insertBefore(stray, c)].join(' ')"));
    // The codes follow the same split: -1 from d, which has no children, and -2 from a for a unit
    // or object that is not its child. Removing stray leaves a with b and c.
    EXPECT_EQ("\"-1 -2 -2 0\"", g.Eval("[d.removeChild(b), a.removeChild(d), a.removeChild({}),"
                                       " a.removeChild(stray)].join(' ')"));
    EXPECT_EQ("\"1 0 0 true true \"",
              g.Eval("[a.hasChild(c), c.hasChild(a), a.hasChild(base), b.getFather() === a,"
                     " a.getSubUnitById(3) === c, a.getFather()].join(' ')"));
    // A cycle is refused whatever the way.
    EXPECT_EQ("\"-1 -1\"", g.Eval("[c.appendChild(a), b.appendChild(b)].join(' ')"));
    // Id 1 is a's own, so finding nothing shows that the search covers the units below a and not a
    // itself.
    EXPECT_EQ("\"true  \"", g.Eval("c.setUnitID(7); b.applyFrom({name: 'gun'});"
                                           " [a.getSubUnitByName('gun') === b, a.getSubUnitById(1),"
                                           " a.getSubUnitByName()].join(' ')"));
}

TEST_F(GameUnitScriptTest, HitPointMethodsFindAndDamageRecords) {
    // Both methods return the index used. Inserting at 0 shifts the first two records up, -1 is
    // refused, and 7 is past the end, so that record goes last at 3. The tags now run 6, 4, 5,
    // then the default record.
    EXPECT_EQ("\"0 1 0 -1 3\"", g.Eval("[a.addHP({tag: 4, type: 1, full: 10}), a.addHP({tag: 5, type: 1}),"
                                       " a.insertHP(0, {tag: 6}), a.insertHP(-1, {}), a.insertHP(7, {})].join(' ')"));
    // The second argument is the index to start from: type 1 sits at 1 and 2, and a search from 2
    // gives 2. A negative start finds nothing, even though tag 4 exists.
    EXPECT_EQ("\"2 2 1 -1 -1\"", g.Eval("[a.getHPByType(1, 2), a.getHPByTag(5, 0), a.getHPByTag(4, 0),"
                                        " a.getHPByTag(4, -1), a.getHPByType(9, 0)].join(' ')"));
    // The second argument is the amount: record 1 drops from 10 to 6, and record 0, which named no
    // type, from the default 100 to 96. Indexes 4 and -1 lie outside the four records and join as
    // empty strings.
    EXPECT_EQ("\"0 6 96   true\"",
              g.Eval("var r = a.takeDamage(1, 4); [r, a.getHP(1).getHP(), a.getHP(0).getHP(), a.getHP(4),"
                     " a.getHP(-1), a.getHP(1).getOwner() === a].join(' ')"));
    // Not an object: a record with the defaults.
    EXPECT_EQ("\"4 100\"", g.Eval("var i = a.addHP(3); i + ' ' + a.getHP(i).getFullHP()"));
    // A record keeps one script object, so scripts may compare records by identity.
    EXPECT_EQ("true", g.Eval("a.getHP(0) === a.getHP(0)"));
}

TEST_F(GameUnitScriptTest, AnimationNetworkAndDescriptionMethods) {
    EXPECT_EQ("\"0 0 0 0 0\"",
              g.Eval("[a.startAni(0, 4, 2, 1), a.stopAni(), a.setAniFrame(65536), a.getAniRange(),"
                     " a.isNetworkHost()].join(' ')"));
    EXPECT_EQ("\"0 1\"", g.Eval("[a.setNetworkHost(1), a.isNetworkHost()].join(' ')"));
    // Array items are evaluated left to right, so the keys are listed after applyFrom has run. The
    // keys it knows are deleted, even subunits with a value that is no list, and only extra stays.
    // The last 2.5 is a literal.
    EXPECT_EQ("\"0 -1 extra 2.5\"",
              g.Eval("var desc = {mess: 2, colidefactor: 2.5, extra: 1, subunits: 3};"
                     " [a.applyFrom(desc), a.applyFrom(5), Object.keys(desc).join(), 2.5].join(' ')"));
    // 2.5 in 16.16 is 163840, written here as 5 * 65536 / 2 to stay in integers.
    EXPECT_EQ(static_cast<ZQXSGameUnit*>(game->Map()->units[0])->iColideFactor, 5 * 65536 / 2);
    // The base methods answer for game units too.
    EXPECT_EQ("\"1 4\"", g.Eval("[a.getUnitID(), d.getUnitID()].join(' ')"));
}

TEST_F(GameUnitScriptTest, MethodsCheckTheirUnitAndAGoneUnitReachesNothing) {
    EXPECT_EQ("undefined", g.Eval("a.getHeadDit.call(base)"));
    EXPECT_EQ("undefined", g.Eval("a.appendChild.call({}, b)"));
    // The first record added gets index 0, so this becomes a hit-point object: a script object of
    // another class, which the method must turn down.
    EXPECT_EQ("undefined", g.Eval("a.takeDamage.call(a.addHP({}) === 0 ? a.getHP(0) : null, 1, 1)"));
    // A child held by its father alone goes with its removal; the script
    // object it leaves answers nothing.
    g.Eval("var kid = a; a = null; b.appendChild(kid);");
    TestGameUnit* kid = static_cast<TestGameUnit*>(game->Map()->units[0]);
    // The unit is taken out of the world by hand: units and kinds both lose their first entry to
    // stay in step, and the Release below gives up the map's reference. Only b's reference is
    // left, so removeChild destroys the unit.
    game->Map()->units.erase(game->Map()->units.begin());
    game->Map()->kinds.erase(game->Map()->kinds.begin());
    kid->Release();
    EXPECT_EQ("0", g.Eval("b.removeChild(kid)"));
    EXPECT_EQ("undefined", g.Eval("kid.getUnitID()"));
    EXPECT_EQ("undefined", g.Eval("kid.place([1, 2, 3], 0)"));
    // A script object whose unit has gone is refused like a null argument.
    EXPECT_EQ("-1", g.Eval("b.appendChild(kid)"));
}

} // namespace
