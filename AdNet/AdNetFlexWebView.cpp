/*
 * Ties a page's load and its script handshake to the flex ad that waits for them. When the load
 * finishes, a page with data is sent adnet.init and a timer starts; the page's ready command stops
 * the timer and settles the ad as loaded or failed, while a page without data settles it at once.
 * Commands from the page arrive in HandleCommand, and the host's appear, modal and terminate
 * events go back as named script events. Flags that are never reset keep the init call and the
 * success report to one each.
 */
#include "AdNetFlexWebView.h"

#include "AdNetController.h"
#include "AdNetFlexAd.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetMovieView.h"
#include "AdNetOpener.h"
#include "CJSONSerializer.h"
#include "UIRunLoop.h"

namespace {

// Script text: JSON whose bytes are no UTF-8 text becomes null.
std::string Json(const std::optional<SNValue>& value) {
    // An absent value ends as null too, so the init call always carries two arguments.
    std::optional<std::string> text = value ? CJSONSerializer::SerializeObject(*value) : std::nullopt;
    return text.value_or("null");
}

} // namespace

AdNetFlexWebView::AdNetFlexWebView(const CGRect& frame) : AdNetFlexElement<AdNetWebView>(frame) {
    SetUserInteractionEnabled(true);
}

AdNetFlexWebView::~AdNetFlexWebView() {
    CancelNoResponseTimer();
}

void AdNetFlexWebView::CancelNoResponseTimer() {
    // 0 stands for no timer, which makes a repeated cancel harmless.
    if (iNoResponseTimer) UIRunLoop::Main()->Cancel(iNoResponseTimer);
    iNoResponseTimer = 0;
}

void AdNetFlexWebView::FeedDataThroughJavaScript() {
    // A call before the load has finished leaves iPassedData unset, so WebViewDidFinishLoad can
    // still send the data.
    if (iPassedData || !iHasLoaded) return;
    iPassedData = true;
    StringByEvaluatingJavaScript("adnet.init(" + Json(iData) + ", " + Json(iSDKData) + ")");
    CancelNoResponseTimer();
    // The timer holds the view weakly, so a pending wait of 10000 ms does not keep it alive.
    std::weak_ptr<UIView> weak = weak_from_this();
    iNoResponseTimer = UIRunLoop::Main()->After(this, int64_t(kNoResponseSeconds * 1000), [weak] {
        if (std::shared_ptr<UIView> self = weak.lock()) static_cast<AdNetFlexWebView*>(self.get())->WebViewDidNotRespond();
    });
}

void AdNetFlexWebView::WebViewDidNotRespond() {
    // The timer is spent once it fires; clearing its number keeps AwaitingResponse true to that.
    iNoResponseTimer = 0;
    if (lpFlexAd) lpFlexAd->AssetFailedToLoad();
}

void AdNetFlexWebView::ReadyToShow() {
    // Without a flex ad the flag stays unset, so a call made after SetFlexAd can still report.
    if (iNotifiedReadyState || !lpFlexAd) return;
    iNotifiedReadyState = true;
    lpFlexAd->AssetLoaded();
}

void AdNetFlexWebView::LoadHTMLStringForAd(const std::string& html, const std::string& baseURL) {
    // The report does not wait for the load; when the load finishes, a second ReadyToShow finds
    // the flag set and does nothing.
    LoadHTMLString(html, baseURL);
    ReadyToShow();
}

void AdNetFlexWebView::WebViewDidFinishLoad(UIWebView* view) {
    iHasLoaded = true;
    // Holds the view through the calls below, in case one of them drops its last owner; iData is
    // read after the first.
    std::shared_ptr<UIView> keep = shared_from_this();
    AdNetWebView::WebViewDidFinishLoad(view);
    if (iData)
        FeedDataThroughJavaScript();
    else
        ReadyToShow();
}

void AdNetFlexWebView::WebViewDidFailLoad(UIWebView*, const UIWebError& error) {
    // A refused navigation interrupts the load it came from, and a stopped
    // load is cancelled: neither is the page failing (a page that sends
    // "adnet://ready" while it loads must not fail its own ad).
    if ((error.domain == UIWebView::kWebKitErrorDomain && error.code == UIWebView::kFrameLoadInterrupted) ||
        error.code == -999)
        return;
    if (lpFlexAd) lpFlexAd->AssetFailedToLoad();
}

bool AdNetFlexWebView::HandleCommand(const std::string& command, const SNValue& args, const UIURLRequest&) {
    // Without data no answer is awaited, so a ready command then falls through and is returned as
    // not handled.
    if (command == "ready" && iData) {
        iDataProcessed = true;
        CancelNoResponseTimer();
        const SNValue* success = args.Get("success");
        // Only the text "true" counts: a missing argument, a boolean or "1" fails the ad.
        if (success && success->GetKind() == SNValue::kString && success->GetText() == "true")
            ReadyToShow();
        else if (lpFlexAd)
            lpFlexAd->AssetFailedToLoad();
        return true;
    }
    if (command == "movie") {
        const SNValue* action = args.Get("action");
        AdNetMovieView* movie = lpFlexAd ? lpFlexAd->MovieView() : nullptr;
        // A movie command that cannot be carried out still counts as handled.
        if (!action || action->GetKind() != SNValue::kString || !movie) return true;
        const std::string& a = action->GetText();
        if (a == "play") movie->Play();
        if (a == "pause") movie->Pause();
        if (a == "stop") movie->Stop();
        if (a == "remove") movie->Remove();
        if (a == "replay") movie->Replay();
        if (a == "new") {
            const SNValue* url = args.Get("url");
            // The remove argument is passed as found, so it is null when the page left it out.
            if (url && url->GetKind() == SNValue::kString) movie->PlayNewMovieAt(url->GetText(), args.Get("remove"));
        }
        return true;
    }
    // While a landing page is up (or the application ends) the page opens
    // nothing.
    return (command == "launch" || command == "open") && iPreventClicks;
}

std::shared_ptr<AdNetOpener> AdNetFlexWebView::OpenerForLink(const std::string& link,
                                                             const std::optional<std::string>& json) {
    std::shared_ptr<AdNetOpener> opener = AdNetWebView::OpenerForLink(link, json);
    AdNetController* controller = ContainerView() ? ContainerView()->Controller() : nullptr;
    // Without a container or its controller the opener keeps the animation it came with.
    if (opener && controller) opener->SetOpenAnimation(2, controller->View());
    return opener;
}

void AdNetFlexWebView::ViewDidAppear() {
    AdNetFlexAdViewProtocol::ViewDidAppear();
    NotifyHtmlOfEvent("onScreen");
}

void AdNetFlexWebView::ApplicationWillTerminate() {
    iPreventClicks = true;
    NotifyHtmlOfEvent("applicationWillTerminate");
}

void AdNetFlexWebView::WillPresentFullScreenModal() {
    // Set before the page hears of the event, so a script that answers with a launch is already
    // held back.
    iPreventClicks = true;
    NotifyHtmlOfEvent("landingPageWillAppear");
}

void AdNetFlexWebView::DidPresentFullScreenModal() {
    NotifyHtmlOfEvent("landingPageDidAppear");
}

void AdNetFlexWebView::WillDismissFullScreenModal() {
    NotifyHtmlOfEvent("landingPageWillDisappear");
}

void AdNetFlexWebView::DidDismissFullScreenModal() {
    // Cleared before the event goes out, so the page may open something from its handler; no other
    // method clears the flag.
    iPreventClicks = false;
    NotifyHtmlOfEvent("landingPageDidDisappear");
}

std::string AdNetFlexWebView::FlexDescription() const {
    return "AdNetFlexWebView data=" + Json(iData) + " sdk=" + Json(iSDKData);
}
