// The animations of rich-ad elements: descriptions of basic and keyframe
// animations on six layer properties, grouped per element.
#include "AdNetFlexAd.h"

#include <algorithm>
#include <cmath>

#include "CAAnimation.h"

namespace {

// Matching is exact and case-sensitive, so a sub-path such as "transform.scale" is refused. These
// are the same six paths PresentLayer asks each animation about, so a path added here alone would
// be accepted but never shown.
const char* const kAcceptedKeyPaths[] = {"opacity", "position", "bounds", "zPosition", "backgroundColor", "transform"};

// A value that is not a dict yields null instead of being searched, so the parsers below can pass
// any item of an array and simply find nothing in it.
const SNValue* AdNetFlexAdAnimationsGet(const SNValue& dict, const char* key) {
    return dict.GetKind() == SNValue::kDict ? dict.Get(key) : nullptr;
}

const SNValue* AdNetFlexAdAnimationsStringAt(const SNValue& dict, const char* key) {
    const SNValue* v = AdNetFlexAdAnimationsGet(dict, key);
    return v && v->GetKind() == SNValue::kString ? v : nullptr;
}

const SNValue* ArrayAt(const SNValue& dict, const char* key) {
    const SNValue* v = AdNetFlexAdAnimationsGet(dict, key);
    return v && v->GetKind() == SNValue::kArray ? v : nullptr;
}

// The 4x4 matrix is laid out for row vectors: x and y translation sit in slots 12 and 13, and the
// slots not set here stay identity. A plain move by (10, 20) gives m[12] = 10 and m[13] = 20.
// PresentLayer reads the same slots back.
CAValue Transform3DFromAffine(const CGAffineTransform& t) {
    CAValue v;
    v.kind = CAValue::kTransform3D;
    v.m = CAValue::Identity3D();
    v.m[0] = t.a, v.m[1] = t.b, v.m[4] = t.c, v.m[5] = t.d, v.m[12] = t.tx, v.m[13] = t.ty;
    return v;
}

// Only "F" depends on the end asked for: with no usable values it runs from 0 to 1. The other
// known types give the same default at both ends, and an unknown type gives none, which
// ValueOfType passes on.
std::optional<CAValue> DefaultValue(const std::string& type, bool to) {
    CAValue v;
    if (type == "F") {
        v.kind = CAValue::kNumber;
        v.number = to ? 1.0 : 0.0;
    } else if (type == "R") {
        v.kind = CAValue::kRect;
    } else if (type == "P") {
        v.kind = CAValue::kPoint;
    } else if (type == "S") {
        v.kind = CAValue::kSize;
    } else if (type == "AT" || type == "T3") {
        v.kind = CAValue::kTransform3D;
    } else if (type == "C") {
        v.kind = CAValue::kColor;
    } else {
        return std::nullopt;
    }
    return v;
}

// Sets the timing of an animation (a member or the group) from dict.
void ApplyTiming(CAAnimation& a, const SNValue* dict, double defaultDuration) {
    // Stands in for a null dict, so that each field below takes its fallback. It has to live as
    // long as d, which may refer to it.
    const SNValue empty;
    const SNValue& d = dict ? *dict : empty;
    a.beginTime = AdNetFlexAd::FloatWithValue(AdNetFlexAdAnimationsGet(d, "bt"), 0);
    a.timeOffset = AdNetFlexAd::FloatWithValue(AdNetFlexAdAnimationsGet(d, "to"), 0);
    a.repeatCount = AdNetFlexAd::FloatWithValue(AdNetFlexAdAnimationsGet(d, "rc"), 1.0);
    // The fallback is the caller's choice: 0.25 for a member, the computed end of the longest
    // member for the group.
    a.duration = AdNetFlexAd::FloatWithValue(AdNetFlexAdAnimationsGet(d, "d"), defaultDuration);
    a.autoreverses = AdNetFlexAd::BoolWithValue(AdNetFlexAdAnimationsGet(d, "ar"), false);
    a.removedOnCompletion = AdNetFlexAd::BoolWithValue(AdNetFlexAdAnimationsGet(d, "roc"), true);
    a.fillMode =
        AdNetFlexAd::FillModeWithValue(AdNetFlexAdAnimationsGet(d, "fm"), CAAnimation::kFillModeRemoved);
    a.speed = AdNetFlexAd::FloatWithValue(AdNetFlexAdAnimationsGet(d, "s"), 1.0);
}

} // namespace

bool AdNetFlexAd::IsAcceptedKeypath(const SNValue* keyPath) {
    if (!keyPath || keyPath->GetKind() != SNValue::kString) return false;
    return std::any_of(std::begin(kAcceptedKeyPaths), std::end(kAcceptedKeyPaths),
                       [keyPath](const char* k) { return keyPath->GetText() == k; });
}

std::optional<CAValue> AdNetFlexAd::DefaultAnimationFromValueWithValueType(const std::string& type) {
    return DefaultValue(type, false);
}

std::optional<CAValue> AdNetFlexAd::DefaultAnimationToValueWithValueType(const std::string& type) {
    return DefaultValue(type, true);
}

std::optional<CAValue> AdNetFlexAd::ValueOfType(const std::string& type, const SNValue* value,
                                                DefaultValueProvider provider) {
    // The provider decides which types are known and also supplies the kind, so below only the
    // payload has to be replaced. A missing or malformed value keeps the default: for "F" that is
    // 0 at the from end and 1 at the to end.
    std::optional<CAValue> fallback = provider(type);
    if (!fallback) return std::nullopt;
    CAValue v = *fallback;
    if (type == "F") {
        v.number = FloatWithValue(value, fallback->number);
    } else if (type == "R") {
        v.rect = RectWithValue(value, fallback->rect);
    } else if (type == "P") {
        v.point = PointWithValue(value, fallback->point);
    } else if (type == "S") {
        v.size = SizeWithValue(value, fallback->size);
    } else if (type == "AT") {
        // Replaces the whole value, kind included, and falls back to the identity rather than to
        // the provider's matrix.
        v = Transform3DFromAffine(AffineTransformWithValue(value, CGAffineTransform::Identity()));
    } else if (type == "T3") {
        v.m = Transform3DWithValue(value, fallback->m);
    } else if (type == "C") {
        v.color = ColorWithValue(value, fallback->color);
    }
    return v;
}

// A string outside the four short codes is returned unchanged, so a full mode name can be given
// directly. The fallback serves only values that are missing or not strings.
std::string AdNetFlexAd::FillModeWithValue(const SNValue* value, const std::string& fallback) {
    if (!value || value->GetKind() != SNValue::kString) return fallback;
    const std::string& t = value->GetText();
    if (t == "r") return CAAnimation::kFillModeRemoved;
    if (t == "f") return CAAnimation::kFillModeForwards;
    if (t == "b") return CAAnimation::kFillModeBackwards;
    if (t == "fb") return CAAnimation::kFillModeBoth;
    return t;
}

// Unlike FillModeWithValue, an unknown string is not passed through but gives the fallback.
std::string AdNetFlexAd::TimingFunctionWithValue(const SNValue* value, const std::string& fallback) {
    if (!value || value->GetKind() != SNValue::kString) return fallback;
    const std::string& t = value->GetText();
    if (t == "l") return CAAnimation::kLinear;
    if (t == "i") return CAAnimation::kEaseIn;
    if (t == "o") return CAAnimation::kEaseOut;
    if (t == "io") return CAAnimation::kEaseInEaseOut;
    return fallback;
}

// Gives null when the key path is not accepted or the value type is no string. Timing is not read
// here; AnimationGroupFromArray applies it afterwards.
std::shared_ptr<CAAnimation> AdNetFlexAd::BasicAnimationFromDictionary(const SNValue& dict) {
    const SNValue* keyPath = AdNetFlexAdAnimationsGet(dict, "kp");
    const SNValue* type = AdNetFlexAdAnimationsStringAt(dict, "vt");
    if (!IsAcceptedKeypath(keyPath) || !type) return nullptr;
    // A missing "fv" still produces a start value when the type is known: an "F" animation with
    // only "tv" 0.5 runs from 0 to 0.5, not from the layer's current value.
    std::optional<CAValue> from = ValueOfType(type->GetText(), AdNetFlexAdAnimationsGet(dict, "fv"),
                                              DefaultAnimationFromValueWithValueType);
    std::optional<CAValue> to = ValueOfType(type->GetText(), AdNetFlexAdAnimationsGet(dict, "tv"),
                                            DefaultAnimationToValueWithValueType);
    auto a = std::make_shared<CAAnimation>(CAAnimation::kBasic);
    a->keyPath = keyPath->GetText();
    // An unknown value type gives no values: the animation animates from
    // and to the layer's own value.
    a->fromValue = from;
    a->toValue = to;
    a->timingFunction = TimingFunctionWithValue(AdNetFlexAdAnimationsGet(dict, "tf"), CAAnimation::kLinear);
    return a;
}

// Stricter than the basic form: key times or timing functions may be left out, but if present and
// malformed they reject the whole animation.
std::shared_ptr<CAAnimation> AdNetFlexAd::KeyframeAnimationFromDictionary(const SNValue& dict) {
    const SNValue* keyPath = AdNetFlexAdAnimationsGet(dict, "kp");
    const SNValue* type = AdNetFlexAdAnimationsStringAt(dict, "vt");
    const SNValue* values = ArrayAt(dict, "vs");
    if (!IsAcceptedKeypath(keyPath) || !type || !values) return nullptr;
    const SNValue* keyTimes = AdNetFlexAdAnimationsGet(dict, "kt");
    const SNValue* functions = AdNetFlexAdAnimationsGet(dict, "tfs");
    std::vector<double> times;
    if (keyTimes) {
        if (keyTimes->GetKind() != SNValue::kArray || keyTimes->Items().empty()) return nullptr;
        for (const SNValue& t : keyTimes->Items()) {
            if (!t.IsNumber()) return nullptr;
            times.push_back(t.GetDouble());
        }
        // There must be one time per value, starting at 0 and ending at 1, so three values can
        // take [0, 0.5, 1]. A single value can't have key times, since its one time would have to
        // be both 0 and 1.
        if (times.front() != 0 || times.back() != 1 || times.size() != values->Items().size()) return nullptr;
    }
    std::vector<std::string> timing;
    if (functions) {
        if (functions->GetKind() != SNValue::kArray) return nullptr;
        for (const SNValue& f : functions->Items()) {
            if (f.GetKind() != SNValue::kString) return nullptr;
            // An unknown name becomes linear; only an entry that is not a string rejects the
            // animation.
            timing.push_back(TimingFunctionWithValue(&f, CAAnimation::kLinear));
        }
        // A function covers the interval between two neighbouring values, so three values need
        // exactly two functions.
        if (timing.size() + 1 != values->Items().size()) return nullptr;
    }
    auto a = std::make_shared<CAAnimation>(CAAnimation::kKeyframe);
    a->keyPath = keyPath->GetText();
    // The type is the same for each item, so either all values convert or none do, and those kept
    // stay aligned with the key times. A malformed item takes the to default, which is 1 for "F".
    for (const SNValue& v : values->Items())
        if (std::optional<CAValue> typed = ValueOfType(type->GetText(), &v, DefaultAnimationToValueWithValueType))
            a->values.push_back(*typed);
    a->keyTimes = times;
    a->timingFunctions = timing;
    return a;
}

// Bad items are skipped one by one, so a single malformed animation does not cost the element the
// others. The result is null only when the input is no array or no member is left.
std::shared_ptr<CAAnimation> AdNetFlexAd::AnimationGroupFromArray(const SNValue& array, const SNValue* properties) {
    if (array.GetKind() != SNValue::kArray) return nullptr;
    auto group = std::make_shared<CAAnimation>(CAAnimation::kGroup);
    // Latest end among the members, in seconds. A member with begin time 1, offset 0, duration 2
    // and repeat count 3 ends at 1 + 2 * 3 = 7 at speed 1, and at 3.5 at speed 2.
    double end = 0;
    for (const SNValue& item : array.Items()) {
        const SNValue* type = AdNetFlexAdAnimationsStringAt(item, "t");
        if (!type) continue;
        std::shared_ptr<CAAnimation> member;
        if (type->GetText() == "B") member = BasicAnimationFromDictionary(item);
        if (type->GetText() == "K") member = KeyframeAnimationFromDictionary(item);
        if (!member) continue;
        // Must come before the end is worked out below, which reads the fields set here.
        ApplyTiming(*member, &item, 0.25);
        group->animations.push_back(member);
        // A speed of 0 never ends; it adds nothing to the group's length.
        if (member->speed != 0)
            end = std::max(end, (member->beginTime + member->timeOffset + member->duration * member->repeatCount) /
                                    member->speed);
    }
    if (group->animations.empty()) return nullptr;
    if (properties && properties->GetKind() != SNValue::kDict) properties = nullptr;
    // Runs after the loop because the group's default duration is the end found there; a "d" in
    // properties overrides it.
    ApplyTiming(*group, properties, end);
    return group;
}
