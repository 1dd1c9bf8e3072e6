// The tower's script class and its arms: "raw" getters against number
// setters, arguments that change nothing, the lock calls (the real unit
// map's "lockTgt"), stores and weapons from the description with the
// muzzle found under the sub-node, a shot sent to the other devices, and a
// shot received from them that fires here and sends nothing.
#include "TowerFixture.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameWeapon.h"
#include "ZQXStream.h"

namespace {

using TowerScript = TowerFixture;

// Setters take plain numbers and cut the 16.16 value towards zero: 0.05 x 65536 = 3276.8 is stored
// as 3276, and -0.05 as -3276. Two getters differ: getTgtRotAng gives the plain number back, and
// the current angle set to 0 reads as -205887, which is minus pi in 16.16. The cases share one
// tower, so earlier settings stay in force.
TEST_F(TowerScript, RawGettersGiveTheStored16Point16Values) {
    struct Case {
        const char* set;
        const char* get;
        const char* expect;
    } cases[] = {
        {"setMaxRotSpeed(0.05)", "getMaxRotSpeed()", "3276"},
        {"setAccRotSpeed(0.02)", "getAccRotSpeed()", "1310"},
        {"setAimedAngle(0.5)", "getAimedAngle()", "32768"},
        {"setLockRange(2)", "getLockRange()", "131072"},
        {"setTgtRotSpeed(-0.05)", "getTgtRotSpeed()", "-3276"},
        {"setCurRotSpeed(0.01)", "getCurRotSpeed()", "655"},
        {"setCurAngle(0)", "getCurAngle()", "-205887"},
        {"setRotMode(2)", "getRotMode()", "2"},
        {"setTgtRotAng(0.5)", "getTgtRotAng()", "0.5"},
        {"setTgtAngle(3)", "getTgtAngle()", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, g.Eval(std::string("tower.") + c.set + "; tower." + c.get)) << c.set;
}

TEST_F(TowerScript, ArgumentsThatCannotBeReadChangeNothing) {
    const std::string before = "3276 655 0 0 5 3276 0";
    const std::string state = "[tower.getMaxRotSpeed(), tower.getAccRotSpeed(), tower.getRotMode(), tower.isDCSyncRot(),"
                              " tower.getDCSyncRotFrame(), tower.getDCSyncRotGap(), tower.getCurRotSpeed()].join(' ')";
    // Pins the starting values first, since the loop below compares against them after each call.
    ASSERT_EQ("\"" + before + "\"", g.Eval(state));
    // setDCSyncRot takes all three arguments or none: with the gap missing or the frame count
    // unreadable, even the leading 1 is not stored. The last two calls use a "this" that is no
    // tower, first a plain object and then an ordinary unit.
    for (const char* call : {"setMaxRotSpeed()", "setMaxRotSpeed(NaN)", "setAccRotSpeed('x')", "setRotMode()",
                             "setRotMode(Infinity)", "setDCSyncRot(1, 5)", "setDCSyncRot(1, {}, 0.1)",
                             "setCurRotSpeed(undefined)", "setMaxRotSpeed.call({}, 1)", "setRotMode.call(target, 1)"}) {
        g.Eval(std::string("tower.") + call);
        EXPECT_EQ("\"" + before + "\"", g.Eval(state)) << call;
    }
    EXPECT_EQ(0, tower->iLocked);
    EXPECT_EQ("-1", g.Eval("tower.lockOnTgt({})")); // no unit
    EXPECT_EQ("-1", g.Eval("tower.lockOnTgt(5)"));
    EXPECT_EQ("null", g.Eval("tower.lockTgt('x')"));
    EXPECT_EQ(0, tower->iLocked);
}

TEST_F(TowerScript, LockOnTgtLocksAUnitOrNothing) {
    EXPECT_EQ("\"0 true\"", g.Eval("tower.lockOnTgt(target) + ' ' + (tower.getTarget() === target)"));
    EXPECT_EQ(target, tower->GetWarMacTarget());
    // Null is a valid argument that clears the target and answers 0, unlike the -1 for an object
    // that is no unit. The tower then counts as locked, on nothing, but not as aimed.
    EXPECT_EQ("\"0 null\"", g.Eval("tower.lockOnTgt(null) + ' ' + tower.getTarget()"));
    EXPECT_EQ(1, tower->iLocked);
    EXPECT_EQ(0, tower->iAimed);
}

class TowerArms : public TowerFixture {
protected:
    void SetUp() override {
        // Build runs once, in place of the base SetUp, because it starts the harness itself. The
        // tower keys begin with a comma as they are pasted in after "subnode_id: 4". The 7 among
        // the weapons is no description and must not disturb the gun before it.
        Build("{type: 'sgame', unitmap: {}, groups: [{attack: [1]}],"
              " bullets: {group: 1, max_num: 4, types: [{speed: 1, dcsync: 1, dcsync_id: 3}]}}",
              ", weapons: [{name: 'gun', node: 5, bullet: 0, note: 'kept'}, 7],"
              " ammos: [{name: 'shells', full_num: 10}]");
    }
};

TEST_F(TowerArms, ComeFromTheDescriptionWithTheMuzzleUnderTheSubNode) {    EXPECT_EQ("\"true true true kept true true\"",
              g.Eval("[tower.getWeapon('gun') === tower.getWeaponById(0), tower.getWeaponById(-1) === null,"
                     " tower.getWeapon('none') === null, tower.getWeapon('gun').note,"
                     " tower.getAmmo('shells') === tower.getAmmoById(0), tower.getAmmoById(1) === null].join(' ')"));
    ZQXSGameWeapon* gun = tower->GetWarMacWeapon(ZQXString("gun"));
    ASSERT_NE(nullptr, gun);
    EXPECT_EQ(muzzle, gun->GetMuzzleNode());
    EXPECT_EQ(tower, tower->GetWarMacOwnerUnit());
    EXPECT_EQ(tower->GetAmmo(ZQXString("shells")), tower->GetWarMacAmmo(ZQXString("shells")));

    // A shot of the tower's weapon goes to the other devices...
    auto* ch = new RecordingChannel();
    game->SetDataChannel(ch);
    // The world holds the channel from here on, which keeps "ch" usable for reading what was sent.
    ch->Release();
    tower->SetNetworkHost(1);
    g.Eval("tower.getWeapon('gun').fireOn(0)");
    father->Update();
    ASSERT_EQ(1u, ch->sent.size());
    // The 1 and the 3 after the message word are the ids of the father and the tower, the same
    // pair that the received packet carries.
    EXPECT_EQ((std::vector<int>{6, 0x10000011, 1, 3, 5, 3, 0, 3}), ch->sent[0]);
    g.Eval("tower.getWeapon('gun').fireOff()");
    // ...and one received from them leaves the same muzzle and sends nothing.
    ch->sent.clear();
    // The tower's own shot may still be in flight, so the received one is counted as a difference.
    const int before = game->GetBullets()->lpPointStore->iUsedNum;
    ZQXDataBuf* buf = Packet({6, 0x20000011, 1, 3, 5, 3, 7, 0});
    EXPECT_EQ(1, game->ReceiveData(*buf));
    buf->Release();
    EXPECT_EQ(before + 1, game->GetBullets()->lpPointStore->iUsedNum);
    EXPECT_TRUE(ch->sent.empty());
}

TEST_F(TowerScript, FreeLetsTheTargetAndTheArmsGo) {
    g.Eval("tower.lockOnTgt(target)");
    EXPECT_NE(nullptr, target->lpChasers);
    // Locking put the tower on the target's list of chasers. It must leave that list when it goes,
    // or the crash below would reach a tower that is gone.
    father->RemoveChild(tower);
    tower = nullptr;
    EXPECT_EQ(nullptr, target->lpChasers);
    target->SetCrashed(1); // nobody left to tell
    EXPECT_EQ("\"\"", Events());
}

// "lockTgt" asks the world's real unit map for the nearest unit around the
// turret, behind it as well.
TEST(TowerLockTgt, FindsTheNearestUnitOfTheMaskWithinTheLockRange) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ASSERT_NE(nullptr, g.InitGame("{type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}}"));
    // The base stands at x = 50, "near" 3 units to its left and "far" 15 to its right, on either
    // side of the default lock range. Both are in group 1, which mask 2 (1 << 1) selects; mask 4
    // asks for group 2, which is empty.
    g.Eval("var base = game.addUnit({type: 'static', unit_id: 1, pos: [50, 50, 0], map_kind: 'active',"
           " subunits: [{type: 'tower', unit_id: 2, subnode_id: 4}]}, 1);"
           " var tower = base.getSubUnitById(2);"
           " var near = game.addUnit({type: 'static', unit_id: 3, group: 1, pos: [47, 50, 0], map_kind: 'active'}, 1);"
           " var far = game.addUnit({type: 'static', unit_id: 4, group: 1, pos: [65, 50, 0], map_kind: 'active'}, 1);");
    EXPECT_EQ("null", g.Eval("tower.lockTgt(2)")) << "no sub-node yet";
    ZQXSGameUnit* base = zqxJSNativeOf<ZQXSGameUnit>(g.Obj("base")).get();
    ASSERT_NE(nullptr, base);
    ZQX3DNode* model = ZQX3DNode::Create(g.layer->Get3DEnv());
    // The root itself carries the turret's id, so one node serves as the sub-node. It is placed
    // and transformed before it is handed over, so that the search starts from (50, 50).
    model->iID = gamefix::kTurret;
    model->SetObjPos({50 * 65536, 50 * 65536, 0}, 0);
    model->Transform(1);
    base->OnNodeLoaded(model);
    EXPECT_EQ("\"true true\"", g.Eval("[tower.lockTgt(2) === near, tower.getTarget() === near].join(' ')"));
    EXPECT_EQ("null", g.Eval("tower.lockTgt(4)")) << "no unit of that group";
    // A search that finds nothing also drops the target locked before.
    EXPECT_EQ("null", g.Eval("tower.getTarget()"));
    // The map passes over crashed units; the other one is beyond the range.
    EXPECT_EQ("\"null null\"", g.Eval("near.setCrashed(1); String(tower.lockTgt(2)) + ' ' + tower.getTarget()"));
    model->Release();
}

} // namespace
