/*
 * Loads pages over HTTP or from a string, gives them a parsed document and a script global, and
 * reports to a delegate. A network load goes through Navigate, Fetch, a worker thread and then
 * Answered on the main run loop, which ends in Show, in Fail, or in Navigate again for a redirect.
 * iGeneration ties these stages together: replacing or stopping a load raises it, and an answer or
 * timer carrying an older number is dropped. The view must be owned by a shared_ptr, since loading
 * calls shared_from_this.
 */
#include "UIWebView.h"

#include <algorithm>
#include <cctype>

#include "UICookieStorage.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIRunLoop.h"
#include "UIWebScript.h"
#include "ZQXHttpExchange.h"

const char* const UIWebView::kWebKitErrorDomain = "WebKitErrorDomain";
const char* const UIWebView::kPageBound = "the web page";

namespace {

const char* const kURLErrorDomain = "NSURLErrorDomain";

// The lower-cased scheme, or "" for a relative reference. In page?to=x:y the colon belongs to the
// query; the '?' before it fails the character check, so "page?to=x" is not taken for a scheme.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return "";
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') return "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

UIWebView::UIWebView(const CGRect& frame) : UIView(frame), lpCookies(UICookieStorage::Shared()) {
    SetBackgroundColor(0xFFFFFFFFu);
}

void UIWebView::SetCookieStorage(const std::shared_ptr<UICookieStorage>& cookies) {
    // Null stands for the shared storage, so the loads use lpCookies without a check.
    lpCookies = cookies ? cookies : UICookieStorage::Shared();
}

UIWebView::~UIWebView() {
    ++iGeneration;
    JoinFetch();
}

std::string UIWebView::Resolve(const std::string& base, const std::string& href) {
    if (!SchemeOf(href).empty() || base.empty()) return href;
    return ZQXHttpExchange::ResolveLocation(base, href);
}

// Cancel comes before join because the main thread waits here until Perform returns. Destroying or
// reassigning a joinable std::thread ends the program, so this has to run before either. An answer
// already posted is not taken back, which is why callers that abandon a load also raise
// iGeneration.
void UIWebView::JoinFetch() {
    if (iTimeoutTimer) UIRunLoop::Main()->Cancel(iTimeoutTimer);
    iTimeoutTimer = 0;
    if (lpExchange) lpExchange->Cancel();
    if (iFetch.joinable()) iFetch.join();
    lpExchange.reset();
}

void UIWebView::LoadRequest(const UIURLRequest& request) {
    Navigate(request, kOther);
}

void UIWebView::ClickLink(const std::string& href) {
    UIURLRequest request;
    request.url = Resolve(sURL, href);
    request.mainDocumentURL = sURL;
    Navigate(request, kLinkClicked);
}

void UIWebView::ScriptNavigates(const std::string& href) {
    iScriptNavigations.push_back(Resolve(sURL, href));
    NavigateLater();
}

// A script's navigation starts once the script has ended: the last one it
// asked for wins.
void UIWebView::NavigateLater() {
    std::weak_ptr<UIView> weak = weak_from_this();
    UIRunLoop::Main()->Post([weak] {
        std::shared_ptr<UIView> self = weak.lock();
        auto* view = static_cast<UIWebView*>(self.get());
        // Each request posts its own closure: after location = a and then b, the first closure
        // loads b and empties the list, and the second finds nothing to do.
        if (!view || view->iScriptNavigations.empty()) return;
        UIURLRequest request;
        request.url = view->iScriptNavigations.back();
        request.mainDocumentURL = view->sURL;
        view->iScriptNavigations.clear();
        view->Navigate(request, kOther);
    });
}

void UIWebView::Navigate(const UIURLRequest& request, int type) {
    std::shared_ptr<UIView> keep = shared_from_this(); // the delegate may let go of the view
    // Asked before the scheme is looked at, so a delegate can handle a link such as mailto: itself
    // and refuse it here.
    const bool allowed = !lpDelegate || lpDelegate->WebViewShouldStartLoad(this, request, type);
    if (!allowed) {
        // A refused navigation interrupts the load it came from.
        if (iLoading) {
            ++iGeneration;
            JoinFetch();
            Fail({kWebKitErrorDomain, kFrameLoadInterrupted, "Frame load interrupted"});
        }
        return;
    }
    const std::string scheme = SchemeOf(request.url);
    if (scheme != "http" && scheme != "https") {
        ++iGeneration;
        JoinFetch();
        iLoading = true;
        Fail({kURLErrorDomain, ZQXHttpExchange::kUnsupportedURL, "unsupported URL"});
        return;
    }
    ++iGeneration;
    JoinFetch();
    // A redirect arrives with iLoading still set, so a chain from A over B to C tells the delegate
    // of one start, not three.
    const bool started = !iLoading;
    iLoading = true;
    if (started && lpDelegate) lpDelegate->WebViewDidStartLoad(this);
    Fetch(request);
}

void UIWebView::Fetch(const UIURLRequest& request) {
    auto exchange = std::make_shared<ZQXHttpExchange>();
    exchange->sMethod = request.method;
    exchange->sBody = request.body;
    exchange->iMaxRedirects = 0; // each redirect is a navigation of its own
    exchange->iMaxBody = kMaxPageBytes;
    exchange->sBodyBound = kPageBound;
    exchange->iHeaders = request.headers;
    if (request.cachePolicy == UIURLRequest::kReloadIgnoringLocalAndRemoteCacheData) {
        exchange->iHeaders.push_back({"Cache-Control", "no-cache"});
        exchange->iHeaders.push_back({"Pragma", "no-cache"});
    }
    // Added to the exchange, not the request: a 307 copies the request's headers to the next hop,
    // where cookies are looked up afresh for the new URL.
    const std::string cookies = lpCookies->CookieHeader(request.url);
    if (!cookies.empty()) exchange->iHeaders.push_back({"Cookie", cookies});
    lpExchange = exchange;
    const unsigned generation = iGeneration;
    std::weak_ptr<UIView> weak = weak_from_this();
    if (request.timeoutInterval > 0) {
        // The transport's silence limit must not end the load first.
        exchange->fTimeout = request.timeoutInterval;
        iTimeoutTimer = UIRunLoop::Main()->After(this, int64_t(request.timeoutInterval * 1000), [weak, generation] {
            std::shared_ptr<UIView> self = weak.lock();
            auto* view = static_cast<UIWebView*>(self.get());
            if (!view || generation != view->iGeneration) return;
            view->iTimeoutTimer = 0;
            ++view->iGeneration;
            view->JoinFetch();
            view->Fail({kURLErrorDomain, ZQXHttpExchange::kTimedOut, "the request timed out"});
        });
    }
    // The worker never locks the weak pointer: if it came to hold the last reference, the view's
    // destructor would run on this thread and try to join it. The closures share the exchange, so
    // it outlives JoinFetch dropping lpExchange.
    iFetch = std::thread([exchange, request, generation, weak] {
        const int result = exchange->Perform(request.url);
        UIRunLoop::Main()->Post([exchange, request, generation, weak, result] {
            std::shared_ptr<UIView> self = weak.lock();
            if (self)
                static_cast<UIWebView*>(self.get())
                    ->Answered(generation, request, result, exchange->Status(), exchange->Body(),
                               exchange->ResponseHeaders(), exchange->Location());
        });
    });
}

void UIWebView::Answered(unsigned generation, const UIURLRequest& request, int result, int status,
                         const std::string& body, const std::string& headers, const std::string& location) {
    if (generation != iGeneration) return; // replaced or stopped
    JoinFetch();
    if (result != 0) {
        Fail({kURLErrorDomain, result, "the page could not be loaded"});
        return;
    }
    // Taken before a redirect is followed, so a cookie set by this answer can go out with the next
    // request.
    lpCookies->TakeSetCookies(request.url, headers);
    if (ZQXHttpExchange::IsRedirect(status) && !location.empty()) {
        UIURLRequest next;
        next.url = Resolve(request.url, location);
        next.mainDocumentURL = request.url;
        next.cachePolicy = request.cachePolicy;
        next.timeoutInterval = request.timeoutInterval;
        // These two repeat the request as it was; after other redirects next keeps its defaults, a
        // GET without headers or body.
        if (status == 307 || status == 308) {
            next.method = request.method;
            next.headers = request.headers;
            next.body = request.body;
        }
        Navigate(next, kOther);
        return;
    }
    Show(body, request.url);
}

void UIWebView::LoadHTMLString(const std::string& html, const std::string& baseURL) {
    std::shared_ptr<UIView> keep = shared_from_this();
    ++iGeneration;
    JoinFetch();
    if (!iLoading && lpDelegate) lpDelegate->WebViewDidStartLoad(this);
    iLoading = true;
    Show(html, baseURL);
}

void UIWebView::Show(const std::string& html, const std::string& url) {
    std::shared_ptr<UIView> keep = shared_from_this();
    if (!iMovingInHistory && !sURL.empty() && sURL != url) {
        iBack.push_back(sURL);
        iForward.clear();
    }
    iMovingInHistory = false;
    // Set before the scripts run, because ScriptNavigates resolves relative links against it.
    sURL = url;
    iPage = UIWebPage::Parse(html);
    iScriptNavigations.clear();
    // The old global goes before the new one is made. If no other web view shares the context,
    // that goes too and ForPage builds another.
    lpScript.reset();
    lpScript = UIWebScript::ForPage(this, iPage, url);
    if (lpScript)
        for (size_t i = 0; i < iPage.scripts.size(); ++i)
            lpScript->Run(iPage.scripts[i], url, nullptr);
    iLoading = false;
    SetNeedsDisplay();
    if (lpDelegate) lpDelegate->WebViewDidFinishLoad(this);
}

void UIWebView::Fail(const UIWebError& error) {
    std::shared_ptr<UIView> keep = shared_from_this();
    // Cleared first, so a delegate that starts another load from this call gets a new
    // WebViewDidStartLoad.
    iLoading = false;
    if (lpDelegate) lpDelegate->WebViewDidFailLoad(this, error);
}

void UIWebView::GoBack() {
    if (iBack.empty()) return;
    iForward.push_back(sURL);
    UIURLRequest request;
    request.url = iBack.back();
    iBack.pop_back();
    // Tells Show to leave both lists alone. With B shown after A, B has just moved to iForward and
    // A has left iBack; Show would otherwise add B to iBack and clear iForward.
    iMovingInHistory = true;
    Navigate(request, kBackForward);
}

void UIWebView::GoForward() {
    if (iForward.empty()) return;
    iBack.push_back(sURL);
    UIURLRequest request;
    request.url = iForward.back();
    iForward.pop_back();
    iMovingInHistory = true;
    Navigate(request, kBackForward);
}

void UIWebView::Reload() {
    if (sURL.empty()) return;
    UIURLRequest request;
    request.url = sURL;
    Navigate(request, kReload);
}

void UIWebView::StopLoading() {
    // Makes Answered drop a result that is already posted; the delegate is not told of the stop.
    ++iGeneration;
    JoinFetch();
    iLoading = false;
}

std::string UIWebView::StringByEvaluatingJavaScript(const std::string& script) {
    std::string result;
    if (lpScript) lpScript->Run(script, sURL, &result);
    return result;
}

void UIWebView::DrawRect(UIGraphics& g) {
    // Pages are not laid out: their title stands in for them.
    std::string title;
    // Asked of the script rather than read from iPage, so a title the page has changed since
    // loading is the one drawn.
    if (lpScript) lpScript->Run("document.title", sURL, &title);
    if (title.empty()) return;
    if (!lpFont) lpFont = UIFont::SystemFont(14);
    const CGRect b = Bounds();
    g.DrawText(title, CGRectMake(b.MinX() + 8, b.MinY() + 8, b.size.width - 16, 20), *lpFont, 0xFF808080u, 0);
}
