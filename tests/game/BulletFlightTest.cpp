// Flight of point bullets: collision sub-steps, the attack mask, beam
// damage timing, homing (reach, must-hit, a zero offset), hits and ends
// with their sparks and callbacks, simulated flights, and bullets in
// flight letting their units go when the store is freed.
#include "BulletFixture.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"

namespace bullet_flight_test {

using namespace bulletfix;

// The tests compare the callbacks as one joined string, so the order of hits and ends is checked
// along with the identifiers. Listen has to run before the first shot whose callbacks a test wants
// to see.
class BulletFlight : public BulletFixture {
protected:
    // Script objects of units that note their bullet callbacks in "calls".
    void Listen(DamageUnit* u) {
        // The script object is held in roots while the global is set, because script calls can run
        // the garbage collector, which may free or move what is not rooted.
        JS::RootedObject obj(g.CX(), u->GetJSObject(1));
        JS::RootedValue v(g.CX(), JS::ObjectValue(*obj));
        JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
        JS_SetProperty(g.CX(), global, "listener", v);
        // Each call starts "calls" again from empty and moves the handlers to the latest listener.
        // They tell three results apart: null for a hit without an object, 'owner' when the result
        // is the listener itself, and 'object' for anything else.
        g.Eval("var calls = [];"
               "listener.onBulletHit = function(id, hit) { calls.push('hit ' + id + ' ' + (hit === null ? 'null' :"
               " hit === listener ? 'owner' : 'object')); };"
               "listener.onBulletOut = function(id) { calls.push('out ' + id); };");
    }
    // Eval hands a string result back in double quotes, which is why the expected texts carry a
    // quote at each end.
    std::string Calls() { return g.Eval("calls.join(', ')"); }
};

// A multi_step of n makes 2^n segments of the velocity divided by 2^n, rounded down, and the last
// takes what is left. For 10 and n = 2 that is 2, 2, 2, then 10 - 6 = 4. For -9 and n = 3 the
// quotient rounds down to -2, seven of them make -14, and the last has to go back by 5.
TEST_F(BulletFlight, SubStepsSplitTheVelocityAndTheLastTakesTheRest) {
    struct Case {
        int n;
        int vx;
        std::vector<int> segments;
    } cases[] = {
        {0, 10, {10}},
        {2, 10, {2, 2, 2, 4}},
        {3, -9, {-2, -2, -2, -2, -2, -2, -2, 5}},
        {1, 7, {3, 4}},
    };
    for (const Case& c : cases) {
        Build("{group: 1, max_num: 2, types: [{speed: 1, life: 5, size: 0.5, min_dmg: 3, dmg_mask: 6, mess: 2,"
              " multi_step: " + std::to_string(c.n) + "}]}");
        const int id = Sys().Fire(V(1, 0, 0), 0, 0, nullptr, V(0, 0, 0));
        // The velocity is set in raw fixed-point units, because only such small numbers show the
        // rounding; a whole speed such as kOne would divide evenly.
        Sys().SetBltSpeed(id, {c.vx, 0, 0});
        Step();
        ASSERT_EQ(c.segments.size(), walls->seen.size()) << c.n;
        // x follows the expected start of each segment, so a query must begin exactly where the
        // one before it ended, and the sum must land on kOne + vx with no unit lost.
        int x = kOne;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const ZQColideChecker& q = walls->seen[i];
            EXPECT_EQ(x, q.iPos1.x) << c.n << " segment " << i;
            EXPECT_EQ(x + c.segments[i], q.iPos2.x) << c.n << " segment " << i;
            EXPECT_EQ(i + 1 == c.segments.size() ? c.vx : c.segments[i], q.iDir.x) << "the last carries the velocity";
            EXPECT_EQ(0x20007u, q.dwKind);
            EXPECT_EQ(kOne / 2, q.iRadius);
            // The damage travels in the query as a fixed-point value and the mask as a plain
            // integer, so 3 becomes 3 * kOne while 6 stays 6.
            EXPECT_EQ(3 * kOne, q.iClassIn[0]);
            EXPECT_EQ(6, q.iClassIn[1]);
            EXPECT_EQ(2 * kOne, q.iMess);
            x += c.segments[i];
        }
        ZQXFXVECTOR p;
        Sys().GetBltPos(id, p);
        EXPECT_EQ(kOne + c.vx, p.x) << c.n;
    }
}

// Velocity 4 with multi_step 2 gives four segments of length 1. The scripted answers are a miss
// and then a hit, so the second segment ends the flight and the last two are not asked.
TEST_F(BulletFlight, AHitEndsTheFlightAtTheSegmentThatHit) {
    Build("{group: 1, max_num: 2, types: [{speed: 1, life: 5, multi_step: 2, flag: 512 | 2, hit_spark: [0, 1, 2]}]}");
    g.Eval("var sp = layer.getSparks(); for (var i = 0; i < 3; ++i) sp.addType({name: 's' + i});");
    DamageUnit* owner = Unit(1);
    Listen(owner);
    walls->answers = {0, 1};
    // With the owner as the struck object, the script can recognise it by identity and so prove
    // that the result reached onBulletHit.
    walls->hitObject = owner;
    const int id = Sys().Fire(V(0, 0, 0), 0, 0, owner, V(4, 0, 0));
    Step();
    EXPECT_EQ(2u, walls->seen.size());
    // Flag 512 adds 0x10000 to the kind; the same query without the flag carries 0x20007.
    EXPECT_EQ(0x30007u, walls->seen[0].dwKind) << "range damage";
    EXPECT_EQ(0, InFlight());
    EXPECT_EQ("\"hit " + std::to_string(id) + " owner\"", Calls());
    // The identifier still reads its record after the bullet has ended. The hit came in the
    // segment from 1 to 2, so the position stays at 1 rather than going on to 2 or to the full
    // step at 4.
    ZQXFXVECTOR p;
    Sys().GetBltPos(id, p);
    EXPECT_EQ(kOne, p.x) << "the record keeps the start of the segment that hit";
}

TEST_F(BulletFlight, AttackMaskZeroAndGroupsBeyondTheWorldsAskNothing) {
    // Group 0 attacks nothing; the world has ten groups, so list 12 has no
    // mask either.
    Build("{group: 13, max_num: 2, types: [{speed: 1, life: 3}, {speed: 1, life: 3, group: 12}]}",
          "[{attack: []}, {attack: [1]}]");
    Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0));
    // Type 1 sits in list 12, which is why the system is built with 13 groups. At speed 1, two
    // steps have to bring it to x = 2.
    const int far = Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0));
    Step(2);
    EXPECT_TRUE(walls->seen.empty());
    EXPECT_TRUE(game->Map()->answers.empty());
    ZQXFXVECTOR p;
    Sys().GetBltPos(far, p);
    EXPECT_EQ(2 * kOne, p.x) << "flies on without a query";
}

// min_dmg 8 is dealt as two halves of 4. A life of 10 gives one in step 1 and one in step 5, a
// life of 1 has both in step 1, and a life of 0 gets only the first. The beam is gone on update
// life + 2 in all three cases.
TEST_F(BulletFlight, BeamsDealHalfAtTheStartAndHalfAtHalfLife) {
    struct Case {
        int life;
        std::vector<int> damageSteps; // 1-based steps with a half
        int outStep;
    } cases[] = {{10, {1, 5}, 12}, {1, {1, 1}, 3}, {0, {1}, 2}};
    for (const Case& c : cases) {
        Build("{group: 1, max_num: 2, types: [{flash_seg: 4, min_dmg: 8, dmg_mask: 3, life: " +
              std::to_string(c.life) + "}]}");
        DamageUnit* owner = Unit(1);
        DamageUnit* target = Unit(2);
        ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
        ASSERT_GE(Sys().FireTraced(tm, 0, 0, owner, target), 0);
        std::vector<int> got;
        int out = 0;
        // The bound lies two steps past the expected end, so a beam that does not end leaves "out"
        // at 0 and fails the test instead of looping on.
        for (int step = 1; step <= c.life + 4 && !out; ++step) {
            // The entries added by a step are walked one by one, so two halves dealt in the same
            // step are noted as 1, 1 and not as a single 1.
            const size_t before = target->damage.size();
            Step();
            for (size_t i = before; i < target->damage.size(); ++i) {
                got.push_back(step);
                EXPECT_EQ(std::make_pair(3, 4 * kOne), target->damage[i]);
            }
            if (!InFlight()) out = step;
        }
        EXPECT_EQ(c.damageSteps, got) << c.life;
        EXPECT_EQ(c.outStep, out) << c.life;
    }
}

TEST_F(BulletFlight, ABeamEndsWhenItsOwnerOrTargetDies) {
    Build("{group: 1, max_num: 2, types: [{flash_seg: 4, life: 50}]}");
    DamageUnit* owner = Unit(1);
    DamageUnit* target = Unit(2);
    Sys().FireTraced(ZQX3DMath::IdentityMatrix(), 0, 0, owner, target);
    // With a life of 50 the beam cannot run out within these four steps, so the empty store at the
    // end has to come from the owner's death.
    Step(3);
    EXPECT_EQ(1, InFlight());
    owner->SignAsDead();
    Step();
    EXPECT_EQ(0, InFlight());
}

TEST_F(BulletFlight, HomingBulletsReachTheirTarget) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, accf: 1, life: 40, size: 0.25, min_dmg: 2, dmg_mask: 1,"
          " flag: 2}]}");
    DamageUnit* owner = Unit(1);
    Listen(owner);
    DamageUnit* target = Unit(2, V(5, 0, 0), kOne / 4);
    // Without a node there is nowhere to fire from, so the shot is refused with -1 and puts no
    // second bullet in the air that would keep the loop below running.
    const int id = Sys().FireTracedByNode(nullptr, 0, 0, owner, target);
    EXPECT_EQ(-1, id);
    // The direction of the shot is the X axis of the matrix. It points along Y here while the
    // target lies 5 along X, so the bullet has to turn to arrive.
    ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
    tm.m[0] = 0;
    tm.m[1] = kOne; // starts sideways
    const int homing = Sys().FireTraced(tm, 0, 0, owner, target);
    int steps = 0;
    while (InFlight() && steps < 40) {
        Step();
        ++steps;
    }
    // Five steps would do for a straight flight at speed 1. Ten leaves room for the turn and is
    // still far below the life of 40, so running out of life cannot pass for a hit.
    EXPECT_LT(steps, 10);
    ASSERT_EQ(1u, target->damage.size());
    EXPECT_EQ(std::make_pair(1, 2 * kOne), target->damage[0]);
    EXPECT_EQ("\"hit " + std::to_string(homing) + " object\"", Calls()) << "the target's result object";
    EXPECT_TRUE(walls->seen.empty()) << "homing bullets make no query";
}

TEST_F(BulletFlight, AZeroOffsetCountsAsReachingTheTarget) {
    // Sizes 0 and the bullet on the target: nothing is below 0, and the
    // offset can never be scaled up to a direction.
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 5, min_dmg: 1}]}");
    // The second offset is about 0.003 on each axis. In 16.16 fixed point 200 * 200 = 40000 is
    // less than one unit (65536), so each square rounds down to zero although the offset itself is
    // not zero.
    for (ZQXFXVECTOR offset : {ZQXFXVECTOR{0, 0, 0}, ZQXFXVECTOR{200, 200, 200}}) {
        DamageUnit* target = Unit(2, offset);
        Sys().FireTraced(ZQX3DMath::IdentityMatrix(), 0, 0, nullptr, target);
        Step();
        EXPECT_EQ(0, InFlight()) << offset.x;
        EXPECT_EQ(1u, target->damage.size()) << offset.x;
    }
}

TEST_F(BulletFlight, MustHitBulletsLiveWhileTheirTargetLives) {
    Build("{group: 1, max_num: 4, types: [{speed: 0, life: 2, flag: 1 | 4}]}");
    DamageUnit* owner = Unit(1);
    Listen(owner);
    DamageUnit* target = Unit(2, V(50, 0, 0));
    const int id = Sys().FireTraced(ZQX3DMath::IdentityMatrix(), 0, 0, owner, target);
    // An ordinary bullet with a life of 2 would end on update 4, and at speed 0 this one cannot
    // get to a target 50 away. Still flying after 20 steps therefore means that the life is not
    // counted down.
    Step(20);
    EXPECT_EQ(1, InFlight());
    EXPECT_EQ(2, Sys().lpPointStore->At(id)->iLife) << "no life lost";
    target->SignAsDead();
    Step();
    EXPECT_EQ(0, InFlight());
    // Losing the target is reported as an end of the flight, through flag 4 and onBulletOut.
    EXPECT_EQ("\"out " + std::to_string(id) + "\"", Calls());
}

TEST_F(BulletFlight, SimulatedFlightsEndInsideTheCall) {
    // Group 1 attacks nothing: the second type's flight makes no query.
    Build("{group: 2, max_num: 4, types: [{speed: 1, life: 3, flag: 4}, {speed: 1, life: 2000000000, flag: 4,"
          " group: 1}]}",
          "[{attack: [1]}, {attack: []}]");
    DamageUnit* owner = Unit(1);
    Listen(owner);
    // The return value is 0 and not an identifier: the second flight below returns 0 too, although
    // its callback names bullet 1.
    EXPECT_EQ(0, Sys().SimFire(V(0, 0, 0), 0, 0, owner, V(1, 0, 0)));
    EXPECT_EQ(4u, walls->seen.size()) << "a life of L flies L + 1 steps and ends on update L + 2";
    EXPECT_EQ(0, InFlight());
    EXPECT_EQ(1, owner->iRefCount) << "released by the simulated flight";
    // A flight far longer than any level is capped and ends as if its life
    // ran out.
    EXPECT_EQ(0, Sys().SimFire(V(0, 0, 0), 1, 0, owner, V(1, 0, 0)));
    EXPECT_EQ(0, InFlight());
    // The flights carry different identifiers although the first was over before the second began,
    // so the slot just freed is not the next one handed out.
    EXPECT_EQ("\"out 0, out 1\"", Calls());
    EXPECT_EQ(0, Sys().SimFireByUnit(nullptr, nullptr, 0, 0, owner)) << "refused, still 0";
}

TEST_F(BulletFlight, CallbacksNeedAnOwnerWithAScriptObject) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 0, flag: 2 | 4}]}");
    DamageUnit* silent = Unit(1);
    Sys().Fire(V(0, 0, 0), 0, 0, silent, V(1, 0, 0));
    Step(3);
    // The field is read directly, since asking with GetJSObject(1) would create the very object
    // whose absence is tested.
    EXPECT_EQ(nullptr, silent->iJSObj.Get()) << "no script object made for a callback";
    DamageUnit* owner = Unit(2);
    Listen(owner);
    // One answer is scripted, so the first bullet takes the hit and the second, with no answer
    // left, flies until its life ends. No hitObject is set, hence the null in the callback.
    walls->answers = {1};
    const int hit = Sys().Fire(V(0, 0, 0), 0, 0, owner, V(1, 0, 0));
    const int out = Sys().Fire(V(0, 0, 0), 0, 0, owner, V(1, 0, 0));
    Step(3);
    EXPECT_EQ("\"hit " + std::to_string(hit) + " null, out " + std::to_string(out) + "\"", Calls());
}

TEST_F(BulletFlight, FreeingTheStoreLetsTheUnitsInFlightGo) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 100, ptId: 0}]}");
    // The type's ptId 0 needs a particle type to refer to, so one is made before the first shot.
    g.Eval("layer.getParticleSys().reset({num: 8, types: [{name: 'dot'}]});");
    DamageUnit* owner = Unit(1);
    DamageUnit* target = Unit(2, V(90, 0, 0));
    Sys().FireTraced(ZQX3DMath::IdentityMatrix(), 0, 0, owner, target);
    Sys().Fire(V(0, 0, 0), 0, 0, owner, V(1, 0, 0));
    // Each count starts at 1. Both bullets add a reference to their owner, giving 3, and the
    // traced one adds one to its target, giving 2. No step is run, so both are still in flight
    // when the store goes.
    EXPECT_EQ(3, owner->iRefCount);
    EXPECT_EQ(2, target->iRefCount);
    // A description without max_num leaves the system with no store. The bullets still flying must
    // give their references back on the way, or the units would be kept for good.
    JS::RootedObject desc(g.CX(), g.Obj("{group: 1}"));
    Sys().ApplyFrom(g.CX(), desc);
    EXPECT_EQ(1, owner->iRefCount);
    EXPECT_EQ(1, target->iRefCount);
    EXPECT_EQ(nullptr, Sys().lpPointStore);
}

// The engine's own world and unit map are asked without their virtual
// calls (and most plain flights are stepped in the walk itself); a subclass
// of either is asked through them. All three fly the same bullets through
// the same queries to the same hits, also when a unit's test changes the
// world in the middle of a step.
class NotingTarget : public ZQX3DGameUnit {
public:
    // The unit writes through both pointers during the flight, so the log and the mask must
    // outlive it. A null maskToClear leaves the world unchanged.
    NotingTarget(int id, const ZQXFXVECTOR& at, std::vector<std::string>* log, int* maskToClear)
        : ZQX3DGameUnit(nullptr), log(log), maskToClear(maskToClear) {
        iUnitID = id;
        iPos = at;
        iSize = kOne / 2;
    }
    // Only the end of the segment counts, and only in x and y. The reach is 1/2 + 1/8, or 40960
    // units, and a distance of exactly that is a miss. The sums are 64-bit because seven cells are
    // 458752 units, whose square does not fit 32 bits.
    int ColideTest(ZQColideChecker* c) override {
        const int64_t dx = int64_t(c->iPos2.x) - iPos.x, dy = int64_t(c->iPos2.y) - iPos.y;
        const int64_t reach = int64_t(iSize) + c->iRadius;
        const int hit = dx * dx + dy * dy < reach * reach ? 1 : 0;
        // Misses are logged as well, so comparing two logs compares which units were asked, in
        // what order and at which points, and not just who was hit.
        log->push_back(std::to_string(iUnitID) + (hit ? " hit at " : " asked at ") + std::to_string(c->iPos2.x) +
                       "," + std::to_string(c->iPos2.y) + "," + std::to_string(c->iPos2.z));
        if (hit) c->lpResult = this;
        // The bullets after this one in the step attack nothing.
        if (hit && maskToClear) *maskToClear = 0;
        return hit;
    }
    void Releasei() override { delete this; }
    std::vector<std::string>* log;
    int* maskToClear;
};

class MapSubclass : public ZQX3DGridUnitMap {
public:
    // Nothing is overridden, so a difference in the log can only come from the route the engine
    // takes and not from what the map does.
    MapSubclass() : ZQX3DGridUnitMap(nullptr) {}
};

class WorldSubclass : public ZQXS3DGame {
public:
    WorldSubclass() : ZQXS3DGame(nullptr) {}
};

// A map subclass with a query of its own (counted, then the engine's).
class CountingMap : public ZQX3DGridUnitMap {
public:
    // The counter belongs to the caller, because FlyThrough has released the game by the time the
    // test reads it.
    explicit CountingMap(int* queries) : ZQX3DGridUnitMap(nullptr), queries(queries) {}
    int ColideTest(int mask, ZQColideChecker* c) override {
        ++*queries;
        return ZQX3DGridUnitMap::ColideTest(mask, c);
    }
    int* queries;
};

struct WorldFlight {
    // An exponent, as in the type's multi_step: 0 flies a step as one segment, 1 as two.
    int multiStep;
    bool hitClearsMask; // until the next step
    bool drifts;        // gravity and wind pull, easing pulls back
};

// units targets; mixed: bullets of three types in turn (plain, drifting,
// two sub-steps) under gravity and wind.
std::vector<std::string> FlyThrough(ZQXS3DGame* game, ZQX3DGridUnitMap* map, const WorldFlight& how, int units = 12,
                                    bool mixed = false) {
    std::vector<std::string> log;
    game->iAttackMasks[0] = 1;
    game->lpUnitMap = map;
    map->Setup(8, 8, 0, 0, kOne, kOne, 2);
    // The fixed seed gives runs with the same number of units the same targets and shots, which
    // comparing their logs depends on. Units and bullets draw from one sequence, so runs with
    // different numbers of units also start their bullets elsewhere.
    int seed = 7;
    for (int i = 0; i < units; ++i) {
        // The values of a braced list are evaluated from left to right, so the draws for x and y
        // come in the same order with any compiler.
        auto* t = new NotingTarget(i, ZQXFXVECTOR{(ZQXMath::Rand(seed) % 8) * kOne, (ZQXMath::Rand(seed) % 8) * kOne, 0},
                                   &log, how.hitClearsMask ? &game->iAttackMasks[0] : nullptr);
        map->AddActiveUnit(t, 1);
        // Only the map's reference is left after this.
        t->Release();
    }
    auto* sys = new ZQXSGameBulletSys(game);
    game->lpBullets = sys;
    auto* type = new ZQXSGameBulletType();
    type->iSpeed = kOne / 4;
    type->iLife = 40;
    type->iColideSize = kOne / 8;
    type->iMultiStep = how.multiStep;
    if (how.drifts) {
        game->iGravity = -kOne / 64;
        game->iWind = {kOne / 128, -kOne / 256, 0};
        type->iFlags = ZQXSGameBulletType::APPLYGFORCE | ZQXSGameBulletType::APPLYWIND;
        type->iGrvFactor = kOne / 2;
        type->iAccf = kOne / 8;
    }
    sys->iTypes.AddItem(type);
    if (mixed) {
        game->iGravity = -kOne / 64;
        game->iWind = {kOne / 128, -kOne / 256, 0};
        // These become types 1 and 2. Both drift, and the second also splits its steps in two.
        for (int multiStep : {0, 1}) {
            auto* t = new ZQXSGameBulletType();
            t->iSpeed = kOne / 4;
            t->iLife = 40;
            t->iColideSize = kOne / 8;
            t->iMultiStep = multiStep;
            t->iFlags = ZQXSGameBulletType::APPLYGFORCE | ZQXSGameBulletType::APPLYWIND;
            t->iGrvFactor = kOne / 2;
            t->iAccf = kOne / 8;
            sys->iTypes.AddItem(t);
        }
    }
    // The system is put together by hand and not from a script description, so the lists must
    // match the count: one point list and one mesh list for one group.
    sys->iGroupNum = 1;
    sys->iPointLists.Add(1);
    sys->iMeshLists.Add(1);
    sys->lpPointStore = new ZQXSGameBulletStore<ZQXSGameBullet>();
    sys->lpMeshStore = new ZQXSGameBulletStore<ZQXSGMeshBullet>();
    // Eight slots for 24 shots, so the store also has to grow while they are fired.
    sys->lpPointStore->Fill(8);
    for (int i = 0; i < 24; ++i) {
        // The mask keeps the angle within 0 to 511. At speed 1/4, 41 steps carry a plain bullet
        // about ten units, enough to cross the field of 8 by 8.
        const int a = ZQXMath::Rand(seed) & 511;
        const ZQXFXVECTOR from = {(ZQXMath::Rand(seed) % 8) * kOne, (ZQXMath::Rand(seed) % 8) * kOne, 0};
        sys->Fire(from, mixed ? i % 3 : 0, 0, nullptr, {ZQXMath::QCos(a), ZQXMath::QSin(a), 0});
    }
    // A life of 40 is over by update 42, so 45 updates let the last bullets end.
    for (int step = 0; step < 45; ++step) {
        // A hit may have cleared the mask in the step before. Unless it is set again, one hit
        // would silence the queries of all later steps.
        game->iAttackMasks[0] = 1;
        sys->Update();
        // With the count in the log, a flight that ends a step too early or too late shows up even
        // if no unit was near it.
        log.push_back("step " + std::to_string(step) + ": " + std::to_string(sys->lpPointStore->iUsedNum) +
                      " in flight");
    }
    // The units hold a pointer to the log, so the game is released while the log still exists.
    game->Release();
    return log;
}

TEST(BulletWorlds, TheEnginesOwnWorldAndMapAnswerAsTheirSubclassesDo) {
    for (const WorldFlight& how : {WorldFlight{0, false, false}, WorldFlight{1, false, false},
                                   WorldFlight{0, true, false}, WorldFlight{0, false, true}}) {
        const std::string name = "sub-steps " + std::to_string(how.multiStep) +
                                 (how.hitClearsMask ? ", mask cleared" : "") + (how.drifts ? ", drifting" : "");
        const std::vector<std::string> plain = FlyThrough(new ZQXS3DGame(nullptr), new ZQX3DGridUnitMap(nullptr), how);
        // Equal logs prove little if nothing happened in them, so the plain run must first show a
        // fair number of hits and misses.
        size_t hits = 0, asked = 0;
        for (const std::string& line : plain) {
            hits += line.find(" hit at ") != std::string::npos;
            asked += line.find(" asked at ") != std::string::npos;
        }
        EXPECT_GT(hits, 3u) << name;
        EXPECT_GT(asked, 10u) << name;
        EXPECT_EQ(plain.back(), "step 44: 0 in flight") << name;
        // Map and world are replaced one at a time, so a difference points to one of the two
        // routes.
        EXPECT_EQ(plain, FlyThrough(new ZQXS3DGame(nullptr), new MapSubclass(), how)) << name;
        EXPECT_EQ(plain, FlyThrough(new WorldSubclass(), new ZQX3DGridUnitMap(nullptr), how)) << name;
    }
}

TEST(BulletWorlds, MixedTypesWithAndWithoutUnitsFlyAlikeAndAMapsOwnQueryIsAskedForEachSegment) {
    const WorldFlight how{0, false, false};
    for (int units : {0, 12}) {
        const std::string name = std::to_string(units) + " units";
        const std::vector<std::string> plain =
            FlyThrough(new ZQXS3DGame(nullptr), new ZQX3DGridUnitMap(nullptr), how, units, true);
        int queries = 0;
        // With no units, a shortcut past the map would leave the same log. Only the counter shows
        // that the override was really called.
        EXPECT_EQ(plain, FlyThrough(new ZQXS3DGame(nullptr), new CountingMap(&queries), how, units, true)) << name;
        EXPECT_EQ(plain, FlyThrough(new WorldSubclass(), new ZQX3DGridUnitMap(nullptr), how, units, true)) << name;
        EXPECT_EQ(plain.back(), "step 44: 0 in flight") << name;
        if (units == 0) {
            // Sixteen bullets of one segment and eight of two, each for 41
            // steps of life: the subclass answers every one of them.
            EXPECT_EQ(16 * 41 + 8 * 41 * 2, queries);
        } else {
            // Hits end some flights early, so the number of queries has no simple product to
            // compare with here; enough hits are asked for instead.
            size_t hits = 0;
            for (const std::string& line : plain)
                hits += line.find(" hit at ") != std::string::npos;
            EXPECT_GT(hits, 3u);
        }
    }
}

} // namespace bullet_flight_test
