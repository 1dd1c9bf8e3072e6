#pragma once
#include <optional>
#include <string>
#include <vector>

// What the ad client knows of the device, the user and the host
// application: the answers a phone's device, bundle and user-default
// queries would give. One record per process, made from this machine and
// its environment on first use; the host (and a test) changes it before
// the first ad is asked for.
struct AdNetProfile {
    std::string model = "iPhone";
    std::string systemName = "iPhone OS";
    std::string systemVersion = "3.2";
    std::string machine;        // the hardware name (uname)
    bool reportsIdiom = true;   // the device can tell its interface idiom
    int idiom = 0;              // 0 phone, 1 pad
    std::string locale;         // "en_US": from LC_ALL, LC_MESSAGES or LANG
    std::vector<std::string> languages; // preferred first: "en"
    std::string bundleDisplayName, bundleName, bundleIdentifier;
    std::string sdkName;        // the bundle's "DTSDKName"; empty: none
    // The folder the caches live under, and the save folder where the
    // installation's random device identifier is kept.
    std::string cachesFolder;
    std::string saveFolder;
    // The device identifier; empty until DeviceIdentifier() makes or reads
    // it (a test may set it, or set it to "none" for a device without one).
    std::string deviceIdentifier;
    // The ad network's static-asset host and analytics host ("http://name").
    std::string staticHost = "http://static.adnet.invalid";
    std::string analyticsHost = "http://analytics.adnet.invalid";
    // The ad server ("http://name"); requests go to its "/ad_source.php".
    std::string adServer = "http://ads.adnet.invalid";
    // The affiliate network's click host, whose store links are followed to
    // learn where they lead before the store opens.
    std::string affiliateHost = "click.linksynergy.com";
    // The audio session's route ("Speaker", "Headphone", "Headset", ...;
    // empty: no route; none: the session could not be asked).
    std::optional<std::string> audioRoute = std::string("Speaker");
    // The route as the requests and the video page report it: 0 speaker
    // (or unknown), 1 headphones or headset, 2 no route, 4 any other.
    int AudioRouteCode() const;

    static AdNetProfile& Shared();
    static AdNetProfile FromEnvironment();
    // The identifier; "" when the device has none.
    std::string DeviceIdentifier();
};
