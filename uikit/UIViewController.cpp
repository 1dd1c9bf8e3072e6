/*
 * Gives each controller a lazily loaded view and runs modal presentation on top of it. Every live
 * controller is listed in a locked set, which lets a bare handle or a view be traced back to its
 * controller. Presenting links the two controllers, fits the new view to the screen and adds it to
 * the window; dismissing undoes the links first and removes the view last. The presenter owns its
 * modal through lpModal, and lpParent is a plain pointer back.
 */
#include "UIViewController.h"

#include <cmath>
#include <mutex>
#include <set>

#include "UIApplication.h"
#include "UIWindow.h"
#include "ZQXDebug.h"

namespace {

// Never destroyed: controllers held by the run loop's pending timers go
// when the loop does, at exit, after function statics made later are gone.
std::mutex& LiveLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::set<const void*>& Live() {
    static std::set<const void*>* live = new std::set<const void*>;
    return *live;
}

} // namespace

UIViewController::UIViewController() {
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().insert(this);
}

UIViewController::~UIViewController() {
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().erase(this);
}

UIViewController* UIViewController::FromHandle(const void* handle) {
    std::lock_guard<std::mutex> hold(LiveLock());
    // The handle is only compared until it is found in the set, so the address of a destroyed
    // controller is not followed. It must be the UIViewController address itself, as the cast from
    // void adjusts nothing.
    return handle && Live().count(handle) ? static_cast<UIViewController*>(const_cast<void*>(handle)) : nullptr;
}

UIViewController* UIViewController::ControllerOfView(const UIView* view) {
    if (!view) return nullptr;
    std::lock_guard<std::mutex> hold(LiveLock());
    for (const void* handle : Live()) {
        auto* c = static_cast<UIViewController*>(const_cast<void*>(handle));
        // Reads lpView directly, since View() could load a view, and a controller constructed
        // during that would wait for the lock held here.
        if (c->lpView.get() == view) return c;
    }
    return nullptr;
}

const std::shared_ptr<UIView>& UIViewController::View() {
    if (!lpView) {
        LoadView();
        // Covers an override of LoadView that sets no view, so callers always get one.
        if (!lpView) lpView = std::make_shared<UIView>(UIApplication::SharedApplication()->ScreenBounds());
    }
    return lpView;
}

void UIViewController::LoadView() {
    lpView = std::make_shared<UIView>(UIApplication::SharedApplication()->ScreenBounds());
}

UIWindow* UIViewController::ViewWindow() {
    UIWindow* w = lpView ? lpView->Window() : nullptr;
    return w ? w : UIWindow::KeyWindow();
}

double UIViewController::RadiansFromOrientation(int orientation) {
    switch (orientation) {
    case UIApplication::kLandscapeRight: return M_PI / 2;
    case UIApplication::kLandscapeLeft: return -M_PI / 2;
    case UIApplication::kPortraitUpsideDown: return M_PI;
    default: return 0;
    }
}

void UIViewController::FillScreen(UIView& view, int orientation) {
    const CGRect f = UIApplication::SharedApplication()->ApplicationFrame();
    view.SetTransform(CGAffineTransform::Identity());
    view.SetCenter(CGPointMake(f.MinX() + f.size.width / 2, f.MinY() + f.size.height / 2));
    view.SetTransform(CGAffineTransform::Rotation(RadiansFromOrientation(orientation)));
    const bool turned = UIApplication::IsLandscape(orientation);
    // The bounds are measured before rotation, so a landscape turn swaps the sides: a 320 by 460
    // frame gets bounds of 460 by 320, which the quarter turn lays back over it.
    view.SetBounds(CGRectMake(0, 0, turned ? f.size.height : f.size.width, turned ? f.size.width : f.size.height));
}

void UIViewController::PresentModalViewController(const std::shared_ptr<UIViewController>& controller,
                                                  bool animated) {
    if (!controller || controller.get() == this) return;
    if (lpModal) {
        ZQX_DPF(2, "A view controller presents one modal controller at a time; the second is refused");
        return;
    }
    UIWindow* window = ViewWindow();
    if (!window) {
        ZQX_DPF(2, "A modal view controller needs a window to show in");
        return;
    }
    lpModal = controller;
    controller->lpParent = this;
    const std::shared_ptr<UIView>& view = controller->View();
    const int o = UIApplication::SharedApplication()->StatusBarOrientation();
    // A controller that refuses the current orientation is shown in portrait.
    FillScreen(*view, controller->ShouldAutorotateToInterfaceOrientation(o) ? o : UIApplication::kPortrait);
    controller->ViewWillAppear(animated);
    window->AddSubview(view);
    if (!animated) {
        controller->ViewDidAppear(false);
        return;
    }
    // Animate takes this as its target and sets it at once; ViewDidAppear follows after
    // kModalSeconds.
    const CGAffineTransform settled = view->Transform();
    if (controller->ModalTransitionStyle() == kCrossDissolve)
        view->SetAlpha(0);
    else // from the bottom edge of the screen
        view->SetTransform(settled.Then(CGAffineTransform::Translation(0, window->Bounds().size.height)));
    std::weak_ptr<UIViewController> weak = controller;
    view->Animate(kModalSeconds, settled, 1, [weak] {
        if (std::shared_ptr<UIViewController> c = weak.lock()) c->ViewDidAppear(true);
    });
}

void UIViewController::DismissModalViewControllerAnimated(bool animated) {
    if (!lpModal) {
        // A modal without one of its own passes the request to its presenter, so it can dismiss
        // itself.
        if (lpParent) lpParent->DismissModalViewControllerAnimated(animated);
        return;
    }
    // Keeps the modal alive past the reset of lpModal below. If A presents B and B presents C,
    // dismissing from A removes C first, without animation, and then B.
    std::shared_ptr<UIViewController> modal = lpModal;
    // A controller presented by the one leaving goes with it.
    if (modal->lpModal) modal->DismissModalViewControllerAnimated(false);
    modal->ViewWillDisappear(animated);
    // The presenter lets go at once; the leaving view is the modal's to end.
    lpModal.reset();
    modal->lpParent = nullptr;
    // The captured reference keeps the modal and its view alive until the animation ends and the
    // view has been removed.
    auto finish = [modal, animated] {
        modal->View()->RemoveFromSuperview();
        modal->ViewDidDisappear(animated);
    };
    if (!animated) {
        finish();
        return;
    }
    const std::shared_ptr<UIView>& view = modal->View();
    CGAffineTransform gone = view->Transform();
    double alpha = 0;
    if (modal->ModalTransitionStyle() != kCrossDissolve) {
        const UIWindow* window = view->Window();
        // Applied after the view's own transform, so the slide runs down the window even when the
        // view is rotated. A slide keeps the alpha, while a dissolve keeps the place and fades to
        // 0.
        gone = gone.Then(CGAffineTransform::Translation(0, window ? window->Bounds().size.height : 0));
        alpha = view->Alpha();
    }
    view->Animate(kModalSeconds, gone, alpha, finish);
}
