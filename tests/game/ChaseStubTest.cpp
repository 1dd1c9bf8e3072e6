// Chase stubs: a target that crashes or is about to be freed tells each of
// its chasers once, and chasers may re-target or drop stubs from inside
// the notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameDoubles.h"
#include "GameHarness.h"

namespace {

class ChaseStubTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGameUnit* target = nullptr;
    TestGameUnit* other = nullptr;
    TestChaser chaser;
    std::vector<std::unique_ptr<ZQXSGameChaseStub>> stubs;

    void SetUp() override {
        ASSERT_NE(nullptr, StartTestGame(g));
        target = new TestGameUnit(g.Game());
        other = new TestGameUnit(g.Game());
    }
    void TearDown() override {
        stubs.clear();
        if (target) target->Release();
        other->Release();
    }
    // n stubs of the chaser with user values 1 .. n, each chasing unit.
    void Chase(int n, ZQXSGameUnit* unit) {
        for (int i = 1; i <= n; ++i) {
            stubs.emplace_back(new ZQXSGameChaseStub(&chaser));
            stubs.back()->iUserValue = int(stubs.size());
            stubs.back()->ChaseOn(unit);
        }
    }
    // The user values of unit's chaser list, checked against the links.
    static std::string List(ZQXSGameUnit* unit) {
        std::string out;
        ZQXSGameChaseStub* pre = nullptr;
        for (ZQXSGameChaseStub* s = unit->lpChasers; s; pre = s, s = s->lpNext) {
            if (s->lpPre != pre || s->lpTarget != unit) return "broken";
            out += (out.empty() ? "" : ",") + std::to_string(s->iUserValue);
        }
        return out;
    }
};

TEST_F(ChaseStubTest, NewStubsGoRightAfterTheHeadAndChasingAgainMovesThere) {
    Chase(3, target);
    EXPECT_EQ("1,3,2", List(target));
    stubs[1]->ChaseOn(target); // already chasing: out and back after the head
    EXPECT_EQ("1,2,3", List(target));
    stubs[0]->ChaseOn(target); // the head itself
    EXPECT_EQ("2,1,3", List(target));
    stubs[2]->ChaseOn(other);
    EXPECT_EQ("2,1", List(target));
    EXPECT_EQ("3", List(other));
    stubs[1]->Clear();
    EXPECT_EQ("1", List(target));
    EXPECT_EQ(nullptr, stubs[1]->lpTarget);
    stubs[1]->Clear(); // idle: nothing but its fields
    EXPECT_EQ(nullptr, stubs[1]->lpNext);
    // A dead unit is no target: the stub stays where it was.
    other->SignAsDead();
    stubs[0]->ChaseOn(other);
    stubs[0]->ChaseOn(nullptr);
    EXPECT_EQ(target, stubs[0]->lpTarget);
    EXPECT_EQ("1", List(target));
    // A stub that goes leaves its list.
    stubs.erase(stubs.begin());
    EXPECT_EQ("", List(target));
    EXPECT_TRUE(chaser.lost.empty());
}

TEST_F(ChaseStubTest, ACrashTellsEveryChaserOnceAndEmptiesTheList) {
    Chase(3, target);
    target->SetCrashed(1);
    EXPECT_EQ((std::vector<int>{1, 3, 2}), chaser.lost);
    EXPECT_EQ(nullptr, target->lpChasers);
    for (auto& s : stubs) {
        EXPECT_EQ(nullptr, s->lpTarget);
        EXPECT_EQ(nullptr, s->lpNext);
        EXPECT_EQ(nullptr, s->lpPre);
    }
    target->SetCrashed(0); // nobody left to tell
    EXPECT_EQ(3u, chaser.lost.size());
}

TEST_F(ChaseStubTest, ChasersMayRetargetOrDropOtherStubsFromInsideTheNotice) {
    Chase(4, target); // list 1,4,3,2
    // Stub 1 moves to the other unit; stub 4, told next, drops stub 3 (not
    // told yet) and re-chases the crashed target itself.
    chaser.onLost = [this](ZQXSGameChaseStub* s) {
        if (s->iUserValue == 1) s->ChaseOn(other);
        if (s->iUserValue == 4) {
            stubs[2].reset();
            s->ChaseOn(target);
        }
    };
    target->SetCrashed(1);
    EXPECT_EQ((std::vector<int>{1, 4, 2}), chaser.lost);
    EXPECT_EQ("1", List(other));
    EXPECT_EQ("4", List(target)); // told once; chasing again afterwards
    // A notice that crashes the target again hands the new chasers to the
    // walk in progress.
    chaser.lost.clear();
    Chase(1, target); // stub 5: list 4,5
    bool again = true;
    chaser.onLost = [this, &again](ZQXSGameChaseStub* s) {
        if (s->iUserValue == 4 && again) {
            again = false;
            s->ChaseOn(target);
            target->SetCrashed(1);
        }
    };
    target->SetCrashed(1);
    EXPECT_EQ((std::vector<int>{4, 4, 5}), chaser.lost);
    EXPECT_EQ("", List(target));
}

TEST_F(ChaseStubTest, ATargetAboutToBeFreedTellsItsChasersBeforeItGoes) {
    Chase(2, target);
    Chase(1, other);
    g.Global("t", target->GetJSObject(1));
    g.Eval("var about = 0; t.onAboutFree = function () { about++; }");
    target->Release();
    target = nullptr;
    EXPECT_EQ((std::vector<int>{1, 2}), chaser.lost);
    EXPECT_EQ("1", g.Eval("about"));
    EXPECT_EQ("3", List(other));
    // Stubs told already never reach the freed unit again.
    stubs[0]->Clear();
    stubs[1]->ChaseOn(other);
    EXPECT_EQ("3,2", List(other));
}

} // namespace
