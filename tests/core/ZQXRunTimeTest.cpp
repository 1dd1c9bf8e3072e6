/*
 * Exercises the one shared slot table and the proxy calls of the runtime object. Both tests go
 * through Static(), so anything left in the object is still there for later callers.
 */
#include "ZQXRunTime.h"

#include <gtest/gtest.h>

#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

TEST(ZQXRunTime, ThirtyTwoSlotsStartNull) {
    ZQXRunTime* rt = ZQXRunTime::Static();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt, ZQXRunTime::Static());
    EXPECT_EQ(rt->Init(), 0);
    for (int i = 0; i < ZQXRunTime::SLOT_NUM; ++i)
        EXPECT_EQ(rt->GetPointer(i), nullptr) << i;
    int value = 0;
    // The cast through intptr_t widens the int to pointer size; the slot hands 3 back as a plain
    // number.
    rt->SetPointer(0, reinterpret_cast<void*>(static_cast<intptr_t>(3))); // an access point number
    rt->SetPointer(31, &value);
    EXPECT_EQ(reinterpret_cast<intptr_t>(rt->GetPointer(0)), 3);
    EXPECT_EQ(rt->GetPointer(31), &value);
    rt->SetPointer(32, &value); // outside the slots: ignored
    rt->SetPointer(-1, &value);
    EXPECT_EQ(rt->GetPointer(32), nullptr);
    EXPECT_EQ(rt->GetPointer(-1), nullptr);
    // Slot 31 holds the address of a local, so both used slots are emptied before it goes out of
    // scope.
    rt->SetPointer(0, nullptr);
    rt->SetPointer(31, nullptr);
    EXPECT_EQ(rt->Free(), 0);
}

TEST(ZQXRunTime, ProxyIsNotKeptOnThisPlatform) {
    ZQXRunTime* rt = ZQXRunTime::Static();
    rt->SetProxy(ZQXString(ZQX_T("proxy:8080")));
    ZQXString proxy(ZQX_T("unchanged"));
    rt->GetProxy(proxy);
    EXPECT_EQ(U16(proxy), u"unchanged");
}

} // namespace
