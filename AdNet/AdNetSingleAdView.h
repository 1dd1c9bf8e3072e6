#pragma once
#include <memory>

#include "UIView.h"

class AdNetAd;
class AdNetController;

// The base of every view that shows one ad inside the ad view: it knows
// its ad and the controller its clicks go to. The click feedback and the
// banners themselves belong to the banner views, which are not built yet:
// this base only turns touches off during a click and on again after it.
class AdNetSingleAdView : public UIView {
public:
    explicit AdNetSingleAdView(const CGRect& frame);

    AdNetAd* Ad() const { return lpAd.get(); }
    void SetAd(const std::shared_ptr<AdNetAd>& ad) { lpAd = ad; }
    AdNetController* Controller() const { return lpController; }
    void SetController(AdNetController* controller) { lpController = controller; }

    virtual void AnimateForClick();
    virtual void RestoreAdAfterClickAnimation();

    // A release inside the view clicks the ad.
    void TouchesBegan(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;

private:
    std::shared_ptr<AdNetAd> lpAd;
    AdNetController* lpController = nullptr;
    bool iTouched = false;
};

// The stand-in for the text, image and search banners until those are
// built: it fills its frame with the host's banner background colour.
class AdNetPlaceholderAdView : public AdNetSingleAdView {
public:
    using AdNetSingleAdView::AdNetSingleAdView;
};
