#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIGeometry.h"
#include "UIView.h"

// A value an animation moves a layer property through: a number, a
// rectangle, a point, a size, a 3D transform (m11..m44 by rows) or a colour.
struct CAValue {
    enum Kind { kNumber, kRect, kPoint, kSize, kTransform3D, kColor };
    Kind kind = kNumber;
    double number = 0;
    CGRect rect;
    CGPoint point;
    CGSize size;
    std::array<double, 16> m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    UIColor color = 0;

    static std::array<double, 16> Identity3D() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
    bool operator==(const CAValue& o) const {
        return kind == o.kind && number == o.number && rect == o.rect && point.x == o.point.x &&
               point.y == o.point.y && size.width == o.size.width && size.height == o.size.height && m == o.m &&
               color == o.color;
    }
};

// Core Animation's animation descriptors as a layer receives them: a basic
// animation (from and to values), a keyframe animation (values, key times,
// timing functions between them) or a group of members, each with its
// timing (begin time, offset, repeat count, duration, speed, autoreverse,
// fill mode, removal). A layer that holds one asks it, on the main run
// loop's clock, what each animated property shows at the moment.
class CAAnimation {
public:
    enum Type { kBasic, kKeyframe, kGroup };
    // Fill modes and named timing functions, as the platform spells them.
    static constexpr const char* kFillModeRemoved = "removed";
    static constexpr const char* kFillModeForwards = "forwards";
    static constexpr const char* kFillModeBackwards = "backwards";
    static constexpr const char* kFillModeBoth = "both";
    static constexpr const char* kLinear = "linear";
    static constexpr const char* kEaseIn = "easeIn";
    static constexpr const char* kEaseOut = "easeOut";
    static constexpr const char* kEaseInEaseOut = "easeInEaseOut";

    explicit CAAnimation(Type type) : type(type) {}

    Type type;
    double beginTime = 0;
    double timeOffset = 0;
    double repeatCount = 0;
    double duration = 0;
    double speed = 1;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::string fillMode = kFillModeRemoved;

    std::string keyPath;                     // basic and keyframe
    std::optional<CAValue> fromValue, toValue; // basic; none: the layer's own value
    std::string timingFunction = kLinear;    // basic
    std::vector<CAValue> values;             // keyframe
    std::vector<double> keyTimes;            // keyframe, empty when not given
    std::vector<std::string> timingFunctions; // keyframe, empty when not given
    std::vector<std::shared_ptr<CAAnimation>> animations; // group

    // Timing, in seconds of the parent's time (for an animation added to a
    // layer: since it was added; its begin time counts from then).
    // Where the active span ends: begin time + duration x repeat count (one
    // pass when 0), twice over when it autoreverses, over the speed; never
    // at a speed of 0 or below.
    double ActiveEnd() const;
    // An animation added to a layer that is removed on completion is gone
    // once its active span ended.
    bool RemovedAt(double t) const { return removedOnCompletion && t >= ActiveEnd(); }
    // The value keyPath shows at t, over the layer's own value model (used
    // where a basic animation has no from or to value); none when this
    // animation does not act on it then: another key path, not begun
    // without a backward fill, ended without a forward fill, or values of
    // another kind than the model's. A group's later member wins.
    std::optional<CAValue> ValueAt(const std::string& keyPath, double t, const CAValue& model) const;

    // A named timing function at f in 0..1 (its cubic curve; unknown names
    // are linear).
    static double Timing(const std::string& name, double f);
    // a and b mixed by f (0: a, 1: b) part by part (a transform's matrix
    // entries one by one); none when their kinds differ.
    static std::optional<CAValue> Mix(const CAValue& a, const CAValue& b, double f);

private:
    // This animation's fraction of its pass at parent time t (0..1, after
    // repeats and autoreverse), or none while it does not act.
    std::optional<double> Progress(double t) const;
    std::optional<CAValue> OwnValue(double f, const CAValue& model) const;
};
