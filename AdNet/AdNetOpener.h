#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SNValue.h"
#include "UIGeometry.h"

class AdNetAnalyticsData;
class AdNetDelegateWrapper;
class AdNetModalViewController;
class AdNetOpener;
class AdNetWebViewController;
class AdNetURLDownload;
class ZQXPictureRead;
struct AdNetImage;
class AdNetView;
class UIImage;

// The landing pages a click opens: the in-application browser, the
// full-screen page, the canvas page, the click-to-call alert and the video
// player. The default set shows them (AdNetLandingPages.cpp). Tests may
// put a set of their own in its place.
class AdNetLandingPages {
public:
    virtual ~AdNetLandingPages() = default;
    virtual void DisplayBrowser(AdNetOpener& opener);
    virtual void CreateFullScreenBrowser(AdNetOpener& opener);
    virtual void DisplayFullScreenBrowser(AdNetOpener& opener);
    virtual void DisplayCanvas(AdNetOpener& opener);
    virtual void Call(AdNetOpener& opener);
    virtual void LoadVideoPlayer(AdNetOpener& opener);
    virtual void DisplayVideoPlayer(AdNetOpener& opener);

    // The set every opener uses; null restores the default.
    static AdNetLandingPages* Current();
    static void SetCurrent(AdNetLandingPages* pages);
};

// What a click on an ad does: built from a dictionary of the ad server's
// answer, it knows the action, the target URLs, the accounting URLs hit on
// the first open, and how the landing page is shown; store and other
// application URLs leave the application through the UI kit's URL opener
// (its allow-list applies). Openers live on the main thread; each download
// of an opener keeps it alive until the download is answered.
class AdNetOpener : public std::enable_shared_from_this<AdNetOpener> {
public:
    enum Action {
        kNone = 0, kURL = 1, kScreen = 2, kCanvas = 3, kCall = 4, kContact = 5, kApp = 6, kITunes = 7,
        kMap = 9, kVideo = 10, kMovie = 11, kAudio = 12,
    };
    // Hosts whose links open the store (the affiliate network's host is a
    // setting of the profile).
    static const char* const kStoreHosts[4];

    static std::shared_ptr<AdNetOpener> Create();
    // Null when the dictionary names no known action or no target URL.
    static std::shared_ptr<AdNetOpener> CreateWithDictionary(const SNValue& dict, AdNetDelegateWrapper* wrapper);
    static std::shared_ptr<AdNetOpener> CreateWithJSON(const std::string& json, AdNetDelegateWrapper* wrapper);
    ~AdNetOpener();
    AdNetOpener(const AdNetOpener&) = delete;
    AdNetOpener& operator=(const AdNetOpener&) = delete;

    static int ActionFromString(const std::string& name);
    // Reads the keys of dict; false when the action is unknown or no "u" or
    // "ua" key is there.
    bool PopulateWithDictionary(const SNValue& dict, AdNetDelegateWrapper* wrapper);
    bool PopulateWithJSON(const std::string& json, AdNetDelegateWrapper* wrapper);

    // Hits the accounting URLs (the first time only), then acts.
    void Open();

    void SetURL(const std::string& url) { iURLs.assign(1, url); }
    std::optional<std::string> GetFirstUrl() const;
    const std::vector<std::string>& URLArray() const { return iURLs; }
    AdNetDelegateWrapper* PublisherDelegate() const { return lpWrapper; }
    // Also the wrapper of every page made so far.
    void SetPublisherDelegate(AdNetDelegateWrapper* wrapper);
    void SetOpenAnimation(int animation, AdNetView* fromAd) {
        iAnimation = animation;
        lpAnimationFromAdView = fromAd;
    }
    int Animation() const { return iAnimation; }
    AdNetView* AnimationFromAdView() const { return lpAnimationFromAdView; }

    // The web views' bridge and the click-to-call alert.
    void LaunchNewApplication(const std::string& url, AdNetDelegateWrapper* wrapper);
    void DisplayBrowser(const std::string& url, AdNetDelegateWrapper* wrapper);
    // Plays url in the video player: no controls by default, landscape.
    void DisplayMovie(const std::string& url, AdNetDelegateWrapper* wrapper);

    // A "movie" click: fetches the video's pictures ("$": name to {"u":
    // URL, "c": kept in the image cache, "s": stretchable}) unless cached,
    // then shows the video page on the main thread; a failed picture
    // counts as fetched.
    void LoadVideoPlayer();
    void AddImageDownload(const std::optional<std::string>& url, const std::string& name, bool cache, bool stretch);
    const std::map<std::string, std::shared_ptr<UIImage>>& Assets() const { return iAssets; }

    // The landing pages this opener made, kept while it lives; the prepared
    // full-screen page.
    void AddController(const std::shared_ptr<AdNetModalViewController>& controller);
    const std::vector<std::shared_ptr<AdNetModalViewController>>& Controllers() const { return iControllers; }
    const std::shared_ptr<AdNetWebViewController>& WebViewController() const { return lpWebViewController; }
    void SetWebViewController(const std::shared_ptr<AdNetWebViewController>& page) { lpWebViewController = page; }

    // Fire-and-forget hits of an accounting URL (nothing for an absent one),
    // each by a fresh opener, ignoring caches.
    static void FireAccountingURL(const std::optional<std::string>& url);
    static void FireAccountingURL(const std::optional<std::string>& url, const std::optional<std::string>& postBody,
                                  const std::string& contentType);
    static bool IsITunesURL(const std::string& url);
    static bool ITunesURLMightHaveRedirects(const std::string& url);
    // Whether text is a URL as the platform's URL parser accepts it.
    static bool IsURLString(const std::string& text);
    std::string Description() const;

    int GetAction() const { return iAction; }
    void SetAction(int action) { iAction = action; }
    const SNValue& OpenParameters() const { return iParameters; }
    const std::optional<std::string>& AccountingURL() const { return iAccountingURL; }
    void SetAccountingURL(const std::optional<std::string>& url) { iAccountingURL = url; }
    const std::optional<std::string>& AccountingURLPostBody() const { return iAccountingBody; }
    void SetAccountingURLPostBody(const std::optional<std::string>& body) { iAccountingBody = body; }
    const std::optional<std::string>& ThirdPartyTrackingURL() const { return iTrackingURL; }
    void SetThirdPartyTrackingURL(const std::optional<std::string>& url) { iTrackingURL = url; }
    const std::optional<std::string>& AcquisitionURL() const { return iAcquisitionURL; }
    void SetAcquisitionURL(const std::optional<std::string>& url) { iAcquisitionURL = url; }
    const SNValue& ContactInfo() const { return iContact; }
    void SetContactInfo(const SNValue& contact) { iContact = contact; }
    const std::optional<std::string>& Title() const { return iTitle; }
    void SetTitle(const std::optional<std::string>& title) { iTitle = title; }
    int AllowedOrientations() const { return iAllowedOrientations; }
    void SetAllowedOrientations(int value) { iAllowedOrientations = value; }
    bool Prompt() const { return iPrompt; }
    bool TransparentBackground() const { return iTransparent; }
    int MovieControls() const { return iMovieControls; }
    void SetMovieControls(int value) { iMovieControls = value; }
    int MovieScalingMode() const { return iMovieScalingMode; }
    void SetMovieScalingMode(int value) { iMovieScalingMode = value; }
    int ModalPresentationStyle() const { return iModalPresentationStyle; }
    CGSize FormSheetModalSize() const { return iFormSheetSize; }
    CGSize ContentSize() const { return iContentSize; }
    CGPoint CloseButtonOrigin() const { return iCloseButtonOrigin; }
    AdNetAnalyticsData* Analytics() const { return lpAnalytics.get(); }
    const std::shared_ptr<AdNetAnalyticsData>& SharedAnalytics() const { return lpAnalytics; }
    bool LoadingAssets() const { return iLoadingAssets; }
    size_t ActiveDownloads() const { return iDownloads.size(); }

    // Shared by every opener: downloads started and not yet handled, and
    // the URLs waiting to be handed to another application.
    static int ActiveDownloadCount() { return sActiveDownloadCount; }
    static bool ApplicationURLsWaiting();

    void DownloadDidSucceed(AdNetURLDownload* download);
    void DownloadDidFail(AdNetURLDownload* download);

private:
    AdNetOpener() = default;
    void CallWithBestGuessForWhetherToPrompt();
    void LaunchStoreOrApplication();
    void LaunchStore();
    void LaunchApplication();
    void OpenNewApplicationIfSupposedTo();
    void AddDownload(const std::string& url, const std::string& identifier,
                     const std::optional<std::string>& body, const std::string& contentType, unsigned cachePolicy,
                     const SNValue& userInfo = SNValue());
    // A video picture arrived (or failed: no picture).
    void AssetDownloaded(AdNetURLDownload* download);
    void AssetRead(const std::string& name, const SNValue& info, ZQXPictureRead& read);
    void AddAssetDownload(const std::string& url, const std::string& name, bool cache, bool stretch);
    void CachedAssetRead(const std::string& url, const std::string& name, bool stretch,
                         const std::optional<AdNetImage>& picture);
    void AssetsMaybeDone(); // the last picture in shows the page

    AdNetDelegateWrapper* lpWrapper = nullptr;
    // Not held: a download in flight is held by its transfer and holds this
    // opener until it is answered.
    std::vector<std::weak_ptr<AdNetURLDownload>> iDownloads;
    bool iLoadingAssets = false;
    int iAssetsDecoding = 0; // pictures downloaded or cached, not yet decoded
    std::map<std::string, std::shared_ptr<UIImage>> iAssets;
    SNValue iParameters;
    int iAction = kNone;
    std::vector<std::string> iURLs;
    int iAnimation = 2;
    AdNetView* lpAnimationFromAdView = nullptr;
    std::optional<std::string> iAccountingURL;
    std::optional<std::string> iAccountingBody;
    std::optional<std::string> iTrackingURL;
    std::shared_ptr<AdNetAnalyticsData> lpAnalytics;
    int iAllowedOrientations = 2;
    bool iPrompt = false;
    std::optional<std::string> iAcquisitionURL;
    SNValue iContact;
    bool iTransparent = false;
    std::optional<std::string> iTitle;
    int iMovieControls = 2;
    int iMovieScalingMode = 1;
    int iModalPresentationStyle = 0;
    CGSize iFormSheetSize;
    CGSize iContentSize;
    CGPoint iCloseButtonOrigin;
    std::vector<std::shared_ptr<AdNetModalViewController>> iControllers;
    std::shared_ptr<AdNetWebViewController> lpWebViewController;

    static std::atomic<int> sActiveDownloadCount;
    static std::mutex sWaitingLock;
    static std::optional<std::vector<std::string>> sWaitingURLs;
};
