#pragma once
#include <memory>
#include <mutex>

#include "UIGeometry.h"
#include "UIViewController.h"

class AdNetAnalyticsData;
class AdNetDelegateWrapper;
class AdNetModalHelper;
class AdNetView;
class UIImageView;
class UIView;
class UIWindow;

// The base of every landing page: it takes the screen over from the ad
// view and gives it back, in controller mode (presented by the host's view
// controller, or by the page below when pages stack) or in window mode (a
// window of its own over the screen), with the start, fade and finish
// animations, the status bar hidden while it shows, the orientation rules,
// and the host told once per stack that a full-screen page comes and goes.
// Subclasses fill the content view and react to the hooks. A page keeps
// itself alive from presentation to the end of its dismissal. Main thread.
class AdNetModalViewController : public UIViewController,
                                 public std::enable_shared_from_this<AdNetModalViewController> {
public:
    // Animation types.
    enum { kFade = 0, kZoom = 1, kSlide = 2 };
    static constexpr double kFadeSeconds = 0.4;
    static constexpr double kGrowSeconds = 0.4;
    static constexpr double kSlideSeconds = 0.8;
    // Orientation rules.
    enum { kPortraitOnly = 0, kLandscapeOnly = 1, kAnyOrientation = 2 };

    AdNetModalViewController();
    ~AdNetModalViewController() override;

    void CommandeerScreenFromAdView(AdNetView* adView, int animation, AdNetDelegateWrapper* wrapper);
    // From another thread it is posted to the main thread.
    virtual void RelinquishScreen();
    // At exit (main thread): every page still presented lets go of the
    // reference it holds on itself, so it goes, with its web view, fetch
    // thread and script context, while the program still runs. Returns how
    // many pages were presented.
    static int DropPresentedPages();

    // The application frame rect as the interface shows it in orientation
    // (portrait-based screen coordinates turned).
    static CGRect ConvertApplicationFrame(const CGRect& rect, int orientation);
    // "Portrait" ... "FaceDown" for 1 to 6; null otherwise.
    static const char* StringFromUIInterfaceOrientation(int orientation);
    // The picture's own turn: 3 -pi/2, 4 +pi/2, 2 pi, else none.
    static double RadiansFromPortrait(int orientation);
    // Where a sliding page leaves to.
    static CGRect GetExitFrame(int orientation, const CGRect& bounds);

    // Hooks.
    virtual void LoadViewWithBounds(const CGRect&) {}
    virtual void OrientationDidChangeTo(int) {}
    virtual void WillTakeAwayControl() {}
    virtual void WillGiveBackControl() {}
    virtual bool ShouldDismissWhenChildIsDismissed() { return false; }
    virtual void LandingPageWillAppear() {}
    virtual void LandingPageDidAppear() {}
    virtual void LandingPageWillDisappear() {}
    virtual void LandingPageDidDisappear() {}

    // UIViewController
    void LoadView() override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;
    void ViewDidAppear(bool animated) override;
    void WillRotateToInterfaceOrientation(int orientation, double seconds) override;

    // Orientation.
    void OrientationChanged();
    void TrackOrientation(int orientation);
    void SetupCenterAndBoundsForFullscreenView(UIView& view, int orientation);
    void SetupWindowScreenshot(int orientation, int pictureOrientation);
    // A picture of window, greyed when mask is set.
    static std::shared_ptr<UIImageView> NewScreenshotOfWindow(UIWindow* window, bool mask);
    void ResizeFormSheetIfNeeded();

    // Accessors.
    AdNetDelegateWrapper* PubDelegate() const { return lpWrapper; }
    virtual void SetPubDelegate(AdNetDelegateWrapper* wrapper) { lpWrapper = wrapper; }
    int AllowedOrientations() const { return iAllowedOrientations; }
    void SetAllowedOrientations(int value) { iAllowedOrientations = value; }
    AdNetAnalyticsData* Analytics() const { return lpAnalytics.get(); }
    virtual void SetAnalytics(const std::shared_ptr<AdNetAnalyticsData>& analytics) { lpAnalytics = analytics; }
    UIView* ModalContentView() const { return lpContent.get(); }
    UIImageView* WindowScreenshot() const { return lpWindowScreenshot.get(); }
    int WindowScreenshotOrientation() const { return iWindowScreenshotOrientation; }
    CGSize ContentSize() const { return iContentSize; }
    void SetContentSize(const CGSize& size) { iContentSize = size; }
    CGSize ResizeFormSheetSize() const { return iResizeFormSheetSize; }
    void SetResizeFormSheetSize(const CGSize& size) { iResizeFormSheetSize = size; }
    bool ShowCloseButton() const { return iShowCloseButton; }
    void SetShowCloseButton(bool on) { iShowCloseButton = on; }
    CGPoint CloseButtonOrigin() const { return iCloseButtonOrigin; }
    void SetCloseButtonOrigin(const CGPoint& p) { iCloseButtonOrigin = p; }
    AdNetModalHelper* ModalHelper() const { return lpHelper.get(); }
    double CommandeerTime() const { return fCommandeerTime; }
    bool WantsToTrackChildOrientationChange() const { return iWantsToTrackChildOrientationChange; }
    bool TransitioningOnScreen() const { return iTransitioningOnScreen; }
    int TransitionAnimation() const { return iTransitionAnimation; }
    int LastPublisherSupportedOrientation() const { return iLastPublisherSupportedOrientation; }
    int LastAccelerometerBasedOrientation() const { return iLastAccelerometerBasedOrientation; }
    const CGRect& OriginalAdViewFrame() const { return iOriginalAdViewFrame; }
    UIView* Background() const { return lpBackground.get(); }
    AdNetView* AdView() const { return lpAdView.get(); }

protected:
    void SetupAdStartAnimation();
    bool DelayAdStartAnimation() const { return iDelayAdStartAnimation; }
    void SetDelayAdStartAnimation(bool on) { iDelayAdStartAnimation = on; }
    void SetUseWindowScreenshot(bool on) { iUseWindowScreenshot = on; }
    bool ShouldChangeOrientation() const { return iShouldChangeOrientation; }
    void SetShouldChangeOrientation(bool on) { iShouldChangeOrientation = on; }
    void SetWantsToTrackChildOrientationChange(bool on) { iWantsToTrackChildOrientationChange = on; }
    void SetAlwaysGoBackToLastPublisherSupportedOrientation(bool on) { iAlwaysGoBack = on; }

private:
    void InnerOrientationChanged();
    void AdStartAnimationDidStop();
    void FadeInDidStop();
    void FadeOutDidStop();
    void LandingPageDismissed();
    void Unobserve();
    bool ControllerMode() const;

    std::shared_ptr<AdNetModalViewController> lpSelf; // from presentation to dismissal
    AdNetDelegateWrapper* lpWrapper = nullptr;
    std::shared_ptr<AdNetView> lpAdView;
    std::unique_ptr<AdNetModalHelper> lpHelper;
    int iTransitionAnimation = kSlide;
    bool iTransitioningOnScreen = false;
    CGRect iOriginalAdViewFrame;
    std::shared_ptr<UIView> lpBackground;
    std::shared_ptr<UIImageView> lpWindowScreenshot;
    int iWindowScreenshotOrientation = 0;
    bool iUseWindowScreenshot = false;
    std::shared_ptr<UIView> lpContent;
    CGSize iResizeFormSheetSize;
    CGSize iContentSize;
    bool iGetOrientationNotifications = true;
    bool iShouldChangeOrientation = true;
    bool iShouldTrackOrientation = true;
    bool iAlwaysGoBack = false;
    bool iWantsToTrackChildOrientationChange = false;
    int iLastPublisherSupportedOrientation = 0;
    int iLastAccelerometerBasedOrientation = 0;
    int iAllowedOrientations = kAnyOrientation;
    std::shared_ptr<AdNetAnalyticsData> lpAnalytics;
    double fCommandeerTime = 0;
    bool iCommandeered = false; // the first page finished appearing
    bool iDelayAdStartAnimation = false;
    bool iShowCloseButton = false;
    CGPoint iCloseButtonOrigin;
    bool iObservingOrientation = false;
    bool iObservingActivity = false;
    std::recursive_mutex iOrientationLock;
};
