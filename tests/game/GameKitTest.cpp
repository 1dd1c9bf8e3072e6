// The routines every game part shares: the bisection square root, angle
// normalisation and integer-valued callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "FixedOne.h"
#include "GameHarness.h"
#include "ZQXSGameKit.h"

namespace {

TEST(GameSqrt, ExactAndNearRoots) {
    struct Case {
        int s, root;
    } cases[] = {{0, 0}, {-5, 0}, {kOne, kOne}, {4 * kOne, 2 * kOne}, {kOne / 4, kOne / 2}, {9 * kOne, 3 * kOne},
                   // Bounds that start one apart: the search never runs and s is the root.
                   {kOne + 1, kOne + 1}, {kOne - 1, kOne - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.root, zqxGameSqrt(c.s)) << c.s;
    // Any other value: within one step of the true root, from below 1.0 and
    // above it, up to the largest 16.16 value.
    for (int s : {1, 2, 100, 40000, 65537, 3 * kOne, 1000 * kOne, 0x7FFFFFFF}) {
        const double want = std::sqrt(double(s) / kOne) * kOne;
        EXPECT_NEAR(want, zqxGameSqrt(s), 1.0) << s;
    }
    EXPECT_EQ(5 * kOne, zqxGameLength(3 * kOne, 4 * kOne, 0));
}

TEST(GameAngles, NormalisedIntoOneTurnAndHalfTurns) {
    struct Case {
        int in, out;
    } turns[] = {{0, 0}, {411773, 411773}, {411774, 0}, {-1, 411773}, {-411774, 0}, {2 * 411774 + 5, 5},
                 {-411775, 411773}};
    for (const Case& c : turns)
        EXPECT_EQ(c.out, zqxGameNormAngle(c.in)) << c.in;
    struct Case2 {
        int in, out;
    } diffs[] = {{205887, 205887}, {205888, 205888 - 411774}, {-205887, -205887}, {-205888, 205886}, {0, 0}};
    for (const Case2& c : diffs)
        EXPECT_EQ(c.out, zqxGameNormAngleDiff(c.in)) << c.in;
}

TEST(GameCallInt, IntegerResultsOnlyAndNothingWithoutAFunction) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    JS::RootedObject obj(g.CX(), g.Obj("{one: function () { return 1; }, half: function () { return 1.5; },"
                                       " big: function () { return 3e10; }, text: function () { return '1'; },"
                                       " thrower: function () { throw 1; }, plain: 7}"));
    ASSERT_TRUE(obj);
    int called = -1;
    EXPECT_EQ(1, zqxGameCallInt(g.CX(), obj, "one", &called));
    EXPECT_EQ(1, called);
    for (const char* name : {"half", "big", "text", "thrower"}) {
        EXPECT_EQ(0, zqxGameCallInt(g.CX(), obj, name, &called)) << name;
        EXPECT_EQ(1, called) << name;
    }
    for (const char* name : {"plain", "missing"}) {
        EXPECT_EQ(0, zqxGameCallInt(g.CX(), obj, name, &called)) << name;
        EXPECT_EQ(0, called) << name;
    }
    EXPECT_FALSE(JS_IsExceptionPending(g.CX()));
}

} // namespace
