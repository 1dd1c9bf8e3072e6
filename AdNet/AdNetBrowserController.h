#pragma once
#include <memory>
#include <string>
#include <vector>

#include "AdNetWebViewController.h"

class UIActivityIndicatorView;
class UINavigationBar;
class UIToolbar;
struct UIBarButtonItem;

// The in-application browser of "url" clicks: the page between a top bar
// (Done on the left, the page's title, a spinner while it loads) and a
// bottom toolbar (back, forward, reload or stop, and the action sheet that
// launches the page in the desktop's browser or mails its link). Bars are
// 30 high on a phone screen of at most 320, else 44. The ad fetches the
// toolbar icons into the image cache before a click.
class AdNetBrowserController : public AdNetWebViewController {
public:
    // "back", "back_disable", "forward", "forward_disable".
    static const std::vector<std::string>& BrowserIcons();

    static std::shared_ptr<AdNetBrowserController> Create(bool transparent);
    explicit AdNetBrowserController(bool transparent);
    ~AdNetBrowserController() override;

    void RefreshTopToolbar();
    void RefreshBottomToolbar();
    // The action sheet: "Launch Safari", "Email link", "Cancel".
    void SystemAction();
    void ActionSheetClickedButtonAtIndex(int index);
    void LaunchSafari();
    UIBarButtonItem BarButtonItem(const std::string& image, const std::string& disabledImage, bool enabled,
                                  std::function<void()> action);

    UIToolbar* BottomToolbar() const { return lpBottomToolbar.get(); }
    UINavigationBar* TopToolbar() const { return lpTopToolbar.get(); }
    UIActivityIndicatorView* Spinner() const { return lpSpinner.get(); }
    double BarHeight() const { return fBarHeight; }

    // AdNetWebViewController
    void LoadViewWithBounds(const CGRect& bounds) override;
    void WebViewDidStartLoad(AdNetWebView* view) override;
    void WebViewDidFinishLoad(AdNetWebView* view) override;
    bool WebViewDidFailLoad(AdNetWebView* view, const UIWebError& error) override;

protected:
    void CachedImageIn(const std::string& name) override;

private:
    std::shared_ptr<UIToolbar> lpBottomToolbar;
    std::shared_ptr<UINavigationBar> lpTopToolbar;
    std::shared_ptr<UIActivityIndicatorView> lpSpinner;
    double fBarHeight = 0;
};
