#pragma once
#include <memory>

#include "UIView.h"

class UIScrollView;

// What a scroll view tells its delegate.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void ScrollViewDidScroll(UIScrollView*) {}
    virtual void ScrollViewDidEndDragging(UIScrollView*, bool /*willDecelerate*/) {}
    virtual void ScrollViewDidEndDecelerating(UIScrollView*) {}
    virtual void ScrollViewDidEndScrollingAnimation(UIScrollView*) {}
    // A touch that was no drag is about to reach view, a view of the
    // content; false keeps it from the content.
    virtual bool TouchesShouldBegin(UIScrollView*, UIView* /*view*/) { return true; }
};

// A view whose bounds' origin is the content offset, moved by dragging a
// finger over it. Touches on the content wait (content touches delayed):
// a touch that moves more than kDragPoints becomes a drag and the content
// never sees it; one that does not reaches the content's view as a press
// and a release when the finger lifts. With paging on, a drag settles on
// the nearest page (a multiple of the bounds' size), decelerating there at
// once. Main thread only.
class UIScrollView : public UIView {
public:
    static constexpr double kDragPoints = 10.0;
    static constexpr double kScrollAnimationSeconds = 0.3;

    explicit UIScrollView(const CGRect& frame = CGRect());
    ~UIScrollView() override;

    void SetDelegate(UIScrollViewDelegate* delegate) { lpDelegate = delegate; }
    const CGSize& ContentSize() const { return iContentSize; }
    void SetContentSize(const CGSize& size) { iContentSize = size; }
    CGPoint ContentOffset() const { return Bounds().origin; }
    // Moves the content; animated, the end is reported after
    // kScrollAnimationSeconds on the main run loop.
    void SetContentOffset(const CGPoint& offset, bool animated);
    bool PagingEnabled() const { return iPaging; }
    void SetPagingEnabled(bool on) { iPaging = on; }
    bool ShowsHorizontalScrollIndicator() const { return iHorizontalIndicator; }
    void SetShowsHorizontalScrollIndicator(bool on) { iHorizontalIndicator = on; }
    bool ShowsVerticalScrollIndicator() const { return iVerticalIndicator; }
    void SetShowsVerticalScrollIndicator(bool on) { iVerticalIndicator = on; }
    bool ScrollsToTop() const { return iScrollsToTop; }
    void SetScrollsToTop(bool on) { iScrollsToTop = on; }
    bool CanCancelContentTouches() const { return iCanCancel; }
    void SetCanCancelContentTouches(bool on) { iCanCancel = on; }
    bool DelaysContentTouches() const { return iDelays; }
    void SetDelaysContentTouches(bool on) { iDelays = on; }
    bool Dragging() const { return iDragging; }
    bool Decelerating() const { return iDecelerating; }

    UIView* HitTest(const CGPoint& p) override;
    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;

private:
    CGPoint Clamped(const CGPoint& offset) const;

    UIScrollViewDelegate* lpDelegate = nullptr;
    CGSize iContentSize;
    bool iPaging = false;
    bool iHorizontalIndicator = true, iVerticalIndicator = true, iScrollsToTop = true;
    bool iCanCancel = true, iDelays = true;
    bool iTracking = false, iDragging = false, iDecelerating = false;
    CGPoint iStartWindow, iStartOffset;
    std::weak_ptr<UIView> lpContentHit;
};
