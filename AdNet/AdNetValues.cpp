/*
 * Turns loosely typed server values into strings, numbers and flags, and checks the byte pattern
 * of UTF-8 text. The keyed readers first make sure the container is a dictionary, so a wrong
 * container reads like a missing key.
 */
#include "AdNetValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "AdNetURLDownload.h"

namespace AdNetValues {

std::optional<std::string> String(const SNValue& dict, const std::string& key) {
    const SNValue* v = dict.GetKind() == SNValue::kDict ? dict.Get(key) : nullptr;
    if (!v) return std::nullopt;
    if (v->GetKind() == SNValue::kString) return v->GetText();
    if (v->IsNumber()) return AdNetURLDownload::Describe(*v);
    return std::nullopt;
}

std::optional<double> Number(const SNValue& v) {
    double out;
    if (v.IsNumber()) {
        out = v.GetDouble();
    } else if (v.GetKind() == SNValue::kString && !v.GetText().empty() && v.GetText().size() < 64) {
        // As a platform text's float value: the leading number, 0 without one.
        out = std::strtod(v.GetText().c_str(), nullptr);
    } else {
        return std::nullopt;
    }
    // strtod accepts "inf" and "nan" and turns "1e999" into infinity; such values are dropped
    // here, so callers get finite numbers.
    if (!std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<double> Number(const SNValue& dict, const std::string& key) {
    const SNValue* v = dict.GetKind() == SNValue::kDict ? dict.Get(key) : nullptr;
    return v ? Number(*v) : std::nullopt;
}

bool Bool(const SNValue* value, bool fallback) {
    if (!value) return fallback;
    if (value->IsNumber()) return value->GetDouble() != 0;
    if (value->GetKind() != SNValue::kString) return fallback;
    const std::string& t = value->GetText();
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
        ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0')
        ++i;
    // An empty text, or one of blanks, a sign and zeros, is false and does not give the fallback.
    if (i >= t.size()) return false;
    const char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool IsUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace AdNetValues
