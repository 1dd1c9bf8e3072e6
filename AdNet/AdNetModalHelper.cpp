/*
 * Decides where a landing page shows and puts the screen back when it leaves. The constructor
 * picks the mode: with lpPrevious set, that controller presents the page; without it the page gets
 * a window laid over the previous key window. gOnScreen is the one state that helpers share, and a
 * helper made while a page is up stacks on that page and holds it. In window mode order matters:
 * GrabCurrentKeyWindow comes before the orientation check and ShowModal, which read the window it
 * finds, and TeardownModal comes last, since it drops both windows.
 */
#include "AdNetModalHelper.h"

#include <cstdlib>

#include "AdNetModalViewController.h"
#include "AdNetProfile.h"
#include "AdNetUtil.h"
#include "AdNetView.h"
#include "UIApplication.h"
#include "UIViewController.h"
#include "UIWindow.h"
#include "ZQXDebug.h"

namespace {

// Holds nothing, so a page's destructor must call ForgetOnScreen or this would dangle.
// FadeInDidStop sets it, so while a page is still coming in it names the page below, or null.
AdNetModalViewController* gOnScreen = nullptr;

// Shares the window's existing ownership; the window must therefore already be held by a
// shared_ptr.
std::shared_ptr<UIWindow> Held(UIWindow* window) {
    return window ? std::static_pointer_cast<UIWindow>(window->shared_from_this()) : nullptr;
}

// The window a page shows in: its own, or the one its view is in.
UIWindow* WindowOf(AdNetModalViewController* page) {
    // A page shown by a controller has no window of its own, so the answer falls back to the
    // window of its view.
    if (AdNetModalHelper* h = page->ModalHelper())
        if (h->ModalWindow()) return h->ModalWindow();
    return page->View()->Window();
}

} // namespace

// A page on screen wins over the host's controller at any system version. The host's controller
// counts only from 3.0 on and only when its handle is known; otherwise lpPrevious stays null,
// which means window mode. "2.2.1" is read as 2.2, because atof stops at the second dot, so that
// system gets a window even with a valid handle.
AdNetModalHelper::AdNetModalHelper(const void* controller)
    : fVersion(float(std::atof(AdNetProfile::Shared().systemVersion.c_str()))) {
    if (gOnScreen)
        lpPrevious = gOnScreen;
    else if (fVersion >= 3.0f && IsValidViewController(controller))
        lpPrevious = UIViewController::FromHandle(controller);
    // lpPrevious is a raw pointer, so this second pointer is what keeps the page below alive.
    // IsFirstAdNetModal also reads it.
    if (gOnScreen && lpPrevious == gOnScreen) lpPreviousModal = gOnScreen->shared_from_this();
}

AdNetModalHelper::~AdNetModalHelper() = default;

bool AdNetModalHelper::IsValidViewController(const void* controller) {
    return UIViewController::FromHandle(controller) != nullptr;
}

// The idiom is believed only when the profile says it is reported; without that the answer is
// false whatever idiom holds.
bool AdNetModalHelper::IsTablet() {
    const AdNetProfile& p = AdNetProfile::Shared();
    return p.reportsIdiom && p.idiom == 1;
}

AdNetModalViewController* AdNetModalHelper::OnScreenModalViewController() {
    return gOnScreen;
}

// The comparison lets a covered page, or one that never came in, be destroyed without unseating
// the page on screen.
void AdNetModalHelper::ForgetOnScreen(const AdNetModalViewController* page) {
    if (gOnScreen == page) gOnScreen = nullptr;
}

void AdNetModalHelper::SetOnScreenModalViewController(AdNetModalViewController* page) {
    gOnScreen = page;
}

// Gives null when this page was the first of its stack. Must run before the helper is released,
// since the helper may be the last to hold the page below.
void AdNetModalHelper::PopOnScreenModalViewController() {
    gOnScreen = lpPreviousModal.get();
}

// Slots follow the order in which the controller is asked, not the numeric values: kLandscapeLeft
// is 4 but sits in slot 2. Face up, face down and unknown values are refused, and so is every
// orientation until a check has run.
bool AdNetModalHelper::IsPublisherSupportedOrientation(int orientation) const {
    switch (orientation) {
    case UIApplication::kPortrait: return iSupported[0];
    case UIApplication::kPortraitUpsideDown: return iSupported[1];
    case UIApplication::kLandscapeLeft: return iSupported[2];
    case UIApplication::kLandscapeRight: return iSupported[3];
    default: return false;
    }
}

// The window is preferred to the controller. With neither, the flags keep their values, which are
// all false in a new helper.
void AdNetModalHelper::CheckPublisherSupportedOrientations() {
    if (lpPreviousKeyWindow)
        CheckPublisherSupportedOrientationsFromWindow(lpPreviousKeyWindow.get());
    else if (lpPrevious)
        CheckPublisherSupportedOrientationsFromUIViewController(lpPrevious);
}

void AdNetModalHelper::CheckPublisherSupportedOrientationsFromUIViewController(UIViewController* controller) {
    const int order[4] = {UIApplication::kPortrait, UIApplication::kPortraitUpsideDown, UIApplication::kLandscapeLeft,
                          UIApplication::kLandscapeRight};
    for (int i = 0; i < 4; ++i)
        iSupported[i] = controller->ShouldAutorotateToInterfaceOrientation(order[i]);
}

void AdNetModalHelper::CheckPublisherSupportedOrientationsFromWindow(UIWindow* window) {
    iLastPublisherSupportedOrientation = UIApplication::SharedApplication()->StatusBarOrientation();
    // Cleared first because the window may hold no view that a controller owns; then no
    // orientation counts as supported.
    for (bool& s : iSupported)
        s = false;
    // The first view of the window that a controller owns speaks for it.
    for (const std::shared_ptr<UIView>& v : window->Subviews())
        if (UIViewController* owner = UIViewController::ControllerOfView(v.get())) {
            CheckPublisherSupportedOrientationsFromUIViewController(owner);
            return;
        }
}

// Finds the window this page lies over and later gives the screen back to. The ad view's window
// serves only when no page is up and there is no key window.
void AdNetModalHelper::GrabCurrentKeyWindow(AdNetView* adView) {
    AdNetModalViewController* onScreen = gOnScreen;
    if (!onScreen) {
        UIWindow* key = UIWindow::KeyWindow();
        lpPreviousKeyWindow = Held(key ? key : adView ? adView->Window() : nullptr);
        return;
    }
    AdNetModalHelper* below = onScreen->ModalHelper();
    // A page that stays when its child leaves is what the user returns to, so its window is the
    // one to go back to. Taking over its lpPrevious can change this helper's mode: a null one
    // turns HasValidViewController false.
    if (!onScreen->ShouldDismissWhenChildIsDismissed()) {
        lpPreviousKeyWindow = Held(WindowOf(onScreen));
        if (below) lpPrevious = below->lpPrevious;
    } else if (below) {
        // The page below leaves together with this one, so its records of what was there before it
        // are inherited.
        lpPreviousKeyWindow = below->lpPreviousKeyWindow;
        iStatusBarWasHidden = below->iStatusBarWasHidden;
    }
}

void AdNetModalHelper::PrepareModal(AdNetModalViewController* page) {
    if (!HasValidViewController() && !lpModalWindow) CreateModalWindow(page);
}

void AdNetModalHelper::CreateModalWindow(AdNetModalViewController* page) {
    lpModalWindow = std::make_shared<UIWindow>(UIApplication::SharedApplication()->ScreenBounds());
    lpModalWindow->SetBackgroundColor(0);
    lpModalWindow->SetOpaque(false);
    const std::shared_ptr<UIView>& view = page->View();
    lpModalWindow->AddSubview(view);
    // Touches stay off while the page comes in; FadeInDidStop turns them on.
    view->SetUserInteractionEnabled(false);
}

// The page's window shows over the screen's: on this platform a window
// shows inside the key window the host presents.
void AdNetModalHelper::ShowModal() {
    if (!lpModalWindow) return;
    lpModalWindow->SetHidden(false);
    UIWindow* screen = lpPreviousKeyWindow ? lpPreviousKeyWindow.get() : UIWindow::KeyWindow();
    // The superview test keeps a second call from adding the window again.
    if (screen && lpModalWindow->Superview() != screen) screen->AddSubview(lpModalWindow);
}

void AdNetModalHelper::ShowPreviousWindow() {
    // A window with a superview lies inside another window, as a page's own does, and is not made
    // key.
    if (lpPreviousKeyWindow && !lpPreviousKeyWindow->Superview()) lpPreviousKeyWindow->MakeKeyAndVisible();
}

void AdNetModalHelper::SetModalAlpha(double alpha) {
    if (lpModalWindow) lpModalWindow->SetAlpha(alpha);
}

// In controller mode this measures the page on screen, which need not be the one this helper
// presents. With nothing to measure it gives a default rectangle.
CGRect AdNetModalHelper::GetModalBounds() const {
    if (HasValidViewController()) {
        UIView* content = gOnScreen ? gOnScreen->ModalContentView() : nullptr;
        return content ? content->Bounds() : CGRect();
    }
    return lpModalWindow ? lpModalWindow->Bounds() : CGRect();
}

void AdNetModalHelper::SetModalFrame(const CGRect& frame) {
    if (HasValidViewController()) {
        if (UIView* content = gOnScreen ? gOnScreen->ModalContentView() : nullptr) content->SetFrame(frame);
    } else if (lpModalWindow) {
        lpModalWindow->SetFrame(frame);
    }
}

void AdNetModalHelper::PresentModalViewController(AdNetModalViewController* page) {
    if (!lpPrevious) return;
    UIWindow* window = lpPrevious->ViewWindow();
    // Only a warning for phones; the page is presented all the same.
    if (!IsTablet() && window && window->Subviews().size() > 1) {
        ZQX_DPF(2, "<AdNet> Warning!  Only the UIViewController's view can be attached to the window.  Please fix "
                   "your code by removing any calls to [window addSubview:] except for [window "
                   "addSubview:myViewController.view].");
        ZQX_DPF(2, "window.subviews:  %zu views", window->Subviews().size());
        ZQX_DPF(2, "viewController.view:  %p", static_cast<void*>(lpPrevious->View().get()));
    }
    lpPrevious->PresentModalViewController(page->shared_from_this(), true);
}

void AdNetModalHelper::DismissModalViewController() {
    if (lpPrevious) lpPrevious->DismissModalViewControllerAnimated(true);
}

void AdNetModalHelper::HideStatusBarIfNeededBeforeShowing(AdNetModalViewController* page) {
    if (page->ModalPresentationStyle() != 0) return;
    // Read before the bar is hidden, or it would be true every time. For styles other than 0
    // nothing is recorded.
    iStatusBarWasHidden = UIApplication::SharedApplication()->StatusBarHidden();
    if (!iStatusBarWasHidden) AdNetUtil::SetStatusBarHidden(true, false);
}

// Leaves the bar alone when it was hidden before the page came, or when the page below has style 0
// and still needs it hidden. A dismissal can call this twice, the second time after the
// orientation may have changed.
void AdNetModalHelper::ShowStatusBarIfNeededWhenDismissing(AdNetModalViewController*) {
    if (iStatusBarWasHidden) return;
    if (lpPreviousModal && lpPreviousModal->ModalPresentationStyle() == 0) return;
    AdNetUtil::SetStatusBarHidden(false, false);
    if (!HasValidViewController() && lpPreviousKeyWindow) JuggleSubviews(lpPreviousKeyWindow.get());
}

// Refits views that fill the screen so that they clear the status bar. On a 320x480 portrait
// screen with application frame (0, 20, 320, 460), a 320x480 view gets bounds 320x460 and centre
// (160, 250); a view of any other size is skipped.
void AdNetModalHelper::JuggleSubviews(UIWindow* window) {
    UIApplication* app = UIApplication::SharedApplication();
    const int o = app->StatusBarOrientation();
    const CGRect full = AdNetModalViewController::ConvertApplicationFrame(app->ScreenBounds(), o);
    const CGRect frame = AdNetModalViewController::ConvertApplicationFrame(app->ApplicationFrame(), o);
    // A copy, because the loop takes views out of the window's list and puts them back.
    std::vector<std::shared_ptr<UIView>> views = window->Subviews();
    for (const std::shared_ptr<UIView>& v : views) {
        if (v->Bounds().size.width != full.size.width || v->Bounds().size.height != full.size.height) continue;
        v->RemoveFromSuperview();
        v->SetCenter(CGPointMake(frame.MinX() + frame.size.width / 2, frame.MinY() + frame.size.height / 2));
        v->SetBounds(CGRectMake(0, 0, frame.size.width, frame.size.height));
        window->AddSubview(v);
    }
}

void AdNetModalHelper::SendOrientationChangeToOnScreenModal(AdNetModalViewController* page) {
    // Without the test against page, the page on screen would call its own OrientationChanged
    // again without end.
    if (fVersion >= 3.0f && IsFirstAdNetModal() && !HasValidViewController() && gOnScreen && gOnScreen != page)
        gOnScreen->OrientationChanged();
}

// TrackOrientation passes the value on through the next helper, so it travels down the stack until
// a page does not want it.
void AdNetModalHelper::PassBackOrientation(int orientation) {
    if (lpPreviousModal && lpPreviousModal->WantsToTrackChildOrientationChange())
        lpPreviousModal->TrackOrientation(orientation);
}

void AdNetModalHelper::WillTakeAwayControl() {
    if (lpPreviousModal) lpPreviousModal->WillTakeAwayControl();
}

void AdNetModalHelper::WillGiveBackControl() {
    if (lpPreviousModal) lpPreviousModal->WillGiveBackControl();
}

bool AdNetModalHelper::ParentWillPop() const {
    return lpPreviousModal && lpPreviousModal->ShouldDismissWhenChildIsDismissed();
}

// The parent's dismissal ends with this same call on its own helper, so a chain of such pages
// unwinds from the top down.
void AdNetModalHelper::DismissParentIfNeeded() {
    if (ParentWillPop()) lpPreviousModal->RelinquishScreen();
}

void AdNetModalHelper::TeardownModal() {
    if (lpModalWindow) {
        // The superview holds the window too, so resetting the pointer alone would leave it on
        // screen.
        lpModalWindow->RemoveFromSuperview();
        lpModalWindow.reset();
    }
    lpPreviousKeyWindow.reset();
}

// Skips one level: the page is then presented by whatever presented parent. A null there puts this
// helper in window mode; lpPreviousModal stays as it was.
void AdNetModalHelper::ReplacePreviousViewControllerFromParentModal(AdNetModalViewController* parent) {
    if (parent && parent->ModalHelper()) lpPrevious = parent->ModalHelper()->lpPrevious;
}

void AdNetModalHelper::CopyStateFromModalHelper(const AdNetModalHelper& other) {
    iStatusBarWasHidden = other.iStatusBarWasHidden;
}

bool AdNetModalHelper::IsSafeToDoSlidesToTopAnimation() const {
    if (HasValidViewController()) return true;
    UIWindow* key = UIWindow::KeyWindow();
    return key && key->Subviews().size() == 1;
}

bool AdNetModalHelper::IsKeyWindow() const {
    if (HasValidViewController()) return lpPrevious->ViewWindow() == UIWindow::KeyWindow();
    // The page's window is key while it is the top one over the screen.
    const UIView* screen = lpModalWindow ? lpModalWindow->Superview() : nullptr;
    // The list cannot be empty here, since the page's window is itself one of the subviews.
    return screen && screen->Subviews().back() == lpModalWindow;
}
