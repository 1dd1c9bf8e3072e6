#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "AdNetFlexAd.h"
#include "AdNetImageCache.h"
#include "SNValue.h"
#include "UIGeometry.h"

class AdNetAd;
class AdNetDelegateWrapper;
class AdNetOpener;
class AdNetURLDownload;

// What an ad reports to the controller that asked for it.
class AdNetAdDelegate {
public:
    virtual void AdDidLoad(AdNetAd* ad) = 0;
    virtual void AdDidFailToLoad(AdNetAd* ad) = 0;
    virtual void ClickDidSucceed(AdNetAd* ad, const SNValue& response) = 0;
    virtual void ClickDidFail(AdNetAd* ad) = 0;

protected:
    ~AdNetAdDelegate() = default;
};

// One advertisement from the moment the controller asks for it until it is
// shown, clicked or dropped: the request (a check of the host's view
// controller, the browser icons fetched into the image cache, the GET to
// the ad server with every query key), the answer, its images, the click
// and the short-click record. Made and held by the controller on the main
// thread; downloads may report on their own threads and are serialised by
// the ad's lock.
class AdNetAd final : public std::enable_shared_from_this<AdNetAd>, private AdNetFlexAdDelegate {
public:
    enum Format { kBanner = 0, kFullScreen = 1, kOtherSize = 2 };
    enum Medium { kText = 0, kImage = 1, kSearch = 2, kFullScreenPage = 3, kFullScreenMovie = 4 };
    enum State {
        kNew = 0, kCheckingViewController = 1, kLoadingBrowserIcons = 2, kReadyToAsk = 3, kWaitingForServer = 4,
        kLoadingImages = 5, kBuildingFlexAd = 6, kLoaded = 7, kFailed = 8, kClicked = 9,
    };
    static const char* const kSDKVersion;       // "72266420-sDHX-7213rd189vkmyz12"
    static const char* const kTimeoutDefault;   // "AM_INT_TO"
    static const char* const kShortClickFile;   // "adnet_sc"

    static std::shared_ptr<AdNetAd> Create(int format);
    ~AdNetAd();
    AdNetAd(const AdNetAd&) = delete;
    AdNetAd& operator=(const AdNetAd&) = delete;

    AdNetDelegateWrapper* Delegate() const { return lpWrapper; }
    void SetDelegate(AdNetDelegateWrapper* wrapper);
    AdNetAdDelegate* AdDelegate() const { return lpAdDelegate; }
    void SetAdDelegate(AdNetAdDelegate* delegate);
    CGSize Size() const;
    void SetSize(const CGSize& size);
    int Event() const { return iEvent; }
    void SetEvent(int event) { iEvent = event; }

    // Starts the request (only from state 0).
    void Request();
    SNValue BuildParams() { return BuildParamsWithLastClickInfo(false); }
    SNValue BuildParamsWithLastClickInfo(bool lastClick);
    void CancelInterstitialTimeout();
    // Fires the accounting and tracking pixels, once.
    void LoadAccountingPixel();

    // The answer (main thread; another thread's call moves there).
    void LoadAdWithData(const std::string& data);
    void Click() { ClickWithData(nullptr); }
    // data: click details sent as JSON with the click, or null.
    void ClickWithData(const SNValue* data);
    // The engagement time the landing page reports when it gives the screen
    // back, added to the short-click record.
    static void SetEngagementInterval(double seconds);
    // Adds "pub_data[sc]" from the short-click record (then deleted).
    static void AddShortClickDataToDictionary(SNValue& dict);

    int GetState() const;
    bool ReadyForDisplay() const;
    bool NeedsToFinishLoading() const;
    int GetFormat() const { return iFormat; }
    int GetMedium() const { return iMedium; }
    double NextRefresh() const;
    bool HasTimedOut() const { return iTimedOut; }
    double TimeoutInterval() const { return fTimeout; }
    bool OpenerIsSet() const { return iOpenerIsSet; }
    const std::shared_ptr<AdNetOpener>& Opener() const { return lpOpener; }
    // The rich ad an answer with markup built (state 6 until it loads).
    AdNetFlexAd* FlexAd() const { return lpFlexAd.get(); }
    const SNValue& AdData() const { return iAdData; }
    const std::optional<std::string>& Text() const { return iText; }
    int Action() const { return iAction; }
    const std::optional<std::string>& ActionImageName() const { return iActionImageName; }
    const std::optional<std::string>& JsonpUrl() const { return iJsonpUrl; }
    const std::optional<std::string>& UserString() const { return iUserString; }
    const std::optional<AdNetImage>& UserImage() const { return iUserImage; }
    const std::optional<AdNetImage>& ActionImage() const { return iActionImage; }
    const std::optional<std::string>& SuggestionUrl() const { return iSuggestionUrl; }
    const std::optional<std::string>& SearchPlaceholder() const { return iSearchPlaceholder; }
    const std::optional<std::string>& SearchHelpURL() const { return iSearchHelpURL; }
    const std::optional<std::string>& AccountingPixelUrl() const { return iAccountingPixelUrl; }
    const std::optional<std::string>& TrackingPixelUrl() const { return iTrackingPixelUrl; }
    const std::optional<std::string>& BannerURL() const { return iBannerURL; }
    size_t ActiveDownloads() const;

    // Process-wide: the parameter sets built so far.
    static int NumberOfAdRequests() { return sRequests; }

    void DownloadDidSucceed(AdNetURLDownload* download);
    void DownloadDidFail(AdNetURLDownload* download);

private:
    // A download's answer, with its picture decoded (read) for the states
    // that wait for pictures.
    void Answered(AdNetURLDownload* download, ZQXPictureRead* read);
    void CachedIconRead(std::optional<AdNetImage> image);
    explicit AdNetAd(int format);
    void CheckViewController();
    void FinishCheckViewController();
    void InitTimeoutInterval();
    void SetTimeoutIntervalDefault(double seconds);
    void TimeoutAd();
    void LoadBrowserIcons();
    void BrowserIconsDidFinishLoading();
    void RequestAdFromServer();
    void AddDownload(const std::string& url, bool background, const std::string& identifier,
                     const std::optional<std::string>& body, const std::string& contentType);
    // Takes the download out of the set; whether it was there.
    bool Forget(AdNetURLDownload* download, std::shared_ptr<AdNetURLDownload>* out = nullptr);
    void RequestDidSucceed();
    // Fails the ad once; the first failure's reason is logged (none: the
    // caller logged it).
    void RequestDidFail(const std::string& reason);
    void PerformClickWithData(const std::string& data);
    void ClickDidSucceedWithResponse(const SNValue& response);
    void ClickDidFail(const std::string& reason);
    // What a download of this ad was for, and where it went (no query), for
    // a log line.
    static std::string DownloadName(const AdNetURLDownload& download, int state);
    void SaveClick();
    void BuildFlexAd(const SNValue& markup);
    void FlexAdDidLoad(AdNetFlexAd* flexAd) override;
    void FlexAdDidFailLoad(AdNetFlexAd* flexAd, const SNError* error) override;

    mutable std::recursive_mutex iLock;
    bool iDying = false;
    AdNetDelegateWrapper* lpWrapper = nullptr;
    std::atomic<AdNetAdDelegate*> lpAdDelegate{nullptr};
    int iState = kNew;
    std::set<std::shared_ptr<AdNetURLDownload>> iDownloads;
    bool iClicked = false;
    std::optional<SNValue> iClickData;
    bool iAccountingPixelLoaded = false;
    std::optional<std::string> iAccountingPixelUrl;
    std::optional<std::string> iTrackingPixelUrl;
    int iFormat;
    int iMedium = kText;
    CGSize iSize;
    int iEvent = 4;
    double fTimeout = 0;
    std::atomic<bool> iTimedOut{false};
    double fNextRefresh = -1.0;
    SNValue iAdData;
    std::optional<std::string> iText;
    int iAction = 0;
    std::optional<std::string> iActionImageName;
    std::optional<std::string> iJsonpUrl;
    std::optional<std::string> iUserString;
    std::optional<AdNetImage> iUserImage;
    std::optional<AdNetImage> iActionImage;
    std::shared_ptr<ZQXPictureRead> lpActionRead; // the cached action icon, decoding
    std::optional<std::string> iSuggestionUrl, iSearchPlaceholder, iSearchHelpURL;
    std::optional<std::string> iBannerURL;
    std::shared_ptr<AdNetOpener> lpOpener;
    bool iOpenerIsSet = false;
    std::shared_ptr<AdNetFlexAd> lpFlexAd;

    static std::atomic<int> sRequests;
    static std::mutex sFirstRequestLock;
    static std::optional<int64_t> sFirstRequestMs;
};
