/*
 * Fills one process-wide record from the environment and the platform on first use, then answers
 * questions about the device identifier and the audio route from it.
 */
#include "AdNetProfile.h"

#include <cstdlib>
#include <mutex>

#include "PlatformInfo.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

AdNetProfile& AdNetProfile::Shared() {
    static AdNetProfile profile = FromEnvironment();
    return profile;
}

AdNetProfile AdNetProfile::FromEnvironment() {
    AdNetProfile p;
    p.machine = PlatformInfo::Machine();
    std::string locale = Env("LC_ALL");
    if (locale.empty()) locale = Env("LC_MESSAGES");
    if (locale.empty()) locale = Env("LANG");
    // Drops the encoding and modifier, so "de_DE.UTF-8" becomes "de_DE" and the language pushed
    // below is "de".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") locale = "en_US";
    p.locale = locale;
    p.languages.push_back(locale.substr(0, locale.find('_')));
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty() && !Env("HOME").empty()) cache = Env("HOME") + "/.cache";
    if (!cache.empty()) p.cachesFolder = cache + "/zqx";
    p.saveFolder = PlatformInfo::DefaultDataHome("zqx");
    return p;
}

// "none" is tested first so that it is never handed out as an identifier. Otherwise the first call
// stores the identifier in the record; without a save folder it stays empty.
std::string AdNetProfile::DeviceIdentifier() {
    if (deviceIdentifier == "none") return "";
    if (deviceIdentifier.empty() && !saveFolder.empty())
        deviceIdentifier = PlatformInfo::InstallId(saveFolder + "/.adnet-device-id");
    return deviceIdentifier;
}

int AdNetProfile::AudioRouteCode() const {
    if (!audioRoute) return 0;
    if (audioRoute->empty()) return 2;
    if (*audioRoute == "Headphone" || *audioRoute == "Headset") return 1;
    if (*audioRoute == "Speaker") return 0;
    return 4;
}
