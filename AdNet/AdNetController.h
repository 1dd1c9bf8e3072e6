#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AdNetAd.h"
#include "UIGeometry.h"

class AdNetDelegateWrapper;
class AdNetSingleAdView;
class AdNetView;
class UIView;
class ZQXAdDelegate;
class ZQXAdView;

// The search screen a search ad opens (AdNetSearchViewController unless a
// test sets another maker; null restores it).
class AdNetSearchScreen {
public:
    virtual ~AdNetSearchScreen() = default;
    virtual void SetSearchBarHeight(double height) = 0;
    virtual void SetTileImage(const std::optional<AdNetImage>& image) = 0;
    virtual void SetSuggestionUrl(const std::optional<std::string>& url) = 0;
    virtual void SetPlaceholderText(const std::string& text) = 0;
    virtual void SetWebpageURL(const std::string& url) = 0;
    virtual void PresentFromView(AdNetView* view, AdNetAd* ad, AdNetDelegateWrapper* wrapper) = 0;
    virtual void RelinquishScreen() = 0;

    typedef std::shared_ptr<AdNetSearchScreen> (*Maker)();
    static void SetMaker(Maker maker);
    static Maker GetMaker();
};

// Runs one ad view: the first ad, replacements on demand or when the
// server asks (at most one every 12 s unless the server set the pace),
// the swap of the old ad's view for the new one, the view hidden while it
// is too small for its ad, and clicks. Main thread only; the ads' reports
// from other threads are moved there.
class AdNetController final : public AdNetAdDelegate, public std::enable_shared_from_this<AdNetController> {
public:
    static constexpr double kMinRefreshSeconds = 12.0;
    static constexpr double kSwapSeconds = 0.7;

    static std::shared_ptr<AdNetController> Create(ZQXAdDelegate* delegate, AdNetView* view);
    ~AdNetController();
    AdNetController(const AdNetController&) = delete;
    AdNetController& operator=(const AdNetController&) = delete;

    void SetFormat(int format) { iFormat = format; }
    int Format() const { return iFormat; }
    void StartFirstAdRequest();
    void RequestFreshAd();
    bool HasServerSuppliedRefreshRate() const;
    void SetupRefresh();
    void CancelRefreshes();
    void AcceptRequests();
    void IgnoreRequests();
    bool AcceptingRequests() const { return iAccepting; }
    double RefreshInterval() const { return fRefreshInterval; }

    // AdNetAdDelegate.
    void AdDidLoad(AdNetAd* ad) override;
    void AdDidFailToLoad(AdNetAd* ad) override;
    void ClickDidSucceed(AdNetAd* ad, const SNValue& response) override;
    void ClickDidFail(AdNetAd* ad) override;

    void Click(AdNetSingleAdView* view, const SNValue* data = nullptr);
    // A search ad's search: a new search screen over the container.
    void DisplaySearchWithAd(AdNetAd* ad, const std::string& placeholder, const std::string& webpageURL);
    void RestoreAdAfterClickAnimationIfPossibleForAd(AdNetAd* ad);
    void CheckNewBounds(const CGRect& rect);
    void CenterSubview();
    CGSize AdSize() const;

    AdNetAd* CurrentlyDisplayedAd() const { return lpCurrent.get(); }
    AdNetAd* LoadingAd() const { return lpLoading.get(); }
    // Replaced ads whose click or search is still going on.
    size_t RetiredCount() const { return iRetired.size(); }
    AdNetDelegateWrapper* PubDelegate() const { return lpWrapper.get(); }
    ZQXAdDelegate* Delegate() const;
    void SetDelegate(ZQXAdDelegate* delegate);
    // Forgets the container (it goes away); the wrapper's ad view too.
    void SetView(AdNetView* view);
    AdNetView* View() const { return lpView; }
    void SetAdViewHandle(ZQXAdView* handle);

private:
    AdNetController(ZQXAdDelegate* delegate, AdNetView* view);
    std::shared_ptr<AdNetAd> NewAdWithInitiatedAdRequest();
    std::shared_ptr<AdNetSingleAdView> NewSingleAdViewWithAd(const std::shared_ptr<AdNetAd>& ad);
    // Runs fn on the main thread now, or later when called elsewhere.
    bool OnMain(void (AdNetController::*fn)(AdNetAd*), AdNetAd* ad);
    void NewAdAnimationDidStop(const std::shared_ptr<UIView>& oldView);
    // The ad a replacement takes the place of: it lets go of the
    // controller at once, unless its click is still to be answered or its
    // search screen is up; then it stays retired until the click ends.
    void Retire(const std::shared_ptr<AdNetAd>& ad);
    void DropRetired(AdNetAd* ad);
    static void Unlink(AdNetAd* ad);

    AdNetView* lpView;
    std::unique_ptr<AdNetDelegateWrapper> lpWrapper;
    std::shared_ptr<AdNetAd> lpCurrent;
    std::shared_ptr<AdNetAd> lpLoading;
    bool iAccepting = true;
    std::shared_ptr<AdNetSearchScreen> lpSearch;
    std::weak_ptr<AdNetAd> lpSearchAd; // the ad lpSearch searches for
    std::vector<std::shared_ptr<AdNetAd>> iRetired;
    std::optional<int64_t> iLastRequestMs;
    double fRefreshInterval = 0;
    int iFormat = AdNetAd::kBanner;
};
