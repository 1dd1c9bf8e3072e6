/*
 * Runs a landing page from taking over the screen to giving it back. CommandeerScreenFromAdView
 * sets up the helper and content, and the entry animation ends in FadeInDidStop; RelinquishScreen
 * starts the way out, through FadeOutDidStop to LandingPageDismissed. iTransitioningOnScreen is
 * true from takeover until the page is relinquished, and lpHelper lives until the dismissal is
 * complete; late callbacks test them to learn that they are no longer wanted. Meanwhile the page
 * holds itself through lpSelf, so animation and notification callbacks carry only weak pointers.
 */
#include "AdNetModalViewController.h"

#include <cmath>
#include <set>
#include <vector>

#include "AdNetAd.h"
#include "AdNetAnalyticsData.h"
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetModalHelper.h"
#include "AdNetView.h"
#include "UIApplication.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UINotificationCenter.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXDebug.h"
#include "ZQXImage.h"
#include "ZQXMainThread.h"

namespace {

const UIColor kBackdrop = UIColorRGBA(0.2, 0.2, 0.2, 0.9); // white 0.2 at alpha 0.9
const int kEscape = 27;

// The page's view: on a desktop Escape closes the page, as the social
// dialogs close.
class PageView : public UIView {
public:
    PageView(const CGRect& frame, AdNetModalViewController* page) : UIView(frame), lpPage(page) {}
    // The page's destructor calls this, because something else may still hold the view; Escape
    // then goes to the base class like other keys.
    void Forget() { lpPage = nullptr; }
    bool KeyDown(int key) override {
        if (key != kEscape || !lpPage) return UIView::KeyDown(key);
        lpPage->RelinquishScreen();
        return true;
    }

private:
    AdNetModalViewController* lpPage;
};

// The run loop's clock counts milliseconds: 1500 gives 1.5.
double NowSeconds() {
    return double(UIRunLoop::Main()->Now()) / 1000.0;
}

// The pages between presentation and dismissal (each holds itself), for
// the exit; main thread only. Never destroyed: it must outlive every page.
std::set<AdNetModalViewController*>& AdNetModalPresented() {
    static auto* pages = new std::set<AdNetModalViewController*>;
    return *pages;
}

// A null view gives null too, since dynamic_cast passes null through, so callers need test only
// the result.
AdNetController* ControllerOf(AdNetView* view) {
    auto* internal = dynamic_cast<AdNetViewInternal*>(view);
    return internal ? internal->Controller() : nullptr;
}

} // namespace

AdNetModalViewController::AdNetModalViewController() = default;

AdNetModalViewController::~AdNetModalViewController() {
    // The view is asked for only when loaded, so that the destructor does not create one.
    if (auto* view = dynamic_cast<PageView*>(IsViewLoaded() ? View().get() : nullptr)) view->Forget();
    Unobserve();
    // gOnScreen and the presented set both keep raw pointers, so each has to forget the page
    // before its memory goes.
    AdNetModalHelper::ForgetOnScreen(this);
    AdNetModalPresented().erase(this);
    lpWrapper = nullptr;
}

// Also false without a helper, that is before the takeover and after the dismissal.
bool AdNetModalViewController::ControllerMode() const {
    return lpHelper && lpHelper->HasValidViewController();
}

// Turns a frame in portrait screen coordinates into those of the rotated interface, swapping the
// sides in landscape. On a 320x480 screen, (0, 0, 300, 480) in kLandscapeRight becomes (0, 20,
// 480, 300): the strip of 20 left free at the side is now at the top. Portrait and unknown values
// return the frame unchanged.
CGRect AdNetModalViewController::ConvertApplicationFrame(const CGRect& f, int orientation) {
    const CGRect s = UIApplication::SharedApplication()->ScreenBounds();
    switch (orientation) {
    case UIApplication::kLandscapeRight:
        return CGRectMake(f.MinY() - s.MinY(), s.MaxX() - f.MaxX(), f.size.height, f.size.width);
    case UIApplication::kLandscapeLeft:
        return CGRectMake(f.MaxY() - s.MaxY(), f.MinX() - s.MinX(), f.size.height, f.size.width);
    case UIApplication::kPortraitUpsideDown:
        return CGRectMake(f.MaxX() - s.MaxX(), f.MaxY() - s.MaxY(), f.size.width, f.size.height);
    default:
        return f;
    }
}

const char* AdNetModalViewController::StringFromUIInterfaceOrientation(int orientation) {
    static const char* const kNames[] = {"Portrait", "PortraitUpsideDown", "LandscapeRight",
                                         "LandscapeLeft", "FaceUp", "FaceDown"};
    // The names start at value 1, so 0 and values above 6 give null, which a caller must allow
    // for.
    return orientation >= 1 && orientation <= 6 ? kNames[orientation - 1] : nullptr;
}

double AdNetModalViewController::RadiansFromPortrait(int orientation) {
    switch (orientation) {
    case UIApplication::kLandscapeRight: return -M_PI / 2;
    case UIApplication::kLandscapeLeft: return M_PI / 2;
    case UIApplication::kPortraitUpsideDown: return M_PI;
    default: return 0;
    }
}

// One coordinate of the origin is replaced, not added to, so the distance moved equals the full
// width or height only for bounds that start at zero.
CGRect AdNetModalViewController::GetExitFrame(int orientation, const CGRect& b) {
    CGRect r = b;
    switch (orientation) {
    case UIApplication::kPortrait: r.origin.y = b.size.height; break;
    case UIApplication::kPortraitUpsideDown: r.origin.y = -b.size.height; break;
    case UIApplication::kLandscapeRight: r.origin.x = -b.size.width; break;
    case UIApplication::kLandscapeLeft: r.origin.x = b.size.width; break;
    default: break;
    }
    return r;
}

void AdNetModalViewController::LoadView() {
    SetView(std::make_shared<PageView>(UIApplication::SharedApplication()->ScreenBounds(), this));
    // A screenshot taken before the view was loaded goes in here; one taken later is inserted by
    // CommandeerScreenFromAdView.
    if (lpWindowScreenshot) View()->AddSubview(lpWindowScreenshot);
}

void AdNetModalViewController::CommandeerScreenFromAdView(AdNetView* adView, int animation,
                                                          AdNetDelegateWrapper* wrapper) {
    // From here the page needs no other owner until LandingPageDismissed, or DropPresentedPages at
    // exit. It must already be held by a shared_ptr when this is called.
    lpSelf = shared_from_this();
    AdNetModalPresented().insert(this);
    lpWrapper = wrapper;
    lpHelper.reset(new AdNetModalHelper(wrapper ? wrapper->CurrentViewController() : nullptr));
    UIApplication* app = UIApplication::SharedApplication();
    // A presented page hears of rotation from its controller, so only window mode listens for it.
    // The flag prevents a second observer.
    if (!ControllerMode() && iGetOrientationNotifications && !iObservingOrientation) {
        iObservingOrientation = true;
        std::weak_ptr<AdNetModalViewController> weak = lpSelf;
        UINotificationCenter::DefaultCenter()->AddObserver(this, UINotificationCenter::kOrientationDidChange, [weak] {
            if (auto self = weak.lock()) self->OrientationChanged();
        });
    }
    // Both start from the present orientation, so without a rotation FadeOutDidStop finds no
    // difference to undo.
    iLastPublisherSupportedOrientation = iLastAccelerometerBasedOrientation = app->StatusBarOrientation();
    // Set before anything is presented or animated, because the callbacks of both do nothing while
    // it is false.
    iTransitioningOnScreen = true;
    if (adView && !dynamic_cast<AdNetViewInternal*>(adView))
        ZQX_DPF(2, "<AdNet> Warning: adView class was not right kind of class!");
    lpAdView = adView ? std::static_pointer_cast<AdNetView>(adView->shared_from_this()) : nullptr;
    // The ad is not refreshed while the page covers it; LandingPageDismissed sets the refresh up
    // again.
    if (AdNetController* c = ControllerOf(adView)) c->CancelRefreshes();
    // Taken before the page is presented, while the key window still shows what lies below.
    if (ControllerMode() && iUseWindowScreenshot) {
        lpWindowScreenshot = NewScreenshotOfWindow(UIWindow::KeyWindow(), true);
        iWindowScreenshotOrientation = app->StatusBarOrientation();
        if (lpWindowScreenshot && IsViewLoaded()) View()->InsertSubviewAt(lpWindowScreenshot, 0);
    }
    // Must come before the orientation check, which asks the window found here.
    if (!ControllerMode()) lpHelper->GrabCurrentKeyWindow(adView);
    // Only the first page of a stack reports to the delegate, so the host hears of one full-screen
    // modal however many pages pile up.
    if (lpHelper->IsFirstAdNetModal() && lpWrapper) lpWrapper->WillPresentFullScreenModal();
    lpHelper->HideStatusBarIfNeededBeforeShowing(this);
    lpHelper->CheckPublisherSupportedOrientations();
    iTransitionAnimation = animation;
    if (animation == kZoom) {
        // In window coordinates, since the backdrop is added to the window and not to the ad view.
        iOriginalAdViewFrame = adView ? adView->ToWindow().ApplyRect(adView->Bounds()) : CGRect();
        if (!ControllerMode()) lpBackground = std::make_shared<UIView>(iOriginalAdViewFrame);
    }
    if (!ControllerMode()) {
        lpHelper->PrepareModal(this);
    } else {
        // Zoom is not available through a controller here, so it becomes a cross dissolve like the
        // fade; other animations cover vertically.
        SetModalTransitionStyle(animation == kFade || animation == kZoom ? kCrossDissolve : kCoverVertical);
        lpHelper->PresentModalViewController(this);
        // Needs the sheet around the view, which exists only once the page has been presented.
        ResizeFormSheetIfNeeded();
    }
    const std::shared_ptr<UIView>& view = View();
    // A page shown before in controller mode still has its old content, as FadeOutDidStop removes
    // it only in window mode.
    if (lpContent) lpContent->RemoveFromSuperview();
    lpContent = std::make_shared<UIView>(view->Bounds());
    lpContent->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
    lpContent->SetOpaque(false);
    lpContent->SetBackgroundColor(0);
    lpContent->SetClipsToBounds(true);
    view->SetOpaque(false);
    view->SetBackgroundColor(0);
    view->AddSubview(lpContent);
    // Comes after the presentation and the sheet's resize, so the bounds passed on are those the
    // page got from them.
    LoadViewWithBounds(lpContent->Bounds());
    lpHelper->WillTakeAwayControl();
    // With the delay set, a page in its own window stays unseen until SetupAdStartAnimation is
    // called separately.
    if (!iDelayAdStartAnimation) SetupAdStartAnimation();
}

void AdNetModalViewController::SetupAdStartAnimation() {
    // The presenting controller animates the page itself, so nothing is animated here.
    if (ControllerMode()) {
        AdStartAnimationDidStop();
        return;
    }
    std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
    // Zoom has two stages: the backdrop covers the screen for kGrowSeconds, and only then does
    // AdStartAnimationDidStop fade the page in. lpBackground exists in window mode only.
    if (iTransitionAnimation == kZoom && lpBackground) {
        lpBackground->SetBackgroundColor(kBackdrop);
        lpBackground->SetAutoresizingMask(UIView::kFlexibleWidth | UIView::kFlexibleHeight);
        UIWindow* window = lpAdView ? lpAdView->Window() : nullptr;
        if (!window) window = lpHelper->PreviousKeyWindow();
        if (window) window->AddSubview(lpBackground);
        lpBackground->SetFrame(UIApplication::SharedApplication()->ScreenBounds());
        lpBackground->Animate(kGrowSeconds, lpBackground->Transform(), 1, [weak] {
            if (auto self = weak.lock()) self->AdStartAnimationDidStop();
        });
    } else if (iTransitionAnimation == kSlide) {
        // The slide goes straight to FadeInDidStop, so it has to make the call that
        // AdStartAnimationDidStop makes for the other ways in.
        LandingPageWillAppear();
        lpHelper->ShowModal();
        lpContent->SetAlpha(1);
        // Moves in from the top edge.
        lpContent->SetTransform(CGAffineTransform::Translation(0, -lpContent->Bounds().size.height));
        lpContent->Animate(kSlideSeconds, CGAffineTransform::Identity(), 1, [weak] {
            if (auto self = weak.lock()) self->FadeInDidStop();
        });
    } else {
        AdStartAnimationDidStop();
    }
}

void AdNetModalViewController::AdStartAnimationDidStop() {
    if (!iTransitioningOnScreen) return; // relinquished while it came in
    LandingPageWillAppear();
    if (ControllerMode()) {
        lpContent->SetAlpha(1);
        FadeInDidStop();
        return;
    }
    // Both alphas go to 0 before ShowModal, or the page would flash at full strength before fading
    // in.
    lpHelper->SetModalAlpha(0);
    lpContent->SetAlpha(0);
    lpHelper->ShowModal();
    // No callback here: the content's animation runs equally long and alone leads on, so
    // FadeInDidStop runs once.
    if (UIWindow* w = lpHelper->ModalWindow()) w->Animate(kFadeSeconds, w->Transform(), 1, nullptr);
    std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
    lpContent->Animate(kFadeSeconds, lpContent->Transform(), 1, [weak] {
        if (auto self = weak.lock()) self->FadeInDidStop();
    });
}

void AdNetModalViewController::FadeInDidStop() {
    if (!lpHelper || !iTransitioningOnScreen) return; // relinquished while it came in
    const bool first = lpHelper->IsFirstAdNetModal();
    // Engagement is timed from the moment the first page is fully in. iCommandeered tells
    // RelinquishScreen that the start time is valid.
    if (first) {
        fCommandeerTime = NowSeconds();
        iCommandeered = true;
    }
    // From now on a new page stacks on this one, since the helper's constructor reads this
    // pointer.
    lpHelper->SetOnScreenModalViewController(this);
    ZQX_DPF(2, "<AdNet> Landing page on screen");
    View()->SetUserInteractionEnabled(true);
    LandingPageDidAppear();
    if (first && lpWrapper) lpWrapper->DidPresentFullScreenModal();
    // A page in a window of its own is shown by no controller: it has
    // appeared once it is in.
    if (!ControllerMode() && iTransitioningOnScreen) ViewDidAppear(true);
}

void AdNetModalViewController::ViewDidAppear(bool) {
    if (!lpHelper || !lpHelper->IsFirstAdNetModal() || !iTransitioningOnScreen) return;
    // Comes first because it can change the view's bounds, to which the content is then fitted.
    OrientationChanged();
    if (lpContent) {
        const CGRect b = View()->Bounds();
        lpContent->SetCenter(CGPointMake(b.MinX() + b.size.width / 2, b.MinY() + b.size.height / 2));
        lpContent->SetBounds(b);
    }
    if (ControllerMode() && lpWindowScreenshot)
        SetupWindowScreenshot(UIApplication::SharedApplication()->StatusBarOrientation(), iWindowScreenshotOrientation);
    // The page can appear more than once; the flag keeps it to one observer. When the application
    // goes inactive the page leaves.
    if (!iObservingActivity) {
        iObservingActivity = true;
        std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
        UINotificationCenter::DefaultCenter()->AddObserver(this, UINotificationCenter::kWillResignActive, [weak] {
            if (auto self = weak.lock()) self->RelinquishScreen();
        });
    }
}

void AdNetModalViewController::RelinquishScreen() {
    ZQXMainThread* main = ZQXMainThread::Static();
    // From another thread the request is only posted, so the page is still up when this returns.
    // If it is gone by the time the request runs, nothing happens.
    if (!main->IsCurrent()) {
        std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
        main->Post([weak] {
            if (auto self = weak.lock()) self->RelinquishScreen();
        });
        return;
    }
    // Dismissed once: a second request (a close button pressed while the
    // page leaves, resign-active during the fade) finds it leaving.
    if (!iTransitioningOnScreen || !lpHelper) return;
    // In controller mode the whole dismissal runs inside this call and resets lpSelf, so the page
    // needs another hold until the end.
    std::shared_ptr<AdNetModalViewController> keep = shared_from_this();
    // Cleared before any hook or delegate runs, so that a request made from within one of them
    // returns at once.
    iTransitioningOnScreen = false;
    lpHelper->ShowStatusBarIfNeededWhenDismissing(this);
    LandingPageWillDisappear();
    View()->SetUserInteractionEnabled(false);
    if (lpHelper->IsFirstAdNetModal()) {
        // A page that left before it finished appearing has no engagement
        // to report: its start time was never taken.
        AdNetController* c = ControllerOf(lpAdView.get());
        // A page fully in at 10.0 and relinquished at 14.5 reports 4.5 seconds.
        if (iCommandeered && c && c->CurrentlyDisplayedAd()) AdNetAd::SetEngagementInterval(NowSeconds() - fCommandeerTime);
        if (lpWrapper) lpWrapper->WillDismissFullScreenModal();
    }
    lpHelper->WillGiveBackControl();
    if (ControllerMode()) {
        FadeOutDidStop();
        return;
    }
    std::weak_ptr<AdNetModalViewController> weak = keep;
    auto done = [weak] {
        if (auto self = weak.lock()) self->FadeOutDidStop();
    };
    if (iTransitionAnimation == kSlide) {
        const CGRect b = lpContent->Bounds();
        // With content bounds (0, 0, 320, 480) in portrait the exit origin is (0, 480), so the
        // page moves down by 480 and leaves at the bottom, though it came in from the top.
        const CGRect exit = GetExitFrame(UIApplication::SharedApplication()->StatusBarOrientation(), b);
        lpContent->Animate(kSlideSeconds,
                           lpContent->Transform().Then(CGAffineTransform::Translation(exit.MinX() - b.MinX(),
                                                                                      exit.MinY() - b.MinY())),
                           lpContent->Alpha(), done);
        return;
    }
    if (UIWindow* w = lpHelper->ModalWindow()) w->Animate(kFadeSeconds, w->Transform(), 0, nullptr);
    // The page may have rotated since the backdrop was placed, so it is fitted to the page's
    // present frame.
    if (lpBackground) lpBackground->SetFrame(View()->Frame());
    lpContent->Animate(kFadeSeconds, lpContent->Transform(), 0, done);
}

void AdNetModalViewController::FadeOutDidStop() {
    if (!lpHelper) return;
    // In controller mode the content stays in the view while the presenting controller takes the
    // page off.
    if (!ControllerMode() && lpContent) {
        lpContent->RemoveFromSuperview();
        lpContent.reset();
    }
    UIApplication* app = UIApplication::SharedApplication();
    // Gives the host an orientation it accepts, first choice being the way the device was last
    // held. Suppose the host takes portrait only and the page was turned to landscape right with
    // the device: the current value equals the accelerometer's, so the first test fails; it is
    // unsupported and differs from the last supported one, so the bar returns to portrait.
    if (!AdNetModalHelper::IsTablet()) {
        const int o = app->StatusBarOrientation();
        if (o != iLastAccelerometerBasedOrientation &&
            lpHelper->IsPublisherSupportedOrientation(iLastAccelerometerBasedOrientation))
            app->SetStatusBarOrientation(iLastAccelerometerBasedOrientation);
        else if (iAlwaysGoBack ||
                 (o != iLastPublisherSupportedOrientation && !lpHelper->IsPublisherSupportedOrientation(o)))
            app->SetStatusBarOrientation(iLastPublisherSupportedOrientation);
    }
    if (!lpHelper) return; // the orientation change ended it
    // Repeated after the orientation change, because the host's views are refitted according to
    // the new orientation.
    lpHelper->ShowStatusBarIfNeededWhenDismissing(this);
    if (iObservingOrientation) {
        iObservingOrientation = false;
        Unobserve();
    }
    lpHelper->ShowPreviousWindow();
    if (lpBackground && lpAdView) {
        // The ad view's place is worked out anew, since the layout may have changed since
        // iOriginalAdViewFrame was taken.
        lpBackground->SetFrame(lpAdView->ToWindow().ApplyRect(lpAdView->Bounds()));
        std::weak_ptr<AdNetModalViewController> weak = shared_from_this();
        lpBackground->Animate(kGrowSeconds, lpBackground->Transform(), 1, [weak] {
            if (auto self = weak.lock()) self->LandingPageDismissed();
        });
        return;
    }
    LandingPageDismissed();
}

void AdNetModalViewController::LandingPageDismissed() {
    // The helper is null after the first run, so a second completion does nothing.
    if (!lpHelper) return;
    std::shared_ptr<AdNetModalViewController> keep = shared_from_this();
    const bool first = lpHelper->IsFirstAdNetModal();
    if (first && lpWrapper) lpWrapper->DidDismissFullScreenModal();
    // Has to come before lpAdView is let go below, as the controller is reached through it.
    if (AdNetController* c = ControllerOf(lpAdView.get())) c->SetupRefresh();
    if (lpBackground) {
        lpBackground->RemoveFromSuperview();
        lpBackground.reset();
    }
    if (lpAdView) {
        lpAdView->SetHidden(false);
        lpAdView.reset();
    }
    // The page below is the one on screen again before DismissParentIfNeeded asks it to leave.
    lpHelper->PopOnScreenModalViewController();
    if (!ControllerMode()) {
        View()->RemoveFromSuperview();
        lpHelper->TeardownModal();
    } else if (!lpHelper->ParentWillPop()) {
        lpHelper->DismissModalViewController();
    }
    // The helper holds the parent, so this has to precede the reset below.
    lpHelper->DismissParentIfNeeded();
    LandingPageDidDisappear();
    Unobserve();
    lpHelper.reset();
    // The page's hold on itself passes to the run loop, because callers further up the stack may
    // still be using the page.
    UIRunLoop::Main()->ReleaseLater(lpSelf);
    lpSelf.reset();
    AdNetModalPresented().erase(this);
}

int AdNetModalViewController::DropPresentedPages() {
    std::set<AdNetModalViewController*>& presented = AdNetModalPresented();
    const int count = static_cast<int>(presented.size());
    std::vector<std::shared_ptr<AdNetModalViewController>> held;
    // The ad view a page was opened from leads back to the page (its ad's
    // opener holds it): let go of that too, or the two keep each other.
    for (AdNetModalViewController* page : presented) {
        // Moving the pointers out first means that no page is destroyed during the walk; a
        // destructor erases from this very set.
        held.push_back(std::move(page->lpSelf));
        page->lpAdView.reset();
    }
    // Emptied before the pages go, so their destructors find nothing left to erase.
    presented.clear();
    held.clear(); // the pages go here (one may hold the next through its helper)
    return count;
}

void AdNetModalViewController::Unobserve() {
    // Removes whatever is registered under this page, both orientation and resign-active, so the
    // two flags fall together.
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
    iObservingOrientation = iObservingActivity = false;
}

bool AdNetModalViewController::ShouldAutorotateToInterfaceOrientation(int o) {
    if (iAllowedOrientations == kPortraitOnly) return o == UIApplication::kPortrait || o == UIApplication::kPortraitUpsideDown;
    if (iAllowedOrientations == kLandscapeOnly) return UIApplication::IsLandscape(o);
    // A page with style 2 on a tablet follows what the host accepts, and refuses every orientation
    // without a helper. Pages that reach the last line accept any.
    if (AdNetModalHelper::IsTablet() && ModalPresentationStyle() == 2)
        return lpHelper && lpHelper->IsPublisherSupportedOrientation(o);
    return true;
}

void AdNetModalViewController::OrientationChanged() {
    // Recursive, so that a change raised on the same thread while one is being handled does not
    // lock itself out.
    std::lock_guard<std::recursive_mutex> hold(iOrientationLock);
    std::shared_ptr<AdNetModalViewController> self = shared_from_this();
    ZQXMainThread::Static()->PostAndWait([self] { self->InnerOrientationChanged(); });
}

void AdNetModalViewController::InnerOrientationChanged() {
    UIApplication* app = UIApplication::SharedApplication();
    const int o = app->StatusBarOrientation(), d = app->DeviceOrientation();
    // Taken only when device and status bar agree. A device lying face up (5) with the bar in
    // portrait (1) leaves the last value as it was.
    if (d == o) iLastAccelerometerBasedOrientation = d;
    if (iShouldTrackOrientation) TrackOrientation(o);
    if (iShouldChangeOrientation && ShouldAutorotateToInterfaceOrientation(o))
        SetupCenterAndBoundsForFullscreenView(*View(), o);
    OrientationDidChangeTo(o);
    if (lpHelper) lpHelper->SendOrientationChangeToOnScreenModal(this);
}

void AdNetModalViewController::TrackOrientation(int o) {
    if (!lpHelper) return;
    // Remembers the latest orientation the host accepts, for FadeOutDidStop to go back to. The
    // value is passed down even when refused, as each page below judges by its own helper.
    if (lpHelper->IsPublisherSupportedOrientation(o)) iLastPublisherSupportedOrientation = o;
    lpHelper->PassBackOrientation(o);
}

void AdNetModalViewController::WillRotateToInterfaceOrientation(int o, double) {
    if (UIApplication::SharedApplication()->DeviceOrientation() == o) iLastAccelerometerBasedOrientation = o;
    // The picture is turned for the orientation being entered, before the rotation takes place.
    if (ControllerMode() && lpWindowScreenshot) SetupWindowScreenshot(o, iWindowScreenshotOrientation);
}

void AdNetModalViewController::SetupCenterAndBoundsForFullscreenView(UIView& view, int o) {
    if (AdNetModalHelper::IsTablet()) return;
    UIViewController::FillScreen(view, o);
    view.SetNeedsDisplay();
}

void AdNetModalViewController::ResizeFormSheetIfNeeded() {
    if (!AdNetModalHelper::IsTablet() || ModalPresentationStyle() != 2) return;
    // Both sides must be set for the sheet to be resized. A 540x620 sheet in a 768x1024 container
    // is centred at origin (114, 202).
    if (iResizeFormSheetSize.width == 0 || iResizeFormSheetSize.height == 0) return;
    UIView* sheet = View()->Superview();
    if (!sheet || !sheet->Superview()) return;
    const CGSize outer = sheet->Superview()->Bounds().size;
    const double w = iResizeFormSheetSize.width, h = iResizeFormSheetSize.height;
    sheet->SetFrame(CGRectMake((outer.width - w) * 0.5, (outer.height - h) * 0.5, w, h));
}

// Gives null without a window or when drawing yields no picture, so callers test the result. The
// mask darkens the picture as the backdrop would.
std::shared_ptr<UIImageView> AdNetModalViewController::NewScreenshotOfWindow(UIWindow* window, bool mask) {
    if (!window) return nullptr;
    ZQXRawImage* picture = window->Draw(0xFF000000u);
    if (!picture) return nullptr;
    const int w = picture->Width(), h = picture->Height();
    std::vector<uint32_t> argb(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = uint32_t(picture->GetPixelColor(x, y));
            if (mask) { // white 0.2 at alpha 0.9 over it
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    // A tenth of the channel stays and 45.9 is added: 0 becomes 46 and 255 becomes
                    // 71, so a result cannot spill into the next channel.
                    const double v = ((c >> shift) & 0xFF) * 0.1 + 255 * 0.2 * 0.9;
                    out |= uint32_t(std::lround(v)) << shift;
                }
                c = out;
            }
            argb[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | (c & 0xFFFFFFu);
        }
    picture->Release();
    auto view = std::make_shared<UIImageView>(UIImage::ImageWithPixels("window", w, h, argb.data()));
    // Sized by the window's bounds, which need not equal the picture's size in pixels.
    view->SetFrame(CGRectMake(0, 0, window->Bounds().size.width, window->Bounds().size.height));
    view->SetOpaque(true);
    return view;
}

void AdNetModalViewController::SetupWindowScreenshot(int o, int pictureOrientation) {
    if (!lpWindowScreenshot) return;
    static const int kCycle[4] = {UIApplication::kPortrait, UIApplication::kLandscapeRight,
                                  UIApplication::kPortraitUpsideDown, UIApplication::kLandscapeLeft};
    // An orientation outside the cycle is taken as portrait.
    auto place = [](int orientation) {
        for (int i = 0; i < 4; ++i)
            if (kCycle[i] == orientation) return i;
        return 0;
    };
    // Counts quarter turns along the cycle from the interface's orientation to the picture's. A
    // portrait picture under landscape right starts at index 1 and needs three steps to come round
    // to index 0: 270 degrees, the same as a quarter turn back.
    int steps = 0;
    for (int i = place(o); kCycle[i] != pictureOrientation && steps < 4; i = (i + 1) % 4)
        ++steps;
    // Four steps mean that the picture's orientation is not in the cycle, so no turn is added.
    if (steps == 4) steps = 0;
    const double angle = RadiansFromPortrait(pictureOrientation) + steps * M_PI / 2;
    const CGRect f = ConvertApplicationFrame(UIApplication::SharedApplication()->ApplicationFrame(), o);
    lpWindowScreenshot->SetTransform(CGAffineTransform::Identity());
    lpWindowScreenshot->SetCenter(CGPointMake(f.MinX() + f.size.width / 2, f.MinY() + f.size.height / 2));
    lpWindowScreenshot->SetTransform(CGAffineTransform::Rotation(angle));
}
