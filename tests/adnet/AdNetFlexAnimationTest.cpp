/*
 * Checks how rich-ad animation markup becomes CAAnimation objects, and what a view shows while
 * they run. The earlier tests pass JSON through Markup to AdNetFlexAd's static parsers and compare
 * the resulting fields, covering durations, key paths, values, keyframes and names. The last two
 * add a group to a view and pin the clock at two moments, so progress is exact and no test waits.
 * One of these reads the presented geometry, the other counts pixels in a rendered image.
 */
#include "AdNetFlexRig.h"
#include "AdNetPlainView.h"
#include "CAAnimation.h"
#include "UIGraphics.h"
#include "ZQXImage.h"
#include "ZQXDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using flexrig::Markup;

namespace {

// Both arguments are JSON text pasted in unescaped. Empty properties leave the "ag" key out
// altogether, which is a different input from an empty dictionary.
std::shared_ptr<CAAnimation> Group(const std::string& members, const std::string& properties = "") {
    SNValue m = Markup("{\"a\":" + members + (properties.empty() ? "" : ",\"ag\":" + properties) + "}");
    return AdNetFlexAd::AnimationGroupFromArray(*m.Get("a"), m.Get("ag"));
}

// A group's length is its members' latest end, (begin + offset + duration
// x repeat count) / speed, unless "ag" gives one.
TEST(AdNetFlexAnimationTest, GroupDurations) {
    struct Case {
        const char* name;
        const char* members;
        const char* properties;
        double duration;
    };
    // In the second row the later member ends at 2.0 + 0.25 x 2 = 2.5. The offset row gives 0.5 as
    // text, so numeric text must be read as a number: 0.5 + 1 = 1.5. A member with speed 0 has no
    // finite end, so its 9 seconds are ignored and the other member's default 0.25 remains. In the
    // last row the key path "frame" and the type "X" are both refused, which leaves 2.
    const Case cases[] = {
        {"defaults: one quarter second", R"([{"t":"B","kp":"opacity","vt":"F"}])", "", 0.25},
        {"the later of 1.0 and 2.5",
         R"([{"t":"B","kp":"opacity","vt":"F","d":1},{"t":"B","kp":"opacity","vt":"F","bt":2.0,"d":0.25,"rc":2}])", "",
         2.5},
        {"speed 2 halves", R"([{"t":"B","kp":"opacity","vt":"F","s":2,"d":1}])", "", 0.5},
        {"time offset counts", R"([{"t":"B","kp":"opacity","vt":"F","to":"0.5","d":1}])", "", 1.5},
        {"speed 0 adds nothing", R"([{"t":"B","kp":"opacity","vt":"F","s":0,"d":9},{"t":"B","kp":"bounds","vt":"R"}])",
         "", 0.25},
        {"group duration given", R"([{"t":"B","kp":"opacity","vt":"F","d":4}])", R"({"d":1.5})", 1.5},
        {"dropped members do not count",
         R"([{"t":"B","kp":"frame","vt":"F","d":9},{"t":"X","d":9},{"t":"B","kp":"opacity","vt":"F","d":2}])", "", 2},
    };
    for (const Case& c : cases) {
        std::shared_ptr<CAAnimation> g = Group(c.members, c.properties);
        // The next line dereferences g, so a null group must end the test here.
        ASSERT_TRUE(g) << c.name;
        EXPECT_DOUBLE_EQ(c.duration, g->duration) << c.name;
    }
    // The group's own timing comes from "ag" with the members' defaults.
    std::shared_ptr<CAAnimation> g =
        Group(R"([{"t":"B","kp":"opacity","vt":"F"}])", R"({"bt":1,"to":2,"rc":3,"ar":true,"roc":0,"fm":"f","s":4})");
    EXPECT_EQ(1, g->beginTime);
    EXPECT_EQ(2, g->timeOffset);
    EXPECT_EQ(3, g->repeatCount);
    EXPECT_TRUE(g->autoreverses);
    EXPECT_FALSE(g->removedOnCompletion);
    EXPECT_EQ(CAAnimation::kFillModeForwards, g->fillMode);
    EXPECT_EQ(4, g->speed);
    // An "ag" that is a number instead of a dictionary still yields a group, with default timing.
    std::shared_ptr<CAAnimation> plain = Group(R"([{"t":"B","kp":"opacity","vt":"F"}])", "5");
    EXPECT_EQ(1, plain->repeatCount);
    EXPECT_TRUE(plain->removedOnCompletion);
    EXPECT_EQ(CAAnimation::kFillModeRemoved, plain->fillMode);
}

TEST(AdNetFlexAnimationTest, NoMemberNoGroup) {
    // None of these lists leaves a usable member: an empty list, a refused key path, a member
    // without "t" beside a bare number, one without "vt", and a keyframe member without "vs". The
    // result must then be null, not a group with no members.
    for (const char* members : {"[]", R"([{"t":"B","kp":"frame","vt":"F"}])", R"([{"kp":"opacity","vt":"F"}, 3])",
                                R"([{"t":"B","kp":"opacity"}])", R"([{"t":"K","kp":"opacity","vt":"F"}])"})
        EXPECT_FALSE(Group(members)) << members;
    // A dictionary in place of the array is refused in the same way.
    EXPECT_FALSE(AdNetFlexAd::AnimationGroupFromArray(SNValue::Dict(), nullptr));
}

TEST(AdNetFlexAnimationTest, AcceptedKeyPaths) {
    for (const char* path : {"opacity", "position", "bounds", "zPosition", "backgroundColor", "transform"}) {
        SNValue v = SNValue::Text(path);
        EXPECT_TRUE(AdNetFlexAd::IsAcceptedKeypath(&v)) << path;
    }
    // Matching is case-sensitive, and a value that is not text is refused without being converted.
    for (SNValue v : {SNValue::Text("frame"), SNValue::Text("Opacity"), SNValue::Integer(1), SNValue()})
        EXPECT_FALSE(AdNetFlexAd::IsAcceptedKeypath(&v));
    EXPECT_FALSE(AdNetFlexAd::IsAcceptedKeypath(nullptr));
}

// Values by type code, from and to defaults included.
TEST(AdNetFlexAnimationTest, BasicAnimationValues) {
    // Calls the basic parser directly, so these dictionaries need no "t" to select the kind of
    // animation.
    auto basic = [](const std::string& json) { return AdNetFlexAd::BasicAnimationFromDictionary(Markup(json)); };
    // The missing "fv" becomes 0, and the text "0.5" is read as a number.
    std::shared_ptr<CAAnimation> fade = basic(R"({"kp":"opacity","vt":"F","tv":"0.5","tf":"i"})");
    ASSERT_TRUE(fade && fade->fromValue && fade->toValue);
    EXPECT_EQ(0, fade->fromValue->number);
    EXPECT_EQ(0.5, fade->toValue->number);
    EXPECT_EQ(CAAnimation::kEaseIn, fade->timingFunction);

    // Colour components run red, green, blue, alpha from 0 to 1 and are packed with alpha in the
    // top byte, so [1,0,0,1] gives 0xFFFF0000. The missing "fv" is fully transparent, and the
    // unknown timing name falls back to linear.
    std::shared_ptr<CAAnimation> red = basic(R"({"kp":"backgroundColor","vt":"C","tv":[1,0,0,1],"tf":"zz"})");
    ASSERT_TRUE(red && red->toValue);
    EXPECT_EQ(CAValue::kColor, red->toValue->kind);
    EXPECT_EQ(0xFFFF0000u, red->toValue->color);
    EXPECT_EQ(0u, red->fromValue->color);
    EXPECT_EQ(CAAnimation::kLinear, red->timingFunction);
    // Three components are not completed with an opaque alpha; the whole colour becomes 0.
    std::shared_ptr<CAAnimation> clear = basic(R"({"kp":"backgroundColor","vt":"C","tv":[1,0,0]})");
    EXPECT_EQ(0u, clear->toValue->color);

    // The nine numbers are a 3 x 3 affine matrix, row by row. Its translation row 5, 6, 1 lands in
    // the fourth row of the 4 x 4 matrix, at m[12], m[13] and m[15], while the z row stays that of
    // the identity.
    std::shared_ptr<CAAnimation> turn = basic(R"({"kp":"transform","vt":"AT","tv":[0,1,0,-1,0,0,5,6,1]})");
    ASSERT_TRUE(turn && turn->toValue);
    EXPECT_EQ(CAValue::kTransform3D, turn->toValue->kind);
    const std::array<double, 16> expected{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1}};
    EXPECT_EQ(expected, turn->toValue->m);
    EXPECT_EQ(CAValue::Identity3D(), turn->fromValue->m);

    // A rectangle needs all four numbers; with two, the result is the empty rectangle and not a
    // partly filled one.
    std::shared_ptr<CAAnimation> rect = basic(R"({"kp":"bounds","vt":"R","fv":[1,2,3,4],"tv":[1,2]})");
    EXPECT_TRUE(rect->fromValue->rect == CGRectMake(1, 2, 3, 4));
    EXPECT_TRUE(rect->toValue->rect == CGRect());
    std::shared_ptr<CAAnimation> point = basic(R"({"kp":"position","vt":"P","tv":[3,4]})");
    EXPECT_EQ(3, point->toValue->point.x);
    std::shared_ptr<CAAnimation> t3 = basic(R"({"kp":"transform","vt":"T3","tv":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})");
    EXPECT_EQ(16, t3->toValue->m[15]);

    // An unknown type code gives no values.
    std::shared_ptr<CAAnimation> odd = basic(R"({"kp":"opacity","vt":"Q","tv":1})");
    // The animation itself is still made, so code using one has to allow for null values.
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->fromValue || odd->toValue);
}

TEST(AdNetFlexAnimationTest, KeyframeRules) {
    struct Case {
        const char* name;
        const char* json;
        bool made;
    };
    // Key times must be numbers, one per value, running from exactly 0 to exactly 1. Timing
    // functions belong to the gaps between values, so three values take two of them and a third is
    // refused.
    const Case cases[] = {
        {"values only", R"({"kp":"opacity","vt":"F","vs":[0,1,0]})", true},
        {"key times from 0 to 1", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"kt":[0,0.5,1]})", true},
        {"last key time not 1", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"kt":[0,0.5,0.9]})", false},
        {"first key time not 0", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"kt":[0.1,0.5,1]})", false},
        {"key times too few", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"kt":[0,1]})", false},
        {"key time not a number", R"({"kp":"opacity","vt":"F","vs":[0,1],"kt":[0,"1"]})", false},
        {"timings one fewer", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"tfs":["i","o"]})", true},
        {"timings too many", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"tfs":["i","o","l"]})", false},
        {"timing not a string", R"({"kp":"opacity","vt":"F","vs":[0,1,0],"tfs":["i",1]})", false},
        {"no values", R"({"kp":"opacity","vt":"F"})", false},
        {"not accepted", R"({"kp":"frame","vt":"F","vs":[0,1]})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, AdNetFlexAd::KeyframeAnimationFromDictionary(Markup(c.json)) != nullptr) << c.name;

    // The unreadable "x" keeps its place as 0; dropping it would leave two values for two timings.
    // An unknown timing name becomes linear, whereas a timing that is not text refuses the whole
    // animation.
    std::shared_ptr<CAAnimation> k =
        AdNetFlexAd::KeyframeAnimationFromDictionary(Markup(R"({"kp":"opacity","vt":"F","vs":[0,"x",1],"tfs":["i","zz"]})"));
    ASSERT_TRUE(k);
    ASSERT_EQ(3u, k->values.size());
    EXPECT_EQ(0, k->values[1].number); // a text's float reading
    EXPECT_EQ((std::vector<std::string>{CAAnimation::kEaseIn, CAAnimation::kLinear}), k->timingFunctions);
}

TEST(AdNetFlexAnimationTest, FillModesAndTimingFunctions) {
    struct Case {
        SNValue value;
        // The expected name; the timing table below reuses this field for its functions.
        const char* fill;
    };
    // Unknown text passes through unchanged, and only a value that is not text takes the default.
    // Timing functions differ: there unknown text takes the default too.
    const Case fills[] = {{SNValue::Text("r"), CAAnimation::kFillModeRemoved},
                          {SNValue::Text("f"), CAAnimation::kFillModeForwards},
                          {SNValue::Text("b"), CAAnimation::kFillModeBackwards},
                          {SNValue::Text("fb"), CAAnimation::kFillModeBoth},
                          {SNValue::Text("sideways"), "sideways"},
                          {SNValue::Integer(1), CAAnimation::kFillModeRemoved}};
    for (const Case& c : fills)
        EXPECT_EQ(c.fill, AdNetFlexAd::FillModeWithValue(&c.value, CAAnimation::kFillModeRemoved)) << c.fill;
    EXPECT_EQ(CAAnimation::kFillModeRemoved, AdNetFlexAd::FillModeWithValue(nullptr, CAAnimation::kFillModeRemoved));
    const Case timings[] = {{SNValue::Text("l"), CAAnimation::kLinear},     {SNValue::Text("i"), CAAnimation::kEaseIn},
                            {SNValue::Text("o"), CAAnimation::kEaseOut},    {SNValue::Text("io"), CAAnimation::kEaseInEaseOut},
                            {SNValue::Text("zz"), CAAnimation::kLinear},    {SNValue::Double(1), CAAnimation::kLinear}};
    for (const Case& c : timings)
        EXPECT_EQ(c.fill, AdNetFlexAd::TimingFunctionWithValue(&c.value, CAAnimation::kLinear)) << c.fill;
}

} // namespace

// What an element presents while its group runs: a bounds animation
// stretches the picture about the anchor point, a transform scales about
// it, and zPosition and the background colour come through; the view's own
// values are untouched.
TEST(AdNetFlexAnimationTest, ElementsPresentTheirAnimatedLayer) {
    // Both groups must give the same picture half way. The first stretches the bounds from 40 x 20
    // to 80 x 40, so 60 x 30 at the middle; the second scales from the default identity to 2, so
    // 1.5. zPosition is 2 in both, once midway from 0 to 4 and once at the middle keyframe.
    const char* const groups[] = {
        R"([{"t":"B","kp":"bounds","vt":"R","fv":[0,0,40,20],"tv":[0,0,80,40],"d":2},)"
        R"({"t":"B","kp":"zPosition","vt":"F","tv":4,"d":2},{"t":"B","kp":"backgroundColor","vt":"C","tv":[1,0,0,1],"d":2}])",
        R"([{"t":"B","kp":"transform","vt":"AT","tv":[2,0,0,0,2,0,0,0,1],"d":2},)"
        R"({"t":"K","kp":"zPosition","vt":"F","vs":[0,2,4],"kt":[0,0.5,1],"d":2},)"
        R"({"t":"B","kp":"backgroundColor","vt":"C","fv":[0,0,0,0],"tv":[1,0,0,1],"d":2}])",
    };
    for (const char* members : groups) {
        // The group must be added under this clock, which fixes its start. The later clock is 1000
        // ms on, half of the 2 seconds.
        ZQXScopedClock start(1000000);
        AdNetPlainView view(CGRectMake(10, 20, 40, 20));
        view.SetAnchorPoint(CGPointMake(0, 0));
        view.AddLayerAnimation(Group(members));
        ZQXScopedClock second(1001000);
        const UIView::Presentation p = view.PresentationNow();
        // Maps the view's model coordinates to its parent's: move the centre of the 40 x 20 bounds
        // to the origin, transform, then move to the presented centre. The far corner (40, 20)
        // must land at 30 + 1.5 x 40 = 90 and 30 + 1.5 x 20 = 60.
        const CGAffineTransform toSuper = CGAffineTransform::Translation(-20, -10).Then(p.transform).Then(
            CGAffineTransform::Translation(p.center.x, p.center.y));
        // The anchor's move kept the layer's position (30, 30), where the
        // frame now starts. Half way: one and a half times the size from there.
        const CGPoint corner = toSuper.Apply(CGPointMake(40, 20)), origin = toSuper.Apply(CGPointMake(0, 0));
        EXPECT_NEAR(30, origin.x, 1e-9) << members;
        EXPECT_NEAR(30, origin.y, 1e-9) << members;
        EXPECT_NEAR(90, corner.x, 1e-9) << members;
        EXPECT_NEAR(60, corner.y, 1e-9) << members;
        EXPECT_NEAR(2, p.zPosition, 1e-9) << members;
        // Half way from 0 to 0xFFFF0000, alpha and red are each 127.5, which rounds to 0x80.
        EXPECT_EQ(0x80800000u, p.background) << members;
        EXPECT_EQ(1, p.alpha);
        EXPECT_EQ(40, view.Bounds().size.width);
        // The 30 comes from moving the anchor, not from the animation.
        EXPECT_EQ(30, view.Frame().MinX());
        EXPECT_TRUE(view.Transform().IsIdentity());
    }
}

// A 3D transform with perspective is drawn as such: a red square turned
// 60 degrees about its vertical axis, seen from 200 points away, shows as
// a trapezoid whose near edge is taller than the square and whose far
// edge is shorter (flattened, both would be 100 points).
TEST(AdNetFlexAnimationTest, APerspectiveTransformIsDrawnWarped) {
    const double c = 0.5, s = std::sqrt(3.0) / 2, d = 200;
    char matrix[256];
    // Points are row vectors, so (x, y, 0) maps to (c x, y) divided by W = 1 + x s / d. The left
    // edge, x = -50, has the smaller W and is therefore the near one.
    std::snprintf(matrix, sizeof matrix, "[%.9f,0,%.9f,%.9f,0,1,0,0,%.9f,0,%.9f,%.9f,0,0,0,1]", c, -s, s / d, s, c, -c / d);
    ZQXScopedClock start(1000000);
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    parent->SetBackgroundColor(0xFFFFFFFFu);
    auto square = std::make_shared<AdNetPlainView>(CGRectMake(50, 50, 100, 100));
    square->SetBackgroundColor(0xFFFF0000u);
    parent->AddSubview(square);
    // "fv" and "tv" are the same matrix, so the pose holds still for all 10 seconds and does not
    // depend on the time drawn. Without "fv" it would start from the identity.
    square->AddLayerAnimation(Group(std::string(R"([{"t":"B","kp":"transform","vt":"T3","fv":)") + matrix +
                                    ",\"tv\":" + matrix + R"(,"d":10}])"));
    ZQXScopedClock later(1001000);
    ZQXRawImage* image = ZQXRawImage::Create();
    ASSERT_EQ(0, image->Reset(200, 200, ZQXImage::XRGB8888, 0));
    {
        UIGraphics g(image);
        parent->Render(g);
    }
    // The top byte is masked off because XRGB pixels carry no alpha. Only pure red counts, so
    // blended edge pixels are left out, one reason the checks below need tolerances.
    auto red = [&](int x, int y) { return (uint32_t(image->GetPixelColor(x, y)) & 0xFFFFFFu) == 0xFF0000u; };
    auto height = [&](int x) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            n += red(x, y);
        return n;
    };
    // These start values lie outside the picture, so if nothing red is drawn the edge checks fail.
    int first = 200, last = -1;
    for (int x = 0; x < 200; ++x)
        if (height(x) > 0) first = std::min(first, x), last = std::max(last, x);
    // The near edge at x = 100 - 25 / (1 - 50 s / d), the far one at
    // 100 + 25 / (1 + 50 s / d); heights 100 / W there.
    const double wNear = 1 - 50 * s / d, wFar = 1 + 50 * s / d;
    EXPECT_NEAR(100 - 25 / wNear, first, 1.5);
    EXPECT_NEAR(100 + 25 / wFar, last, 1.5);
    // Heights are taken one column inside each edge, since the outermost column may be only partly
    // covered.
    EXPECT_NEAR(100 / wNear, height(first + 1), 3);
    EXPECT_NEAR(100 / wFar, height(last - 1), 3);
    EXPECT_EQ(0xFFFFFFu, uint32_t(image->GetPixelColor(100, 30)) & 0xFFFFFFu) << "white above the far edge";
    image->Release();
}
