/*
 * Shows an ad's canvas inside a fixed host page and passes that page the ad's address and title by
 * script. PresentCanvasFromView stores both, starts loading the host page and takes over the
 * screen. When the first load finishes, WebViewDidFinishLoad checks that the page is the expected
 * one and calls its cb function with the stored values. If that check or the first load fails, the
 * screen is given back.
 */
#include "AdNetCanvasController.h"

#include "AdNetProfile.h"
#include "AdNetView.h"
#include "UIApplication.h"

const char* const AdNetCanvasController::kCanvasPath = "/static/iphone/canvas.html";

std::shared_ptr<AdNetCanvasController> AdNetCanvasController::Create(bool transparent) {
    return std::make_shared<AdNetCanvasController>(transparent);
}

AdNetCanvasController::AdNetCanvasController(bool transparent) : AdNetWebViewController(transparent) {
    // The screenshot's orientation is also what ShouldAutorotateToInterfaceOrientation holds to
    // while changes are not allowed.
    SetUseWindowScreenshot(true);
}

std::string AdNetCanvasController::EscapeForScript(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The text ends up between single quotes in a script, so a backslash, quote or line break
        // would end or alter the literal: it's becomes it\'s.
        if (c == '\\') out += "\\\\";
        else if (c == '\'') out += "\\'";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                 (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // These three bytes are the UTF-8 form of U+2028 or U+2029, which older JavaScript
            // engines take as line ends inside a string. Adding 2 here and 1 in the loop header
            // steps over all three.
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else out += c;
    }
    return out;
}

void AdNetCanvasController::PresentCanvasFromView(AdNetView* adView, const std::optional<std::string>& url,
                                                  const std::optional<std::string>& title,
                                                  AdNetDelegateWrapper* wrapper) {
    // Stored before the request starts, because WebViewDidFinishLoad reads both. An absent address
    // becomes "(null)#sdk".
    sCanvasUrl = url.value_or("(null)") + "#sdk";
    sCanvasTitle = title.value_or("");
    UIURLRequest request;
    request.url = AdNetProfile::Shared().staticHost + kCanvasPath;
    request.cachePolicy = UIURLRequest::kReloadIgnoringLocalAndRemoteCacheData;
    request.timeoutInterval = kTimeout;
    WebView()->LoadRequest(request);
    CommandeerScreenFromAdView(adView, kZoom, wrapper);
}

bool AdNetCanvasController::WebviewIsFromAdNet(AdNetWebView* view) {
    // typeof gives "undefined" for a name that was never declared instead of raising an error, so
    // this works on a page without adnet.
    return view->StringByEvaluatingJavaScript("typeof(adnet)") != "undefined";
}

void AdNetCanvasController::LoadViewWithBounds(const CGRect&) {
    UIApplication* app = UIApplication::SharedApplication();
    // The bounds passed in are ignored: the canvas has a fixed size and is centred on the screen
    // as currently turned.
    const CGRect s = ConvertApplicationFrame(app->ScreenBounds(), app->StatusBarOrientation());
    const double w = s.size.width, h = s.size.height;
    AdNetWebViewController::LoadViewWithBounds(CGRectMake((w - kWidth) * 0.5, (h - kHeight) * 0.5, kWidth, kHeight));
    WebView()->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleRightMargin |
                                   UIView::kFlexibleTopMargin | UIView::kFlexibleBottomMargin);
}

bool AdNetCanvasController::ShouldAutorotateToInterfaceOrientation(int orientation) {
    if (!ShouldChangeOrientation()) return orientation == WindowScreenshotOrientation();
    return AdNetWebViewController::ShouldAutorotateToInterfaceOrientation(orientation);
}

void AdNetCanvasController::WebViewDidFinishLoad(AdNetWebView* view) {
    // Pages that finish after the first one skip both the check and the cb call.
    if (!Loaded()) {
        if (!WebviewIsFromAdNet(view)) {
            RelinquishScreen();
            return;
        }
        view->StringByEvaluatingJavaScript("cb('" + EscapeForScript(sCanvasUrl) + "', '" +
                                           EscapeForScript(sCanvasTitle) + "')");
    }
    AdNetWebViewController::WebViewDidFinishLoad(view);
}

bool AdNetCanvasController::WebViewDidFailLoad(AdNetWebView* view, const UIWebError& error) {
    // Without its first page the canvas has nothing to show, so it closes; later failures are left
    // to the base class.
    if (!Loaded()) {
        RelinquishScreen();
        return true;
    }
    return AdNetWebViewController::WebViewDidFailLoad(view, error);
}
