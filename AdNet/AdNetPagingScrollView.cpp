/*
 * Lays an ad's pages side by side in a horizontal paging scroll view, keeps a page control in step
 * with the scroll offset, and logs page changes as text. SetNumberOfPages builds the forwarding
 * layer and the page control, so it has to run before AddContentSubview, which hangs views on that
 * layer. After that the scroll callbacks drive everything: they compare the offset with the
 * control's current page, record a change, and brighten or fade the control.
 */
#include "AdNetPagingScrollView.h"

#include <cmath>
#include <cstdio>

#include "AdNetFlexAdContainerView.h"
#include "UIPageControl.h"

AdNetTouchForwardingView::AdNetTouchForwardingView(const CGRect& frame, UIView* delegate)
    : UIView(frame), lpDelegate(delegate) {
    SetBackgroundColor(0);
    SetOpaque(false);
}

// Goes through window coordinates, because this layer scrolls with the pages and its origin can
// differ from the delegate's. It dereferences lpDelegate, so callers test the pointer first.
CGPoint AdNetTouchForwardingView::ToDelegate(const CGPoint& p) const {
    return lpDelegate->ConvertFromWindow(ToWindow().Apply(p));
}

void AdNetTouchForwardingView::TouchesBegan(const CGPoint& p) {
    if (lpDelegate) lpDelegate->TouchesBegan(ToDelegate(p));
}

void AdNetTouchForwardingView::TouchesMoved(const CGPoint& p) {
    if (lpDelegate) lpDelegate->TouchesMoved(ToDelegate(p));
}

void AdNetTouchForwardingView::TouchesEnded(const CGPoint& p) {
    if (lpDelegate) lpDelegate->TouchesEnded(ToDelegate(p));
}

void AdNetTouchForwardingView::TouchesCancelled() {
    if (lpDelegate) lpDelegate->TouchesCancelled();
}

AdNetPagingScrollView::AdNetPagingScrollView(const CGRect& frame, unsigned initialPage)
    : UIView(frame), lpScroll(std::make_shared<UIScrollView>(Bounds())), iInitialPage(initialPage) {
    lpScroll->SetDelegate(this);
    lpScroll->SetPagingEnabled(true);
    lpScroll->SetShowsHorizontalScrollIndicator(false);
    lpScroll->SetShowsVerticalScrollIndicator(false);
    lpScroll->SetScrollsToTop(false);
    lpScroll->SetCanCancelContentTouches(true);
    lpScroll->SetDelaysContentTouches(true);
    AddSubview(lpScroll);
    SetUiTag(std::string("scroll"));
}

// A second call replaces the forwarding layer and the page control; views added to the old layer
// leave with it and must be added again. Three pages of 320 x 480 give a content size of 960 x
// 480.
void AdNetPagingScrollView::SetNumberOfPages(int pages, UIView* touchDelegate) {
    const CGSize page = lpScroll->Bounds().size;
    const CGSize content = CGSizeMake(pages * page.width, page.height);
    lpScroll->SetContentSize(content);
    if (lpForwarding) lpForwarding->RemoveFromSuperview();
    lpForwarding = std::make_shared<AdNetTouchForwardingView>(CGRectMake(0, 0, content.width, content.height),
                                                              touchDelegate);
    lpScroll->InsertSubviewAt(lpForwarding, 0);
    if (lpPageControl) lpPageControl->RemoveFromSuperview();
    const CGSize size = CGSizeMake(UIPageControl::SizeForNumberOfPages(pages).width, kPageControlHeight);
    const CGSize bounds = Bounds().size;
    lpPageControl = std::make_shared<UIPageControl>(
        CGRectMake((bounds.width - size.width) / 2, bounds.height - size.height, size.width, size.height));
    lpPageControl->SetNumberOfPages(pages);
    lpPageControl->SetHidden(pages == 1);
    // Starting on the initial page keeps ViewDidAppear's jump to that page's offset from being
    // recorded as a page change.
    lpPageControl->SetCurrentPage(int(iInitialPage));
    lpPageControl->SetAlpha(kPageControlAlpha);
    lpPageControl->SetTransform(CGAffineTransform::Scale(kPageControlScale, kPageControlScale));
    lpPageControl->SetUserInteractionEnabled(false);
    AddSubview(lpPageControl);
}

// The view's frame is taken as relative to its page and is changed in place: x = 10 on page 2 of
// 320-wide pages becomes 650.
void AdNetPagingScrollView::AddContentSubview(const std::shared_ptr<UIView>& view, int page) {
    CGRect f = view->Frame();
    f.origin.x += page * lpScroll->Bounds().size.width;
    view->SetFrame(f);
    if (lpForwarding) lpForwarding->AddSubview(view);
}

void AdNetPagingScrollView::ViewDidAppear() {
    lpScroll->SetContentOffset(CGPointMake(iInitialPage * lpScroll->Bounds().size.width, 0), false);
    if (lpPageControl) lpPageControl->SetAlpha(1.0);
    FadePageControl(1.0);
    AdNetFlexAdViewProtocol::ViewDidAppear();
}

void AdNetPagingScrollView::ScrollViewDidScroll(UIScrollView* scroll) {
    if (!lpPageControl) return;
    const double width = scroll->Bounds().size.width;
    if (width <= 0) return;
    // Rounds to the nearest page: at width 320, offset 159 gives floor(-0.003) + 1 = 0 and offset
    // 160 gives 1. Plain truncation would turn the first into 1.
    const int page = int(std::floor((scroll->ContentOffset().x - width / 2) / width)) + 1;
    if (page != lpPageControl->CurrentPage()) {
        RecordScrollToNewPage(page);
        lpPageControl->SetCurrentPage(page);
    }
    // While the view decelerates, the fade begun at the end of the drag is left to run.
    if (!scroll->Decelerating()) lpPageControl->SetAlpha(1.0);
}

void AdNetPagingScrollView::ScrollViewDidEndDragging(UIScrollView*, bool) {
    FadePageControl(1.0);
}

void AdNetPagingScrollView::ScrollViewDidEndScrollingAnimation(UIScrollView*) {
    FadePageControl(1.0);
}

bool AdNetPagingScrollView::TouchesShouldBegin(UIScrollView*, UIView*) {
    if (lpPageControl) lpPageControl->SetAlpha(1.0);
    return true;
}

// Passing the current transform keeps the control's reduced scale while its alpha moves to the
// resting value.
void AdNetPagingScrollView::FadePageControl(double seconds) {
    if (lpPageControl) lpPageControl->Animate(seconds, lpPageControl->Transform(), kPageControlAlpha, nullptr);
}

void AdNetPagingScrollView::RecordScrollToNewPage(int page) {
    const double seconds = ContainerView() ? ContainerView()->TimeIntervalSinceFirstRender() : 0;
    char entry[64];
    // Page 2 reached after 3.5 seconds is stored as "2,3.500000"; without a container the time is
    // 0.
    std::snprintf(entry, sizeof entry, "%i,%f", page, seconds);
    iStoredScrolls.push_back(entry);
}

std::optional<SNValue> AdNetPagingScrollView::UserInteractionHistory() {
    SNValue scrolls = SNValue::Array();
    for (const std::string& s : iStoredScrolls)
        scrolls.Append(SNValue::Text(s));
    return scrolls;
}

std::string AdNetPagingScrollView::FlexDescription() const {
    char text[96];
    std::snprintf(text, sizeof text, "AdNetPagingScrollView pages=%d initial=%u control=%s",
                  lpPageControl ? lpPageControl->NumberOfPages() : 0, iInitialPage,
                  lpPageControl && lpPageControl->Hidden() ? "hidden" : "shown");
    return text;
}
