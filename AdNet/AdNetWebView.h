#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "MFMailComposeViewController.h"
#include "SNValue.h"
#include "UIWebView.h"

class AdNetAnalyticsData;
class AdNetDelegateWrapper;
class AdNetModalViewController;
class AdNetOpener;
class AdNetWebView;

// What the page that shows an ad web view hears of it. Each answer is
// optional: a listener that does not answer leaves the web view's own
// behaviour in place.
class AdNetWebViewListener {
public:
    virtual ~AdNetWebViewListener() = default;
    // An answer replaces the web view's own decision.
    virtual std::optional<bool> WebViewShouldStartLoad(AdNetWebView*, const UIURLRequest&, int) {
        return std::nullopt;
    }
    virtual void WebViewDidStartLoad(AdNetWebView*) {}
    virtual void WebViewDidFinishLoad(AdNetWebView*) {}
    // True when the listener dealt with the failure (no message is shown).
    virtual bool WebViewDidFailLoad(AdNetWebView*, const UIWebError&) { return false; }
};

// The web view of ad landing pages and canvases, its own web delegate: it
// decides every navigation (store, video-site, mail and application links
// go to the click opener, which lets out only what the URL opener's
// allow-list allows; "file:" never loads), tells the page's script
// "adnet.onEvent", records analytics visits, shows load failures, and
// takes the page's commands of the "adnet" scheme: "launch", "open",
// "closecanvas" and "log" (never loaded). "launch" and "open" are obeyed
// only from a page on the host of the first page the view finished loading
// (the ad's own page, after its redirects): a page the visitor reached by
// following links elsewhere cannot launch applications. Main thread only.
class AdNetWebView : public UIWebView, public UIWebViewDelegate, public MFMailComposeViewControllerDelegate {
public:
    // The public video-sharing site whose watch pages open in its own
    // application.
    static const char* const kVideoSiteHosts[2];
    static const char* const kSDKVersion; // "20100908"

    explicit AdNetWebView(const CGRect& frame = CGRect());
    ~AdNetWebView() override;

    // The outer listener (not held).
    AdNetWebViewListener* Listener() const { return lpListener; }
    void SetListener(AdNetWebViewListener* listener) { lpListener = listener; }
    bool Transparent() const { return iTransparent; }
    void SetTransparent(bool on);
    AdNetDelegateWrapper* PubDelegate() const { return lpWrapper; }
    void SetPubDelegate(AdNetDelegateWrapper* wrapper);
    AdNetModalViewController* AdnetViewController() const { return lpController; }
    // The page that shows this view (it owns the view and clears this).
    void SetAdnetViewController(AdNetModalViewController* controller) { lpController = controller; }
    AdNetAnalyticsData* Analytics() const { return lpAnalytics.get(); }
    void SetAnalytics(const std::shared_ptr<AdNetAnalyticsData>& analytics) { lpAnalytics = analytics; }
    const std::string& LastAnalyticsPageURL() const { return sLastAnalyticsPageURL; }

    // The opener kept for link, else one made from json (or a plain one
    // without it); null when json makes none.
    virtual std::shared_ptr<AdNetOpener> OpenerForLink(const std::string& link,
                                                       const std::optional<std::string>& json);
    void LaunchApplicationThroughOpener(const std::string& url);
    // A mail composer presented by the page that shows this view, when mail
    // can be sent; else a "mailto:" URL through the opener.
    void MailWithSubject(const std::string& subject, const std::string& body);
    // A "mailto:" link's composer (recipient, "cc", "bcc", "subject",
    // "body"), presented by the page; false when none can be presented.
    bool ComposeMailFromURL(const std::string& url);
    // The message a "mailto:" link asks for: the recipients before "?",
    // then "cc", "bcc" (comma lists), "subject" and "body" from the query.
    static MFMailComposeViewController::Message MailFromURL(const std::string& url);
    // "adnet.onEvent('name', data)": for "loaded" the device data, else null.
    void NotifyHtmlOfEvent(const std::string& event);
    // The JSON handed with "loaded".
    std::string LoadedEventData();
    // Whether the view should load url itself (true) or it was handled or
    // dropped (false).
    bool LaunchWithOpenerOrReturnYESForBrowser(const std::string& url);
    // The host of the first page that finished loading ("" before).
    const std::optional<std::string>& TrustedHost() const { return iTrustedHost; }
    // The failure message of a load error ("" for errors shown to nobody).
    static std::string FailureMessage(const UIWebError& error);
    // Whether the platform plays movies inside web pages (systems 3.2 and
    // later): older ones hand movie links to the opener's player.
    static bool HasNewerMovieInterface();

    // UIWebViewDelegate
    bool WebViewShouldStartLoad(UIWebView*, const UIURLRequest& request, int type) override;
    void WebViewDidStartLoad(UIWebView*) override;
    void WebViewDidFinishLoad(UIWebView*) override;
    void WebViewDidFailLoad(UIWebView*, const UIWebError& error) override;
    // MFMailComposeViewControllerDelegate
    void MailComposeControllerDidFinish(MFMailComposeViewController* controller, int result) override;

protected:
    // A command a subclass takes before the bridge's own (true: handled).
    virtual bool HandleCommand(const std::string& command, const SNValue& arguments, const UIURLRequest& request);
    // Whether "launch" and "open" are obeyed for the page that asked.
    bool FromTrustedPage(const UIURLRequest& request) const;

private:
    bool PresentComposer(const std::shared_ptr<MFMailComposeViewController>& composer);
    void HandleBridge(const std::string& command, const SNValue& arguments, const UIURLRequest& request);
    void ShowFailure(const std::string& message);

    AdNetWebViewListener* lpListener = nullptr;
    bool iTransparent = false;
    std::map<std::string, std::shared_ptr<AdNetOpener>> iOpeners;
    AdNetDelegateWrapper* lpWrapper = nullptr;
    AdNetModalViewController* lpController = nullptr;
    std::shared_ptr<AdNetAnalyticsData> lpAnalytics;
    std::string sLastAnalyticsPageURL;
    std::optional<std::string> iTrustedHost;
};
