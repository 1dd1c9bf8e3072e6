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
// Whether bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);

} // namespace AdNetValues
