#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZQXString.h"

class ZQXAdView;

// What an ad banner asks of and reports to its owner (the root view).
// The optional questions answer nothing (std::nullopt) unless the owner
// overrides them; the ad client then uses its defaults.
class ZQXAdDelegate {
public:
    virtual ZQXString PublisherIdForAd(ZQXAdView* ad) = 0;
    // The platform view the ad presents its full-screen pages over.
    virtual void* CurrentViewControllerForAd(ZQXAdView* ad) = 0;
    virtual void DidReceiveAd(ZQXAdView* ad) = 0;
    virtual void DidFailToReceiveAd(ZQXAdView* ad) = 0;
    virtual void DidReceiveRefreshedAd(ZQXAdView* ad) = 0;
    virtual void DidFailToReceiveRefreshedAd(ZQXAdView* ad) = 0;
    virtual void WillPresentFullScreenModalFromAd(ZQXAdView* ad) = 0;
    virtual void DidPresentFullScreenModalFromAd(ZQXAdView* ad) = 0;
    virtual void WillDismissFullScreenModalFromAd(ZQXAdView* ad) = 0;
    virtual void DidDismissFullScreenModalFromAd(ZQXAdView* ad) = 0;
    virtual void ApplicationWillTerminateFromAd(ZQXAdView* ad) = 0;

    // Colours of the text banner (0xAARRGGBB).
    virtual std::optional<uint32_t> AdBackgroundColorForAd(ZQXAdView*) { return std::nullopt; }
    virtual std::optional<uint32_t> PrimaryTextColorForAd(ZQXAdView*) { return std::nullopt; }
    virtual std::optional<uint32_t> SecondaryTextColorForAd(ZQXAdView*) { return std::nullopt; }
    // Test mode: the device identifiers that get test ads, and the click
    // action to test.
    virtual std::optional<std::vector<std::string>> TestDevices() { return std::nullopt; }
    virtual std::optional<std::string> TestAdActionForAd(ZQXAdView*) { return std::nullopt; }
    // Targeting.
    virtual std::optional<std::string> SearchString() { return std::nullopt; }
    virtual std::optional<std::string> Keywords() { return std::nullopt; }
    virtual std::optional<std::string> Gender() { return std::nullopt; }
    virtual std::optional<int64_t> DateOfBirth() { return std::nullopt; } // ms since 1970
    virtual std::optional<std::string> PostalCode() { return std::nullopt; }
    virtual std::optional<std::string> AreaCode() { return std::nullopt; }
    virtual std::optional<double> LocationLatitude() { return std::nullopt; }
    virtual std::optional<double> LocationLongitude() { return std::nullopt; }
    virtual std::optional<int64_t> LocationTimestamp() { return std::nullopt; } // ms since 1970
    // Another ad server's request URL.
    virtual std::optional<std::string> AdserverEndpoint() { return std::nullopt; }

protected:
    ~ZQXAdDelegate() = default;
};

// A banner advertisement view, requested for a delegate.
class ZQXAdView {
public:
    virtual ~ZQXAdView() = default;
    // Asks for a new ad; the answer comes through the refreshed-ad callbacks.
    virtual void RequestFreshAd() = 0;
    // Where the owner places the banner, in screen points.
    virtual void PlaceAt(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    // A touch on the banner, in its own points: phase 0 down, 1 move, 2 up.
    // True when the banner took it.
    virtual bool Touch(int /*phase*/, double /*x*/, double /*y*/) { return false; }
    // The banner's picture as it shows now: width x height RGBA pixels,
    // premultiplied by their alpha (what the ad leaves bare is transparent),
    // top row first, one pixel a point. False, nothing drawn, while no ready
    // ad shows.
    virtual bool DrawPicture(std::vector<uint8_t>& /*rgba*/, int& /*width*/, int& /*height*/) { return false; }
};
