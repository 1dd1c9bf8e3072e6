// The ad's downloads, the ad server's answer, clicks and the short-click
// record.
#include "AdNetAd.h"

#include "AdNetAnswer.h"

#include <cmath>
#include <cstdio>

#include "AdNetDelegateWrapper.h"
#include "AdNetOpener.h"
#include "AdNetProfile.h"
#include "AdNetPropertyList.h"
#include "AdNetURLDownload.h"
#include "AdNetValues.h"
#include "CJSONDataSerializer.h"
#include "CJSONDeserializer.h"
#include "PlatformFS.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"

namespace {

// Seconds from 1970 to the platform's reference date (2001-01-01).
const double kReferenceDate = 978307200.0;

// For example, a clock at 978307260000 ms gives 60.0 seconds.
double NowSinceReferenceDate() {
    return double(ZQXDate::NowTime()) / 1000.0 - kReferenceDate;
}

std::string ShortClickPath() {
    return AdNetProfile::Shared().cachesFolder + "/" + AdNetAd::kShortClickFile;
}

// The record, or an empty dictionary when there is none or it cannot be
// read; present tells which.
SNValue ReadShortClick(bool& present) {
    // present goes by the file alone, so a file that is too large or does not parse still counts
    // as present and comes back as an empty dictionary. The size is tested before the parser sees
    // the bytes.
    std::string bytes;
    present = AdNetReadFile(ShortClickPath(), bytes);
    SNValue record;
    if (!present || bytes.size() > 64 * 1024 || !AdNetPropertyList::Parse(bytes, record) ||
        record.GetKind() != SNValue::kDict)
        return SNValue::Dict();
    return record;
}

bool WriteShortClick(const SNValue& record) {
    const std::string folder = AdNetProfile::Shared().cachesFolder;
    // With no caches folder the path would point at the file system's root.
    if (folder.empty()) return false;
    PlatformFS::MakeDirs(folder);
    SNError error;
    return AdNetPropertyList::WriteFile(folder, ShortClickPath(), record, &error);
}

// The last path component of a URL's path (query and fragment left out).
std::string LastPathComponent(const std::string& url) {
    // "/c/abc/?x=1" gives "abc"; a URL without a path, or with "/" alone, gives an empty string.
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        // Searched from behind "://", or its own slashes would pass for the start of the path.
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "" : path.substr(slash);
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t last = path.rfind('/');
    std::string component = last == std::string::npos ? path : path.substr(last + 1);
    return component;
}

const char* const kUnableToFill = "<AdNet> Unable to fill ad request.  This is a common situation.";

} // namespace

// The state is passed in because DownloadDidFail calls this after releasing the lock, when iState
// may have moved on.
std::string AdNetAd::DownloadName(const AdNetURLDownload& download, int state) {
    std::string what;
    switch (state) {
    case kLoadingBrowserIcons: what = "the browser icon \"" + download.Identifier() + "\""; break;
    case kWaitingForServer: what = "the ad request"; break;
    case kLoadingImages: what = download.Identifier() == "userImage" ? "the banner" : "the action icon"; break;
    case kClicked: what = "the click"; break;
    default: what = "a download"; break;
    }
    // The query carries the device's hash and the host's targeting.
    const std::string& url = download.TargetURL();
    return what + " (" + url.substr(0, url.find('?')) + ")";
}

// Answers that are pictures (icons, banner, action icon) take a detour through the decoder and
// reach Answered() from its callback; the others go there directly with no read.
void AdNetAd::DownloadDidSucceed(AdNetURLDownload* download) {
    {
        // A picture is decoded off the main thread before the ad goes on.
        // Its download stays in the set meanwhile: the ad's failure or end
        // empties the set, and the picture then goes unused.
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (iState == kLoadingBrowserIcons || iState == kLoadingImages) {
            // Held weakly, so that the set stays the owner. No match means the ad has already
            // dropped this download, and the answer is ignored.
            std::weak_ptr<AdNetURLDownload> which;
            for (const std::shared_ptr<AdNetURLDownload>& d : iDownloads)
                if (d.get() == download) which = d;
            if (which.expired()) return;
            std::weak_ptr<AdNetAd> weak = weak_from_this();
            AdNetImage::Read(download->Data(), [weak, which](ZQXPictureRead& read) {
                std::shared_ptr<AdNetAd> ad = weak.lock();
                std::shared_ptr<AdNetURLDownload> d = which.lock();
                if (ad && d) ad->Answered(d.get(), &read);
            });
            return;
        }
    }
    Answered(download, nullptr);
}

// The state, not the download, decides what an answer means. Paths that go on past the switch have
// taken the download out of the set with Forget(), so a second answer from it changes nothing.
void AdNetAd::Answered(AdNetURLDownload* download, ZQXPictureRead* read) {
    // The decision is taken under the lock; what follows from it runs
    // outside, since failing the ad cancels downloads that may be waiting
    // for this lock on their own threads.
    enum { kNothing, kIconsDone, kAnswer, kImagesDone, kFail, kClickAnswer } next = kNothing;
    std::shared_ptr<AdNetURLDownload> held;
    std::string data, reason;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        switch (iState) {
        case kLoadingBrowserIcons: {
            if (!read || !Forget(download, &held)) return;
            std::optional<AdNetImage> image = AdNetImage::From(*read);
            if (!image) {
                reason = DownloadName(*download, iState) + " " + AdNetImage::Refusal(*read);
                next = kFail;
                break;
            }
            AdNetImageCache::SharedCache().StoreImage(*image, download->Identifier());
            // The last icon to come in finds the set empty and moves the ad on: with three icons
            // missing, the set goes 3, 2, 1, 0.
            if (iDownloads.empty()) next = kIconsDone;
            break;
        }
        case kWaitingForServer:
            if (!Forget(download, &held)) return;
            data = download->Data();
            next = kAnswer;
            break;
        case kLoadingImages: {
            if (!read || !Forget(download, &held)) return;
            std::optional<AdNetImage> image = AdNetImage::From(*read);
            if (!image) {
                reason = DownloadName(*download, iState) +
                         (download->Data().empty() ? " came empty" : " " + AdNetImage::Refusal(*read));
                next = kFail;
                break;
            }
            if (download->Identifier() == "userImage") iUserImage = std::move(image);
            if (download->Identifier() == "actionIcon") iActionImage = std::move(image);
            // The banner and the action icon may come in either order. A cached icon is not in the
            // set, so its pending read is tested as well; if it is still decoding,
            // CachedIconRead() finishes the load instead.
            if (iDownloads.empty() && !lpActionRead) next = kImagesDone;
            break;
        }
        case kBuildingFlexAd:
            if (!Forget(download, &held)) return;
            break;
        case kClicked:
            if (!Forget(download, &held)) return;
            data = download->Data();
            next = kClickAnswer;
            break;
        default: return; // it stays in the set until the ad goes
        }
    }
    // The set no longer owns the download; held is what keeps it valid for this call.
    download->Cancel();
    ZQXMainThread::Static()->ReleaseLater(held);
    switch (next) {
    case kIconsDone: BrowserIconsDidFinishLoading(); break;
    case kAnswer: LoadAdWithData(data); break;
    case kImagesDone: RequestDidSucceed(); break;
    case kFail: RequestDidFail(reason); break;
    case kClickAnswer: PerformClickWithData(data); break;
    default: break;
    }
}

// Counterpart of the picture case in Answered() for an icon that was in the cache. An empty
// lpActionRead means the ad failed and took the read away, so the picture is dropped. If the
// banner is still on its way, its answer completes the load.
void AdNetAd::CachedIconRead(std::optional<AdNetImage> image) {
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (iState != kLoadingImages || !lpActionRead) return;
        lpActionRead.reset();
        iActionImage = std::move(image); // a damaged file shows no icon
        if (!iDownloads.empty()) return;
    }
    RequestDidSucceed();
}

// A download cancelled by the ad is no longer in the set, so its failure stops at Forget().
// Otherwise the state at that moment decides the outcome: the request's own steps fail the ad, a
// click fails alone and leaves the ad loaded, and in other states the failure is dropped.
void AdNetAd::DownloadDidFail(AdNetURLDownload* download) {
    std::shared_ptr<AdNetURLDownload> held;
    int state;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        if (!Forget(download, &held)) return;
        state = iState;
    }
    const std::string reason = DownloadName(*download, state) + ": " + download->Error().message;
    download->Cancel();
    ZQXMainThread::Static()->ReleaseLater(held);
    if (state == kLoadingBrowserIcons || state == kWaitingForServer || state == kLoadingImages)
        RequestDidFail(reason);
    else if (state == kClicked)
        ClickDidFail(reason);
}

void AdNetAd::LoadAdWithData(const std::string& data) {
    ZQXMainThread* main = ZQXMainThread::Static();
    if (!main->IsCurrent()) {
        std::weak_ptr<AdNetAd> weak = weak_from_this();
        main->Post([weak, data] {
            if (std::shared_ptr<AdNetAd> ad = weak.lock()) ad->LoadAdWithData(data);
        });
        return;
    }
    std::unique_lock<std::recursive_mutex> hold(iLock);
    if (iState != kWaitingForServer) return;
    AdNetAnswer a = AdNetAnswer::Read(data, iFormat, iSize, AdNetProfile::Shared().staticHost, lpWrapper);
    if (a.outcome == AdNetAnswer::kUnableToFill) {
        hold.unlock();
        ZQX_DPF(2, "%s", kUnableToFill);
        RequestDidFail("");
        return;
    }
    iAdData = a.data;
    // Stored for later ads; a timer already running keeps its own interval.
    if (a.timeout) SetTimeoutIntervalDefault(*a.timeout);
    iAccountingPixelUrl = a.accountingPixelUrl;
    iTrackingPixelUrl = a.trackingPixelUrl;
    iJsonpUrl = a.jsonpUrl;
    if (a.nextRefresh) fNextRefresh = *a.nextRefresh;
    iBannerURL = a.bannerURL;
    iMedium = a.medium;
    iText = a.text;
    iAction = a.action;
    iActionImageName = a.actionImageName;
    iUserString = a.userString;
    iSuggestionUrl = a.suggestionUrl;
    iSearchPlaceholder = a.searchPlaceholder;
    iSearchHelpURL = a.searchHelpURL;
    lpOpener = a.opener;
    iOpenerIsSet = a.openerIsSet;
    iSize = a.size;
    switch (a.outcome) {
    case AdNetAnswer::kFullScreenLoaded:
        hold.unlock();
        RequestDidSucceed();
        return;
    case AdNetAnswer::kLoadImages: break;
    case AdNetAnswer::kRichAd:
        // Set before building: the flex ad may report while it is being created, and its reports
        // count in this state alone.
        iState = kBuildingFlexAd;
        hold.unlock();
        BuildFlexAd(*a.data.Get("markup"));
        return;
    default:
        hold.unlock();
        RequestDidFail(iFormat != kFullScreen && !a.bannerURL ? "the ad server's answer names no banner"
                                                              : "the ad server's answer holds nothing to show");
        return;
    }
    // The lock stays held to the end of the method. Otherwise a quick banner could find the set
    // empty and no icon pending, and load the ad without its action icon.
    iState = kLoadingImages;
    AddDownload(*iBannerURL, true, "userImage", std::nullopt, "");
    if (iState != kLoadingImages) return; // a banner URL refused at once failed the ad
    AdNetImageCache& cache = AdNetImageCache::SharedCache();
    // Three cases: a cached icon is decoded, a missing one is downloaded, and a missing "search"
    // is skipped, so that the banner alone completes the load.
    if (cache.ImageIsInCache(*iActionImageName)) {
        // Decoded off the main thread; the ad loads once it and the banner are in.
        std::weak_ptr<AdNetAd> weak = weak_from_this();
        // CachedIconRead() ignores a result while lpActionRead is empty; the lock makes a callback
        // on another thread wait for this assignment.
        lpActionRead = cache.FetchImageNamed(*iActionImageName, [weak](std::optional<AdNetImage> image) {
            if (std::shared_ptr<AdNetAd> ad = weak.lock()) ad->CachedIconRead(std::move(image));
        });
    } else if (*iActionImageName != "search")
        AddDownload(AdNetProfile::Shared().staticHost + "/static/iphone/img/" +
                        AdNetURLDownload::EncodeURL(*iActionImageName) + ".png",
                    true, "actionIcon", std::nullopt, "");
}

void AdNetAd::BuildFlexAd(const SNValue& markup) {
    // The flex ad may fail at once, and the controller drop this ad then.
    std::shared_ptr<AdNetAd> self = shared_from_this();
    CGSize size;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        size = iSize;
    }
    std::shared_ptr<AdNetFlexAd> flexAd =
        AdNetFlexAd::Create(markup, this, lpWrapper, CGRectMake(0, 0, size.width, size.height));
    std::lock_guard<std::recursive_mutex> hold(iLock);
    if (!iDying) lpFlexAd = flexAd;
}

// The delegate may drop the ad while it is told, so self holds it until the method returns. A
// report outside kBuildingFlexAd is late or repeated and is ignored.
void AdNetAd::FlexAdDidLoad(AdNetFlexAd*) {
    std::shared_ptr<AdNetAd> self = shared_from_this();
    if (GetState() == kBuildingFlexAd) RequestDidSucceed();
}

void AdNetAd::FlexAdDidFailLoad(AdNetFlexAd*, const SNError* error) {
    std::shared_ptr<AdNetAd> self = shared_from_this();
    if (GetState() == kBuildingFlexAd)
        RequestDidFail("the rich ad did not load" + (error && !error->message.empty() ? ": " + error->message : ""));
}

// The first click is recorded and reported to the server: through the opener's accounting URL if
// there is an opener, otherwise by a download whose answer goes to PerformClickWithData(). Later
// clicks send no new download; they open the opener again or hand back the stored answer. A failed
// click clears iClicked, and the next one counts as first.
void AdNetAd::ClickWithData(const SNValue* data) {
    std::unique_lock<std::recursive_mutex> hold(iLock);
    if (!iClicked) {
        iClicked = true;
        iState = kClicked;
        SaveClick();
        std::optional<std::string> body;
        if (data) {
            std::string json;
            // Data that cannot be serialised leaves body empty, and the click goes out as if none
            // had been given.
            if (CJSONDataSerializer::SerializeObject(*data, json)) body = json;
        }
        if (!iOpenerIsSet) {
            AddDownload(iJsonpUrl.value_or(""), false, "", body, "application/json");
            return;
        }
        lpOpener->SetAccountingURL(iJsonpUrl);
        lpOpener->SetAccountingURLPostBody(body);
        // A copy of its own keeps the opener alive once the lock is released, even if the ad lets
        // go of it.
        std::shared_ptr<AdNetOpener> opener = lpOpener;
        hold.unlock();
        opener->Open();
        ClickDidSucceedWithResponse(SNValue());
        return;
    }
    if (!iOpenerIsSet) {
        const SNValue stored = iClickData.value_or(SNValue());
        hold.unlock();
        ClickDidSucceedWithResponse(stored);
        return;
    }
    std::shared_ptr<AdNetOpener> opener = lpOpener;
    hold.unlock();
    opener->Open();
    ClickDidSucceedWithResponse(SNValue());
}

void AdNetAd::PerformClickWithData(const std::string& data) {
    std::optional<SNValue> response;
    if (!data.empty() && data.size() <= AdNetAnswer::kMaxBytes)
        response = CJSONDeserializer::DeserializeAsDictionary(data, nullptr);
    // An answer that is no dictionary tells nothing to open: the click
    // failed and the ad takes the next one afresh.
    if (!response || response->GetKind() != SNValue::kDict) {
        ClickDidFail("the click's answer is no JSON object");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        iClickData = response;
    }
    ClickDidSucceedWithResponse(*response);
}

// iClicked stays true here, which is what makes the next click a repeat.
void AdNetAd::ClickDidSucceedWithResponse(const SNValue& response) {
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        iState = kLoaded;
    }
    if (AdNetAdDelegate* d = lpAdDelegate) d->ClickDidSucceed(this, response);
}

void AdNetAd::ClickDidFail(const std::string& reason) {
    ZQX_DPF(2, "<AdNet> Click failed: %s.", reason.c_str());
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        iState = kLoaded;
        iClicked = false;
    }
    if (AdNetAdDelegate* d = lpAdDelegate) d->ClickDidFail(this);
}

void AdNetAd::SaveClick() {
    if (!iJsonpUrl) return;
    const std::string component = LastPathComponent(*iJsonpUrl);
    if (component.empty() || component == "/") return;
    // The old record goes first: if the new one cannot be written, the former click must not be
    // taken for this one.
    std::remove(ShortClickPath().c_str());
    SNValue record = SNValue::Dict();
    record.Set("t", SNValue::Text(component));
    record.Set("c", SNValue::Double(NowSinceReferenceDate()));
    WriteShortClick(record);
}

// Does nothing when no record is left, for instance after an ad request has used it up. A second
// call replaces the earlier interval.
void AdNetAd::SetEngagementInterval(double seconds) {
    bool present;
    SNValue record = ReadShortClick(present);
    if (!present) return;
    record.Set("e", SNValue::Double(seconds));
    WriteShortClick(record);
}

// A record with t "abc", c 100.0 and e 3, read at 112.5, gives "abc,12.50,3.00"; without e it ends
// after the second field.
void AdNetAd::AddShortClickDataToDictionary(SNValue& dict) {
    bool present;
    const SNValue record = ReadShortClick(present);
    if (!present) return;
    // Removed before it is checked, so a damaged record does not come up again with the next
    // request.
    std::remove(ShortClickPath().c_str()); // reported at most once
    std::optional<double> clicked = AdNetValues::Number(record, "c");
    std::optional<std::string> target = AdNetValues::String(record, "t");
    if (!clicked || !target) return;
    const double elapsed = NowSinceReferenceDate() - *clicked;
    // Also turns away NaN and a clock that was set back since the click.
    if (!(elapsed > 0)) return;
    char text[64];
    std::snprintf(text, sizeof text, ",%.2f", elapsed);
    std::string value = *target + text;
    if (std::optional<double> engaged = AdNetValues::Number(record, "e")) {
        std::snprintf(text, sizeof text, ",%.2f", *engaged);
        value += text;
    }
    dict.Set("pub_data[sc]", SNValue::Text(value));
}
