/*
 * Keeps floats as text in the defaults file under the save folder. Both functions open the file
 * anew and give up early when the profile has no save folder yet.
 */
#include "AdNetUserDefaults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "AdNetProfile.h"
#include "SNDefaults.h"

namespace AdNetUserDefaults {

std::string Path() {
    return AdNetProfile::Shared().saveFolder + "/AdNet.defaults";
}

std::optional<float> FloatForKey(const std::string& key) {
    if (AdNetProfile::Shared().saveFolder.empty()) return std::nullopt;
    std::string text;
    if (!SNDefaults(Path()).GetString(key, text) || text.empty() || text.size() > 40) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "1.5x" stops at the x and reads as absent, as do "inf" and
    // "nan".
    if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool SetFloat(const std::string& key, float value) {
    if (AdNetProfile::Shared().saveFolder.empty()) return false;
    SNDefaults defaults(Path());
    char text[40];
    // Nine significant digits are enough to read the same float back.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    defaults.SetString(key, text);
    return defaults.Synchronize() == 0;
}

} // namespace AdNetUserDefaults
