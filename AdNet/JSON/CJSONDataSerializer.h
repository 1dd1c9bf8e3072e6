#pragma once
#include <string>

#include "SNValue.h"

// The JSON writer: a value to UTF-8 JSON bytes, with no white space.
// Dictionaries keep their key order; booleans write true/false while the
// integer 1 writes "1"; serialized JSON passes through verbatim; data is
// written as a string of its bytes. Control characters without a short
// escape are written as \u00xx, so the output is always JSON; non-ASCII
// text passes unchanged. A date cannot be written: that fails with an
// error of domain kErrorDomain naming the kind.
class CJSONDataSerializer {
public:
    static const char* const kErrorDomain; // "CJSONSerializerErrorDomain"

    // false (out unspecified) when some part of value cannot be written.
    static bool SerializeObject(const SNValue& value, std::string& out, SNError* error = nullptr);
    static std::string SerializeString(const std::string& text);
    // The decimal text of a number: integers without a fraction, doubles
    // and floats in their shortest text that reads back the same value.
    static std::string SerializeNumber(const SNValue& number);

private:
    static bool Write(const SNValue& value, std::string& out, SNError* error);
};
