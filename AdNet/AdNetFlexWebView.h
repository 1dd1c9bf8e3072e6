#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AdNetFlexAdViewProtocol.h"
#include "AdNetWebView.h"

// The web element of a rich ad: an ad web view whose page the flex ad
// waits for. Once the page has loaded it gets the element's data and the
// host's colours through "adnet.init(data, sdkData)" and must answer
// "adnet://ready?success=true" within kNoResponseSeconds (a page handed
// over as HTML counts as ready at once; a page without data is ready when
// it has loaded). Its page may drive the ad's movie ("adnet://movie?
// action=..."), hears the movie's and the host's events through
// "adnet.onEvent", and cannot launch or open anything while a landing page
// is up or the application ends. Main thread only.
class AdNetFlexWebView : public AdNetFlexElement<AdNetWebView> {
public:
    static constexpr double kNoResponseSeconds = 10.0;

    explicit AdNetFlexWebView(const CGRect& frame);
    ~AdNetFlexWebView() override;

    void SetFlexAd(AdNetFlexAd* flexAd) override { lpFlexAd = flexAd; }
    AdNetFlexAd* FlexAd() const { return lpFlexAd; }
    void SetPubDelegate(AdNetDelegateWrapper* wrapper) override { AdNetWebView::SetPubDelegate(wrapper); }
    bool RequiresAsset() const override { return true; }

    void PassInData(const SNValue& data) { iData = data; }
    void PassInSDKData(const SNValue& data) { iSDKData = data; }
    const std::optional<SNValue>& DataForWebView() const { return iData; }
    const std::optional<SNValue>& SDKDataForWebView() const { return iSDKData; }
    // "adnet.init(data, sdkData)", once, after the page has loaded.
    void FeedDataThroughJavaScript();
    // The flex ad's asset is ready, once.
    void ReadyToShow();
    // Loads html, which counts as ready at once.
    void LoadHTMLStringForAd(const std::string& html, const std::string& baseURL);

    bool PreventClicks() const { return iPreventClicks; }
    bool DataProcessed() const { return iDataProcessed; }
    bool WebViewHasLoaded() const { return iHasLoaded; }
    bool AwaitingResponse() const { return iNoResponseTimer != 0; }

    void ViewDidAppear() override;
    void NotifyHtmlOfEvent(const std::string& event) override { AdNetWebView::NotifyHtmlOfEvent(event); }
    void ApplicationWillTerminate() override;
    void WillPresentFullScreenModal() override;
    void DidPresentFullScreenModal() override;
    void WillDismissFullScreenModal() override;
    void DidDismissFullScreenModal() override;
    std::string FlexDescription() const override;

    std::shared_ptr<AdNetOpener> OpenerForLink(const std::string& link, const std::optional<std::string>& json) override;
    void WebViewDidFinishLoad(UIWebView* view) override;
    void WebViewDidFailLoad(UIWebView* view, const UIWebError& error) override;

protected:
    bool HandleCommand(const std::string& command, const SNValue& arguments, const UIURLRequest& request) override;

private:
    void WebViewDidNotRespond();
    void CancelNoResponseTimer();

    AdNetFlexAd* lpFlexAd = nullptr;
    std::optional<SNValue> iData, iSDKData;
    bool iNotifiedReadyState = false;
    bool iPassedData = false;
    bool iHasLoaded = false;
    bool iDataProcessed = false;
    bool iPreventClicks = false;
    int iNoResponseTimer = 0;
};
