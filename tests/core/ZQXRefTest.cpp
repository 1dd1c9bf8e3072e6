#include "ZQXRef.h"

#include <gtest/gtest.h>

#include <string>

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
bool zqxRefAlive(const FlaggedProbe* obj) { return !obj->freeing && obj->iRefCount > 0; }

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

} // namespace zqx_ref_test
