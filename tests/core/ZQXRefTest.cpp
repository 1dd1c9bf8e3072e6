#include "ZQXRef.h"

#include <gtest/gtest.h>

#include <string>

#include "ZQXLogCapture.h"
#include "ZQXProbeObject.h"

namespace zqx_ref_test {

using Probe = ZQXProbeObject;

TEST(ZQXRef, HoldKeepsTheObjectPastTheLastOtherReference) {
    std::string log;
    auto* p = new Probe(&log);
    {
        ZQXRef<Probe> hold = ZQXRef<Probe>::Protect(p);
        ASSERT_TRUE(hold);
        EXPECT_EQ(p->Release(), 1); // the owner lets go inside the "callback"
        EXPECT_EQ(log, "");
    }
    EXPECT_EQ(log, "FR");
}

TEST(ZQXRef, ProtectRefusesNullAndAnObjectBeingFreed) {
    EXPECT_FALSE(ZQXRef<Probe>::Protect(nullptr));
    std::string log;
    Probe dying(&log);
    dying.iRefCount = 0;
    ZQXRef<Probe> hold = ZQXRef<Probe>::Protect(&dying);
    EXPECT_FALSE(hold);
    EXPECT_EQ(dying.iRefCount, 0);
}

// A class that marks itself while it is being freed, as game units do.
struct FlaggedProbe : Probe {
    using Probe::Probe;
    bool freeing = false;
};
bool zqxRefAlive(const FlaggedProbe* obj) {
    return !obj->freeing && obj->iRefCount > 0;
}

TEST(ZQXRef, ProtectAsksTheClassesOwnFreeingFlag) {
    std::string log;
    FlaggedProbe p(&log);
    p.iRefCount = 2;
    EXPECT_TRUE(zqxProtect(&p)); // the type is taken from the pointer
    p.freeing = true;
    EXPECT_FALSE(zqxProtect(&p));
    EXPECT_EQ(p.iRefCount, 2);
}

TEST(ZQXRef, MovesCarryOneReferenceAndDetachHandsItOver) {
    std::string log;
    auto* p = new Probe(&log);
    ZQXRef<Probe> a = ZQXRef<Probe>::Adopt(p);
    ZQXRef<Probe> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(p->iRefCount, 1);
    a = std::move(b);
    EXPECT_EQ(a.Detach(), p);
    EXPECT_EQ(log, "");
    p->Release();
    EXPECT_EQ(log, "FR");
}

TEST(ZQXRef, AssignTakesTheNewReferenceBeforeGivingBackTheOld) {
    std::string log;
    auto* p = new Probe(&log);
    Probe* slot = p; // the slot owns p's only reference
    zqxRefAssign(slot, slot);
    EXPECT_EQ(log, "");
    EXPECT_EQ(p->iRefCount, 1);
    zqxRefAssign<Probe>(slot, nullptr);
    EXPECT_EQ(log, "FR");
    EXPECT_EQ(slot, nullptr);
}

// A member or container whose free has begun (count 0, or its own flag)
// joins nothing; null stands for "none" and is not refused here.
TEST(ZQXRef, NothingBeingFreedJoinsOrTakesMembers) {
    std::string log;
    Probe alive(&log), dying(&log);
    dying.iRefCount = 0;
    FlaggedProbe flagged(&log);
    flagged.freeing = true;
    struct Case {
        const Probe* container;
        const Probe* member;
        bool joins;
    };
    const Case cases[] =
        {
            {&alive, &alive, true},   {nullptr, &alive, true}, {&alive, nullptr, true},
            {&alive, &dying, false},  {&dying, &alive, false}, {nullptr, &dying, false},
            {&alive, &flagged, true}, // seen as a plain probe: the flag is its own class's
        };
    LogCapture capture;
    for (const auto& c : cases)
        EXPECT_EQ(zqxMayJoin(c.container, c.member, "appendChild"), c.joins)
            << (c.container == &dying) << (c.member == &dying);
    EXPECT_FALSE(zqxMayJoin(&alive, &flagged, "addNode"));
    EXPECT_EQ(capture.Count("appendChild: the item is being freed: it is not taken back"), 1u)
        << "one line for a run of refusals on one line\n"
        << capture.Joined();
    EXPECT_EQ(capture.Count("addNode: the item is being freed"), 1u) << capture.Joined();
}

TEST(ZQXRef, AssignEmptiesTheFieldForAValueBeingFreed) {
    std::string log;
    auto* held = new Probe(&log);
    Probe dying(&log);
    dying.iRefCount = 0;
    Probe* slot = held;
    LogCapture capture;
    zqxRefAssign(slot, &dying, "setAnchorNode");
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(dying.iRefCount, 0) << "not revived";
    EXPECT_EQ(log, "FR") << "the old value is given back";
    EXPECT_TRUE(capture.Has("setAnchorNode: the item is being freed")) << capture.Joined();
}

} // namespace zqx_ref_test
