/*
 * Scrolls by moving the origin of the view's bounds, and decides for each touch whether it is a
 * drag or a press meant for the content. HitTest claims the touch and remembers the content's
 * view; TouchesBegan notes where finger and offset started, and TouchesMoved applies the distance
 * between. TouchesEnded then either replays the press on the remembered view or settles the drag
 * on a page. Each move goes through SetContentOffset, which tells the delegate.
 */
#include "UIScrollView.h"

#include <cmath>

#include "UIRunLoop.h"

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) {}

UIScrollView::~UIScrollView() {
    // The animation timer's function holds a bare this, so it must not outlive the view.
    UIRunLoop::Main()->CancelTarget(this);
}

CGPoint UIScrollView::Clamped(const CGPoint& offset) const {
    // Content smaller than the bounds gives 0 here, which pins that axis at its start.
    const double maxX = std::fmax(0.0, iContentSize.width - Bounds().size.width);
    const double maxY = std::fmax(0.0, iContentSize.height - Bounds().size.height);
    return CGPointMake(std::fmin(maxX, std::fmax(0.0, offset.x)), std::fmin(maxY, std::fmax(0.0, offset.y)));
}

void UIScrollView::SetContentOffset(const CGPoint& offset, bool animated) {
    CGRect b = Bounds();
    b.origin = offset;
    SetBounds(b);
    if (lpDelegate) lpDelegate->ScrollViewDidScroll(this);
    if (!animated) return;
    // The offset has already jumped to its end; just the report waits, 300 ms. A newer animated
    // move replaces the pending report, while a move without animation leaves it to come.
    UIRunLoop::Main()->CancelTarget(this);
    UIRunLoop::Main()->After(this, int64_t(kScrollAnimationSeconds * 1000), [this] {
        if (lpDelegate) lpDelegate->ScrollViewDidEndScrollingAnimation(this);
    });
}

UIView* UIScrollView::HitTest(const CGPoint& p) {
    UIView* hit = UIView::HitTest(p);
    if (!hit) return nullptr;
    // The scroll view takes the touch; the content's view gets it later,
    // when it was no drag.
    lpContentHit = hit == this ? std::weak_ptr<UIView>() : hit->weak_from_this();
    return this;
}

void UIScrollView::TouchesBegan(const CGPoint& p) {
    iTracking = true;
    iDragging = false;
    // Measured in window coordinates, because scrolling shifts the view's own coordinates under
    // the finger.
    iStartWindow = ToWindow().Apply(p);
    iStartOffset = ContentOffset();
}

void UIScrollView::TouchesMoved(const CGPoint& p) {
    if (!iTracking) return;
    const CGPoint w = ToWindow().Apply(p);
    const double dx = w.x - iStartWindow.x, dy = w.y - iStartWindow.y;
    // Once iDragging is set the threshold no longer counts, so a finger brought back to its start
    // still scrolls the content back there.
    if (!iDragging && std::fabs(dx) <= kDragPoints && std::fabs(dy) <= kDragPoints) return;
    iDragging = true;
    SetContentOffset(Clamped(CGPointMake(iStartOffset.x - dx, iStartOffset.y - dy)), false);
}

void UIScrollView::TouchesEnded(const CGPoint& p) {
    if (!iTracking) return;
    TouchesMoved(p);
    iTracking = false;
    if (!iDragging) {
        // The view may have been destroyed or moved elsewhere since the touch began, hence the
        // weak pointer and the descendant test.
        std::shared_ptr<UIView> content = lpContentHit.lock();
        lpContentHit.reset();
        const CGPoint w = ToWindow().Apply(p);
        if (content && content->IsDescendantOf(this) && (!lpDelegate || lpDelegate->TouchesShouldBegin(this, content.get()))) {
            content->TouchesBegan(content->ConvertFromWindow(w));
            content->TouchesEnded(content->ConvertFromWindow(w));
        }
        return;
    }
    iDragging = false;
    CGPoint target = ContentOffset();
    const CGSize page = Bounds().size;
    // With pages 320 wide, an offset of 500 is 1.56 pages and rounds to 2, so the target is 640,
    // or the content's end if that comes first.
    if (iPaging && page.width > 0 && page.height > 0)
        target = Clamped(CGPointMake(std::round(target.x / page.width) * page.width,
                                     std::round(target.y / page.height) * page.height));
    const bool decelerate = target.x != ContentOffset().x || target.y != ContentOffset().y;
    if (lpDelegate) lpDelegate->ScrollViewDidEndDragging(this, decelerate);
    if (!decelerate) return;
    // Set around the move alone, so the delegate's ScrollViewDidScroll sees Decelerating() true,
    // between the reports of the drag's end and of the deceleration's end.
    iDecelerating = true;
    SetContentOffset(target, false);
    iDecelerating = false;
    if (lpDelegate) lpDelegate->ScrollViewDidEndDecelerating(this);
}

void UIScrollView::TouchesCancelled() {
    iTracking = iDragging = false;
    lpContentHit.reset();
}
