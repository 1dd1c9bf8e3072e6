#pragma once
#include <map>
#include <memory>
#include <string>

#include "SNRequest.h"
#include "UIView.h"
#include "UIWebView.h"

class SNDialog;
class SNSession;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;

// What a dialog tells the object that showed it (main thread).
class SNDialogDelegate {
public:
    virtual ~SNDialogDelegate() = default;
    virtual void DialogDidSucceed(SNDialog*) {}
    virtual void DialogDidCancel(SNDialog*) {}
    virtual void DialogDidFailWithError(SNDialog*, const UIWebError&) {}
    // Whether a link followed in the page may open in the browser.
    virtual bool DialogShouldOpenURLInExternalBrowser(SNDialog*, const std::string&) { return true; }
    // The dialog has left the screen (after its closing fade): the outcome
    // told before is final.
    virtual void DialogDidDismiss(SNDialog*) {}
};

// The floating panel of the social network's web pages: title bar with
// icon, title and close button, the web view and a spinner. It loads one
// page and watches the web view's navigations for the private scheme
// "snconnect", by which the pages report success or cancellation. Main
// thread only.
class SNDialog : public UIView, public UIWebViewDelegate {
public:
    static const char* const kDefaultTitle; // "Connect to SocialNet"
    static const int kPadding = 10;
    static const int kBorderWidth = 10;
    static const int kTitleMarginX = 8;
    static const int kTitleMarginY = 4;
    static const UIColor kBorderGray, kBorderBlack, kTitleBlue, kBorderBlue;

    // A panel for session (the shared one when null), whose cookie storage
    // its web view uses.
    explicit SNDialog(const std::shared_ptr<SNSession>& session = nullptr);
    ~SNDialog() override;

    // Loads the page, sizes the panel for the orientation, adds it to the
    // key window and opens it with its animation.
    void Show();
    virtual void Load() {}
    void LoadURL(const std::string& url, const std::string& method, const std::map<std::string, std::string>& get,
                 const std::map<std::string, std::string>& post);
    virtual void DialogDidSucceed(const std::string& url);
    void DismissWithSuccess(bool success, bool animated);
    void DismissWithError(const UIWebError& error, bool animated);
    void Cancel(); // the close button
    virtual void DialogWillAppear() {}
    virtual void DialogWillDisappear() {}

    std::string Title() const;
    void SetTitle(const std::string& title);
    void SetDelegate(const std::weak_ptr<SNDialogDelegate>& delegate) { lpDelegate = delegate; }
    const std::shared_ptr<SNSession>& Session() const { return lpSession; }
    // Its web view keeps the session's cookies.
    void SetSession(const std::shared_ptr<SNSession>& session);
    const std::string& LoadingURL() const { return sLoadingURL; }
    UIWebView* WebView() const { return lpWebView.get(); }
    UIButton* CloseButton() const { return lpCloseButton.get(); }
    UIActivityIndicatorView* Spinner() const { return lpSpinner.get(); }
    int Orientation() const { return iOrientation; }
    bool ShowingKeyboard() const { return iShowingKeyboard; }

    // The panel's frame and transform for an orientation (in the screen's
    // portrait points); on a tablet the panel takes 0.6 of the frame.
    static CGRect PanelFrame(const CGRect& applicationFrame, int orientation, bool tablet);
    static CGAffineTransform TransformForOrientation(int orientation);
    void SizeToFitOrientation(bool transform);

    // UIView
    void LayoutSubviews() override;
    void DrawRect(UIGraphics& g) override;
    bool KeyDown(int key) override; // Escape closes

    // UIWebViewDelegate
    bool WebViewShouldStartLoad(UIWebView*, const UIURLRequest& request, int type) override;
    void WebViewDidFinishLoad(UIWebView*) override;
    void WebViewDidFailLoad(UIWebView*, const UIWebError& error) override;

    // "snconnect" answers count only from a page of the social network's
    // own site: the host of the page being shown.
    bool FromOwnSite(const UIURLRequest& request) const;

protected:
    std::shared_ptr<SNDialogDelegate> Delegate() const { return lpDelegate.lock(); }
    void Dismiss(bool animated);

private:
    void PostDismissCleanup();
    void DeviceOrientationDidChange();
    void KeyboardWillShow();
    void KeyboardWillHide();

    std::weak_ptr<SNDialogDelegate> lpDelegate;
    std::shared_ptr<SNSession> lpSession;
    std::string sLoadingURL;
    std::shared_ptr<UIWebView> lpWebView;
    std::shared_ptr<UIActivityIndicatorView> lpSpinner;
    std::shared_ptr<UIImageView> lpIconView;
    std::shared_ptr<UILabel> lpTitleLabel;
    std::shared_ptr<UIButton> lpCloseButton;
    int iOrientation = 0;
    bool iShowingKeyboard = false;
    bool iDismissing = false;
};
