/*
 * Turns an SNValue into JSON text. The array and dictionary entry points pass through OfKind,
 * which checks the kind, and every entry point ends in AsText, where the written bytes must also
 * pass the UTF-8 check before they are returned.
 */
#include "CJSONSerializer.h"

#include "AdNetValues.h"
#include "CJSONDataSerializer.h"

namespace {

std::optional<std::string> AsText(const SNValue& value, SNError* error) {
    std::string bytes;
    if (!CJSONDataSerializer::SerializeObject(value, bytes, error)) return std::nullopt;
    if (!AdNetValues::IsUtf8(bytes)) {
        if (error) *error = {CJSONDataSerializer::kErrorDomain, -1, "the JSON bytes are not UTF-8 text", SNValue()};
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> OfKind(const SNValue& value, SNValue::Kind kind, const char* name, SNError* error) {
    // Checked before anything is written: a dictionary given to SerializeArray yields "not an
    // array" and never reaches the writer.
    if (value.GetKind() != kind) {
        if (error) *error = {CJSONDataSerializer::kErrorDomain, -1, std::string("not ") + name, SNValue()};
        return std::nullopt;
    }
    return AsText(value, error);
}

} // namespace

std::optional<std::string> CJSONSerializer::SerializeObject(const SNValue& value, SNError* error) {
    return AsText(value, error);
}

std::optional<std::string> CJSONSerializer::SerializeArray(const SNValue& array, SNError* error) {
    return OfKind(array, SNValue::kArray, "an array", error);
}

std::optional<std::string> CJSONSerializer::SerializeDictionary(const SNValue& dictionary, SNError* error) {
    return OfKind(dictionary, SNValue::kDict, "a dictionary", error);
}
