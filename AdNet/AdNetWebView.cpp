/*
 * Acts as the web view's own delegate, so navigations, page commands, finished loads and failures
 * arrive at the callbacks here. A navigation goes first to the listener; if that gives no answer,
 * an "adnet:" URL becomes a bridge command and other URLs are either left to the view or handed to
 * an opener kept per link. The first finished load fixes the host whose pages may use "launch" and
 * "open", so both are refused until then. Mail goes to a composer on the presenting page when one
 * can be shown, and otherwise to an opener.
 */
#include "AdNetWebView.h"

#include <algorithm>

#include "AdNetAnalyticsData.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetLocalizer.h"
#include "AdNetModalViewController.h"
#include "AdNetOpener.h"
#include "AdNetProfile.h"
#include "AdNetURLDownload.h"
#include "CJSONSerializer.h"
#include "SNText.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UICookieStorage.h"
#include "UIWindow.h"
#include "ZQXDebug.h"
#include "ZQXHttpExchange.h"
#include "ZQXShellText.h"

const char* const AdNetWebView::kVideoSiteHosts[2] = {"youtube.com", "www.youtube.com"};
const char* const AdNetWebView::kSDKVersion = "20100908";

namespace {

// The path of an http URL (without query and fragment).
std::string PathOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return "";
    const size_t slash = url.find_first_of("/?#", start + 3);
    if (slash == std::string::npos || url[slash] != '/') return "";
    return url.substr(slash, url.find_first_of("?#", slash) - slash);
}

// A dot before the last slash belongs to a directory, so "/v1.2/clip" has no extension, while
// "/a/Clip.MP4" gives "mp4". The lower case matters because IsMovieExtension compares exactly.
std::string PathExtension(const std::string& path) {
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return ZQXToLowerAscii(path.substr(dot + 1));
}

bool IsMovieExtension(const std::string& ext) {
    static const char* const kMovies[] = {"mp4", "mov", "qt", "mqv", "m4v", "3gp", "3gpp", "3g2", "3gp2"};
    for (const char* m : kMovies)
        if (ext == m) return true;
    return false;
}

} // namespace

AdNetWebView::AdNetWebView(const CGRect& frame) : UIWebView(frame) {
    UIWebView::SetDelegate(this);
    SetScalesPageToFit(true);
    SetAutoresizingMask(kFlexibleWidth | kFlexibleHeight | kFlexibleTopMargin | kFlexibleRightMargin);
    SetOpaque(false);
    SetBackgroundColor(0xFF000000u);
}

AdNetWebView::~AdNetWebView() {
    // The delegate is this same object, and its delegate part is destroyed before the UIWebView
    // base finishes, so the pointer is cleared while both still exist.
    UIWebView::SetDelegate(nullptr);
}

void AdNetWebView::SetTransparent(bool on) {
    iTransparent = on;
    SetOpaque(!on);
    if (on) SetBackgroundColor(0);
}

void AdNetWebView::SetPubDelegate(AdNetDelegateWrapper* wrapper) {
    lpWrapper = wrapper;
    // Openers already made were given the earlier wrapper pointer, so they are updated too; later
    // ones receive lpWrapper when they are created.
    for (auto& o : iOpeners)
        o.second->SetPublisherDelegate(wrapper);
}

bool AdNetWebView::HasNewerMovieInterface() {
    return AdNetDelegateWrapper::CompareVersions(AdNetProfile::Shared().systemVersion, "3.2") >= 0;
}

std::shared_ptr<AdNetOpener> AdNetWebView::OpenerForLink(const std::string& link,
                                                         const std::optional<std::string>& json) {
    // A kept opener wins over the arguments: json is not looked at when the link is already in the
    // map.
    auto kept = iOpeners.find(link);
    if (kept != iOpeners.end()) return kept->second;
    std::shared_ptr<AdNetOpener> opener;
    if (json) {
        opener = AdNetOpener::CreateWithJSON(*json, lpWrapper);
    } else {
        opener = AdNetOpener::Create();
        opener->SetPublisherDelegate(lpWrapper);
    }
    // A null result is not stored, so the next request for the same link tries its JSON again.
    // Stored openers stay until the view is destroyed.
    if (opener) iOpeners[link] = opener;
    return opener;
}

void AdNetWebView::LaunchApplicationThroughOpener(const std::string& url) {
    if (std::shared_ptr<AdNetOpener> opener = OpenerForLink(url, std::nullopt))
        opener->LaunchNewApplication(url, lpWrapper);
}

// Returns false without touching the composer when no page shows this view or mail can't be sent,
// which lets both callers choose another route.
bool AdNetWebView::PresentComposer(const std::shared_ptr<MFMailComposeViewController>& composer) {
    if (!lpController || !MFMailComposeViewController::CanSendMail()) return false;
    composer->SetMailComposeDelegate(this);
    lpController->PresentModalViewController(composer, true);
    return true;
}

void AdNetWebView::MailComposeControllerDidFinish(MFMailComposeViewController* controller, int) {
    // The responder role returns to the web view before the composer is dismissed by the
    // controller that presented it.
    if (UIWindow* window = Window()) window->SetFirstResponder(this);
    if (UIViewController* presenter = controller->ParentViewController())
        presenter->DismissModalViewControllerAnimated(true);
}

MFMailComposeViewController::Message AdNetWebView::MailFromURL(const std::string& url) {
    MFMailComposeViewController::Message m;
    const size_t colon = url.find(':');
    // Without a colon the whole text is taken as the part after the scheme, so a bare address
    // works as well.
    const std::string rest = colon == std::string::npos ? url : url.substr(colon + 1);
    const size_t mark = rest.find('?');
    m.to = {rest.substr(0, mark)};
    if (mark == std::string::npos) return m;
    const SNValue query = AdNetURLDownload::DictionaryFromQueryString(rest.substr(mark + 1));
    auto text = [&](const char* key) {
        const SNValue* v = query.Get(key);
        return v ? v->GetText() : std::string();
    };
    auto list = [&](const char* key) {
        std::vector<std::string> out;
        const std::string all = text(key);
        // For "a,,b" the steps are: comma at 1 gives "a", comma at 2 gives nothing because the
        // item is empty, and the end at 4 gives "b". Capping the position at the text's length
        // keeps npos out of "comma + 1", which would wrap to 0 and restart the loop for ever.
        for (size_t at = 0; at < all.size();) {
            const size_t comma = std::min(all.find(',', at), all.size());
            if (comma > at) out.push_back(all.substr(at, comma - at));
            at = comma + 1;
        }
        return out;
    };
    m.cc = list("cc");
    m.bcc = list("bcc");
    m.subject = text("subject");
    m.body = text("body");
    return m;
}

bool AdNetWebView::ComposeMailFromURL(const std::string& url) {
    const MFMailComposeViewController::Message m = MailFromURL(url);
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->SetToRecipients(m.to);
    composer->SetCcRecipients(m.cc);
    composer->SetBccRecipients(m.bcc);
    composer->SetSubject(m.subject);
    composer->SetMessageBody(m.body, false);
    return PresentComposer(composer);
}

void AdNetWebView::MailWithSubject(const std::string& subject, const std::string& body) {
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->SetSubject(subject);
    composer->SetMessageBody(body, false);
    // The fallback goes straight to the opener, since the composer has just been ruled out. Both
    // texts are encoded so that "&" or "=" in them can't split the query.
    if (PresentComposer(composer)) return;
    LaunchApplicationThroughOpener("mailto:?subject=" + AdNetURLDownload::EncodeURL(subject) +
                                   "&body=" + AdNetURLDownload::EncodeURL(body));
}

std::string AdNetWebView::LoadedEventData() {
    const int o = UIApplication::SharedApplication()->DeviceOrientation();
    SNValue data = SNValue::Dict();
    data.Set("sdkVersion", SNValue::Text(kSDKVersion));
    data.Set("ua", SNValue::Text(AdNetURLDownload::UserAgent()));
    // Sent as text, unlike the numeric width and height. An orientation that is neither of the two
    // portrait values reports "false".
    data.Set("portrait", SNValue::Text(o == UIApplication::kPortrait || o == UIApplication::kPortraitUpsideDown
                                           ? "true"
                                           : "false"));
    data.Set("width", SNValue::Double(Bounds().size.width));
    data.Set("height", SNValue::Double(Bounds().size.height));
    const std::string isu = AdNetURLDownload::HashedISU();
    if (!isu.empty()) data.Set("isu", SNValue::Text(isu));
    // If serializing fails, "null" still leaves a valid script argument for onEvent.
    return CJSONSerializer::SerializeDictionary(data).value_or("null");
}

// The data is inserted as a script literal, not as a quoted string, so the page receives an object
// or null. The name goes between single quotes unchanged and must therefore contain no quote or
// backslash.
void AdNetWebView::NotifyHtmlOfEvent(const std::string& event) {
    const std::string data = event == "loaded" ? LoadedEventData() : "null";
    // Pages without the bridge's object ignore the call, as the platform's
    // web view does.
    StringByEvaluatingJavaScript("try { adnet.onEvent('" + event + "', " + data + "); } catch (e) {}");
}

bool AdNetWebView::LaunchWithOpenerOrReturnYESForBrowser(const std::string& url) {
    const std::string scheme = SNSchemeOf(url);
    if (scheme == "file") return false;
    if (scheme == "about") return true;
    if (scheme == "http" || scheme == "https") {
        const std::string host = UICookieStorage::HostOf(url), path = PathOf(url);
        const bool videoSite = host == kVideoSiteHosts[0] || host == kVideoSiteHosts[1];
        if ((videoSite && (path.rfind("/watch", 0) == 0 || path.rfind("/v/", 0) == 0)) ||
            AdNetOpener::IsITunesURL(url)) {
            LaunchApplicationThroughOpener(url);
            return false;
        }
        if (HasNewerMovieInterface()) return true;
        if (IsMovieExtension(PathExtension(path))) {
            if (std::shared_ptr<AdNetOpener> opener = OpenerForLink(url, std::nullopt))
                opener->DisplayMovie(url, lpWrapper);
            return false;
        }
        return true;
    }
    if (scheme == "mailto" && ComposeMailFromURL(url)) return false;
    // Every other scheme, and "mailto" when no composer can be shown.
    LaunchApplicationThroughOpener(url);
    return false;
}

bool AdNetWebView::FromTrustedPage(const UIURLRequest& request) const {
    if (!iTrustedHost) return false;
    // A request without a main document URL is judged by the page the view currently shows. The
    // hosts are compared for plain equality.
    const std::string page = request.mainDocumentURL.empty() ? URL() : request.mainDocumentURL;
    return UICookieStorage::HostOf(page) == *iTrustedHost;
}

// The base takes no command, so everything falls through to HandleBridge.
bool AdNetWebView::HandleCommand(const std::string&, const SNValue&, const UIURLRequest&) {
    return false;
}

void AdNetWebView::HandleBridge(const std::string& command, const SNValue& args, const UIURLRequest& request) {
    // Subclasses come first, ahead of the page check below; an override that needs that check has
    // to call FromTrustedPage itself.
    if (HandleCommand(command, args, request)) return;
    if (command == "launch" || command == "open") {
        if (!FromTrustedPage(request)) {
            ZQX_DPF(2, "<AdNet> \"%s\" refused: the page is not on the ad's own site", command.c_str());
            return;
        }
        if (command == "launch") {
            const SNValue* url = args.Get("url");
            if (!url || url->GetKind() != SNValue::kString || url->GetText().empty()) return;
            // True means an ordinary page that the view could load. The navigation in progress is
            // the "adnet:" command, which gets cancelled, so the URL is shown through the opener's
            // browser instead.
            if (LaunchWithOpenerOrReturnYESForBrowser(url->GetText()))
                if (std::shared_ptr<AdNetOpener> opener = OpenerForLink(url->GetText(), std::nullopt))
                    opener->DisplayBrowser(url->GetText(), lpWrapper);
        } else {
            const SNValue* vars = args.Get("vars");
            if (!vars || vars->GetKind() != SNValue::kString) return;
            // "vars" is a script expression that is run in the page, and its result is the JSON
            // for the opener. The opener is kept under the full "adnet:" URL.
            const std::string json = StringByEvaluatingJavaScript(vars->GetText());
            if (json.empty()) return;
            if (std::shared_ptr<AdNetOpener> opener = OpenerForLink(request.url, json)) opener->Open();
        }
    } else if (command == "closecanvas") {
        if (AdNetModalViewController* c = AdnetViewController()) c->RelinquishScreen();
    }
    // "log" and unknown commands: nothing.
}

bool AdNetWebView::WebViewShouldStartLoad(UIWebView*, const UIURLRequest& request, int type) {
    // A listener's answer is final, even for an "adnet:" URL, which then never reaches the bridge.
    if (lpListener)
        if (std::optional<bool> answer = lpListener->WebViewShouldStartLoad(this, request, type)) return *answer;
    if (SNSchemeOf(request.url) == "adnet") {
        std::string rest = request.url.substr(request.url.find(':') + 1);
        if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
        const size_t end = rest.find_first_of("/?#");
        const std::string command = ZQXToLowerAscii(rest.substr(0, end));
        const size_t q = rest.find('?');
        const SNValue args = q == std::string::npos
                                 ? SNValue::Dict()
                                 : AdNetURLDownload::DictionaryFromQueryString(rest.substr(q + 1, rest.find('#', q) - q - 1));
        HandleBridge(command, args, request);
        return false;
    }
    return LaunchWithOpenerOrReturnYESForBrowser(request.url);
}

void AdNetWebView::WebViewDidStartLoad(UIWebView*) {
    if (lpListener) lpListener->WebViewDidStartLoad(this);
}

void AdNetWebView::WebViewDidFinishLoad(UIWebView*) {
    // Set once and before "loaded" is sent, so that a page answering that event with a command
    // finds its host in place. Later pages don't change it.
    if (!iTrustedHost) iTrustedHost = UICookieStorage::HostOf(URL());
    NotifyHtmlOfEvent("loaded");
    // Compares with the last recorded page alone: a reload of the same URL adds no visit, but
    // going from A to B and back to A records three.
    if (lpAnalytics && URL() != sLastAnalyticsPageURL) {
        sLastAnalyticsPageURL = URL();
        SNValue extra;
        const std::string title = StringByEvaluatingJavaScript("document.title");
        if (!title.empty()) {
            extra = SNValue::Dict();
            extra.Set("title", SNValue::Text(title));
        }
        lpAnalytics->RecordVisit(sLastAnalyticsPageURL, extra);
    }
    if (lpListener) lpListener->WebViewDidFinishLoad(this);
}

// The English text returned is also the key that WebViewDidFailLoad looks up in the localizer, so
// changing a sentence here means changing its key there. Codes are negative, so each range runs
// from its upper bound down: -3003 falls within -3000 to -3005. Cancelled loads are silent in any
// domain, interrupted frames only in WebKit's.
std::string AdNetWebView::FailureMessage(const UIWebError& error) {
    const int c = error.code;
    if ((error.domain == UIWebView::kWebKitErrorDomain && c == UIWebView::kFrameLoadInterrupted) ||
        c == ZQXHttpExchange::kCancelled)
        return "";
    if (c <= -1200 && c >= -1204) return "That page is not secure.";
    if (c == -1103) return "That page is too large to load.";
    if (c == -1100 || c == -1101 || (c <= -3000 && c >= -3005)) return "That file can't be displayed.";
    if (c == -1000 || c == -1002) return "That page is not supported.";
    if (c == -1001 || c == -1004 || c == -1005 || c == -1008 || c == -1009 || c == -2000)
        return "Couldn't connect to that page.";
    return "That page could not be loaded.";
}

void AdNetWebView::WebViewDidFailLoad(UIWebView*, const UIWebError& error) {
    if (lpListener && lpListener->WebViewDidFailLoad(this, error)) return;
    const std::string key = FailureMessage(error);
    // Silent errors stop here, before the empty key is looked up or an alert is built.
    if (key.empty()) return;
    ShowFailure(AdNetLocalizer::SharedLocalizer().LocalizedStringForKey(key));
}

// Expects a message that is already localized; the title and button are looked up here. The answer
// is ignored because the alert has a single button.
void AdNetWebView::ShowFailure(const std::string& message) {
    ZQX_DPF(2, "<AdNet> Warning: %s", message.c_str());
    AdNetLocalizer& texts = AdNetLocalizer::SharedLocalizer();
    PlatformDialogRequest request;
    request.title = texts.LocalizedStringForKey("Problem Loading Page");
    request.message = message;
    request.buttons.push_back(texts.LocalizedStringForKey("OK"));
    UIAlertView::Show(request, [](const PlatformDialogAnswer&) {});
}
