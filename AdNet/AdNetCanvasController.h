#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AdNetWebViewController.h"

class AdNetView;

// The landing page of "canvas" clicks: the ad network's canvas page
// ("/static/iphone/canvas.html" on its static-asset host) in a 320 x 295
// web view centred over a greyed picture of the screen. Once the canvas
// page has loaded and proved to be the ad network's (it defines the script
// bridge's "adnet" object), its function "cb" gets the ad's URL with "#sdk"
// and the title, both as escaped single-quoted script strings; it closes
// itself with "adnet://closecanvas". A canvas page that does not load, or
// is not the ad network's, closes without "cb".
class AdNetCanvasController : public AdNetWebViewController {
public:
    static const char* const kCanvasPath; // "/static/iphone/canvas.html"
    static constexpr double kWidth = 320, kHeight = 295;
    static constexpr double kTimeout = 600; // seconds the canvas page may take to load

    static std::shared_ptr<AdNetCanvasController> Create(bool transparent);
    explicit AdNetCanvasController(bool transparent);

    void PresentCanvasFromView(AdNetView* adView, const std::optional<std::string>& url,
                               const std::optional<std::string>& title, AdNetDelegateWrapper* wrapper);
    bool WebviewIsFromAdNet(AdNetWebView* view);
    // text as the inside of a single-quoted script string: backslash,
    // apostrophe, CR, LF, U+2028 and U+2029 escaped.
    static std::string EscapeForScript(const std::string& text);

    const std::string& CanvasUrl() const { return sCanvasUrl; }
    const std::string& CanvasTitle() const { return sCanvasTitle; }

    // AdNetWebViewController
    void LoadViewWithBounds(const CGRect& bounds) override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;
    void WebViewDidFinishLoad(AdNetWebView* view) override;
    bool WebViewDidFailLoad(AdNetWebView* view, const UIWebError& error) override;

private:
    std::string sCanvasUrl;
    std::string sCanvasTitle;
};
