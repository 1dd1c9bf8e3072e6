/*
 * Copies the host bundle's names out of the shared profile, turning empty strings into absent
 * values.
 */
#include "AdNetAppData.h"

#include "AdNetProfile.h"

namespace {

std::optional<std::string> Given(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

const AdNetAppData& AdNetAppData::SharedAppData() {
    // Built on the first call, so later profile changes do not show here.
    static const AdNetAppData data;
    return data;
}

AdNetAppData::AdNetAppData() {
    const AdNetProfile& p = AdNetProfile::Shared();
    iDisplayName = Given(p.bundleDisplayName);
    iName = Given(p.bundleName);
    iIdentifier = Given(p.bundleIdentifier);
}
