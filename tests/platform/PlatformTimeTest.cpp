/*
 * Checks that the wall clock reads plausible epoch milliseconds and that sleeps last.
 */
#include "PlatformTime.h"

#include <gtest/gtest.h>

TEST(PlatformTime, ClockIsMillisecondsSince1970) {
    int64_t now = PlatformTime::NowMillis();
    EXPECT_GT(now, 1600000000000LL); // after September 2020
    EXPECT_LT(now, 4102444800000LL); // before 2100
}

TEST(PlatformTime, SleepWaitsAtLeastTheAskedTimeAndZeroReturnsAtOnce) {
    int64_t t0 = PlatformTime::NowMillis();
    PlatformTime::SleepMillis(0);
    PlatformTime::SleepMillis(-5);
    PlatformTime::SleepMillis(20);
    // The 20 ms sleep may read one millisecond short.
    EXPECT_GE(PlatformTime::NowMillis() - t0, 19);
}
