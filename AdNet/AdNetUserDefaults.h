#pragma once
#include <optional>
#include <string>

// The ad client's user defaults: a typed key-value file
// ("AdNet.defaults") in the shared profile's save folder, read at each
// question and written whole at each change, so settings persist across
// launches.
namespace AdNetUserDefaults {

std::string Path();
std::optional<float> FloatForKey(const std::string& key);
// false when the file could not be written (the value is then lost).
bool SetFloat(const std::string& key, float value);

} // namespace AdNetUserDefaults
