/*
 * Reads a positive limit from a named engine property, or uses the caller's fallback when the
 * property is missing or unusable.
 */
#include "ZQXLimits.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ZQXEngine.h"
#include "ZQXString.h"

namespace ZQXLimits {

double Number(ZQXEngine* engine, const char* name, double fallback) {
    ZQXObject* value = engine ? engine->GetProperty(ZQXString(name)) : nullptr;
    if (!value) return fallback;
    const ZQXString text = value->ToString();
    std::vector<char> utf8(static_cast<size_t>(text.Len()) * 3 + 1, '\0');
    text.ToText8(utf8.data(), 1);
    char* end = nullptr;
    const double n = std::strtod(utf8.data(), &end);
    // Only a leading number is needed, so "64abc" gives 64; zero, negatives and infinity fall
    // back.
    if (end == utf8.data() || !std::isfinite(n) || n <= 0) return fallback;
    return n;
}

int64_t Bytes(ZQXEngine* engine, const char* name, double fallbackMiB) {
    const double mib = Number(engine, name, fallbackMiB);
    const double bytes = mib * 1048576.0;
    // Capped first, because converting an out-of-range double is undefined. 0.5 MiB gives 524288.
    return bytes >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(bytes);
}

} // namespace ZQXLimits
