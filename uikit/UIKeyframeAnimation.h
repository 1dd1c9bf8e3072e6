#pragma once
#include <cstdint>
#include <vector>

#include "UIGeometry.h"

// A key-frame animation of a view's drawn transform, as the platform's
// layer animations run: values at key times (fractions of the duration,
// rising from 0 to 1), mixed linearly between neighbours, from a start time
// on the main run loop's clock. Before its start it shows the first value;
// after its end it holds the last one (fill forwards, kept until removed).
// The view's own transform, which hit tests use, is not changed.
struct UIKeyframeAnimation {
    std::vector<double> keyTimes;
    std::vector<CGAffineTransform> values;
    double duration = 0;
    int64_t startMs = 0;

    // The transform shown at nowMs; the identity without values.
    CGAffineTransform ValueAt(int64_t nowMs) const;
};
