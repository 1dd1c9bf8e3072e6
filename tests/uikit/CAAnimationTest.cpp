#include "CAAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CAValue Number(double v) {
    CAValue value;
    value.number = v;
    return value;
}

// Opacity from 0 to 1 over d seconds, with the given timing.
std::shared_ptr<CAAnimation> Fade(double d, void (*set)(CAAnimation&) = nullptr) {
    auto a = std::make_shared<CAAnimation>(CAAnimation::kBasic);
    a->keyPath = "opacity";
    a->fromValue = Number(0);
    a->toValue = Number(1);
    a->duration = d;
    a->repeatCount = 1;
    if (set) set(*a);
    return a;
}

// The opacity shown at t over a model of 0.9, or -1 when the animation does
// not act then.
double Shown(const CAAnimation& a, double t) {
    std::optional<CAValue> v = a.ValueAt("opacity", t, Number(0.9));
    return v ? v->number : -1;
}

} // namespace

// A basic animation's value at chosen times: begin time, speed, repeats,
// autoreverse, time offset, fill modes before and after its span.
TEST(CAAnimationTest, BasicTiming) {
    struct Case {
        const char* name;
        void (*set)(CAAnimation&);
        double t, shown;
    };
    const Case cases[] = {
        {"start", nullptr, 0, 0},
        {"half way", nullptr, 1, 0.5},
        {"its very end", nullptr, 2, 1},
        {"ended, removed fill", nullptr, 2.01, -1},
        {"ended, forwards fill holds the end", [](CAAnimation& a) { a.fillMode = CAAnimation::kFillModeForwards; }, 5, 1},
        {"ended, both", [](CAAnimation& a) { a.fillMode = CAAnimation::kFillModeBoth; }, 5, 1},
        {"ended, backwards fill only", [](CAAnimation& a) { a.fillMode = CAAnimation::kFillModeBackwards; }, 5, -1},
        {"before its begin time", [](CAAnimation& a) { a.beginTime = 1; }, 0.5, -1},
        {"before its begin, backwards fill shows the start",
         [](CAAnimation& a) { a.beginTime = 1, a.fillMode = CAAnimation::kFillModeBackwards; }, 0.5, 0},
        {"after its begin time", [](CAAnimation& a) { a.beginTime = 1; }, 2, 0.5},
        {"speed 2", [](CAAnimation& a) { a.speed = 2; }, 0.5, 0.5},
        {"speed 2 ends at 1 s", [](CAAnimation& a) { a.speed = 2; }, 1.01, -1},
        {"speed 0 stays at its offset", [](CAAnimation& a) { a.speed = 0, a.timeOffset = 0.5; }, 100, 0.25},
        {"second pass", [](CAAnimation& a) { a.repeatCount = 2; }, 2.5, 0.25},
        {"half a pass more, held at its end",
         [](CAAnimation& a) { a.repeatCount = 1.5, a.fillMode = CAAnimation::kFillModeForwards; }, 9, 0.5},
        {"autoreverse on the way back", [](CAAnimation& a) { a.autoreverses = true; }, 3.5, 0.25},
        {"autoreverse ends where it began",
         [](CAAnimation& a) { a.autoreverses = true, a.fillMode = CAAnimation::kFillModeForwards; }, 9, 0},
        {"time offset starts part way", [](CAAnimation& a) { a.timeOffset = 0.5; }, 0, 0.25},
        {"ease in is slow at first", [](CAAnimation& a) { a.timingFunction = CAAnimation::kEaseIn; }, 1, 0.3154},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.shown, Shown(*Fade(2, c.set), c.t), 1e-3) << c.name;
    // Another key path is left alone; no from value starts at the model's.
    EXPECT_FALSE(Fade(2)->ValueAt("position", 1, CAValue()));
    std::shared_ptr<CAAnimation> fromModel = Fade(2);
    fromModel->fromValue.reset();
    EXPECT_NEAR(0.95, Shown(*fromModel, 1), 1e-9);
    // A value of another kind than the property's does nothing.
    CAValue point;
    point.kind = CAValue::kPoint;
    EXPECT_FALSE(Fade(2)->ValueAt("opacity", 1, point));
    // Removal on completion, at the end of the active span.
    std::shared_ptr<CAAnimation> twice = Fade(2, [](CAAnimation& a) { a.repeatCount = 2, a.beginTime = 1; });
    EXPECT_DOUBLE_EQ(5, twice->ActiveEnd());
    EXPECT_FALSE(twice->RemovedAt(4.9));
    EXPECT_TRUE(twice->RemovedAt(5));
    twice->removedOnCompletion = false;
    EXPECT_FALSE(twice->RemovedAt(50));
    EXPECT_TRUE(std::isinf(Fade(2, [](CAAnimation& a) { a.speed = 0; })->ActiveEnd()));
}

// Keyframes: between neighbours at their key times (even spacing without
// them), each segment with its timing function.
TEST(CAAnimationTest, KeyframeValues) {
    CAAnimation k(CAAnimation::kKeyframe);
    k.keyPath = "opacity";
    k.duration = 1;
    k.repeatCount = 1;
    k.values = {Number(0), Number(10), Number(30)};
    EXPECT_NEAR(5, Shown(k, 0.25), 1e-9);
    EXPECT_NEAR(20, Shown(k, 0.75), 1e-9);
    k.keyTimes = {0, 0.8, 1};
    EXPECT_NEAR(5, Shown(k, 0.4), 1e-9);
    EXPECT_NEAR(20, Shown(k, 0.9), 1e-9);
    k.timingFunctions = {CAAnimation::kLinear, CAAnimation::kEaseOut};
    EXPECT_GT(Shown(k, 0.9), 20.5);
    k.values.resize(1);
    k.keyTimes.clear();
    k.timingFunctions.clear();
    EXPECT_EQ(0, Shown(k, 0.5));
    k.values.clear();
    EXPECT_EQ(-1, Shown(k, 0.5));
}

// A group runs its members on its own time, cut at its duration; a later
// member of the same property wins while it acts; the group's fill holds
// the members as they were at its end.
TEST(CAAnimationTest, GroupsRunTheirMembers) {
    CAAnimation group(CAAnimation::kGroup);
    group.duration = 3;
    group.repeatCount = 1;
    group.animations.push_back(Fade(1, [](CAAnimation& a) { a.fillMode = CAAnimation::kFillModeForwards; }));
    group.animations.push_back(Fade(4, [](CAAnimation& a) {
        a.beginTime = 2, a.toValue = Number(8), a.fillMode = CAAnimation::kFillModeForwards;
    }));
    EXPECT_NEAR(0.5, Shown(group, 0.5), 1e-9);
    EXPECT_NEAR(1, Shown(group, 1.5), 1e-9);  // first held, second not begun
    EXPECT_NEAR(2, Shown(group, 2.999), 1e-2); // the second, a quarter through
    EXPECT_EQ(-1, Shown(group, 3.01));        // the group ended and removed
    group.fillMode = CAAnimation::kFillModeBoth;
    EXPECT_NEAR(2, Shown(group, 30), 1e-9);
    group.beginTime = 1;
    EXPECT_NEAR(0, Shown(group, 0), 1e-9);
    group.beginTime = 0;
    group.repeatCount = 2;
    group.fillMode = CAAnimation::kFillModeRemoved;
    EXPECT_NEAR(0.5, Shown(group, 3.5), 1e-9); // the second pass starts over
    // A group held at its end holds a member that ends with it.
    CAAnimation hold(CAAnimation::kGroup);
    hold.duration = 2;
    hold.repeatCount = 1;
    hold.fillMode = CAAnimation::kFillModeForwards;
    hold.animations.push_back(Fade(2));
    EXPECT_NEAR(1, Shown(hold, 9), 1e-9);
}

// Colours mix channel by channel; transforms entry by entry.
TEST(CAAnimationTest, MixingValues) {
    CAValue red, blue;
    red.kind = blue.kind = CAValue::kColor;
    red.color = 0xFFFF0000u;
    blue.color = 0x000000FFu;
    EXPECT_EQ(0x80800080u, CAAnimation::Mix(red, blue, 0.5)->color);
    CAValue a, b;
    a.kind = b.kind = CAValue::kTransform3D;
    b.m[0] = 3, b.m[12] = 10;
    const CAValue half = *CAAnimation::Mix(a, b, 0.5);
    EXPECT_EQ(2, half.m[0]);
    EXPECT_EQ(5, half.m[12]);
    EXPECT_EQ(1, half.m[5]);
    EXPECT_FALSE(CAAnimation::Mix(red, a, 0.5));
}
