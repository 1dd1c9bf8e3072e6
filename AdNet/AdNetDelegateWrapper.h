#pragma once
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SNValue.h"
#include "UIView.h"
#include "ZQXAdNet.h"

// The older names of the host's delegate questions, which a host written
// against them may still answer: each is used, with a line in the log,
// when the current name is not answered. A delegate that derives from this
// class answers the current names of the methods it overrides here only
// through the older ones (its ZQXAdDelegate answers of the same meaning
// count as unanswered). Each answers nothing (or false) unless overridden.
class AdNetOldDelegate {
public:
    virtual std::optional<std::string> PublisherId() { return std::nullopt; }
    virtual std::optional<void*> CurrentViewController() { return std::nullopt; }
    virtual std::optional<uint32_t> AdBackgroundColor() { return std::nullopt; }
    virtual std::optional<uint32_t> PrimaryTextColor() { return std::nullopt; }
    virtual std::optional<uint32_t> SecondaryTextColor() { return std::nullopt; }
    virtual std::optional<std::string> TestAdAction() { return std::nullopt; }
    // The modal and leave notices under their older names: true when the
    // delegate took them.
    virtual bool WillPresentFullScreenModal() { return false; }
    virtual bool DidPresentFullScreenModal() { return false; }
    virtual bool WillDismissFullScreenModal() { return false; }
    virtual bool DidDismissFullScreenModal() { return false; }
    virtual bool ApplicationWillTerminate() { return false; }
    // Retired: answering them only earns a line in the log.
    virtual bool AnswersMayAskForLocation() { return false; }
    virtual bool AnswersLocation() { return false; }

protected:
    ~AdNetOldDelegate() = default;
};

// Stands between the ad client and the host's delegate: the required and
// optional questions with their defaults, the older names with their log
// lines, results and modal notices delivered on the main thread, and the
// host's targeting answers as request parameters. The delegate and the ad
// view are not owned; a null delegate silences every callback.
class AdNetFlexAd;

class AdNetDelegateWrapper {
public:
    static const char* const kDefaultEndpointPath; // "/ad_source.php"

    AdNetDelegateWrapper(ZQXAdDelegate* delegate, ZQXAdView* adView);
    AdNetDelegateWrapper(const AdNetDelegateWrapper&) = delete;
    AdNetDelegateWrapper& operator=(const AdNetDelegateWrapper&) = delete;

    ZQXAdDelegate* Delegate() const { return lpDelegate; }
    void SetDelegate(ZQXAdDelegate* delegate) { lpDelegate = delegate; }
    ZQXAdView* AdView() const { return lpAdView; }
    void SetAdView(ZQXAdView* view) { lpAdView = view; }
    // The rich ad on show, which hears the modal notices first.
    void SetFlexAdSource(std::function<AdNetFlexAd*()> source) { iFlexAdSource = std::move(source); }

    std::string PublisherId();
    // Null below system 3.0, or when the delegate gives none.
    void* CurrentViewController();

    void DidReceiveAd();
    void DidFailToReceiveAd();
    void DidReceiveRefreshedAd();
    void DidFailToReceiveRefreshedAd();
    void WillPresentFullScreenModal();
    void DidPresentFullScreenModal();
    void WillDismissFullScreenModal();
    void DidDismissFullScreenModal();
    void ApplicationWillTerminate();

    UIColor AdBackgroundColor();
    UIColor PrimaryTextColor();
    UIColor SecondaryTextColor();
    std::optional<std::string> TestAdAction();
    std::optional<std::vector<std::string>> TestDevices();
    std::optional<std::string> SearchString();
    std::optional<std::string> Keywords();
    std::optional<std::string> Gender();
    std::optional<std::string> AreaCode();
    std::optional<std::string> PostalCode();
    std::optional<std::string> DateOfBirthString();       // "yyyyMMdd"
    std::optional<std::string> LocationTimestampString(); // seconds since 1970, "%f"
    std::optional<std::string> LocationString();          // "%f,%f"
    // "d[coord]", "d[coord_timestamp]", "d[pc]", "d[ac]", "d[gender]",
    // "d[dob]", each only when known.
    SNValue UserDemographicInfo();
    std::string AdserverEndpoint();

    // Numeric comparison of dotted version texts: <0, 0 or >0.
    static int CompareVersions(const std::string& a, const std::string& b);

private:
    AdNetOldDelegate* Old() const;
    // Runs call on the main thread (waiting for it there), keeping the
    // delegate question silent when the delegate has gone.
    void Result(void (ZQXAdDelegate::*result)(ZQXAdView*));
    void Notice(const char* name, bool (AdNetOldDelegate::*old)(), void (ZQXAdDelegate::*current)(ZQXAdView*),
                void (AdNetFlexAd::*flex)());
    UIColor Colour(const char* name, std::optional<uint32_t> (ZQXAdDelegate::*current)(ZQXAdView*),
                   std::optional<uint32_t> (AdNetOldDelegate::*old)(), UIColor fallback);

    ZQXAdDelegate* lpDelegate;
    ZQXAdView* lpAdView;
    std::function<AdNetFlexAd*()> iFlexAdSource;
};
