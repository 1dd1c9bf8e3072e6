/*
 * Runs a modal page around one web view and reconciles three timelines: loading, layout and the
 * arrival of the close picture. Loading may start before layout, so the first layout decides
 * whether the page must load again, and the finished-load callback then reveals it and starts the
 * animation. The close button is sized when its picture arrives. On a tablet sheet it moves to the
 * window while the page is visible and still, and back into the content before rotation or
 * disappearance.
 */
#include "AdNetWebViewController.h"

#include "AdNetAnalyticsData.h"
#include "AdNetImageCache.h"
#include "AdNetModalHelper.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "UIActivityIndicatorView.h"
#include "UIApplication.h"
#include "UIButton.h"
#include "UIImage.h"
#include "UIWindow.h"

const char* const AdNetWebViewController::kCloseFragment = "#sdk_close";

std::shared_ptr<AdNetWebViewController> AdNetWebViewController::Create(bool transparent) {
    return std::make_shared<AdNetWebViewController>(transparent);
}

// The web view starts at screen size, so a load begun before layout is rendered at iInitialFrame;
// LoadViewWithBounds later compares against that.
AdNetWebViewController::AdNetWebViewController(bool transparent)
    : iInitialFrame(UIApplication::SharedApplication()->ScreenBounds()) {
    lpWebView = std::make_shared<AdNetWebView>(iInitialFrame);
    lpWebView->SetTransparent(transparent);
    lpWebView->SetAdnetViewController(this);
    lpWebView->SetListener(this);
    lpLoadingSpinner = std::make_shared<UIActivityIndicatorView>();
}

AdNetWebViewController::~AdNetWebViewController() {
    // The read callbacks hold a bare pointer to this page, so they are cancelled first. An entry
    // may be null.
    for (const auto& read : iCachedReads)
        if (read.second) read.second->Cancel();
    // The web view is shared and may outlive the page, so its pointers back are cleared before
    // StopLoading can cause another callback.
    lpWebView->SetListener(nullptr);
    lpWebView->SetAdnetViewController(nullptr);
    lpWebView->StopLoading();
    lpWebView->RemoveFromSuperview();
}

std::shared_ptr<UIImage> AdNetWebViewController::CachedImage(const std::string& name) {
    auto in = iCachedImages.find(name);
    if (in != iCachedImages.end()) return in->second;
    // The entry stays after the read has ended, so a name with no picture is not fetched again.
    if (iCachedReads.count(name)) return nullptr; // reading, or none
    // The read is cancelled by the destructor: it may hold this page bare.
    iCachedReads[name] =
        AdNetImageCache::SharedCache().FetchImageNamed(name, [this, name](std::optional<AdNetImage> image) {
            if (!image) return;
            // Stored before CachedImageIn runs, because ShowCloseImage asks CachedImage again and
            // must find it.
            iCachedImages[name] = AdNetOldSchoolSingleAdView::ImageFrom(*image, name);
            CachedImageIn(name);
        });
    return nullptr;
}

void AdNetWebViewController::CachedImageIn(const std::string& name) {
    if (name == "close") ShowCloseImage();
}

// Runs at layout and again when the picture arrives. Until then the button has zero size, so it
// can't be seen or touched.
void AdNetWebViewController::ShowCloseImage() {
    if (!lpCloseButton) return;
    std::shared_ptr<UIImage> close = CachedImage("close");
    if (close) lpCloseButton->SetImage(close, false);
    // Placed once; a picture in later keeps the place (it may be out in the window).
    const CGPoint o = lpCloseButton->Superview() ? lpCloseButton->Frame().origin : CloseButtonOrigin();
    lpCloseButton->SetFrame(CGRectMake(o.x, o.y, close ? close->Width() : 0, close ? close->Height() : 0));
}

void AdNetWebViewController::SetAnalytics(const std::shared_ptr<AdNetAnalyticsData>& analytics) {
    // Both need it: the web view records page visits, and this page records the "/done" visit on
    // leaving.
    AdNetModalViewController::SetAnalytics(analytics);
    lpWebView->SetAnalytics(analytics);
}

void AdNetWebViewController::SetPubDelegate(AdNetDelegateWrapper* wrapper) {
    AdNetModalViewController::SetPubDelegate(wrapper);
    lpWebView->SetPubDelegate(wrapper);
}

void AdNetWebViewController::Load(const std::optional<std::string>& url) {
    if (!url) return;
    UIURLRequest request;
    request.url = ShowCloseButton() ? *url + kCloseFragment : *url;
    lpWebView->LoadRequest(request);
}

void AdNetWebViewController::LoadViewWithBounds(const CGRect& bounds) {
    const double w = bounds.size.width, h = bounds.size.height;
    const CGSize content = ContentSize();
    // Both sides must be non-zero for centring. Content of 320 by 480 in bounds of 768 by 1024 is
    // placed at (224, 272), and the flexible margins keep it centred at a fixed size. Otherwise
    // the view fills the bounds and keeps the resizing mask from its constructor.
    if (content.width != 0 && content.height != 0) {
        lpWebView->SetFrame(CGRectMake((w - content.width) * 0.5, (h - content.height) * 0.5, content.width,
                                       content.height));
        lpWebView->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleRightMargin |
                                       UIView::kFlexibleTopMargin | UIView::kFlexibleBottomMargin);
    } else {
        lpWebView->SetFrame(bounds);
    }
    UIView* contentView = ModalContentView();
    contentView->AddSubview(lpWebView);
    View()->SetBackgroundColor(lpWebView->Transparent() ? 0 : lpWebView->BackgroundColor());
    if (ShowCloseButton()) {
        lpCloseButton = std::make_shared<UIButton>();
        // Must come before AddSubview: once the button has a superview, ShowCloseImage keeps its
        // current origin instead of using CloseButtonOrigin.
        ShowCloseImage();
        // The page owns the button, so a strong pointer in the handler would form a cycle. The
        // locked pointer also keeps the page alive while it closes.
        std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
        lpCloseButton->AddTouchUpInside([weak] {
            if (auto self = weak.lock()) self->RelinquishScreen();
        });
        contentView->AddSubview(lpCloseButton);
        if (AdNetModalHelper::IsTablet() && ModalPresentationStyle() == 2) {
            // A button placed outside the sheet stays visible.
            lpWebView->SetClipsToBounds(false);
            contentView->SetClipsToBounds(false);
            View()->SetClipsToBounds(false);
        }
        contentView->SetNeedsLayout();
        contentView->SetNeedsDisplay();
    }
    // Applies to the first layout alone, and only when the load has already finished. The delay
    // flag set here makes the next WebViewDidFinishLoad restore the alpha and start the animation.
    if (iFirstShow && iLoaded && !(bounds == iInitialFrame)) {
        // Laid out at another size than it loaded at: load again, unseen.
        lpWebView->Reload();
        SetDelayAdStartAnimation(true);
        lpWebView->SetAlpha(0);
    }
    iFirstShow = false;
    // Already gone when the first load finished before layout.
    if (lpLoadingSpinner) {
        lpLoadingSpinner->SetFrame(CGRectMake((w - 20) / 2, (h - 20) / 2, 20, 20));
        lpLoadingSpinner->SetAutoresizingMask(UIView::kFlexibleLeftMargin | UIView::kFlexibleRightMargin);
        lpLoadingSpinner->StartAnimating();
        lpWebView->AddSubview(lpLoadingSpinner);
    }
}

void AdNetWebViewController::WebViewDidFinishLoad(AdNetWebView*) {
    // Belongs to the reload started at layout, so it can run on a later finish than the block
    // below, which acts once.
    if (DelayAdStartAnimation()) {
        SetDelayAdStartAnimation(false);
        lpWebView->SetAlpha(1);
        SetupAdStartAnimation();
    }
    if (!iLoaded) {
        iLoaded = true;
        if (lpLoadingSpinner) {
            lpLoadingSpinner->RemoveFromSuperview();
            lpLoadingSpinner.reset();
        }
    }
}

void AdNetWebViewController::LandingPageWillAppear() {
    lpWebView->NotifyHtmlOfEvent("landingPageWillAppear");
}

void AdNetWebViewController::LandingPageDidAppear() {
    lpWebView->NotifyHtmlOfEvent("landingPageDidAppear");
}

void AdNetWebViewController::LandingPageWillDisappear() {
    lpWebView->NotifyHtmlOfEvent("landingPageWillDisappear");
    // Recorded directly, without the web view's check for a repeated URL, and skipped when there
    // is no host name.
    if (AdNetAnalyticsData* a = Analytics())
        if (a->HttpHostName()) a->RecordVisit(*a->HttpHostName() + "/done");
}

void AdNetWebViewController::LandingPageDidDisappear() {
    lpWebView->NotifyHtmlOfEvent("landingPageDidDisappear");
}

void AdNetWebViewController::ViewDidAppear(bool animated) {
    AdNetModalViewController::ViewDidAppear(animated);
    // Set before the move, which does nothing while the flag is false.
    iViewAppeared = true;
    MoveCloseButtonOutIfNecessary();
}

void AdNetWebViewController::ViewWillDisappear(bool animated) {
    // The reverse order of ViewDidAppear: with the flag cleared first, the move would return early
    // and leave the button in the window after the page has gone.
    MoveCloseButtonInIfNecessary();
    iViewAppeared = false;
    AdNetModalViewController::ViewWillDisappear(animated);
}

void AdNetWebViewController::WillRotateToInterfaceOrientation(int orientation, double seconds) {
    AdNetModalViewController::WillRotateToInterfaceOrientation(orientation, seconds);
    // Back in the content, the button turns with it; DidRotateFromInterfaceOrientation moves it
    // out again if it is still needed.
    MoveCloseButtonInIfNecessary();
}

void AdNetWebViewController::DidRotateFromInterfaceOrientation(int orientation) {
    AdNetModalViewController::DidRotateFromInterfaceOrientation(orientation);
    MoveCloseButtonOutIfNecessary();
}

void AdNetWebViewController::MoveCloseButtonOutIfNecessary() {
    if (!AdNetModalHelper::IsTablet() || !iViewAppeared || !lpCloseButton || ModalPresentationStyle() != 2) return;
    const CGRect f = lpCloseButton->Frame();
    UIWindow* window = View()->Window();
    // A button with no negative coordinate stays in the content. One that sticks out at the top or
    // left goes to the window, since a view gets no touches outside its parent's bounds.
    if ((f.MinX() >= 0 && f.MinY() >= 0) || !window || lpCloseButton->Superview() == window) return;
    // Converted while the frame is still relative to the content. With the content at (114, 202)
    // in the window, unscaled, a button at (-10, -10) lands at (104, 192).
    const CGRect inWindow = ModalContentView()->ToWindow().ApplyRect(f);
    window->AddSubview(lpCloseButton);
    lpCloseButton->SetFrame(inWindow);
}

void AdNetWebViewController::MoveCloseButtonInIfNecessary() {
    if (!AdNetModalHelper::IsTablet() || !iViewAppeared || !lpCloseButton) return;
    UIView* content = ModalContentView();
    // A button already in the content has content coordinates, and converting them again would
    // shift it.
    if (!content || lpCloseButton->Superview() == content) return;
    const CGRect inWindow = lpCloseButton->Frame();
    // Undoes the outward move, taking (104, 192) back to (-10, -10) in the same example; the size
    // is carried over unchanged.
    const CGPoint a = content->ConvertFromWindow(inWindow.origin);
    content->AddSubview(lpCloseButton);
    lpCloseButton->SetFrame(CGRectMake(a.x, a.y, inWindow.size.width, inWindow.size.height));
}
