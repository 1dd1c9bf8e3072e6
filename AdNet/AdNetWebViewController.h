#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "AdNetModalViewController.h"
#include "AdNetWebView.h"

class UIActivityIndicatorView;
class UIButton;
class UIImage;
class ZQXPictureRead;

// The full-screen landing page of "screen" clicks (a form sheet on a
// tablet): one ad web view, centred at the page's content size when it has
// one, with an optional close button from the image cache ("close") and a
// spinner until the first load has finished. A page that finished loading
// before it was laid out at another size loads again and stays invisible
// until then. The page hears of its own appearing and leaving through
// "adnet.onEvent". Made through Create (the web view points back at it).
class AdNetWebViewController : public AdNetModalViewController, public AdNetWebViewListener {
public:
    static const char* const kCloseFragment; // "#sdk_close"

    static std::shared_ptr<AdNetWebViewController> Create(bool transparent);
    explicit AdNetWebViewController(bool transparent);
    ~AdNetWebViewController() override;

    // With the close button shown, "#sdk_close" is appended to the URL.
    void Load(const std::optional<std::string>& url);
    void CloseThis() { RelinquishScreen(); }

    AdNetWebView* WebView() const { return lpWebView.get(); }
    UIButton* CloseButton() const { return lpCloseButton.get(); }
    UIActivityIndicatorView* LoadingSpinner() const { return lpLoadingSpinner.get(); }
    bool Loaded() const { return iLoaded; }
    const CGRect& InitialFrame() const { return iInitialFrame; }

    // A picture of the image cache, decoded off the main thread: null until
    // it is in (CachedImageIn(name) runs then) and when there is none. The
    // first ask of a name starts its read; a page closed first cancels it.
    std::shared_ptr<UIImage> CachedImage(const std::string& name);

    void SetAnalytics(const std::shared_ptr<AdNetAnalyticsData>& analytics) override;
    void SetPubDelegate(AdNetDelegateWrapper* wrapper) override;

    // AdNetModalViewController
    void LoadViewWithBounds(const CGRect& bounds) override;
    void LandingPageWillAppear() override;
    void LandingPageDidAppear() override;
    void LandingPageWillDisappear() override;
    void LandingPageDidDisappear() override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void WillRotateToInterfaceOrientation(int orientation, double seconds) override;
    void DidRotateFromInterfaceOrientation(int orientation) override;

    // AdNetWebViewListener
    void WebViewDidFinishLoad(AdNetWebView* view) override;

protected:
    // A cached picture asked for is in (shows the close button's).
    virtual void CachedImageIn(const std::string& name);
    void DropLoadingSpinner() { lpLoadingSpinner.reset(); }
    void MoveCloseButtonOutIfNecessary();
    void MoveCloseButtonInIfNecessary();

private:
    void ShowCloseImage();

    std::shared_ptr<AdNetWebView> lpWebView;
    std::shared_ptr<UIButton> lpCloseButton;
    std::map<std::string, std::shared_ptr<ZQXPictureRead>> iCachedReads; // asked for
    std::map<std::string, std::shared_ptr<UIImage>> iCachedImages;       // in
    bool iLoaded = false;
    CGRect iInitialFrame;
    std::shared_ptr<UIActivityIndicatorView> lpLoadingSpinner;
    bool iFirstShow = true;
    bool iViewAppeared = false;
};
