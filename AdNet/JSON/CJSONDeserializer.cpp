/*
 * Turns away empty input, then runs a new CJSONScanner over the data and returns the value it
 * read. Each call has its own scanner, so no position or depth carries over.
 */
#include "CJSONDeserializer.h"

#include "CJSONScanner.h"

const char* const CJSONDeserializer::kErrorDomain = "CJSONDeserializerErrorDomain";

namespace {

bool Empty(const std::string& data, SNError* error) {
    if (!data.empty()) return false;
    if (error) *error = {CJSONDeserializer::kErrorDomain, -1, "", SNValue()};
    return true;
}

} // namespace

std::optional<SNValue> CJSONDeserializer::Deserialize(const std::string& data, SNError* error) {
    if (Empty(data, error)) return std::nullopt;
    CJSONScanner scanner(data);
    std::optional<SNValue> value;
    // Success can still leave value empty, as for the input foo; the caller then gets no value and
    // an untouched error.
    if (!scanner.ScanJSONObject(value, error)) return std::nullopt;
    return value;
}

std::optional<SNValue> CJSONDeserializer::DeserializeAsDictionary(const std::string& data, SNError* error) {
    if (Empty(data, error)) return std::nullopt;
    CJSONScanner scanner(data);
    SNValue value;
    if (!scanner.ScanJSONDictionary(value, error)) return std::nullopt;
    return value;
}

std::optional<SNValue> CJSONDeserializer::DeserializeAsArray(const std::string& data, SNError* error) {
    if (Empty(data, error)) return std::nullopt;
    CJSONScanner scanner(data);
    SNValue value;
    // White space is not skipped first: " []" fails with code -7.
    if (!scanner.ScanJSONArray(value, error)) return std::nullopt;
    return value;
}
