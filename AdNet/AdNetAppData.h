#pragma once
#include <optional>
#include <string>

// The host application's bundle names, which ad requests carry: read once
// from the shared profile; a name the bundle does not give is absent.
class AdNetAppData {
public:
    static const AdNetAppData& SharedAppData();

    const std::optional<std::string>& BundleDisplayName() const { return iDisplayName; }
    const std::optional<std::string>& BundleName() const { return iName; }
    const std::optional<std::string>& BundleIdentifier() const { return iIdentifier; }

private:
    AdNetAppData();
    std::optional<std::string> iDisplayName, iName, iIdentifier;
};
