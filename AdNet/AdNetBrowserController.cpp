/*
 * Puts a web page between two bars and keeps the bars in step with the page's state.
 * LoadViewWithBounds sizes the page and creates the bars; after that, the web view's start, finish
 * and failure callbacks rebuild both bars and then pass the event to the base class. Button
 * callbacks hold only weak references to the controller, so they do nothing once it is gone. The
 * action sheet's answer returns as a button index to ActionSheetClickedButtonAtIndex.
 */
#include "AdNetBrowserController.h"

#include "AdNetLocalizer.h"
#include "AdNetModalHelper.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIToolbar.h"

const std::vector<std::string>& AdNetBrowserController::BrowserIcons() {
    static const std::vector<std::string> names = {"back", "back_disable", "forward", "forward_disable"};
    return names;
}

std::shared_ptr<AdNetBrowserController> AdNetBrowserController::Create(bool transparent) {
    return std::make_shared<AdNetBrowserController>(transparent);
}

AdNetBrowserController::AdNetBrowserController(bool transparent) : AdNetWebViewController(transparent) {
    if (AdNetModalHelper::IsTablet()) WebView()->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    // Loading is shown by the spinner that RefreshTopToolbar puts in the top bar instead.
    DropLoadingSpinner();
}

AdNetBrowserController::~AdNetBrowserController() = default;

void AdNetBrowserController::LoadViewWithBounds(const CGRect& bounds) {
    const double w = bounds.size.width, h = bounds.size.height;
    int bottomMask, topMask;
    if (AdNetModalHelper::IsTablet()) {
        fBarHeight = 44;
        bottomMask = UIView::kFlexibleWidth | UIView::kFlexibleTopMargin | UIView::kFlexibleBottomMargin;
        topMask = UIView::kFlexibleWidth;
    } else {
        // A height of 480 gives bars of 44 and a page 392 high starting at 44; a height of 320
        // gives bars of 30 and a page of 260.
        fBarHeight = h > 320 ? 44 : 30;
        bottomMask = topMask = UIView::kFlexibleWidth | UIView::kFlexibleHeight | UIView::kFlexibleTopMargin |
                               UIView::kFlexibleBottomMargin;
    }
    AdNetWebViewController::LoadViewWithBounds(CGRectMake(0, fBarHeight, w, h - 2 * fBarHeight));
    lpBottomToolbar = std::make_shared<UIToolbar>(CGRectMake(0, h - fBarHeight, w, fBarHeight));
    lpBottomToolbar->SetAutoresizingMask(bottomMask);
    lpBottomToolbar->SetAutoresizesSubviews(true);
    lpBottomToolbar->SetTintColor(0xFF000000u);
    lpTopToolbar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, w, fBarHeight));
    lpTopToolbar->SetAutoresizingMask(topMask);
    lpTopToolbar->SetAutoresizesSubviews(true);
    lpTopToolbar->SetTintColor(0xFF000000u);
    lpTopToolbar->SetTitle("");
    // Both refreshes return early when their bar does not exist, so they have to follow the
    // creation of the bars.
    RefreshBottomToolbar();
    RefreshTopToolbar();
    ModalContentView()->AddSubview(lpBottomToolbar);
    ModalContentView()->AddSubview(lpTopToolbar);
}

void AdNetBrowserController::RefreshTopToolbar() {
    // Load callbacks and arriving icons may come before LoadViewWithBounds has made the bar.
    if (!lpTopToolbar) return;
    // The bar belongs to this controller and keeps the callback, so a strong pointer here would
    // make a cycle that is never freed. shared_from_this also needs the controller to be owned by
    // a shared_ptr, as Create arranges; it cannot be used from the constructor.
    std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
    lpTopToolbar->SetLeftItem(UIBarButtonItem::SystemItem(UIBarButtonItem::kDone, [weak] {
        if (auto self = weak.lock()) self->RelinquishScreen();
    }));
    if (WebView()->IsLoading()) {
        lpTopToolbar->SetTitle("");
        // Further refreshes during the same load keep the spinner that is already turning.
        if (!lpSpinner) {
            const CGSize bar = lpTopToolbar->Bounds().size;
            // Centres a 20 by 20 spinner: in a bar of 320 by 44 it sits at 150, 12. The four
            // flexible margins keep it centred when the bar changes size.
            lpSpinner = std::make_shared<UIActivityIndicatorView>(
                CGRectMake((bar.width - 20) / 2, (bar.height - 20) / 2, 20, 20));
            lpSpinner->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleRightMargin |
                                           UIView::kFlexibleTopMargin | UIView::kFlexibleBottomMargin);
            lpSpinner->StartAnimating();
            lpTopToolbar->AddSubview(lpSpinner);
        }
    } else {
        // Read from the page by script once loading has stopped; until then the title stays blank.
        lpTopToolbar->SetTitle(WebView()->StringByEvaluatingJavaScript("document.title"));
        if (lpSpinner) {
            lpSpinner->RemoveFromSuperview();
            lpSpinner.reset();
        }
    }
}

UIBarButtonItem AdNetBrowserController::BarButtonItem(const std::string& image, const std::string& disabledImage,
                                                      bool enabled, std::function<void()> action) {
    UIBarButtonItem item;
    // Picks the picture by state, while the title below is the enabled name in both states.
    item.image = CachedImage(enabled ? image : disabledImage);
    item.title = image; // drawn when the picture is missing
    item.enabled = enabled;
    item.action = std::move(action);
    return item;
}

void AdNetBrowserController::CachedImageIn(const std::string& name) {
    AdNetWebViewController::CachedImageIn(name);
    // Rebuilds the items so that a picture that has just arrived replaces the title drawn in its
    // place.
    RefreshBottomToolbar();
}

void AdNetBrowserController::RefreshBottomToolbar() {
    if (!lpBottomToolbar) return;
    std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
    // Makes a button callback from one of this class's methods; web below does the same for the
    // web view's methods. The static_cast holds because weak was taken from this very object.
    auto with = [weak](void (AdNetBrowserController::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) (static_cast<AdNetBrowserController*>(self.get())->*fn)();
        };
    };
    auto web = [weak](void (UIWebView::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) (static_cast<AdNetBrowserController*>(self.get())->WebView()->*fn)();
        };
    };
    const UIBarButtonItem space = UIBarButtonItem::SystemItem(UIBarButtonItem::kFlexibleSpace);
    AdNetWebView* view = WebView();
    // The whole list is built anew on each refresh, because the back and forward states and the
    // choice between stop and reload depend on the page at that moment.
    std::vector<UIBarButtonItem> items = {
        BarButtonItem("back", "back_disable", view->CanGoBack(), web(&UIWebView::GoBack)),
        space,
        BarButtonItem("forward", "forward_disable", view->CanGoForward(), web(&UIWebView::GoForward)),
        space,
        view->IsLoading() ? UIBarButtonItem::SystemItem(UIBarButtonItem::kStop, web(&UIWebView::StopLoading))
                          : UIBarButtonItem::SystemItem(UIBarButtonItem::kRefresh, web(&UIWebView::Reload)),
        space,
        UIBarButtonItem::SystemItem(UIBarButtonItem::kAction, with(&AdNetBrowserController::SystemAction)),
    };
    lpBottomToolbar->SetItems(items);
}

void AdNetBrowserController::SystemAction() {
    AdNetLocalizer& texts = AdNetLocalizer::SharedLocalizer();
    PlatformDialogRequest sheet;
    // The order is a contract with ActionSheetClickedButtonAtIndex: 0 launches the page, 1 mails
    // its link, and 2 falls through there and does nothing.
    sheet.buttons = {texts.LocalizedStringForKey("Launch Safari"), texts.LocalizedStringForKey("Email link"),
                     texts.LocalizedStringForKey("Cancel")};
    sheet.message = sheet.buttons[0] + " / " + sheet.buttons[1];
    std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
    // The answer may come after the browser has been closed, hence the weak pointer.
    UIAlertView::Show(sheet, [weak](const PlatformDialogAnswer& answer) {
        if (auto self = weak.lock())
            static_cast<AdNetBrowserController*>(self.get())->ActionSheetClickedButtonAtIndex(answer.button);
    });
}

void AdNetBrowserController::ActionSheetClickedButtonAtIndex(int index) {
    if (index == 0) {
        LaunchSafari();
    } else if (index == 1) {
        WebView()->MailWithSubject(WebView()->StringByEvaluatingJavaScript("document.title"), WebView()->URL());
    }
}

void AdNetBrowserController::LaunchSafari() {
    // With no page address yet there is nothing to hand over, so the click is ignored.
    if (!WebView()->URL().empty()) WebView()->LaunchApplicationThroughOpener(WebView()->URL());
}

void AdNetBrowserController::WebViewDidStartLoad(AdNetWebView* view) {
    RefreshBottomToolbar();
    RefreshTopToolbar();
    AdNetWebViewController::WebViewDidStartLoad(view);
}

void AdNetBrowserController::WebViewDidFinishLoad(AdNetWebView* view) {
    RefreshBottomToolbar();
    RefreshTopToolbar();
    AdNetWebViewController::WebViewDidFinishLoad(view);
}

bool AdNetBrowserController::WebViewDidFailLoad(AdNetWebView* view, const UIWebError& error) {
    RefreshBottomToolbar();
    RefreshTopToolbar();
    // The bars are already up to date here; the base class decides the result.
    return AdNetWebViewController::WebViewDidFailLoad(view, error);
}
