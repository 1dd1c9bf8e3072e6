/*
 * Finds the transform an animation shows at a given time by locating the neighbouring keys and
 * mixing their values.
 */
#include "UIKeyframeAnimation.h"

#include <algorithm>

namespace {

CGAffineTransform Mix(const CGAffineTransform& p, const CGAffineTransform& q, double t) {
    auto at = [t](double a, double b) { return a + (b - a) * t; };
    CGAffineTransform m;
    m.a = at(p.a, q.a), m.b = at(p.b, q.b), m.c = at(p.c, q.c), m.d = at(p.d, q.d);
    m.tx = at(p.tx, q.tx), m.ty = at(p.ty, q.ty);
    return m;
}

} // namespace

CGAffineTransform UIKeyframeAnimation::ValueAt(int64_t nowMs) const {
    const size_t n = std::min(keyTimes.size(), values.size());
    if (n == 0) return CGAffineTransform::Identity();
    // Without a positive duration the animation counts as finished.
    const double t = duration > 0 ? double(nowMs - startMs) / (duration * 1000.0) : 1.0;
    if (t <= keyTimes[0]) return values[0];
    for (size_t i = 1; i < n; ++i) {
        if (t > keyTimes[i]) continue;
        const double span = keyTimes[i] - keyTimes[i - 1];
        // With keys at 0 and 0.5, t = 0.25 mixes half and half. Keys at the same time would divide
        // by zero, so the later value is taken.
        return Mix(values[i - 1], values[i], span > 0 ? (t - keyTimes[i - 1]) / span : 1.0);
    }
    return values[n - 1];
}
