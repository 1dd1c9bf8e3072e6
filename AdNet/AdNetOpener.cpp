/*
 * Turns a click's dictionary into an action and carries it out. PopulateWithDictionary reads the
 * keys; Open starts the accounting hits, then shows a page through the current landing pages or
 * hands the URLs to another application. The hand-over uses state shared by all openers:
 * LaunchApplication stores the URLs in sWaitingURLs, and OpenNewApplicationIfSupposedTo opens them
 * once sActiveDownloadCount is back to zero, so hits in flight are answered first. AddDownload
 * raises that count, DownloadDidSucceed lowers it and, unless a video picture arrived, tries the
 * hand-over again.
 */
#include "AdNetOpener.h"

#include <algorithm>
#include <cstdio>

#include "AdNetAnalyticsData.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetModalViewController.h"
#include "AdNetWebViewController.h"
#include "AdNetProfile.h"
#include "AdNetURLDownload.h"
#include "AdNetValues.h"
#include "CJSONDataSerializer.h"
#include "CJSONDeserializer.h"
#include "SNText.h"
#include "UIApplication.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"
#include "ZQXShellText.h"

// Compared as whole lower-case names, so an entry with a capital would not match, and a subdomain
// of an entry does not count as that entry.
const char* const AdNetOpener::kStoreHosts[4] = {"itunes.apple.com", "phobos.apple.com", "apps.apple.com",
                                                 "itunes.com"};

std::atomic<int> AdNetOpener::sActiveDownloadCount{0};
std::mutex AdNetOpener::sWaitingLock;
// Absent means nothing waits; an empty list still counts as waiting until it is taken. Guarded by
// sWaitingLock.
std::optional<std::vector<std::string>> AdNetOpener::sWaitingURLs;

namespace {

AdNetLandingPages gDefaultPages;
AdNetLandingPages* gPages = &gDefaultPages;

// The lower-case host without user part and port: the authority "Apps.Apple.com:443" gives
// "apps.apple.com". Text without "://" gives an empty string. With no path after the host the
// length passed to substr is huge, and substr stops at the end of the text.
std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return "";
    std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - start - 3);
    authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
    return ZQXToLowerAscii(authority.substr(0, authority.find(':')));
}

bool IsStoreHost(const std::string& host) {
    for (const char* h : AdNetOpener::kStoreHosts)
        if (host == h) return true;
    return false;
}

// A pair of numbers as integers; false for anything else.
bool Pair(const SNValue* v, double& a, double& b) {
    // Both numbers are read before a or b is written, so a false return leaves the caller's values
    // alone. Items after the second are ignored.
    if (!v || v->GetKind() != SNValue::kArray || v->Items().size() < 2) return false;
    std::optional<double> x = AdNetValues::Number(v->Items()[0]), y = AdNetValues::Number(v->Items()[1]);
    if (!x || !y) return false;
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // The cast cuts towards zero: 12.7 gives 12 and -3.9 gives -3.
    a = double(int(std::max(-1e9, std::min(1e9, *x))));
    b = double(int(std::max(-1e9, std::min(1e9, *y))));
    return true;
}

} // namespace

AdNetLandingPages* AdNetLandingPages::Current() {
    return gPages;
}

void AdNetLandingPages::SetCurrent(AdNetLandingPages* pages) {
    gPages = pages ? pages : &gDefaultPages;
}

std::shared_ptr<AdNetOpener> AdNetOpener::Create() {
    return std::shared_ptr<AdNetOpener>(new AdNetOpener);
}

std::shared_ptr<AdNetOpener> AdNetOpener::CreateWithDictionary(const SNValue& dict, AdNetDelegateWrapper* wrapper) {
    std::shared_ptr<AdNetOpener> opener = Create();
    if (!opener->PopulateWithDictionary(dict, wrapper)) return nullptr;
    return opener;
}

std::shared_ptr<AdNetOpener> AdNetOpener::CreateWithJSON(const std::string& json, AdNetDelegateWrapper* wrapper) {
    std::shared_ptr<AdNetOpener> opener = Create();
    if (!opener->PopulateWithJSON(json, wrapper)) return nullptr;
    return opener;
}

AdNetOpener::~AdNetOpener() {
    // The pages are shared pointers and can outlive this opener, so they are told to drop the
    // wrapper here.
    SetPublisherDelegate(nullptr);
    // Downloads left unanswered: cancelled, or dropped with their transfer.
    for (const std::weak_ptr<AdNetURLDownload>& w : iDownloads) {
        if (std::shared_ptr<AdNetURLDownload> d = w.lock()) d->Cancel();
        // Lowered for each entry, even one whose download is already gone, because AddDownload
        // raised it once per entry. A missed one would keep the count above zero and block every
        // later hand-over.
        --sActiveDownloadCount;
    }
}

// Exact, case-sensitive match; kNone for an unknown name makes PopulateWithDictionary fail.
int AdNetOpener::ActionFromString(const std::string& name) {
    static const std::pair<const char*, int> kActions[] = {
        {"url", kURL},   {"screen", kScreen}, {"canvas", kCanvas}, {"call", kCall},   {"contact", kContact},
        {"app", kApp},   {"itunes", kITunes}, {"map", kMap},       {"video", kVideo}, {"movie", kMovie},
        {"audio", kAudio},
    };
    for (const auto& a : kActions)
        if (name == a.first) return a.second;
    return kNone;
}

// Checks characters, not structure: "abc" passes, while a space or a stray percent sign does not.
// "%41" is accepted, "%4" and "%4G" are refused.
bool AdNetOpener::IsURLString(const std::string& text) {
    if (text.empty()) return false;
    static const std::string kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) || kAllowed.find(char(c)) != std::string::npos) {
            if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                             !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool AdNetOpener::PopulateWithJSON(const std::string& json, AdNetDelegateWrapper* wrapper) {
    std::optional<SNValue> dict = CJSONDeserializer::DeserializeAsDictionary(json, nullptr);
    return dict && PopulateWithDictionary(*dict, wrapper);
}

// Fields are written before the checks are done, so an opener that returned false is half filled
// and should be dropped, as the Create functions do. URLs are appended, so filling the same opener
// twice keeps the earlier ones in front.
bool AdNetOpener::PopulateWithDictionary(const SNValue& dict, AdNetDelegateWrapper* wrapper) {
    using AdNetValues::String;
    if (dict.GetKind() != SNValue::kDict) return false;
    iParameters = dict;
    lpWrapper = wrapper;
    if (std::optional<std::string> a = String(dict, "a")) iAction = ActionFromString(*a);
    std::optional<std::string> u = String(dict, "u");
    // Goes in before the "ua" list, so it is what GetFirstUrl returns and what the hand-over tries
    // first.
    if (u && IsURLString(*u)) iURLs.push_back(*u);
    const SNValue* ua = dict.Get("ua");
    if (ua && ua->GetKind() == SNValue::kArray)
        for (const SNValue& item : ua->Items())
            if (item.GetKind() == SNValue::kString && IsURLString(item.GetText())) iURLs.push_back(item.GetText());
    // Tests that the keys are there, not that a URL was accepted. With a "u" that IsURLString
    // refuses the opener is still made, but Open then returns without doing anything.
    if (iAction == kNone || (!dict.Get("u") && !ua)) return false;
    iAccountingURL = String(dict, "au");
    iTrackingURL = String(dict, "tu");
    const SNValue* stats = dict.Get("stats");
    if (stats && stats->GetKind() == SNValue::kDict)
        lpAnalytics.reset(new AdNetAnalyticsData(String(*stats, "id"), wrapper ? wrapper->PublisherId() : "",
                                                 String(*stats, "url")));
    // "l" gives 1 and other text 0; without the key the default of 2 stays.
    if (std::optional<std::string> o = String(dict, "or")) iAllowedOrientations = *o == "l" ? 1 : 0;
    if (std::optional<std::string> p = String(dict, "p")) iPrompt = *p == "1";
    iAcquisitionURL = String(dict, "acquisition_url");
    const SNValue* contact = dict.Get("contact");
    if (contact && contact->GetKind() == SNValue::kDict) iContact = *contact;
    // The key's presence counts, whatever its value.
    iTransparent = dict.Get("t") != nullptr;
    iTitle = String(dict, "title");
    if (dict.Get("pf") && iAction == kScreen) AdNetLandingPages::Current()->CreateFullScreenBrowser(*this);
    if (std::optional<std::string> mps = String(dict, "mps")) {
        static const char* const kStyles = "spfc";
        // The style is the letter's position in kStyles: "s" gives 0, "f" gives 2. Longer text or
        // another letter leaves the default of 0.
        const size_t style = mps->size() == 1 ? std::string(kStyles).find((*mps)[0]) : std::string::npos;
        if (style != std::string::npos) iModalPresentationStyle = int(style);
    }
    double a, b;
    // Sizes cannot go below zero, so [-5, 300.9] becomes 0 by 300; the close button's origin below
    // may be negative.
    if (Pair(dict.Get("fss"), a, b)) iFormSheetSize = CGSizeMake(std::max(0.0, a), std::max(0.0, b));
    if (Pair(dict.Get("co"), a, b)) iCloseButtonOrigin = CGPointMake(a, b);
    if (Pair(dict.Get("cs"), a, b)) iContentSize = CGSizeMake(std::max(0.0, a), std::max(0.0, b));
    return true;
}

std::optional<std::string> AdNetOpener::GetFirstUrl() const {
    if (iURLs.empty()) return std::nullopt;
    return iURLs.front();
}

void AdNetOpener::Open() {
    if (!GetFirstUrl()) return;
    // The hits start before the action, so they are already counted when LaunchApplication checks
    // for active downloads and the application is not left ahead of them. Each URL is cleared
    // after use, so a second Open does not repeat it.
    FireAccountingURL(iAccountingURL, iAccountingBody, "application/json");
    iAccountingURL.reset();
    iAccountingBody.reset();
    FireAccountingURL(iTrackingURL);
    iTrackingURL.reset();
    AdNetLandingPages* pages = AdNetLandingPages::Current();
    switch (iAction) {
    case kURL: pages->DisplayBrowser(*this); break;
    case kScreen: pages->DisplayFullScreenBrowser(*this); break;
    case kCanvas: pages->DisplayCanvas(*this); break;
    case kCall:
        // With a "p" key the prompt setting read from the dictionary stands; without one it is
        // worked out from the system version.
        if (iParameters.Get("p"))
            pages->Call(*this);
        else
            CallWithBestGuessForWhetherToPrompt();
        break;
    case kContact: break; // nothing beyond the accounting hits
    case kApp:
    case kITunes: LaunchStoreOrApplication(); break;
    case kMap:
    case kVideo:
    case kAudio: LaunchApplication(); break;
    case kMovie: pages->LoadVideoPlayer(*this); break;
    default: break;
    }
}

void AdNetOpener::CallWithBestGuessForWhetherToPrompt() {
    const std::string& version = AdNetProfile::Shared().systemVersion;
    // False for "3.0" and "3.0.1", true for "3.1". The dot in the second test keeps a version such
    // as "3.01" from matching.
    iPrompt = !(version == "3.0" || version.rfind("3.0.", 0) == 0);
    AdNetLandingPages::Current()->Call(*this);
}

void AdNetOpener::LaunchNewApplication(const std::string& url, AdNetDelegateWrapper* wrapper) {
    SetURL(url);
    lpWrapper = wrapper;
    LaunchStoreOrApplication();
}

void AdNetOpener::DisplayBrowser(const std::string& url, AdNetDelegateWrapper* wrapper) {
    SetURL(url);
    lpWrapper = wrapper;
    AdNetLandingPages::Current()->DisplayBrowser(*this);
}

// Goes straight to DisplayVideoPlayer, so unlike a "movie" click it fetches no pictures first.
void AdNetOpener::DisplayMovie(const std::string& url, AdNetDelegateWrapper* wrapper) {
    SetURL(url);
    lpWrapper = wrapper;
    iMovieControls = 0;
    iAllowedOrientations = 1;
    AdNetLandingPages::Current()->DisplayVideoPlayer(*this);
}

void AdNetOpener::SetPublisherDelegate(AdNetDelegateWrapper* wrapper) {
    lpWrapper = wrapper;
    for (const auto& c : iControllers)
        c->SetPubDelegate(wrapper);
}

void AdNetOpener::AddController(const std::shared_ptr<AdNetModalViewController>& controller) {
    for (const auto& c : iControllers)
        if (c == controller) return;
    iControllers.push_back(controller);
}

bool AdNetOpener::IsITunesURL(const std::string& url) {
    const std::string host = HostOf(url);
    return IsStoreHost(host) || host == ZQXToLowerAscii(AdNetProfile::Shared().affiliateHost) ||
           SNSchemeOf(url) == "itms";
}

// True for an affiliate link, whose real target is known only after loading it; a link already on
// a store host can be opened as it stands.
bool AdNetOpener::ITunesURLMightHaveRedirects(const std::string& url) {
    return !IsStoreHost(HostOf(url));
}

void AdNetOpener::LaunchStoreOrApplication() {
    std::optional<std::string> first = GetFirstUrl();
    if (first && IsITunesURL(*first))
        LaunchStore();
    else
        LaunchApplication();
}

void AdNetOpener::LaunchStore() {
    std::optional<std::string> first = GetFirstUrl();
    // The identifier is what DownloadDidSucceed looks for to replace the URL with the end of the
    // redirects and then launch.
    if (first && ITunesURLMightHaveRedirects(*first))
        AddDownload(*first, "affiliateLink", std::nullopt, "", 4);
    else
        LaunchApplication();
}

void AdNetOpener::LaunchApplication() {
    {
        std::lock_guard<std::mutex> hold(sWaitingLock);
        // Replaces a list still waiting from an earlier click, so the latest click wins.
        sWaitingURLs = iURLs;
    }
    // Called after the lock's block has ended: the method takes the same mutex, which is not
    // recursive, and would deadlock inside it.
    OpenNewApplicationIfSupposedTo();
}

bool AdNetOpener::ApplicationURLsWaiting() {
    std::lock_guard<std::mutex> hold(sWaitingLock);
    return sWaitingURLs.has_value();
}

void AdNetOpener::OpenNewApplicationIfSupposedTo() {
    // Returning here loses nothing: the URLs stay in sWaitingURLs, and the answer to a later
    // download calls this again.
    if (!ApplicationURLsWaiting() || sActiveDownloadCount >= 1) return;
    ZQXMainThread* main = ZQXMainThread::Static();
    if (!main->IsCurrent()) {
        // The posted call holds the opener until it runs, then makes the checks above afresh, as a
        // download may have started meanwhile.
        std::shared_ptr<AdNetOpener> self = shared_from_this();
        main->Post([self] { self->OpenNewApplicationIfSupposedTo(); });
        return;
    }
    std::vector<std::string> urls;
    {
        std::lock_guard<std::mutex> hold(sWaitingLock);
        // Checked again under the lock, since another opener may have taken the list after the
        // first check. Taking and clearing it in one step means one list is opened once.
        if (!sWaitingURLs) return;
        urls = *sWaitingURLs;
        sWaitingURLs.reset();
    }
    if (lpWrapper) lpWrapper->ApplicationWillTerminate();
    // Only what the URL opener's allow-list lets out leaves the application.
    UIApplication* app = UIApplication::SharedApplication();
    for (const std::string& url : urls) {
        // The first URL that can be opened wins and the rest are dropped: if the first of two is
        // refused, the second is tried.
        if (!app->CanOpenURL(url)) continue;
        app->OpenURL(url);
        break;
    }
}

void AdNetOpener::FireAccountingURL(const std::optional<std::string>& url) {
    FireAccountingURL(url, std::nullopt, "");
}

void AdNetOpener::FireAccountingURL(const std::optional<std::string>& url, const std::optional<std::string>& postBody,
                                    const std::string& contentType) {
    if (!url) return;
    // The fresh opener has no other owner; its download keeps it alive until answered.
    Create()->AddDownload(*url, "", postBody, contentType, 4);
}

void AdNetOpener::AddDownload(const std::string& url, const std::string& identifier,
                              const std::optional<std::string>& body, const std::string& contentType,
                              unsigned cachePolicy, const SNValue& userInfo) {
    std::shared_ptr<AdNetURLDownload> d = AdNetURLDownload::Create();
    // The download holds this opener until it is handled.
    d->SetDelegate(shared_from_this(), &AdNetOpener::DownloadDidSucceed, &AdNetOpener::DownloadDidFail);
    d->SetIdentifier(identifier);
    d->SetCachePolicy(cachePolicy);
    d->SetUserInfo(userInfo);
    // Listed and counted before loading starts, because DownloadDidSucceed ignores a download it
    // does not find in iDownloads.
    iDownloads.push_back(d);
    ++sActiveDownloadCount;
    d->LoadContentsOfURLAtString(url, body, contentType);
}

// A failure must also lower the count, or waiting URLs would stay blocked. A failed affiliate link
// that yields no final URL is opened with the original one.
void AdNetOpener::DownloadDidFail(AdNetURLDownload* download) {
    DownloadDidSucceed(download);
}

void AdNetOpener::DownloadDidSucceed(AdNetURLDownload* download) {
    std::shared_ptr<AdNetURLDownload> held;
    for (auto it = iDownloads.begin(); it != iDownloads.end(); ++it) {
        held = it->lock();
        if (held.get() != download) continue;
        iDownloads.erase(it);
        break;
    }
    // Without a match the loop leaves the last entry in held, hence the second test. A repeated
    // answer ends here too, so the count is lowered once per download.
    if (!held || held.get() != download) return;
    // The cancel below lets go of the download's hold on this opener: it
    // stays until the end of the main thread's cycle.
    ZQXMainThread* main = ZQXMainThread::Static();
    main->ReleaseLater(shared_from_this());
    // Must come before the branches: both launching paths refuse to act while the count is 1 or
    // more, so the last download would block its own hand-over.
    --sActiveDownloadCount;
    // Tested before the identifier, because a picture's identifier is its name from the dictionary
    // and could be any text.
    if (iLoadingAssets) {
        AssetDownloaded(download);
    } else if (download->Identifier() == "affiliateLink") {
        const std::string target = download->RedirectFreeURL();
        if (!target.empty()) SetURL(target);
        LaunchApplication();
    } else {
        OpenNewApplicationIfSupposedTo();
    }
    // Comes after the branches, which still read the download's data, identifier and final URL.
    download->Cancel();
    main->ReleaseLater(held);
}

std::string AdNetOpener::Description() const {
    std::string urls;
    for (const std::string& u : iURLs)
        urls += (urls.empty() ? "" : ", ") + u;
    // The raw "a" key, printed beside the number in iAction; the two can differ after SetAction.
    std::optional<std::string> a = AdNetValues::String(iParameters, "a");
    char head[64];
    std::snprintf(head, sizeof head, "<AdNetOpener: action=%i (", iAction);
    std::string parameters;
    if (!CJSONDataSerializer::SerializeObject(iParameters, parameters)) parameters = "(null)";
    return head + a.value_or("(null)") + ") url=(" + urls + ") openParameters=" + parameters + ">";
}
