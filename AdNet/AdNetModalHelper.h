#pragma once
#include <memory>

#include "UIGeometry.h"

class AdNetModalViewController;
class AdNetView;
class UIViewController;
class UIWindow;

// How one presentation of a landing page puts it on screen: over the host's
// view controller (controller mode) or in a window of its own over the
// screen (window mode, when the host gives no controller); the status bar
// around it, the orientations the host accepts, and the page below when
// pages stack (it is told when it loses and regains control, and follows
// its child's orientation or leaves with it when it asks to). One helper
// per presentation; main thread only.
class AdNetModalHelper {
public:
    // controller: the host's controller handle (the delegate's answer). A
    // page on screen is taken instead: the new page stacks on it.
    explicit AdNetModalHelper(const void* controller);
    ~AdNetModalHelper();
    AdNetModalHelper(const AdNetModalHelper&) = delete;
    AdNetModalHelper& operator=(const AdNetModalHelper&) = delete;

    static bool IsValidViewController(const void* controller);
    static bool IsTablet();
    bool HasValidViewController() const { return lpPrevious != nullptr; }
    bool IsFirstAdNetModal() const { return lpPreviousModal == nullptr; }
    UIViewController* PreviousViewController() const { return lpPrevious; }
    AdNetModalViewController* PreviousAdNetModalViewController() const { return lpPreviousModal.get(); }

    // The landing page on screen (one for the whole process, not held).
    static AdNetModalViewController* OnScreenModalViewController();
    static void ForgetOnScreen(const AdNetModalViewController* page);
    void SetOnScreenModalViewController(AdNetModalViewController* page);
    void PopOnScreenModalViewController();

    bool IsPublisherSupportedOrientation(int orientation) const;
    void CheckPublisherSupportedOrientations();
    void CheckPublisherSupportedOrientationsFromUIViewController(UIViewController* controller);
    void CheckPublisherSupportedOrientationsFromWindow(UIWindow* window);
    int LastPublisherSupportedOrientation() const { return iLastPublisherSupportedOrientation; }

    void GrabCurrentKeyWindow(AdNetView* adView);
    void PrepareModal(AdNetModalViewController* page);
    void CreateModalWindow(AdNetModalViewController* page);
    void ShowModal();
    void ShowPreviousWindow();
    void SetModalAlpha(double alpha);
    CGRect GetModalBounds() const;
    void SetModalFrame(const CGRect& frame);
    UIWindow* ModalWindow() const { return lpModalWindow.get(); }
    UIWindow* PreviousKeyWindow() const { return lpPreviousKeyWindow.get(); }

    void PresentModalViewController(AdNetModalViewController* page);
    void DismissModalViewController();
    void HideStatusBarIfNeededBeforeShowing(AdNetModalViewController* page);
    void ShowStatusBarIfNeededWhenDismissing(AdNetModalViewController* page);
    static void JuggleSubviews(UIWindow* window);
    void SendOrientationChangeToOnScreenModal(AdNetModalViewController* page);
    void PassBackOrientation(int orientation);
    void WillTakeAwayControl();
    void WillGiveBackControl();
    bool ParentWillPop() const;
    void DismissParentIfNeeded();
    void TeardownModal();
    void ReplacePreviousViewControllerFromParentModal(AdNetModalViewController* parent);
    void CopyStateFromModalHelper(const AdNetModalHelper& other);
    bool IsSafeToDoSlidesToTopAnimation() const;
    bool IsKeyWindow() const;
    bool StatusBarWasHidden() const { return iStatusBarWasHidden; }
    float Version() const { return fVersion; }

private:
    std::shared_ptr<UIWindow> lpModalWindow;
    std::shared_ptr<UIWindow> lpPreviousKeyWindow;
    UIViewController* lpPrevious = nullptr;
    // The page below (held while this one shows), when the previous
    // controller is a landing page.
    std::shared_ptr<AdNetModalViewController> lpPreviousModal;
    int iLastPublisherSupportedOrientation = 0;
    bool iSupported[4] = {false, false, false, false}; // 1, 2, 4, 3
    bool iStatusBarWasHidden = false;
    float fVersion = 0;
};
