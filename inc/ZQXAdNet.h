#pragma once
#include "ZQXString.h"

class ZQXAdView;

// What an ad banner asks of and reports to its owner (the root view).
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

protected:
    ~ZQXAdDelegate() = default;
};

// A banner advertisement view, requested for a delegate.
class ZQXAdView {
public:
    virtual ~ZQXAdView() = default;
    // Asks for a new ad; the answer comes through the refreshed-ad callbacks.
    virtual void RequestFreshAd() = 0;
};
