#include "CAAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double ActiveLength(const CAAnimation& a) {
    const double repeats = a.repeatCount > 0 ? a.repeatCount : 1;
    return std::max(0.0, a.duration) * repeats * (a.autoreverses ? 2 : 1);
}

bool FillsBackwards(const std::string& mode) {
    return mode == CAAnimation::kFillModeBackwards || mode == CAAnimation::kFillModeBoth;
}

bool FillsForwards(const std::string& mode) {
    return mode == CAAnimation::kFillModeForwards || mode == CAAnimation::kFillModeBoth;
}

double Lerp(double a, double b, double f) {
    return a + (b - a) * f;
}

// One coordinate of a cubic curve from 0 to 1 with control values p1, p2.
double Bezier(double p1, double p2, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

} // namespace

double CAAnimation::ActiveEnd() const {
    if (speed <= 0) return std::numeric_limits<double>::infinity();
    return beginTime + ActiveLength(*this) / speed;
}

std::optional<double> CAAnimation::Progress(double t) const {
    const double length = ActiveLength(*this);
    double elapsed = (t - beginTime) * speed;
    bool ended = false;
    // A negative speed never begins; a speed of 0 stays at its offset.
    if (speed > 0 ? t < beginTime : speed < 0) {
        if (!FillsBackwards(fillMode)) return std::nullopt;
        elapsed = 0;
    } else if (elapsed >= length) {
        // Its very end still shows the last value: a group held at its own
        // end holds the members that end with it.
        if (elapsed > length && !FillsForwards(fillMode)) return std::nullopt;
        elapsed = length;
        ended = true;
    }
    if (duration <= 0) return 1.0;
    const double cycle = autoreverses ? 2 * duration : duration;
    double phase = std::fmod(elapsed + timeOffset, cycle);
    if (phase < 0) phase += cycle;
    // The end shows the last pass's end, not the next pass's start.
    if (ended && length > 0 && phase < 1e-9 * cycle) phase = cycle;
    return phase <= duration ? phase / duration : (cycle - phase) / duration;
}

double CAAnimation::Timing(const std::string& name, double f) {
    double x1, x2;
    if (name == kEaseIn)
        x1 = 0.42, x2 = 1.0;
    else if (name == kEaseOut)
        x1 = 0.0, x2 = 0.58;
    else if (name == kEaseInEaseOut)
        x1 = 0.42, x2 = 0.58;
    else
        return f;
    const double y1 = 0, y2 = 1;
    // x rises with s on these curves: halve towards the s whose x is f.
    double lo = 0, hi = 1;
    for (int i = 0; i < 48; ++i) {
        const double mid = (lo + hi) / 2;
        (Bezier(x1, x2, mid) < f ? lo : hi) = mid;
    }
    return Bezier(y1, y2, (lo + hi) / 2);
}

std::optional<CAValue> CAAnimation::Mix(const CAValue& a, const CAValue& b, double f) {
    if (a.kind != b.kind) return std::nullopt;
    CAValue v = a;
    switch (a.kind) {
    case CAValue::kNumber: v.number = Lerp(a.number, b.number, f); break;
    case CAValue::kRect:
        v.rect = CGRectMake(Lerp(a.rect.MinX(), b.rect.MinX(), f), Lerp(a.rect.MinY(), b.rect.MinY(), f),
                            Lerp(a.rect.size.width, b.rect.size.width, f),
                            Lerp(a.rect.size.height, b.rect.size.height, f));
        break;
    case CAValue::kPoint: v.point = CGPointMake(Lerp(a.point.x, b.point.x, f), Lerp(a.point.y, b.point.y, f)); break;
    case CAValue::kSize:
        v.size.width = Lerp(a.size.width, b.size.width, f);
        v.size.height = Lerp(a.size.height, b.size.height, f);
        break;
    case CAValue::kTransform3D:
        for (size_t i = 0; i < v.m.size(); ++i)
            v.m[i] = Lerp(a.m[i], b.m[i], f);
        break;
    case CAValue::kColor: {
        v.color = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double c = Lerp(double((a.color >> shift) & 0xFF), double((b.color >> shift) & 0xFF), f);
            v.color |= UIColor(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
        }
        break;
    }
    }
    return v;
}

std::optional<CAValue> CAAnimation::OwnValue(double f, const CAValue& model) const {
    if (type == kBasic)
        return Mix(fromValue.value_or(model), toValue.value_or(model), Timing(timingFunction, f));
    const size_t n = values.size();
    if (n == 0) return std::nullopt;
    if (n == 1) return values[0];
    // Key times as given when they fit the values, else evenly spaced.
    auto time = [&](size_t i) { return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1); };
    size_t i = 0;
    while (i + 2 < n && f > time(i + 1))
        ++i;
    const double span = time(i + 1) - time(i);
    double local = span > 0 ? std::clamp((f - time(i)) / span, 0.0, 1.0) : 1.0;
    if (timingFunctions.size() + 1 == n) local = Timing(timingFunctions[i], local);
    return Mix(values[i], values[i + 1], local);
}

std::optional<CAValue> CAAnimation::ValueAt(const std::string& path, double t, const CAValue& model) const {
    if (type != kGroup && path != keyPath) return std::nullopt;
    const std::optional<double> f = Progress(t);
    if (!f) return std::nullopt;
    if (type == kGroup) {
        // Members run on the group's own time, cut at its duration.
        std::optional<CAValue> shown;
        for (const auto& member : animations)
            if (std::optional<CAValue> v = member->ValueAt(path, *f * std::max(0.0, duration), model)) shown = v;
        return shown;
    }
    std::optional<CAValue> v = OwnValue(*f, model);
    if (v && v->kind != model.kind) return std::nullopt;
    return v;
}
