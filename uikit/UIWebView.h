#pragma once
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "UIView.h"
#include "UIWebPage.h"

class UICookieStorage;
class UIWebScript;
class UIWebView;
class ZQXHttpExchange;

// A page request: URL, method, headers and body, and the page that asked
// for it ("" for the application's own loads).
struct UIURLRequest {
    // The platform's cache policies. Nothing is kept in a local cache here,
    // so every policy loads from the network; the one that also ignores
    // remote caches asks proxies and servers for a fresh answer.
    enum CachePolicy { kUseProtocolCachePolicy = 0, kReloadIgnoringLocalCacheData = 1,
                       kReloadIgnoringLocalAndRemoteCacheData = 4 };

    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string mainDocumentURL;
    int cachePolicy = kUseProtocolCachePolicy;
    // Seconds the load may take on the main run loop's clock before it
    // fails with the time-out code; 0 leaves only the transport's own
    // silence limit.
    double timeoutInterval = 0;
};

// Why a page did not load: the transport's URL error codes (domain
// "NSURLErrorDomain", ZQXHttpExchange's codes) or "WebKitErrorDomain" with
// 102 when a load was interrupted because a navigation was refused.
struct UIWebError {
    std::string domain;
    int code = 0;
    std::string message;
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool WebViewShouldStartLoad(UIWebView*, const UIURLRequest&, int /*navigationType*/) { return true; }
    virtual void WebViewDidStartLoad(UIWebView*) {}
    virtual void WebViewDidFinishLoad(UIWebView*) {}
    virtual void WebViewDidFailLoad(UIWebView*, const UIWebError&) {}
};

// A web view: loads pages over HTTP (with a cookie storage, the shared one
// unless it is given another),
// keeps a minimal document (UIWebPage) and runs its inline scripts in a
// global of its own in the main thread's script context: "document" (title,
// body attributes, getElementById, elements by id as globals with blur()
// and focus()), "location" (href, assign, replace) and "window". Every
// navigation asks the delegate first, with its type: the application's
// loads, redirects and script navigations are "other", a followed link is
// "link clicked" (ClickLink). Nothing is laid out; the view draws a
// placeholder with the page's title.
class UIWebView : public UIView {
public:
    enum NavigationType {
        kLinkClicked = 0,
        kFormSubmitted = 1,
        kBackForward = 2,
        kReload = 3,
        kFormResubmitted = 4,
        kOther = 5,
    };
    static const char* const kWebKitErrorDomain; // "WebKitErrorDomain"
    static const int kFrameLoadInterrupted = 102;
    // Bytes of one page kept (after inflating): the pages shown here are
    // dialogs and ads, far smaller; a longer page fails the load with
    // ZQXHttpExchange::kDataLengthExceedsMaximum and one line naming the
    // bound, "the web page".
    static const int kMaxPageBytes = 4 << 20;
    static const char* const kPageBound; // "the web page"

    explicit UIWebView(const CGRect& frame = CGRect());
    ~UIWebView() override;

    void SetDelegate(UIWebViewDelegate* delegate) { lpDelegate = delegate; }
    // The cookies its loads send and keep (null: the shared storage).
    void SetCookieStorage(const std::shared_ptr<UICookieStorage>& cookies);
    const std::shared_ptr<UICookieStorage>& CookieStorage() const { return lpCookies; }
    void LoadRequest(const UIURLRequest& request);
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    // Runs script in the shown page; the result as text ("" on an error or
    // without a page).
    std::string StringByEvaluatingJavaScript(const std::string& script);
    // A person follows a link of the page: href resolved against the page.
    void ClickLink(const std::string& href);
    void StopLoading();
    // The pages shown before and after this one (each shown page joins the
    // history; going back or forward moves along it).
    bool CanGoBack() const { return !iBack.empty(); }
    bool CanGoForward() const { return !iForward.empty(); }
    void GoBack();
    void GoForward();
    void Reload();
    bool IsLoading() const { return iLoading; }
    const std::string& URL() const { return sURL; }
    const UIWebPage& Page() const { return iPage; }
    void SetScalesPageToFit(bool on) { iScalesPageToFit = on; }
    bool ScalesPageToFit() const { return iScalesPageToFit; }

    void DrawRect(UIGraphics& g) override;

    // Script natives of the page (UIWebScript).
    void ScriptNavigates(const std::string& href);

    // href resolved against base.
    static std::string Resolve(const std::string& base, const std::string& href);

private:
    void Navigate(const UIURLRequest& request, int type);
    void Fetch(const UIURLRequest& request);
    void Answered(unsigned generation, const UIURLRequest& request, int result, int status, const std::string& body,
                  const std::string& headers, const std::string& location);
    void Show(const std::string& html, const std::string& url);
    void Fail(const UIWebError& error);
    void NavigateLater();
    void JoinFetch();

    UIWebViewDelegate* lpDelegate = nullptr;
    std::shared_ptr<UICookieStorage> lpCookies;
    std::shared_ptr<UIWebScript> lpScript;
    std::string sURL;
    UIWebPage iPage;
    bool iLoading = false;
    bool iScalesPageToFit = false;
    unsigned iGeneration = 0;
    std::thread iFetch;
    std::shared_ptr<ZQXHttpExchange> lpExchange;
    int iTimeoutTimer = 0; // the run loop's timer of the load's time-out
    std::vector<std::string> iScriptNavigations;
    std::vector<std::string> iBack, iForward;
    bool iMovingInHistory = false; // the load under way goes back or forward
    std::shared_ptr<class UIFont> lpFont; // the placeholder's
};
