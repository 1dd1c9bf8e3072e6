#pragma once
#include <memory>
#include <string>
#include <vector>

#include "AdNetFlexAdViewProtocol.h"
#include "UIScrollView.h"

class UIPageControl;

// The touch-forwarding layer under a paging element's pages: every touch
// it gets goes to its delegate (the container) unchanged.
class AdNetTouchForwardingView : public UIView {
public:
    AdNetTouchForwardingView(const CGRect& frame, UIView* delegate);
    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;

private:
    CGPoint ToDelegate(const CGPoint& p) const;
    UIView* lpDelegate;
};

// Pages of a rich ad side by side in a horizontally paging scroll view,
// with a faint page control at the bottom that brightens while the pages
// move. Its history is the list of pages reached, "page,seconds".
class AdNetPagingScrollView : public UIView, public AdNetFlexAdViewProtocol, public UIScrollViewDelegate {
public:
    static constexpr double kPageControlHeight = 12.0;
    static constexpr double kPageControlAlpha = 0.35;
    static constexpr double kPageControlScale = 0.7;

    AdNetPagingScrollView(const CGRect& frame, unsigned initialPage);

    UIView* AsView() override { return this; }
    void SetNumberOfPages(int pages, UIView* touchDelegate);
    void AddContentSubview(const std::shared_ptr<UIView>& view, int page);

    UIScrollView* ScrollView() const { return lpScroll.get(); }
    UIPageControl* PageControl() const { return lpPageControl.get(); }
    AdNetTouchForwardingView* TouchForwardingView() const { return lpForwarding.get(); }
    unsigned InitialPage() const { return iInitialPage; }
    const std::vector<std::string>& StoredScrolls() const { return iStoredScrolls; }

    void ViewDidAppear() override;
    void Present(UIView::Presentation& p) const override { PresentLayer(p); }
    std::optional<SNValue> UserInteractionHistory() override;
    std::string FlexDescription() const override;

    void ScrollViewDidScroll(UIScrollView* scroll) override;
    void ScrollViewDidEndDragging(UIScrollView* scroll, bool decelerate) override;
    void ScrollViewDidEndScrollingAnimation(UIScrollView* scroll) override;
    bool TouchesShouldBegin(UIScrollView* scroll, UIView* view) override;
    void FadePageControl(double seconds);
    void RecordScrollToNewPage(int page);

private:
    std::shared_ptr<UIScrollView> lpScroll;
    std::shared_ptr<UIPageControl> lpPageControl;
    std::shared_ptr<AdNetTouchForwardingView> lpForwarding;
    unsigned iInitialPage;
    std::vector<std::string> iStoredScrolls;
};
