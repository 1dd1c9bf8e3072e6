/*
 * Sends touches, keys and typed text to the views of a tree and paints that tree into an image. A
 * press picks the touched view and the first responder by one hit test; later phases follow the
 * touched view, while keys and text follow the responder. Both are plain pointers that own
 * nothing, so ViewLeaves must run before a view held in them is destroyed.
 */
#include "UIWindow.h"

#include <cmath>

#include "UIGraphics.h"
#include "ZQXImage.h"

namespace {
UIWindow* gKeyWindow = nullptr;
}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {}

UIWindow::~UIWindow() {
    // KeyWindow would otherwise hand out a dangling pointer.
    if (gKeyWindow == this) gKeyWindow = nullptr;
}

UIWindow* UIWindow::KeyWindow() {
    return gKeyWindow;
}

void UIWindow::MakeKeyAndVisible() {
    gKeyWindow = this;
    SetHidden(false);
}

void UIWindow::ViewLeaves(UIView* view) {
    if (lpTouched && lpTouched->IsDescendantOf(view)) {
        // The member is cleared before the call, so a handler that leads back here finds no touch
        // to cancel twice.
        UIView* touched = lpTouched;
        lpTouched = nullptr;
        touched->TouchesCancelled();
    }
    if (lpFirstResponder && lpFirstResponder->IsDescendantOf(view)) lpFirstResponder = nullptr;
}

bool UIWindow::SendTouch(int phase, const CGPoint& p) {
    if (phase == 0) {
        if (lpTouched) lpTouched->TouchesCancelled();
        lpTouched = HitTest(p);
        // Set even when the press hits nothing or the window itself; SendKey and SendText treat
        // both as no responder.
        lpFirstResponder = lpTouched;
        if (!lpTouched || lpTouched == this) {
            lpTouched = nullptr;
            return false;
        }
        lpTouched->TouchesBegan(lpTouched->ConvertFromWindow(p));
        return true;
    }
    UIView* view = lpTouched;
    if (!view) return false;
    // Released before TouchesEnded, so a handler that removes its view does not get
    // TouchesCancelled as well.
    if (phase == 2) lpTouched = nullptr;
    if (phase == 1)
        view->TouchesMoved(view->ConvertFromWindow(p));
    else
        view->TouchesEnded(view->ConvertFromWindow(p));
    return true;
}

bool UIWindow::SendKey(int key) {
    if (lpFirstResponder && lpFirstResponder != this && lpFirstResponder->KeyDown(key)) return true;
    // Without a responder of its own the key goes to the top panel.
    if (!lpFirstResponder || lpFirstResponder == this)
        for (size_t i = Subviews().size(); i-- > 0;)
            if (Subviews()[i]->KeyDown(key)) return true;
    return false;
}

bool UIWindow::SendText(const std::string& utf8) {
    if (lpFirstResponder && lpFirstResponder != this && lpFirstResponder->InsertText(utf8)) return true;
    if (!lpFirstResponder || lpFirstResponder == this)
        for (size_t i = Subviews().size(); i-- > 0;)
            if (Subviews()[i]->InsertText(utf8)) return true;
    return false;
}

bool UIWindow::OfferTop(const std::function<bool(UIView&)>& offer) {
    if (!Superview() || iOfferingKey || Subviews().empty()) return false;
    iOfferingKey = true;
    // The shared pointer keeps the view alive if its handler removes it from the tree.
    std::shared_ptr<UIView> top = Subviews().back();
    const bool taken = offer(*top);
    iOfferingKey = false;
    return taken;
}

bool UIWindow::KeyDown(int key) {
    return OfferTop([key](UIView& top) { return top.KeyDown(key); });
}

bool UIWindow::InsertText(const std::string& utf8) {
    return OfferTop([&utf8](UIView& top) { return top.InsertText(utf8); });
}

ZQXRawImage* UIWindow::Draw(UIColor colour, double scale) {
    LayoutIfNeeded();
    // Cleared before painting, so a MarkDirty that arrives meanwhile still asks for another Draw.
    iDirty.store(false);
    ZQXRawImage* image = ZQXRawImage::Create();
    // Rounded to whole pixels: 375 points at scale 1.5 give 562.5, so 563.
    const int w = int(std::lround(Bounds().size.width * scale)), h = int(std::lround(Bounds().size.height * scale));
    if (image->Reset(w, h, ZQXImage::XRGB8888, 0) != 0) {
        image->Release();
        return nullptr;
    }
    UIGraphics g(image);
    g.Clear(colour);
    g.Concat(CGAffineTransform::Scale(scale, scale));
    // The window's own background, then its views.
    if (BackgroundColor() >> 24) g.FillRect(Bounds(), BackgroundColor());
    for (size_t i = 0; i < Subviews().size(); ++i) {
        std::shared_ptr<UIView> v = Subviews()[i];
        v->Render(g);
    }
    return image;
}
