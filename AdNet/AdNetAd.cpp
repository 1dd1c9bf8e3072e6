/*
 * Takes an ad from creation to the request sent to the ad server and settles how that request
 * ends. Request() queues the view controller check; the browser icons, the query string and the
 * server download follow in that order. iState records the step reached, and methods test it to
 * drop calls that come late or twice. iLock guards that state and the set of running downloads,
 * and is recursive because steps call each other while holding it. RequestDidSucceed and
 * RequestDidFail set the state before they tell the delegate.
 */
#include "AdNetAd.h"

#include <cstdio>

#include "AdNetAppData.h"
#include "AdNetBrowserController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetLocalizer.h"
#include "AdNetOpener.h"
#include "AdNetProfile.h"
#include "AdNetURLDownload.h"
#include "AdNetUserDefaults.h"
#include "UIApplication.h"
#include "UIRunLoop.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"

const char* const AdNetAd::kSDKVersion = "72266420-sDHX-7213rd189vkmyz12";
const char* const AdNetAd::kTimeoutDefault = "AM_INT_TO";
const char* const AdNetAd::kShortClickFile = "adnet_sc";

std::atomic<int> AdNetAd::sRequests{0};
std::mutex AdNetAd::sFirstRequestLock;
std::optional<int64_t> AdNetAd::sFirstRequestMs;

namespace {

std::string Print(const char* format, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// The constructor is private, so make_shared cannot reach it. Ads must be owned by a shared_ptr,
// since the timers and downloads hold them through weak_from_this().
std::shared_ptr<AdNetAd> AdNetAd::Create(int format) {
    return std::shared_ptr<AdNetAd>(new AdNetAd(format));
}

AdNetAd::AdNetAd(int format) : iFormat(format) {}

AdNetAd::~AdNetAd() {
    UIRunLoop::Main()->CancelTarget(this);
    // Cancelled outside the ad's lock: a download answering on its own
    // thread holds its lock while it waits for the ad's.
    std::set<std::shared_ptr<AdNetURLDownload>> downloads;
    std::shared_ptr<ZQXPictureRead> read;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        iDying = true; // a download answering meanwhile starts no other
        downloads.swap(iDownloads);
        read.swap(lpActionRead);
        // The flex ad holds this ad as a plain pointer and may live on through another owner, so
        // the pointer must be cleared here.
        if (lpFlexAd) lpFlexAd->SetDelegate(nullptr);
    }
    for (const auto& d : downloads)
        d->Cancel();
    if (read) read->Cancel();
}

void AdNetAd::SetDelegate(AdNetDelegateWrapper* wrapper) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    lpWrapper = wrapper;
    if (lpOpener) lpOpener->SetPublisherDelegate(wrapper);
    if (lpFlexAd) lpFlexAd->SetPubDelegate(wrapper);
}

void AdNetAd::SetAdDelegate(AdNetAdDelegate* delegate) {
    lpAdDelegate = delegate;
}

CGSize AdNetAd::Size() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return iSize;
}

void AdNetAd::SetSize(const CGSize& size) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    iSize = size;
}

double AdNetAd::NextRefresh() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return fNextRefresh;
}

int AdNetAd::GetState() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return iState;
}

bool AdNetAd::ReadyForDisplay() const {
    const int state = GetState();
    return state == kLoaded || state == kClicked;
}

// Relies on the order of the State values. A failed ad is kFailed (8), above kBuildingFlexAd (6),
// and so gives false even after a timeout.
bool AdNetAd::NeedsToFinishLoading() const {
    return iTimedOut && GetState() < kBuildingFlexAd;
}

size_t AdNetAd::ActiveDownloads() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return iDownloads.size();
}

// The state changes under the lock, so a second call finds it past kNew and returns. The check
// runs later from the main run loop, which means a failure is not reported to the delegate from
// inside Request().
void AdNetAd::Request() {
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (iState != kNew) return;
        iState = kCheckingViewController;
    }
    std::weak_ptr<AdNetAd> weak = weak_from_this();
    UIRunLoop::Main()->After(this, 10, [weak] {
        if (std::shared_ptr<AdNetAd> ad = weak.lock()) ad->CheckViewController();
    });
}

void AdNetAd::CheckViewController() {
    if (GetState() != kCheckingViewController) return;
    void* controller = lpWrapper ? lpWrapper->CurrentViewController() : nullptr;
    if (AdNetDelegateWrapper::CompareVersions(AdNetProfile::Shared().systemVersion, "3.0") >= 0 && !controller) {
        ZQX_DPF(2, "<AdNet> The AdNet SDK requires a valid view controller to be returned from "
                   "currentViewController (AdNetDelegateProtocol).  Cancelling ad request.");
        RequestDidFail(""); // logged above
        return;
    }
    FinishCheckViewController();
}

// The timeout clock starts here, after the controller check, and applies to full-screen ads alone.
// The interval is in seconds and the run loop takes milliseconds: 5.0 becomes 5000.
void AdNetAd::FinishCheckViewController() {
    if (iFormat == kFullScreen) {
        InitTimeoutInterval();
        if (fTimeout > 0) {
            std::weak_ptr<AdNetAd> weak = weak_from_this();
            UIRunLoop::Main()->After(this, int64_t(fTimeout * 1000), [weak] {
                if (std::shared_ptr<AdNetAd> ad = weak.lock()) ad->TimeoutAd();
            });
        }
    }
    AdNetLocalizer::SharedLocalizer().DownloadResourcesIfNecessary();
    LoadBrowserIcons();
}

// A stored value that is missing, zero or negative falls back to 5 seconds, which is then stored
// as well.
void AdNetAd::InitTimeoutInterval() {
    std::optional<float> stored = AdNetUserDefaults::FloatForKey(kTimeoutDefault);
    if (stored && *stored > 0)
        fTimeout = *stored;
    else
        SetTimeoutIntervalDefault(5.0);
}

void AdNetAd::SetTimeoutIntervalDefault(double seconds) {
    if (!(seconds > 0) || seconds == fTimeout) return;
    fTimeout = seconds;
    AdNetUserDefaults::SetFloat(kTimeoutDefault, float(seconds));
}

// A timeout does not end the request: state and downloads are left alone, so the ad can still load
// and report AdDidLoad after this failure. NeedsToFinishLoading() is true in the meantime. From
// kBuildingFlexAd on, a late timer does nothing.
void AdNetAd::TimeoutAd() {
    if (GetState() >= kBuildingFlexAd) return;
    iTimedOut = true;
    ZQX_DPF(2, "<AdNet> Ad request has timed out.");
    if (AdNetAdDelegate* d = lpAdDelegate) d->AdDidFailToLoad(this);
}

void AdNetAd::CancelInterstitialTimeout() {
    if (iFormat == kFullScreen) UIRunLoop::Main()->CancelTarget(this);
}

// The identifier given with each download is the name under which its picture enters the cache, so
// an icon is not fetched again while it stays cached. With nothing to fetch, no download will
// answer, and the method has to move the ad on itself.
void AdNetAd::LoadBrowserIcons() {
    // Held through the loop: an icon that answers at once must not find the
    // set empty before the others are in it.
    std::lock_guard<std::recursive_mutex> hold(iLock);
    iState = kLoadingBrowserIcons;
    const std::string host = AdNetProfile::Shared().staticHost;
    AdNetImageCache& cache = AdNetImageCache::SharedCache();
    bool started = false;
    for (const std::string& name : AdNetBrowserController::BrowserIcons()) {
        if (cache.ImageIsInCache(name)) continue;
        AddDownload(host + "/static/iphone/browser/" + name + ".png", true, name, std::nullopt, "");
        started = true;
    }
    if (!cache.ImageIsInCache("close")) {
        AddDownload(host + "/static/iphone/img/close.png", true, "close", std::nullopt, "");
        started = true;
    }
    if (!started) BrowserIconsDidFinishLoading();
}

void AdNetAd::BrowserIconsDidFinishLoading() {
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        iState = kReadyToAsk;
    }
    RequestAdFromServer();
}

void AdNetAd::RequestAdFromServer() {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    if (iState != kReadyToAsk || !lpWrapper) return;
    const std::string query = AdNetURLDownload::QueryStringFromDictionary(BuildParamsWithLastClickInfo(true));
    const std::string endpoint = lpWrapper->AdserverEndpoint();
    // Set before the download starts: a URL refused at once fails inside AddDownload, and
    // DownloadDidFail ignores failures in kReadyToAsk.
    iState = kWaitingForServer;
    AddDownload(endpoint + "?" + query, true, "", std::nullopt, "");
}

// Counts as a request even when no request follows, because the counter rises with each parameter
// set. With lastClick the short-click record is used up, so BuildParams() passes false and leaves
// it for the real request.
SNValue AdNetAd::BuildParamsWithLastClickInfo(bool lastClick) {
    const int number = ++sRequests;
    const int64_t now = ZQXDate::NowTime();
    std::optional<int64_t> first;
    {
        std::lock_guard<std::mutex> hold(sFirstRequestLock);
        // The first set stores its time and leaves first empty, so it carries no statistics. If it
        // was built at 10000 ms, a second one at 12500 ms sends stats[reqs] 2 and stats[time]
        // 2.500000.
        if (!sFirstRequestMs) sFirstRequestMs = now;
        else first = sFirstRequestMs;
    }
    AdNetProfile& profile = AdNetProfile::Shared();
    const CGSize size = Size();
    SNValue p = SNValue::Dict();
    auto put = [&p](const char* key, const std::string& value) { p.Set(key, SNValue::Text(value)); };
    put("s", lpWrapper ? lpWrapper->PublisherId() : "");
    put("f", "jsonp");
    put("v", kSDKVersion);
    put("ex", "1");
    put("client_sdk", "1");
    put("ad_type", iFormat == kFullScreen ? "full_screen" : iFormat == kOtherSize ? "view" : "bar");
    if (iFormat == kFullScreen) put("event", std::to_string(iEvent));
    if (iFormat == kOtherSize) put("dim", Print("%.3gx%.3g", size.width, size.height));
    put("audio", std::to_string(profile.AudioRouteCode()));
    put("so", UIApplication::IsLandscape(UIApplication::SharedApplication()->StatusBarOrientation()) ? "l" : "p");
    // The two third-party libraries the server asks about never exist here.
    if (lastClick) AddShortClickDataToDictionary(p);
    const std::string isu = AdNetURLDownload::HashedISU();
    if (!isu.empty()) put("isu", isu);
    const AdNetAppData& app = AdNetAppData::SharedAppData();
    if (app.BundleDisplayName()) put("pub_data[display_name]", *app.BundleDisplayName());
    if (app.BundleName()) put("pub_data[name]", *app.BundleName());
    if (app.BundleIdentifier()) put("pub_data[identifier]", *app.BundleIdentifier());
    if (lpWrapper) {
        if (std::optional<std::vector<std::string>> devices = lpWrapper->TestDevices()) {
            const std::string id = profile.DeviceIdentifier();
            for (const std::string& d : *devices) {
                // An unknown device identifier matches nothing, not even an empty entry in the
                // host's list.
                if (id.empty() || d != id) continue;
                put("m", "test");
                if (std::optional<std::string> action = lpWrapper->TestAdAction()) put("test_action", *action);
                break;
            }
        }
        const SNValue demographic = lpWrapper->UserDemographicInfo();
        for (size_t i = 0; i < demographic.Keys().size(); ++i)
            p.Set(demographic.Keys()[i], demographic.Items()[i]);
    }
    const std::string& language = AdNetLocalizer::SharedLocalizer().PreferredLanguage();
    if (!language.empty()) put("l", language);
    if (lpWrapper) {
        if (std::optional<std::string> search = lpWrapper->SearchString()) put("search", *search);
        if (std::optional<std::string> keywords = lpWrapper->Keywords()) put("k", *keywords);
    }
    if (first) {
        put("stats[reqs]", std::to_string(number));
        put("stats[time]", Print("%f", double(now - *first) / 1000.0));
    }
    return p;
}

void AdNetAd::AddDownload(const std::string& url, bool background, const std::string& identifier,
                          const std::optional<std::string>& body, const std::string& contentType) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    // Keeps the destructor's work final: a download started after the set was emptied would not be
    // cancelled.
    if (iDying) return;
    std::shared_ptr<AdNetURLDownload> d = AdNetURLDownload::Create();
    d->SetInBackground(background);
    // Answered on the transfer's thread: the ad must outlive its handling
    // there, whoever drops it meanwhile.
    d->SetDelegate(weak_from_this(), &AdNetAd::DownloadDidSucceed, &AdNetAd::DownloadDidFail);
    d->SetIdentifier(identifier);
    // The named downloads are the pictures (icons, banner); the unnamed
    // ones answers of the ad server, held to the answer's bound.
    if (!identifier.empty()) d->SetMaxBody(AdNetURLDownload::kMaxPictureBytes, "an ad picture");
    // In the set before it starts: a URL refused at once fails inside the
    // start, and that failure must find it there.
    iDownloads.insert(d);
    d->LoadContentsOfURLAtString(url, body, contentType);
}

// The caller must hold iLock. False means the ad has already let go of the download, so its answer
// is out of date and is to be ignored. Passing out keeps the download alive past the erase, which
// may drop the last reference while the download is still calling in.
bool AdNetAd::Forget(AdNetURLDownload* download, std::shared_ptr<AdNetURLDownload>* out) {
    for (auto it = iDownloads.begin(); it != iDownloads.end(); ++it) {
        if (it->get() != download) continue;
        if (out) *out = *it;
        iDownloads.erase(it);
        return true;
    }
    return false;
}

void AdNetAd::LoadAccountingPixel() {
    std::optional<std::string> accounting, tracking;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (iAccountingPixelLoaded) return;
        // Marked before firing, so two threads cannot both fire. A call made before the answer has
        // set the URLs uses up the one chance.
        iAccountingPixelLoaded = true;
        accounting = iAccountingPixelUrl;
        tracking = iTrackingPixelUrl;
    }
    AdNetOpener::FireAccountingURL(accounting);
    AdNetOpener::FireAccountingURL(tracking);
}

void AdNetAd::RequestDidSucceed() {
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        // Set first, so that ReadyForDisplay() is already true when the delegate hears of the
        // load.
        iState = kLoaded;
    }
    if (AdNetAdDelegate* d = lpAdDelegate) d->AdDidLoad(this);
}

// Called without the ad's lock held (see DownloadDidSucceed): it cancels
// downloads, whose answers wait for that lock on their own threads.
void AdNetAd::RequestDidFail(const std::string& reason) {
    // Emptying the set and setting kFailed come before the cancelling: an answer that still
    // arrives from one of these downloads finds no entry in the set and is dropped.
    std::set<std::shared_ptr<AdNetURLDownload>> downloads;
    std::shared_ptr<ZQXPictureRead> read;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (iState == kFailed) return; // two failing downloads fail the ad once
        CancelInterstitialTimeout();
        downloads.swap(iDownloads); // later downloads are not tracked
        read.swap(lpActionRead);
        iState = kFailed;
    }
    if (!reason.empty()) ZQX_DPF(2, "<AdNet> Ad failed: %s.", reason.c_str());
    for (const auto& d : downloads)
        d->Cancel();
    if (read) read->Cancel();
    if (AdNetAdDelegate* d = lpAdDelegate) d->AdDidFailToLoad(this);
}
