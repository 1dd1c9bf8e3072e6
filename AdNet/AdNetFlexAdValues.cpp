// The value forms of the rich-ad markup.
#include "AdNetFlexAd.h"

#include <cmath>
#include <limits>

#include "AdNetValues.h"

namespace {

// Geometry beyond this is no layout but a malformed value.
const double kMaxMagnitude = 1e6;

// The first n members of an array value, each a number in range; false
// for anything else.
bool Numbers(const SNValue* value, size_t n, double* out) {
    // A longer array is accepted and its extra members are ignored. On false, out may be partly
    // filled, so callers must return their fallback without reading it.
    if (!value || value->GetKind() != SNValue::kArray || value->Items().size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        std::optional<double> v = AdNetValues::Number(value->Items()[i]);
        if (!v || std::fabs(*v) > kMaxMagnitude) return false;
        out[i] = *v;
    }
    return true;
}

} // namespace

bool AdNetFlexAd::BoolWithValue(const SNValue* value, bool fallback) {
    return AdNetValues::Bool(value, fallback);
}

int AdNetFlexAd::IntegerWithValue(const SNValue* value, int fallback) {
    std::optional<double> v = value ? AdNetValues::Number(*value) : std::nullopt;
    if (!v) return fallback;
    const double limit = std::numeric_limits<int>::max();
    // Truncates toward zero and clamps before the cast, because converting an out-of-range double
    // to int is undefined: -2.7 gives -2 and 3e9 gives 2147483647.
    return int(std::fmax(-limit, std::fmin(limit, std::trunc(*v))));
}

double AdNetFlexAd::FloatWithValue(const SNValue* value, double fallback) {
    std::optional<double> v = value ? AdNetValues::Number(*value) : std::nullopt;
    // Too large for a float means the fallback, not a clamp, and the 1e6 limit on geometry does
    // not apply here.
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return fallback;
    return double(float(*v));
}

UIColor AdNetFlexAd::ColorWithValue(const SNValue* value, UIColor fallback) {
    double c[4];
    if (!Numbers(value, 4, c)) return fallback;
    // Components are clamped one by one: [2, 0.5, -1, 1] becomes 1, 0.5, 0, 1.
    for (double& v : c)
        v = std::fmin(1.0, std::fmax(0.0, v));
    return UIColorRGBA(c[0], c[1], c[2], c[3]);
}

CGRect AdNetFlexAd::RectWithValue(const SNValue* value, const CGRect& fallback) {
    double r[4];
    if (!Numbers(value, 4, r)) return fallback;
    return CGRectMake(r[0], r[1], r[2], r[3]);
}

CGPoint AdNetFlexAd::PointWithValue(const SNValue* value, const CGPoint& fallback) {
    double p[2];
    if (!Numbers(value, 2, p)) return fallback;
    return CGPointMake(p[0], p[1]);
}

CGSize AdNetFlexAd::SizeWithValue(const SNValue* value, const CGSize& fallback) {
    double s[2];
    // A negative side rejects the whole size, whereas RectWithValue accepts one.
    if (!Numbers(value, 2, s) || s[0] < 0 || s[1] < 0) return fallback;
    return CGSizeMake(s[0], s[1]);
}

CGAffineTransform AdNetFlexAd::AffineTransformWithValue(const SNValue* value, const CGAffineTransform& fallback) {
    // A 3x3 matrix in rows, whose third column must hold valid numbers but is not used: [1,0,0,
    // 0,1,0, 10,20,1] is a move by (10, 20).
    double m[9];
    if (!Numbers(value, 9, m)) return fallback;
    CGAffineTransform t;
    t.a = m[0], t.b = m[1], t.c = m[3], t.d = m[4], t.tx = m[6], t.ty = m[7];
    return t;
}

std::array<double, 16> AdNetFlexAd::Transform3DWithValue(const SNValue* value, const std::array<double, 16>& fallback) {
    std::array<double, 16> m;
    if (!Numbers(value, 16, m.data())) return fallback;
    return m;
}

SNValue AdNetFlexAd::ArrayWithColor(UIColor colour) {
    SNValue out = SNValue::Array();
    // The top byte, alpha, goes last, so 0x80FF0000 gives about [1, 0, 0, 0.502].
    for (int shift : {16, 8, 0, 24})
        out.Append(SNValue::Double(((colour >> shift) & 0xFF) / 255.0));
    return out;
}
