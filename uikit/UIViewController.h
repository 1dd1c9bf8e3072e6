#pragma once
#include <memory>

#include "UIView.h"

class UIWindow;

// A controller of one view, with the platform's modal presentation: a
// presented controller's view covers the presenter's window (the key window
// for a controller whose view is in none, like the root controller, whose
// view is the game's surface), turned to the interface orientation when it
// accepts it, coming in by a cross-dissolve or from the bottom edge. The
// delegate questions of the ad client hand controllers around as opaque
// handles: FromHandle tells a live controller from any other pointer.
// Main thread only.
class UIViewController {
public:
    enum TransitionStyle { kCoverVertical = 0, kFlipHorizontal = 1, kCrossDissolve = 2 };
    static constexpr double kModalSeconds = 0.3;

    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The live controller whose Handle() is handle; null for anything else.
    static UIViewController* FromHandle(const void* handle);
    void* Handle() { return this; }
    // The live controller whose view is view (its next responder); null
    // for a view no controller owns.
    static UIViewController* ControllerOfView(const UIView* view);

    // The view, made by LoadView on first use.
    const std::shared_ptr<UIView>& View();
    bool IsViewLoaded() const { return lpView != nullptr; }
    // A plain view of the screen's bounds.
    virtual void LoadView();
    virtual bool ShouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
    virtual void ViewWillAppear(bool) {}
    virtual void ViewDidAppear(bool) {}
    virtual void ViewWillDisappear(bool) {}
    virtual void ViewDidDisappear(bool) {}
    virtual void WillRotateToInterfaceOrientation(int, double) {}
    virtual void DidRotateFromInterfaceOrientation(int) {}

    int ModalTransitionStyle() const { return iTransitionStyle; }
    void SetModalTransitionStyle(int style) { iTransitionStyle = style; }
    // 0 full screen (the only style a phone shows), 1 page sheet, 2 form
    // sheet, 3 current context.
    virtual int ModalPresentationStyle() const { return iPresentationStyle; }
    void SetModalPresentationStyle(int style) { iPresentationStyle = style; }

    // One presented controller at a time; a second is refused (logged).
    void PresentModalViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Takes the presented controller away; sent to a presented controller
    // without one of its own, it goes to the presenter.
    void DismissModalViewControllerAnimated(bool animated);
    UIViewController* ModalViewController() const { return lpModal.get(); }
    UIViewController* ParentViewController() const { return lpParent; }

    // The window the view shows in; the key window when it is in none.
    UIWindow* ViewWindow();

    // The turn of the interface for an orientation: 3 +pi/2, 4 -pi/2, 2 pi,
    // else none.
    static double RadiansFromOrientation(int orientation);
    // Places view over the application frame as orientation shows it:
    // centred, turned, its bounds the frame's size turned.
    static void FillScreen(UIView& view, int orientation);

private:
    std::shared_ptr<UIView> lpView;
    std::shared_ptr<UIViewController> lpModal;
    UIViewController* lpParent = nullptr;
    int iTransitionStyle = kCoverVertical;
    int iPresentationStyle = 0;
};
