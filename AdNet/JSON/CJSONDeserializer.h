#pragma once
#include <optional>
#include <string>

#include "SNValue.h"

// The entry point of the JSON reader: bytes in, a value or an error out.
// Empty input fails with kErrorDomain -1; a scanner failure passes the
// scanner's error on. Text after a complete value is ignored.
class CJSONDeserializer {
public:
    static const char* const kErrorDomain; // "CJSONDeserializerErrorDomain"

    // Any value; an empty result without an error when the input holds no
    // value (white space, an unknown word).
    static std::optional<SNValue> Deserialize(const std::string& data, SNError* error);
    // A dictionary; the input must start with '{' at its first byte.
    static std::optional<SNValue> DeserializeAsDictionary(const std::string& data, SNError* error);
    static std::optional<SNValue> DeserializeAsArray(const std::string& data, SNError* error);
    // The dictionary helper: Deserialize.
    static std::optional<SNValue> DictionaryWithJSONData(const std::string& data, SNError* error) {
        return Deserialize(data, error);
    }
};
