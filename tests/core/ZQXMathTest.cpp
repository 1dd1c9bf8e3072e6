#include "ZQXMath.h"
#include "ZQXFxOps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

struct Fx2Case {
    int a, b, expected;
};

// Products round toward minus infinity and wrap past 32 bits.
TEST(ZQXMathFixed, MulShiftsArithmeticallyAndWraps) {
    const Fx2Case cases[] = {
        {65536, 65536, 65536},
        {-65536, 32768, -32768},
        {-1, 1, -1},                     // floor, not toward zero
        {-3, 32768, -2},                 // -1.5 units
        {3, 32768, 1},                   //
        {32767 << 16, 4 << 16, -262144}, // 131068.0 wraps
        {INT_MIN, INT_MIN, 0},           // 2^46 keeps no low bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXMath::FxMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
}

TEST(ZQXMathFixed, DivTruncatesTowardZeroAndNeverTraps) {
    const Fx2Case cases[] = {
        {65536, 131072, 32768}, //
        {-7, 2, -229376},       //
        {1, 3, 21845},          //
        {-1, 3, -21845},        // toward zero, not -21846
        {65536, 0, 0},          // a zero divisor gives 0
        {0, 0, 0},              //
        {INT_MIN, -1, 0},       // 2^47: low 32 bits are 0, no SIGFPE
        {INT_MAX, 1, -65536},   // wraps
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXMath::FxDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// The one clamp of fixed-point code: not above lo gives lo, above hi gives
// hi, so a range a page set the wrong way round still answers one of its
// ends.
TEST(ZQXMathFixed, ClampHoldsToTheRangeAndLoWinsAtLoItself) {
    const struct {
        int v, lo, hi, expected;
    } cases[] = {
        {5, 0, 10, 5},                        //
        {-1, 0, 255, 0},                      //
        {300, 0, 255, 255},                   //
        {INT_MIN, 0, 255, 0},                 //
        {INT_MAX, 0, 255, 255},               //
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN}, //
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, //
        {7, 10, 0, 10},                       // lo above hi: below lo, lo
        {10, 10, 0, 10},                      // at lo, lo
        {12, 10, 0, 0},                       // above lo, hi
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXFx::Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << " .. " << c.hi;
}

// The 64-bit product keeps what a 32-bit one would wrap.
TEST(ZQXMathFixed, WideMulKeeps64BitsAndShiftsArithmetically) {
    const struct {
        int64_t a, b, expected;
    } cases[] = {
        {65536, 65536, 65536},                             //
        {-1, 1, -1},                                       // floor, as FxMul
        {INT_MIN, INT_MIN, int64_t(1) << 46},              // FxMul keeps 0 of this
        {int64_t(INT_MAX) + 1, 2 << 16, int64_t(1) << 32}, // a term past 32 bits
        {-(int64_t(1) << 40), 65536, -(int64_t(1) << 40)}, //
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXFx::WideMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
}

struct AngleCase {
    int (*fn)(int);
    const char* name;
    int angle, expected;
};

void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << c.name << "(" << c.angle << ") = " << c.expected;
}

class ZQXMathAngle : public ::testing::TestWithParam<AngleCase> {};

std::string AngleName(const ::testing::TestParamInfo<AngleCase>& info) {
    int a = info.param.angle;
    return std::string(info.param.name) + "_" + (a < 0 ? "minus" : "") + std::to_string(a < 0 ? -a : a);
}

TEST_P(ZQXMathAngle, Value) {
    const AngleCase& c = GetParam();
    EXPECT_EQ(c.fn(c.angle), c.expected) << c.name << "(" << c.angle << ")";
}

INSTANTIATE_TEST_SUITE_P(TurnSteps, ZQXMathAngle,
                         ::testing::Values(AngleCase{ZQXMath::QSin, "QSin", 128, 65536},
                                           AngleCase{ZQXMath::QSin, "QSin", 384, -65535},
                                           AngleCase{ZQXMath::QCos, "QCos", 256, -65535},
                                           AngleCase{ZQXMath::QSin, "QSin", -1, -803},
                                           AngleCase{ZQXMath::QSin, "QSin", 511, -803},
                                           AngleCase{ZQXMath::QSin, "QSin", 640, 65536},
                                           AngleCase{ZQXMath::QTan, "QTan", 64, 65536},
                                           // The poles hand back the table's placeholders.
                                           AngleCase{ZQXMath::QTan, "QTan", 128, -345243647},
                                           AngleCase{ZQXMath::QTan, "QTan", 384, 1821900801}),
                         AngleName);

INSTANTIATE_TEST_SUITE_P(
    Radians, ZQXMathAngle,
    ::testing::Values(
        AngleCase{ZQXMath::SinB, "SinB", 0, 0},
        // A quarter turn truncates to fraction 16383: nearest step 128.
        AngleCase{ZQXMath::SinB, "SinB", 102943, 65536}, AngleCase{ZQXMath::CosB, "CosB", 102943, 0},
        // Just short of a full turn rounds to step 512, the repeated entry.
        AngleCase{ZQXMath::CosB, "CosB", 411773, 65536}, AngleCase{ZQXMath::SinB, "SinB", 411773, 0},
        // Interpolation from entry 127 with weight 254/256; the negative
        // step shifts toward minus infinity.
        AngleCase{ZQXMath::SinA, "SinA", 102943, 65535}, AngleCase{ZQXMath::CosA, "CosA", 102943, 6},
        AngleCase{ZQXMath::CosA, "CosA", 0, 65536}, AngleCase{ZQXMath::SinA, "SinA", 411774, 0},
        // Fraction 127: entry 0 plus 804 * 254 / 256.
        AngleCase{ZQXMath::SinA, "SinA", 804, 797},
        // Negative angles: -16383 masks to 49153, entry 384 with weight 2.
        AngleCase{ZQXMath::SinA, "SinA", -102943, -65535}, AngleCase{ZQXMath::SinB, "SinB", -102943, -65535}),
    AngleName);

struct Atan2Case {
    int x, y, q, a;
};

TEST(ZQXMathAngle, ATan2SearchesTheTangentTable) {
    const Atan2Case cases[] = {
        {0, 5, 128, 102943},          {0, -5, -128, -102944},
        {0, 0, 128, 102943},          {65536, 0, 1, 804}, // odd steps only: never 0
        {65536, 65536, 65, 52275},                        // r equals tangent[64], so one step past it
        {-65536, 0, -255, -205083},                       //
        {65536, -1, -1, -805},                            // k * 804.25 floors
        {-65536, 65536, 191, 153611},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZQXMath::QATan2(c.x, c.y), c.q) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(ZQXMath::ATan2(c.x, c.y), c.a) << "(" << c.x << ", " << c.y << ")";
    }
}

// Over a sweep of directions the answer is odd and within one step of the
// true angle.
TEST(ZQXMathAngle, QATan2IsOddAndWithinAStep) {
    for (int deg10 = 0; deg10 < 3600; deg10 += 7) {
        double a = deg10 * M_PI / 1800.0;
        int x = static_cast<int>(std::cos(a) * 1000000.0), y = static_cast<int>(std::sin(a) * 1000000.0);
        if (x == 0) continue;
        int q = ZQXMath::QATan2(x, y);
        EXPECT_NE(q % 2, 0) << deg10;
        double steps = std::atan2(y, x) * 256.0 / M_PI;
        EXPECT_NEAR(q, steps, 1.0) << deg10;
    }
}

TEST(ZQXMathRand, FollowsTheLinearCongruence) {
    int seed = 0;
    EXPECT_EQ(ZQXMath::Rand(seed), 38);
    EXPECT_EQ(seed, 2531011);
    seed = 1;
    EXPECT_EQ(ZQXMath::Rand(seed), 41);
    // The seed wraps modulo 2^32 and the result stays in 0..32767.
    uint32_t ref = 0x7FFFFFFFu;
    seed = INT_MAX;
    for (int i = 0; i < 1000; i++) {
        ref = ref * 214013u + 2531011u;
        int r = ZQXMath::Rand(seed);
        ASSERT_EQ(static_cast<uint32_t>(seed), ref);
        ASSERT_EQ(r, static_cast<int>((ref >> 16) & 0x7FFF));
    }
}

struct EaseCase {
    int a, b, t, expected;
};

TEST(ZQXMathEasing, CosineEaseInOut) {
    const EaseCase cases[] = {
        {100, 200, 0, 100},       {0, 65536, 32768, 32768}, // half way: weight exactly 0.5
        {65536, 0, 32768, 32768}, {100, 200, 65535, 199},   // weight 65535 floors short of b
        {-5, -5, 40000, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXMath::GetInterValueCos(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
}

TEST(ZQXMathEasing, SineEaseOut) {
    const EaseCase cases[] = {
        {100, 200, 0, 100},
        {0, 65536, 32768, 46340}, // sin(45 degrees) from cosine entry 192
        {0, 65536, 65535, 65534},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXMath::GetInterValueCos2(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
}

TEST(ZQXMathEasing, SpeedStepsTowardTheTarget) {
    const EaseCase cases[] = {
        {0, 10, 3, 3},
        {0, 2, 3, 2},
        {0, -10, 3, -3},
        {5, 5, 3, 5},
        {0, 3, 3, 3},
        {0, -3, 3, -3},
        {INT_MIN, INT_MAX, 5, INT_MIN + 5}, // the distance does not wrap
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXMath::GetASpeedValue(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
}

} // namespace
