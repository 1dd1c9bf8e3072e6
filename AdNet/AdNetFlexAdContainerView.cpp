/*
 * Decides which touches on a rich ad's root view count, starts the tree's animations on the first
 * draw and turns a counting release into a click. The first render time is the state these share:
 * drawing and touch checks both go through RecordFirstRenderIfNecessary, which does its work only
 * while no time is set. A counting release is recorded first, then Click walks the tree, collects
 * the touch histories and passes them to the controller.
 */
#include "AdNetFlexAdContainerView.h"

#include <cstdio>

#include "AdNetAd.h"
#include "AdNetController.h"
#include "ZQXDate.h"

// The copied shared pointers keep each child alive until the loop ends, even if fn removes it from
// the tree.
void AdNetFlexWalk(UIView* view, const std::function<void(UIView*)>& fn) {
    fn(view);
    // A copy: a call may change the tree.
    const std::vector<std::shared_ptr<UIView>> subviews = view->Subviews();
    for (const auto& v : subviews)
        AdNetFlexWalk(v.get(), fn);
}

AdNetFlexAdContainerView::AdNetFlexAdContainerView(const CGRect& frame) : AdNetSingleAdView(frame) {
    SetClipsToBounds(true);
    SetOpaque(false);
    SetBackgroundColor(0);
    SetUiTag(std::string("container"));
    // Being its own container lets RecordFlexTouch time the root's own touches; without it they
    // would be stored at 0 seconds.
    SetContainerView(this);
    iTouchableArea = Bounds();
}

std::string AdNetFlexAdContainerView::FlexDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "AdNetFlexAdContainerView ta=%g,%g,%g,%g itid=%g ucat=%d", iTouchableArea.MinX(),
                  iTouchableArea.MinY(), iTouchableArea.size.width, iTouchableArea.size.height, fInitialTouchIgnore,
                  iUseCATransaction ? 1 : 0);
    return text;
}

// The comparison is strict: with an ignore time of 0.5, a touch at 500 ms is dropped and one at
// 501 ms counts. Asking about a point inside the area also records the first render if none is
// set.
bool AdNetFlexAdContainerView::TouchIsInSelf(const CGPoint& p) {
    return iTouchableArea.Contains(p) && TimeIntervalSinceFirstRender() > fInitialTouchIgnore;
}

void AdNetFlexAdContainerView::TouchesBegan(const CGPoint& p) {
    if (!TouchIsInSelf(p)) return;
    SetTouched(true);
    RecordFlexTouch(p, false);
}

void AdNetFlexAdContainerView::TouchesMoved(const CGPoint& p) {
    SetTouched(TouchIsInSelf(p));
}

void AdNetFlexAdContainerView::TouchesEnded(const CGPoint& p) {
    // Cleared before the check, so that a release outside the area also ends the touched state.
    SetTouched(false);
    if (!TouchIsInSelf(p)) return;
    // Recorded before Click, so the click's data includes this release.
    RecordFlexTouch(p, true);
    Click();
}

void AdNetFlexAdContainerView::TouchesCancelled() {
    SetTouched(false);
}

void AdNetFlexAdContainerView::Click() {
    SNValue gathered = SNValue::Dict();
    AdNetFlexWalk(this, [&gathered](UIView* v) {
        auto* element = dynamic_cast<AdNetFlexAdViewProtocol*>(v);
        if (!element || !element->UiTag()) return;
        std::optional<SNValue> history = element->UserInteractionHistory();
        if (history) gathered.Set(*element->UiTag(), *history);
    });
    SNValue data = SNValue::Dict();
    data.Set("interactions", gathered);
    if (Controller()) Controller()->Click(this, &data);
}

void AdNetFlexAdContainerView::RecordFirstRenderIfNecessary() {
    if (iFirstRender) return;
    // Set before the walk and the pixel, so a nested call made during them returns at once.
    iFirstRender = ZQXDate::NowTime();
    // The transaction only groups the animations' start; they are
    // recorded, so it is counted.
    if (iUseCATransaction) ++iTransactions;
    AdNetFlexWalk(this, [](UIView* v) {
        if (auto* element = dynamic_cast<AdNetFlexAdViewProtocol*>(v)) element->ViewDidAppear();
    });
    if (Ad()) Ad()->LoadAccountingPixel();
}

double AdNetFlexAdContainerView::TimeIntervalSinceFirstRender() {
    RecordFirstRenderIfNecessary();
    return iFirstRender ? double(ZQXDate::NowTime() - *iFirstRender) / 1000.0 : 0;
}

void AdNetFlexAdContainerView::DrawRect(UIGraphics&) {
    RecordFirstRenderIfNecessary();
}

void AdNetFlexAdContainerView::FlexAdKilled() {
    AdNetFlexWalk(this, [](UIView* v) {
        if (auto* element = dynamic_cast<AdNetFlexAdViewProtocol*>(v)) element->SetFlexAd(nullptr);
    });
}
