#pragma once
#include <optional>
#include <string>

#include "SNValue.h"

// The JSON writer's text form, for JSON that becomes script text (the web
// views' "adnet" bridge): the bytes of CJSONDataSerializer taken as UTF-8
// text. No text when the value cannot be written, when its bytes are not
// UTF-8 (raw data is written byte for byte and may hold any byte), or when
// the array or dictionary form is asked of another kind of value.
class CJSONSerializer {
public:
    static std::optional<std::string> SerializeObject(const SNValue& value, SNError* error = nullptr);
    static std::optional<std::string> SerializeArray(const SNValue& array, SNError* error = nullptr);
    static std::optional<std::string> SerializeDictionary(const SNValue& dictionary, SNError* error = nullptr);
};
