#include "AdNetFlexAd.h"

#include "AdNetValues.h"

namespace AdNetFlexAd {

CGSize SizeWithValue(const SNValue* value, const CGSize& fallback) {
    if (!value || value->GetKind() != SNValue::kArray || value->Items().size() != 2) return fallback;
    std::optional<double> w = AdNetValues::Number(value->Items()[0]), h = AdNetValues::Number(value->Items()[1]);
    if (!w || !h || *w < 0 || *h < 0 || *w > 100000 || *h > 100000) return fallback;
    return CGSizeMake(*w, *h);
}

} // namespace AdNetFlexAd
