#pragma once
#include <optional>
#include <string>

#include "SNValue.h"

// Lenient reading of the ad server's answers: a missing or malformed value
// reads as absent.
namespace AdNetValues {

// A string value (a number reads as its text); absent for other kinds.
std::optional<std::string> String(const SNValue& dict, const std::string& key);
// A number, or a text that holds one (a float's reading of it); absent
// otherwise or when it is not finite.
std::optional<double> Number(const SNValue& value);
std::optional<double> Number(const SNValue& dict, const std::string& key);
// A value read as the platform reads a flag: a number is true when not 0; a
// text is true when, after blanks, one sign and leading zeros, it starts
// with Y, y, T, t or a digit 1 to 9 (so "+Y" and "007" are true, "0" and
// "no" false). Another kind of value, or none, gives fallback.
bool Bool(const SNValue* value, bool fallback);
// Whether bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);

} // namespace AdNetValues
