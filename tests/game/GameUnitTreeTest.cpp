// The game unit: its sub-unit tree (result codes, refused second fathers
// and cycles, references, look-ups), the frame animation, the hit-point
// list, damage at unit level, the base network messages and placement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXSGameUnitHP.h"
#include "ZQXStream.h"

namespace {

// Records the frames its animation shows (whole frames).
class FrameUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::vector<int> frames;
    int SetAniFrame(int frame) override {
        // The frame arrives in 16.16 fixed point and the shift drops the fraction, so 3.5 (229376)
        // is recorded as 3.
        frames.push_back(frame >> 16);
        return 0;
    }
};

// Starts a test game for each test and holds one reference to each unit that Make creates. The
// reference counts asserted below are therefore that one plus whatever a father holds. TearDown
// gives it back while the harness g is still alive.
class GameUnitTreeTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;
    std::vector<ZQXSGameUnit*> made;

    void SetUp() override {
        game = StartTestGame(g);
        ASSERT_NE(nullptr, game);
        GameTrace().clear();
    }
    void TearDown() override {
        for (ZQXSGameUnit* u : made)
            u->Release();
    }
    // A unit this fixture releases at the end.
    template <class U = TestGameUnit> U* Make(int id, const char* name = nullptr) {
        U* u = new U(game);
        u->iUnitID = id;
        if (name) u->sName = ZQXString(name);
        made.push_back(u);
        return u;
    }
    // The ids of unit's children, in order, checked against the links.
    static std::string Kids(ZQXSGameUnit* unit) {
        // Follows the next links from the first child and checks at each step that the previous
        // link and the father agree. Children 10 and 11 give "10,11"; a single wrong link turns
        // the whole result into "broken".
        std::string out;
        ZQXSGameUnit* pre = nullptr;
        for (ZQXSGameUnit* c = unit->FirstChild(); c; pre = c, c = c->GetNextUnit()) {
            if (c->GetPreUnit() != pre || c->GetFather() != unit) return "broken";
            out += (out.empty() ? "" : ",") + std::to_string(c->iUnitID);
        }
        return out;
    }
    static ZQXDataBuf Message(const std::vector<int>& words) {
        ZQXDataBuf buf;
        for (int w : words)
            buf.PackInt(w);
        // Handlers read from the current position, so it has to stand at the first word again
        // after packing.
        buf.Rewind();
        return buf;
    }
};

// Builds 1 with children 10 and 11, 14 below 10, and 2 with child 12, then makes one wrong call
// after another on the same trees. They can be shared because a refused call must leave the links
// as they were.
TEST_F(GameUnitTreeTest, TreeOperationsReportMisuseAndChangeNothing) {
    ZQXSGameUnit* f = Make(1);
    ZQXSGameUnit* other = Make(2);
    ZQXSGameUnit* a = Make(10);
    ZQXSGameUnit* b = Make(11);
    ZQXSGameUnit* c = Make(12);
    ZQXSGameUnit* loose = Make(13);
    // Without children.
    EXPECT_EQ(-1, f->InsertBefore(loose, a));
    // A father without children answers -1 for a unit that is not its child; once it has children,
    // the same mistake gives -2.
    EXPECT_EQ(-1, f->RemoveChild(a));
    ASSERT_EQ(0, f->AppendChild(a));
    ASSERT_EQ(0, f->AppendChild(b));
    ASSERT_EQ(0, other->AppendChild(c));
    ZQXSGameUnit* grandchild = Make(14);
    ASSERT_EQ(0, a->AppendChild(grandchild));
    struct Case {
        const char* what;
        std::function<int()> op;
        int result;
    };
    // For inserts, -1 covers a null reference and a new unit that is null, an ancestor or already
    // has a father, while -2 means that the reference belongs to another father or to none.
    // Removing gives -2 for null and for grandchildren too.
    const std::vector<Case> cases = {
        {"append a unit that has a father", [&] { return f->AppendChild(c); }, -1},
        {"append null", [&] { return f->AppendChild(nullptr); }, -1},
        {"append itself", [&] { return f->AppendChild(f); }, -1},
        {"append its father", [&] { return a->AppendChild(f); }, -1},
        {"append its grandfather", [&] { return grandchild->AppendChild(f); }, -1},
        {"insert before null", [&] { return f->InsertBefore(loose, nullptr); }, -1},
        {"insert before another's child", [&] { return f->InsertBefore(loose, c); }, -2},
        {"insert before a loose unit", [&] { return f->InsertBefore(loose, Make(15)); }, -2},
        {"insert a unit that has a father", [&] { return f->InsertBefore(c, b); }, -1},
        {"insert its own child again", [&] { return f->InsertBefore(a, b); }, -1},
        {"insert null", [&] { return f->InsertBefore(nullptr, b); }, -1},
        {"insert an ancestor", [&] { return a->InsertBefore(f, grandchild); }, -1},
        {"remove another's child", [&] { return f->RemoveChild(c); }, -2},
        {"remove null", [&] { return f->RemoveChild(nullptr); }, -2},
        {"remove a grandchild", [&] { return f->RemoveChild(grandchild); }, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.result, k.op());
        EXPECT_EQ("10,11", Kids(f));
        EXPECT_EQ("12", Kids(other));
        EXPECT_EQ("14", Kids(a));
        EXPECT_EQ(nullptr, f->GetFather());
        EXPECT_EQ(nullptr, loose->GetFather());
    }
    // A reference that claims this father but is not in the list.
    ZQXSGameUnit* stray = Make(16);
    // Setting the pointer by hand gets the reference past the father check, so the search through
    // the child list is what fails, with -3. It is cleared again so that the stray unit is
    // released as a loose one.
    stray->lpFather = f;
    EXPECT_EQ(-3, f->InsertBefore(loose, stray));
    stray->lpFather = nullptr;
    EXPECT_EQ("10,11", Kids(f));
}

TEST_F(GameUnitTreeTest, ChildrenAreLinkedInOrderAndHeldByTheirFather) {
    ZQXSGameUnit* f = Make(1);
    ZQXSGameUnit* a = Make(10);
    ZQXSGameUnit* b = Make(11);
    ZQXSGameUnit* c = Make(12);
    ASSERT_EQ(0, f->AppendChild(b));
    ASSERT_EQ(0, f->InsertBefore(a, b)); // becomes first
    ASSERT_EQ(0, f->AppendChild(c));
    ZQXSGameUnit* d = Make(13);
    ASSERT_EQ(0, f->InsertBefore(d, c)); // in the middle
    EXPECT_EQ("10,11,13,12", Kids(f));
    // One reference is the fixture's and one the father's; a removal gives back the father's.
    EXPECT_EQ(2, a->iRefCount);
    EXPECT_EQ(1, f->HasChild(a));
    EXPECT_EQ(0, a->HasChild(f));
    EXPECT_EQ(0, f->HasChild(f));
    EXPECT_EQ(0, f->HasChild(nullptr));
    ASSERT_EQ(0, f->RemoveChild(d));
    EXPECT_EQ("10,11,12", Kids(f));
    EXPECT_EQ(1, d->iRefCount);
    EXPECT_EQ(nullptr, d->GetFather());
    EXPECT_EQ(nullptr, d->GetNextUnit());
    ASSERT_EQ(0, f->RemoveChild(a)); // the first
    EXPECT_EQ("11,12", Kids(f));
    // A child held by its father alone goes with the removal; the father's
    // end removes the rest.
    ZQXSGameUnit* e = new TestGameUnit(game);
    // After e->Release() the father holds the last reference, so RemoveChild frees the unit inside
    // the call. That is why e is not in made and must not be touched afterwards.
    e->iUnitID = 20;
    ASSERT_EQ(0, f->AppendChild(e));
    e->Release();
    GameTrace().clear();
    ASSERT_EQ(0, f->RemoveChild(e));
    EXPECT_EQ(std::vector<std::string>{"game unit 20 freed"}, GameTrace());
    f->AppendChild(a);
    // f was made first, so it is the first entry. It has to leave the list because this test
    // releases it itself, and TearDown would otherwise do so a second time. The children still
    // linked at that point must survive without a father.
    made.erase(made.begin()); // f
    f->Release();
    EXPECT_EQ(nullptr, a->GetFather());
    EXPECT_EQ(1, a->iRefCount);
    EXPECT_EQ(1, b->iRefCount);
}

// Logs its drawing to the game trace.
class DrawUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    // Logs before the base call goes on to the children, so a father stands ahead of its sub-units
    // in the trace.
    int Render(const ZQXFXVECTOR& eye) override {
        GameTrace().push_back("draw " + std::to_string(iUnitID) + " eye " + std::to_string(eye.x));
        return TestGameUnit::Render(eye);
    }
};

TEST_F(GameUnitTreeTest, DrawingGoesDownTheTreeInChildOrder) {
    auto* top = Make<DrawUnit>(1);
    auto* a = Make<DrawUnit>(2);
    top->AppendChild(a);
    top->InsertBefore(Make<DrawUnit>(3), a);
    a->AppendChild(Make<DrawUnit>(4));
    top->Render({7, 0, 0});
    EXPECT_EQ((std::vector<std::string>{"draw 1 eye 7", "draw 3 eye 7", "draw 2 eye 7", "draw 4 eye 7"}),
              GameTrace());
}

TEST_F(GameUnitTreeTest, SubUnitLookUpsSearchInChildOrderButNeverAnswerATopLevelUnit) {
    // The top unit shares id 5 and the name "tank" with its child b, so an answer of b proves that
    // the search passed over its starting unit. Having no father is what excludes it.
    ZQXSGameUnit* top = Make(5, "tank");
    ZQXSGameUnit* a = Make(6, "turret");
    ZQXSGameUnit* b = Make(5, "tank");
    ZQXSGameUnit* deep = Make(7, "gun");
    ZQXSGameUnit* unnamed = Make(8);
    top->AppendChild(a);
    top->AppendChild(b);
    a->AppendChild(deep);
    top->AppendChild(unnamed);
    EXPECT_EQ(b, top->GetSubUnitById(5));
    EXPECT_EQ(b, top->GetSubUnitByName(ZQXString("tank")));
    EXPECT_EQ(deep, top->GetSubUnitById(7));
    EXPECT_EQ(deep, top->GetSubUnitByName(ZQXString("gun")));
    EXPECT_EQ(a, a->GetSubUnitById(6)); // a has a father
    EXPECT_EQ(nullptr, top->GetSubUnitById(99));
    EXPECT_EQ(nullptr, top->GetSubUnitByName(ZQXString("")));
    // Depth first: the turret's gun comes before a later sibling.
    deep->iUnitID = 8;
    // Id 8 now belongs to both the gun and the unnamed last child; the turret's sub-tree is
    // searched before the next sibling, so the gun wins.
    EXPECT_EQ(deep, top->GetSubUnitById(8));
}

TEST_F(GameUnitTreeTest, ADeadChildLeavesAfterItsOwnLastUpdate) {
    ZQXSGameUnit* f = Make(1);
    auto* a = Make<FrameUnit>(10);
    auto* b = Make<FrameUnit>(11);
    f->AppendChild(a);
    f->AppendChild(b);
    a->StartAni(3, 3, 5, 1);
    a->SignAsDead();
    f->Update();
    EXPECT_EQ(std::vector<int>{3}, a->frames); // it still stepped
    EXPECT_EQ("11", Kids(f));
    EXPECT_EQ(1, a->iRefCount);
    // A child that signs its next sibling dead from its own step: both
    // still step this time, and the dead one goes.
    auto* c = Make<FrameUnit>(12);
    f->AppendChild(c);
    g.Global("c", c->GetJSObject(1));
    g.Global("b", b->GetJSObject(1));
    g.Eval("b.onAniDone = function () { c.signAsDead(); }");
    // A count of 1 shows two frames. The first update shows frame 0; the second shows frame 1 and
    // calls onAniDone, which signs c dead while the father is still updating its children.
    b->StartAni(0, 1, 1, 0);
    f->Update();
    f->Update();
    EXPECT_EQ("11", Kids(f));
}

struct AniCase {
    const char* name;
    int start, end, count, loop, steps;
    std::vector<int> frames;
    int done;      // "onAniDone" calls
    int running;   // count left at the end (0: stopped)
};

class GameUnitAniTest : public GameUnitTreeTest, public ::testing::WithParamInterface<AniCase> {};

// A run spreads the way from start to end over count changes: 0 to 10 with count 5 moves by 2 and
// shows six frames. onAniDone comes with the last frame, not a step later, so a loop with count 3
// reaches it at steps 4 and 8.
TEST_P(GameUnitAniTest, ShowsCountPlusOneFramesPerRun) {
    const AniCase& k = GetParam();
    auto* u = Make<FrameUnit>(1);
    g.Global("u", u->GetJSObject(1));
    g.Eval("var done = 0; u.onAniDone = function () { done++; }");
    u->StartAni(k.start, k.end, k.count, k.loop);
    for (int i = 0; i < k.steps; ++i)
        u->UpdateAni();
    EXPECT_EQ(k.frames, u->frames);
    EXPECT_EQ(std::to_string(k.done), g.Eval("done"));
    EXPECT_EQ(k.running, u->iAniCount);
}

// Halfway from 2 to 5 is 3.5, shown as 3. An end below the start holds the start frame for the
// full length of the run. A zero count shows nothing and calls nothing, whereas a negative one
// shows the start frame and is done in its first step. A loop that restarts has its full count
// again.
INSTANTIATE_TEST_SUITE_P(
    Runs, GameUnitAniTest,
    ::testing::Values(AniCase{"OnceStopsOnItsLastFrame", 0, 10, 5, 0, 8, {0, 2, 4, 6, 8, 10}, 1, 0},
                      AniCase{"LoopStartsAgain", 0, 10, 5, 1, 8, {0, 2, 4, 6, 8, 10, 0, 2}, 1, 5},
                      AniCase{"UnevenStepsTruncate", 2, 5, 2, 0, 3, {2, 3, 5}, 1, 0},
                      AniCase{"EndBelowStartStaysOnStart", 8, 2, 3, 1, 8, {8, 8, 8, 8, 8, 8, 8, 8}, 2, 3},
                      AniCase{"CountZeroRunsNothing", 0, 10, 0, 1, 3, {}, 0, 0},
                      AniCase{"NegativeCountEndsAtOnce", 4, 10, -2, 0, 3, {4}, 1, 0}),
    [](const ::testing::TestParamInfo<AniCase>& info) { return std::string(info.param.name); });

// AddHP and InsertHP return the index of the new record, or -1. The second argument of the
// look-ups is the index to start from, so a caller can step through records with equal tags; a
// start outside the list gives -1.
TEST_F(GameUnitTreeTest, HitPointRecordsAreFoundByTagAndTypeAndDeletedWhenTheirLifeEnds) {
    ZQXSGameUnit* u = Make(1);
    JS::RootedObject d(g.CX(), g.Obj("{tag: 3, type: 7}"));
    EXPECT_EQ(0, u->AddHP(g.CX(), d));
    d = g.Obj("{tag: 4, type: 7, life: 0}");
    EXPECT_EQ(1, u->AddHP(g.CX(), d));
    d = g.Obj("{tag: 3, type: 8}");
    EXPECT_EQ(0, u->InsertHP(g.CX(), 0, d)); // tags now 3/8, 3/7, 4/7
    d = g.Obj("{tag: 5}");
    EXPECT_EQ(-1, u->InsertHP(g.CX(), -1, d));
    EXPECT_EQ(3, u->InsertHP(g.CX(), 9, d)); // past the end: appended
    EXPECT_EQ(4, u->iHPs.Num());
    EXPECT_EQ(0, u->GetHPByTag(3, 0));
    EXPECT_EQ(1, u->GetHPByTag(3, 1));
    EXPECT_EQ(-1, u->GetHPByTag(3, 2));
    EXPECT_EQ(1, u->GetHPByType(7, 0));
    EXPECT_EQ(2, u->GetHPByType(7, 2));
    EXPECT_EQ(-1, u->GetHPByType(7, 4));
    EXPECT_EQ(-1, u->GetHPByType(7, -1));
    EXPECT_EQ(-1, u->GetHPByTag(3, -5));
    EXPECT_EQ(nullptr, u->GetHP(4));
    EXPECT_EQ(nullptr, u->GetHP(-1));
    // The record with life 0 goes at the next update; a script still
    // holding its object reaches nothing.
    g.Global("h", u->GetHP(2)->GetJSObject(1));
    EXPECT_EQ("4", g.Eval("h.getTag()"));
    // A life of -1 does not run out: this record is still there after both updates.
    u->GetHP(0)->SetLife(-1);
    u->Update();
    EXPECT_EQ(3, u->iHPs.Num());
    EXPECT_EQ(-1, u->GetHPByTag(4, 0));
    EXPECT_EQ("undefined", g.Eval("h.getTag()"));
    u->Update();
    EXPECT_EQ(3, u->iHPs.Num());
}

TEST_F(GameUnitTreeTest, DamageReachesEveryRecordAlikeThenTheUnitsCallback) {
    ZQXSGameUnit* u = Make(1);
    JS::RootedObject desc(g.CX(), g.Obj("{dammage_callback: 1, hp: [{full: 50, callback: 1}, 7,"
                                        " {full: 100, callback: 1, damages: [{type: 0, weight: 0.5}]}]}"));
    ASSERT_EQ(0, u->ApplyFrom(g.CX(), desc));
    ASSERT_EQ(2, u->iHPs.Num()); // the number is no record
    g.Global("u", u->GetJSObject(1));
    g.Eval("var log = []; u.onDammage = function () { log.push('unit'); };"
           "[0, 1].forEach(function (i) { var h = u.getHP(i);"
           " h.onHPEvent = function (k, a, b) { log.push(i + ':' + k + ':' + a + ':' + b); };"
           " h.onHPDown = function (z) { log.push(i + ':down:' + z); }; });");
    // 60 points against 50 leave 0 and no negative rest, yet the event reports the full -60. The
    // weight of 0.5 makes it 30 for the second record, so 100 falls to 70. onHPDown follows the
    // event of the record that was emptied, and the unit's callback comes after both records.
    EXPECT_EQ(0, u->TakeDamage(1, 60 * kOne));
    // Each record takes the whole damage: the first empties, the second
    // absorbs half of it.
    EXPECT_EQ(0, u->GetHP(0)->GetHP());
    EXPECT_EQ(70 * kOne, u->GetHP(1)->GetHP());
    EXPECT_EQ("\"0:0:1:-60,0:down:0,1:0:1:-30,unit\"", g.Eval("log.join()"));
    // Without the flag the unit says nothing.
    g.Eval("log = []");
    u->iDammageCallback = 0;
    u->TakeDamage(1, kOne);
    // The emptied first record sends no further event. The second loses half a point, -32768 in
    // 16.16, which is reported as -1, the whole number below.
    EXPECT_EQ("\"1:0:1:-1\"", g.Eval("log.join()"));
}

TEST_F(GameUnitTreeTest, ANewHitPointListDropsTheOldRecordsSafelyEvenFromTheirOwnCallback) {
    ZQXSGameUnit* u = Make(1);
    JS::RootedObject desc(g.CX(), g.Obj("{hp: [{full: 10, callback: 1}, {full: 20}]}"));
    u->ApplyFrom(g.CX(), desc);
    g.Global("u", u->GetJSObject(1));
    // The first record's damage report replaces the whole list.
    g.Eval("var old = u.getHP(0); old.onHPEvent = function () { u.applyFrom({hp: [{full: 5}]}); };");
    // The list is replaced while TakeDamage is still running. The old record has to outlive its
    // own callback, so it goes on answering with 9, its 10 points less 1.
    u->TakeDamage(1, kOne);
    ASSERT_EQ(1, u->iHPs.Num());
    EXPECT_EQ(5 * kOne, u->GetHP(0)->GetFullHP());
    EXPECT_EQ("9", g.Eval("old.getHP()")); // still there until the next update
    u->Update();
    EXPECT_EQ("undefined", g.Eval("old.getHP()"));
    // A description without "hp" keeps the list.
    desc = g.Obj("{colidefactor: 0.5}");
    u->ApplyFrom(g.CX(), desc);
    EXPECT_EQ(1, u->iHPs.Num());
    EXPECT_EQ(kOne / 2, u->iColideFactor);
}

// Records the sub-unit message it receives: its id and the next word.
class MsgUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::vector<int> got;
    int HandleNetworkMsg(int id, ZQXDataBuf& buf) override {
        got = {id, buf.ReadInt()};
        return 1;
    }
};

struct NetCase {
    const char* name;
    int id;
    std::vector<int> payload; // after the unit id
    int result;
    std::string after; // "x,y,z,dit hp0 hp1 sub:id,word"
};

class GameUnitNetTest : public GameUnitTreeTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(GameUnitNetTest, BaseMessagesActOnlyOnWholePayloads) {
    const NetCase& k = GetParam();
    ZQXSGameUnit* u = Make(1);
    // The 0.5 becomes 32768 in 16.16, the heading that cases without a move expect. The first
    // record names no full value and starts with 100.
    JS::RootedObject desc(g.CX(), g.Obj("{pos: [1, 2, 3], head_dit: 0.5, hp: [{}, {full: 50}]}"));
    ASSERT_EQ(0, u->ApplyFrom(g.CX(), desc));
    auto* sub = Make<MsgUnit>(9);
    u->AppendChild(sub);
    ZQXDataBuf buf = Message(k.payload);
    EXPECT_EQ(k.result, u->HandleNetworkMsg(k.id, buf));
    ZQXFXVECTOR p;
    u->GetPos(p);
    std::string after = std::to_string(p.x / kOne) + "," + std::to_string(p.y / kOne) + "," +
                        std::to_string(p.z / kOne) + "," + std::to_string(u->GetHeadDit()) + " " +
                        std::to_string(u->GetHP(0)->GetHP() / kOne) + " " +
                        std::to_string(u->GetHP(1)->GetHP() / kOne);
    // The id is shown less 0x20000000, so a 3 means that the sub-unit was handed the same message
    // id that its father received.
    if (!sub->got.empty()) after += " sub:" + std::to_string(sub->got[0] - 0x20000000) + "," + std::to_string(sub->got[1]);
    EXPECT_EQ(k.after, after);
}

const int kPlace = 0x20000001, kSub = 0x20000003, kSetHP = 0x20000005;

// The result 1 says that the id is one the base unit handles, even if the payload is too short,
// the index is out of range or the sub-unit is unknown; 0 leaves the message to others. A short
// placement does not move the unit at all, although it carries a whole position. Setting 70 on the
// record with full 50 stops at 50.
INSTANTIATE_TEST_SUITE_P(
    Messages, GameUnitNetTest,
    ::testing::Values(NetCase{"PlaceMovesAndTurns", kPlace, {4 * kOne, 5 * kOne, 6 * kOne, 9}, 1, "4,5,6,9 100 50"},
                      NetCase{"ShortPlaceIsDropped", kPlace, {4 * kOne, 5 * kOne, 6 * kOne}, 1, "1,2,3,32768 100 50"},
                      NetCase{"SetHPClamps", kSetHP, {1, 70 * kOne}, 1, "1,2,3,32768 100 50"},
                      NetCase{"SetHPLowers", kSetHP, {0, 30 * kOne}, 1, "1,2,3,32768 30 50"},
                      NetCase{"SetHPIndexOutOfRange", kSetHP, {5, 1}, 1, "1,2,3,32768 100 50"},
                      NetCase{"SetHPNegativeIndex", kSetHP, {-1, 1}, 1, "1,2,3,32768 100 50"},
                      NetCase{"ShortSetHPIsDropped", kSetHP, {0}, 1, "1,2,3,32768 100 50"},
                      NetCase{"SubUnitReadsTheRest", kSub, {9, 77}, 1, "1,2,3,32768 100 50 sub:3,77"},
                      NetCase{"UnknownSubUnitIsConsumed", kSub, {44, 1}, 1, "1,2,3,32768 100 50"},
                      NetCase{"ShortSubUnitMessage", kSub, {}, 1, "1,2,3,32768 100 50"},
                      NetCase{"OtherIdsAreNotTheirs", 0x20000002, {1, 2, 3, 4}, 0, "1,2,3,32768 100 50"}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

// A unit with a father answers a look-up of its own id, so unit 2 reading another 2 would find
// itself and could call itself again for each of the 200000 words.
TEST_F(GameUnitTreeTest, ASubUnitMessageNamingTheSubUnitAgainIsNotHandedOnForever) {
    ZQXSGameUnit* u = Make(1);
    ZQXSGameUnit* sub = Make(2);
    ZQXSGameUnit* deeper = Make<MsgUnit>(3);
    u->AppendChild(sub);
    sub->AppendChild(deeper);
    // Every word names the sub-unit: it takes the first and leaves the rest.
    ZQXDataBuf buf = Message(std::vector<int>(200000, 2));
    EXPECT_EQ(1, u->HandleNetworkMsg(0x20000003, buf));
    // Two words of four bytes each: the top unit read the first and unit 2 the second.
    EXPECT_EQ(8, buf.Tell());
    // A path through the tree still reaches the deepest unit.
    ZQXDataBuf path = Message({2, 3, 44});
    EXPECT_EQ(1, u->HandleNetworkMsg(0x20000003, path));
    // The top unit reads 2, unit 2 reads 3, and the id travels unchanged down to the unit that
    // reads 44.
    EXPECT_EQ((std::vector<int>{0x20000003, 44}), static_cast<MsgUnit*>(deeper)->got);
}

TEST_F(GameUnitTreeTest, PlacementRebuildsTheModelMatrix) {
    ZQXSGameUnit* u = Make(1);
    ZQXFXVECTOR pos = {2 * kOne, -3 * kOne, kOne};
    u->Place(pos, 0); // no node yet: only the fields
    EXPECT_EQ(-3 * kOne, u->iPos.y);
    JS::RootedObject node(g.CX(), g.Obj("{}"));
    ASSERT_EQ(0, u->CreateUnitNode(g.CX(), node));
    ASSERT_NE(nullptr, u->GetNode());
    // Half of pi times 65536 is about 102943.7, cut to a whole number. The axes are therefore
    // compared with a tolerance of 64, about 0.001, while the position must match exactly.
    const int quarter = 102943; // a quarter turn in 16.16 radians
    u->SetHeadDit(quarter);
    ZQXFXMATRIX m;
    u->GetNode()->GetWorldTM(m);
    // The X axis turned onto +y, the position kept.
    EXPECT_NEAR(0, m.m[0], 64);
    EXPECT_NEAR(kOne, m.m[1], 64);
    EXPECT_EQ(2 * kOne, m.m[12]);
    EXPECT_EQ(-3 * kOne, m.m[13]);
    EXPECT_EQ(kOne, m.m[14]);
    ZQXFXVECTOR v;
    u->GetHeadDitV(v);
    EXPECT_NEAR(0, v.x, 64);
    EXPECT_NEAR(kOne, v.y, 64);
    EXPECT_EQ(0, v.z);
    // A damaged unit's model blinks once.
    u->TakeDamage(1, kOne);
    // The unit has no hit-point record here, so the blink does not depend on one.
    EXPECT_EQ(1, u->GetNode()->iBlink);
}

TEST_F(GameUnitTreeTest, FrameFromPositionUpAndDirectionIsBuiltAsWritten) {
    ZQXFXMATRIX m;
    // Direction +x, up +z: Y = dit x up = (0, -1, 0), X = Y x dit = (0, 0, 1).
    zqxMakeTMByPosnDit(m, {kOne, 2 * kOne, 3 * kOne}, {0, 0, kOne}, {kOne, 0, 0});
    // In rows of four: X, Y, the direction as third axis, then the position. The up vector serves
    // to build Y and gets no row of its own.
    const std::vector<int> expected = {0, 0, kOne, 0, 0, -kOne, 0, 0, kOne, 0, 0, 0, kOne, 2 * kOne, 3 * kOne, kOne};
    EXPECT_EQ(expected, std::vector<int>(m.m, m.m + 16));
    // Nothing is normalised: a direction of length 2 doubles Y and
    // quadruples X.
    zqxMakeTMByPosnDit(m, {0, 0, 0}, {0, 0, kOne}, {2 * kOne, 0, 0});
    // The direction enters Y once and X twice, through Y and directly, so a length of 2 gives 2
    // and 2 x 2 = 4.
    EXPECT_EQ(4 * kOne, m.m[2]);
    EXPECT_EQ(-2 * kOne, m.m[5]);
}

} // namespace
