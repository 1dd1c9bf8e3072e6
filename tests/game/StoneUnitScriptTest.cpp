// Script class "ZQXSGStoneUnit" in the real zqx: a page makes stone units
// through its world, the class with its constants and its methods (numbers
// reading back in 16.16, vectors filled in place, arguments it cannot
// convert setting nothing), "onMoveEvent" as a unit runs into scenery, a
// ball rolling down the terrain, and the host's move messages reaching the
// test relay every gap + 1 steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "ChannelRelay.h"
#include "GameFixtures.h"
#include "LevelRun.h"

namespace {

// The page does the checking work: each DBOut line starts with its own label, and the test picks
// those lines out of the child process's error output by that label. Setter and getter results are
// printed while the page's script runs; movement begins only in onLoad, after startGame.
TEST(StoneUnitLevelRun, APageMovesItsStoneUnits) {
    LevelRun level;
    // A peak of 12.0 at (4, 4) on flat ground.
    level.File("level.map", gamefix::HeightMap(16, {{4, 4, 12}}));
    // Statement order matters here. The unit still has speed 10 from the setter checks when mask 7
    // (1 + 2 + 4: start, stop, collision) is set, so zeroing the speed next reports a stop at x =
    // 8. Zeroing it before setting the mask would lose that first event. A friction factor of 1
    // keeps the later speed of 1.0 undiminished.
    const std::string url = level.Page(
        "stone.zml",
        LevelRun::WorldScript(
            "{type: 'sgame', unitmap: {w: 4, h: 4, cell_w: 4, cell_h: 4}, groups: [{move: [1]}],"
            " ground: {type: 'map', map_url: UIBody.genURL('level.map'), test: 1, raw_size: 1, h_factor: 1,"
            " raw_w: 16, raw_h: 16},"
            " units: [{type: 'static', unit_id: 9, size: 1, pos: [12, 8, 0]}]}") +
            "var u = game.addUnit({type: 'stone', map_kind: 'active', unit_id: 1, size: 0.5, pos: [8, 8, 0],"
            " frcnfactor: 1}, 1);\n"
            "var S = ZQXSGStoneUnit;\n"

            "DBOut('class: ', Object.getPrototypeOf(u) === S, ' ', [S.MOVE_START, S.MOVE_STOP, S.MOVE_COLIDE,"
            " S.MOVE_EVENT].join(), ' ', S.POSZ_OVER, ' ', typeof u.setZOffset, ' ', typeof u.takeDamage);\n"
            "S.MOVE_STOP = 9; delete S.MOVE_EVENT;\n"
            "DBOut('constants: ', S.MOVE_STOP, ' ', S.MOVE_EVENT);\n"
            "DBOut('speed: ', u.setSpeed([3, 4, 0]), ' ', u.getSpeedValue(), ' ', u.addMoveSpeed([3, 4, 0]), "
            "' ',"
            " u.getSpeedValue());\n"
            "u.setMinSpeed(0.5); var half = u.getMinSpeed(); u.setMinSpeed(0.01);\n"
            "DBOut('min: ', half, ' ', u.getMinSpeed());\n"
            "var a = [9, 9, 9];\n"
            "DBOut('acc: ', u.getAccSpeed(a), ' ', a.join(), ' ', u.isAccSpeedOn(), ' ', u.setAccSpeed([1, "
            "2, 3]),"
            " ' ', (u.getAccSpeed(a), a.join()));\n"
            "var gaps = [], factors = [];\n"
            "DBOut('frcn: ', u.setExFrcn([0.5, 0.5, 0], [0.75, 0.75, 0.5]), ' ', (u.getExFrcnGap(gaps), "
            "gaps.join()),"
            " ' ', (u.getExFrcnFactor(factors), factors.join()), ' ', u.setFrcnGap(0.25), ' ', "
            "u.getFrcnGap(), ' ',"
            " u.setFrcnFactor(1), ' ', u.getFrcnFactor());\n"
            "DBOut('sync: ', u.isDCSyncMove(), ' ', u.getDCSyncMoveFrame(), ' ', u.setDCSyncMove(1, 3), ' ',"
            " u.isDCSyncMove(), ' ', u.getDCSyncMoveFrame());\n"
            "u.setDCSyncMove(0, 5);\n"
            "u.setMoveCallbacks('x'); u.setMinSpeed(); u.setSpeed('z'); u.setSpeed();\n"
            "DBOut('kept: ', u.getMoveCallbacks(), ' ', u.getMinSpeed(), ' ', u.getSpeedValue(), ' ',"
            " u.setRot2Speed(0.5), ' ', u.getRot2Speed(), ' ', (u.setMinSpeed('y'), u.getMinSpeed()));\n"
            "u.setRot2Speed(0); u.setMinSpeed(0.01);\n"
            "u.onMoveEvent = function (e, o, p, n) {\n"
            "  var at = []; this.getPos(at);\n"
            "  DBOut('event: ', e, ' ', o ? o.getUnitID() : o, ' ', p, ' ', n, ' at ', at[0]);\n"
            "};\n"
            "u.setMoveCallbacks(7); u.setSpeed([0, 0, 0]);\n"
            // A ball on the peak's flank.
            "var ball = game.addUnit({type: 'stone', map_kind: 'active', unit_id: 2, size: 0.5, pos: [4.5, "
            "4, 0],"
            " posz_mode: 1, free_z: 1, grv_acc: 1, accball: 1, rotbymove: 1, frcnfactor: 0.98}, 1);\n"
            "game.onLoad = function () {\n"
            "  game.startGame();\n"
            "  u.setSpeed([1, 0, 0]);\n"
            "  layer.setFrameout(20, function () {\n"
            "    var at = []; u.getPos(at); var b = []; ball.getPos(b);\n"
            "    DBOut('stopped: ', at.join(), ' ', u.getSpeedValue());\n"
            "    DBOut('rolled: ', b[0] > 5, ' ', Math.abs(b[2] - game.getGround().getZ(b)) < 0.01, ' ',"
            " ball.getSpeedValue() > 0);\n"
            "    exitApp();\n"
            "  }, null);\n"
            "};\n"
            "game.waitForLoad();\n");
    // The page ends itself through exitApp in its frameout callback, so the run depends on onLoad
    // being reached.
    ZQXChildResult r = level.Run(url, 60);
    // A failed run stops the test here, with the page's output shown, instead of failing every
    // comparison below.
    ASSERT_EQ(0, r.status) << r.err;
    // The four event codes are single bits, so they can be summed into a callback mask. The two
    // "function" results show that methods for placement and damage are reachable on a stone unit
    // too.
    EXPECT_EQ((std::vector<std::string>{"class: true 1,2,4,8 2 function function"}),
              LevelRun::Lines(r.err, "class: "))
        << r.err;
    // The page assigned 9 to one constant and deleted another; both still read their first values,
    // so scripts cannot change them.
    EXPECT_EQ((std::vector<std::string>{"constants: 2 8"}), LevelRun::Lines(r.err, "constants: ")) << r.err;
    // The length of (3, 4, 0) is 5; adding the same vector gives (6, 8, 0), length 10. setSpeed
    // answers 0, while addMoveSpeed answers nothing.
    EXPECT_EQ((std::vector<std::string>{"speed: 0 5 undefined 10"}), LevelRun::Lines(r.err, "speed: "))
        << r.err;
    // 0.5 is exact in 16.16, but 0.01 x 65536 = 655.36 is cut to 655, and 655 / 65536 reads back
    // as 0.0099945068359375.
    EXPECT_EQ((std::vector<std::string>{"min: 0.5 0.0099945068359375"}), LevelRun::Lines(r.err, "min: "))
        << r.err;
    // The array starts as 9,9,9, so reading 0,0,0 proves the getter overwrote it. The on flag is
    // read before the vector is set.
    EXPECT_EQ((std::vector<std::string>{"acc: undefined 0,0,0 0 undefined 1,2,3"}),
              LevelRun::Lines(r.err, "acc: "))
        << r.err;
    // These factors and gaps are all exact in 16.16, so they come back without rounding. The empty
    // arrays show that the getters also fill in missing elements.
    EXPECT_EQ((std::vector<std::string>{"frcn: 0 0.5,0.5,0 0.75,0.75,0.5 undefined 0.25 undefined 1"}),
              LevelRun::Lines(r.err, "frcn: "))
        << r.err;
    // The first pair is the default: sync off, with a gap of 5. The page switches sync off again
    // after this line.
    EXPECT_EQ((std::vector<std::string>{"sync: 0 5 undefined 1 3"}), LevelRun::Lines(r.err, "sync: "))
        << r.err;
    // A number that is no number reads as 0, with its line.
    EXPECT_EQ((std::vector<std::string>{"ch6: kept: 0 0.0099945068359375 10 undefined 0.5 0"}),
              LevelRun::Lines(r.err, "ch6: kept: "))
        << r.err;
    // Stopped by hand; started; stopped dead by the scenery at 12.0 (its
    // size 1.0 and the unit's 0.5): one stop, one collision.
    EXPECT_EQ((std::vector<std::string>{"event: 2 null undefined 0 at 8", "event: 1 null undefined 0 at 8",
                                        "event: 2 null undefined 0 at 10", "event: 4 9 undefined 9 at 10"}),
              LevelRun::Lines(r.err, "event: "))
        << r.err;
    // From x = 8 at 1.0 per step the unit reaches 9, then 10. A step to 11 would be 1.0 from the
    // scenery's centre, inside the combined 1.5, so it stays at 10 with speed 0.
    EXPECT_EQ((std::vector<std::string>{"stopped: 10,8,0 0"}), LevelRun::Lines(r.err, "stopped: ")) << r.err;
    // The ball starts at x = 4.5, just beyond the peak at 4, so downhill is +x. Its height must
    // match the ground's within 0.01, and it must still be moving.
    EXPECT_EQ((std::vector<std::string>{"rolled: true true true"}), LevelRun::Lines(r.err, "rolled: "))
        << r.err;
    // The two script lines, warnings: the integer the mask setter could not
    // take (the mask stays as it was), and the number the minimum speed
    // could not (it reads as 0).
    EXPECT_EQ(
        (std::vector<std::string>{
            "Javascript warning: can't convert x to an integer in Pre of dod://res/t/stone.zml line 20: "
            "u.setMoveCallbacks('x'); u.setMinSpeed(); u.setSpeed('z'); u.setSpeed();"}),
        LevelRun::Lines(r.err, "Javascript warning: can't convert x to an integer"))
        << r.err;
    // The expected line numbers, 20 and 21, count lines of the generated page, so adding or
    // removing a script line above these calls shifts them.
    EXPECT_EQ(1u, LevelRun::Lines(r.err, "Javascript warning: can't convert y to a number; 0 used in Pre of "
                                         "dod://res/t/stone.zml line 21")
                      .size())
        << r.err;
    // The total of two shows that setSpeed('z') and the calls without arguments raise no message
    // of their own.
    EXPECT_EQ(2u, LevelRun::Lines(r.err, "Javascript ").size()) << r.err;
}

// The unit moves at a constant 0.25 per step, so the distance between logged positions tells how
// many steps lie between two messages.
TEST(StoneUnitLevelRun, TheHostsMovesReachTheRelayEveryGapPlusOneSteps) {
    ChannelRelay relay({{1, {2, 42}}});
    // The port is written into the page's connect call, so it must be valid before the page is
    // built.
    ASSERT_GT(relay.Port(), 0);
    LevelRun level;
    // The unit is made network host with a gap of 2 before the channel connects. The exit timer
    // starts from the channel's callback, so the page keeps running until data has arrived.
    const std::string url = level.Page(
        "sync.zml", LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 32, h: 32, cell_w: 2, cell_h: 2}}") +
                        "var u = game.addUnit({type: 'stone', map_kind: 'active', unit_id: 5, pos: [2, 3, "
                        "0], frcnfactor: 1}, 1);\n"
                        "u.setNetworkHost(1); u.setDCSyncMove(1, 2);\n"
                        "var ch = System.createDataChannel();\n"
                        "game.setDataChannel(ch);\n"
                        "ch.setCallback(function () {\n"
                        "  ch.readInt();\n"
                        "  layer.setFrameout(30, function () { exitApp(); }, null);\n"
                        "});\n"
                        "game.onLoad = function () { game.startGame(); u.setSpeed([0.25, 0, 0]); };\n"
                        "game.waitForLoad();\n"
                        "ch.connect('127.0.0.1:" +
                        std::to_string(relay.Port()) + "');\n");
    ZQXChildResult r = level.Run(url, 400);
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::vector<long>> moves;
    for (const std::string& line : relay.WaitLog(5)) {
        // Only lines that begin with the move message's first two words on connection 1 count;
        // other traffic in the log is skipped.
        if (line.find("conn 1: 6 0x10000002 ") != 0) continue;
        // "conn 1:" is 7 characters, so the words of the message remain.
        std::istringstream words(line.substr(7));
        std::vector<long> v;
        // Base 0 lets the same call read decimal words such as 6 and hexadecimal ones such as
        // 0x10000002.
        for (std::string w; words >> w;)
            v.push_back(std::stol(w, nullptr, 0));
        moves.push_back(v);
    }
    // Without a minimum, an empty list would pass the loop below; four messages give at least
    // three distances to compare.
    ASSERT_GE(moves.size(), 4u) << ::testing::PrintToString(relay.Log());
    for (size_t i = 0; i < moves.size(); ++i) {
        // The word count is checked first because the lines below index up to word 7.
        ASSERT_EQ(9u, moves[i].size());
        // Word 2 is the unit's id, words 3 to 5 its position, and word 7 its speed in 16.16.
        EXPECT_EQ(5, moves[i][2]);
        EXPECT_EQ(3 * 65536, moves[i][4]);
        EXPECT_EQ(0, moves[i][5]);
        EXPECT_EQ(65536 / 4, moves[i][7]);
        // Three steps of 0.25 apart.
        if (i > 0) {
            // A gap of 2 means one message every 3 steps: 3 x 16384 = 49152, or 0.75. Comparing
            // neighbours makes the result independent of when the first message went out.
            EXPECT_EQ(3 * 65536 / 4, moves[i][3] - moves[i - 1][3]) << i;
        }
    }
    // Any script warning or error in the page also fails the test.
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace
