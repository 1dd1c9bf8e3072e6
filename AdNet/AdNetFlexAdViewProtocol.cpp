#include "AdNetFlexAdViewProtocol.h"

#include "AdNetFlexAdContainerView.h"

std::optional<SNValue> AdNetFlexAdViewProtocol::UserInteractionHistory() {
    if (iStoredTouches.empty()) return std::nullopt;
    SNValue touches = SNValue::Array();
    for (const std::string& t : iStoredTouches)
        touches.Append(SNValue::Text(t));
    SNValue history = SNValue::Dict();
    history.Set("touches", touches);
    return history;
}

void AdNetFlexAdViewProtocol::ViewDidAppear() {
    if (lpAnimation) AddLayerAnimation(lpAnimation);
}

void AdNetFlexAdViewProtocol::SetAnchorPoint(const CGPoint& anchor) {
    UIView* view = AsView();
    const CGSize size = view->Bounds().size;
    const CGPoint c = view->Center();
    // The layer's position stays where the old anchor was.
    view->SetCenter(CGPointMake(c.x + (0.5 - anchor.x) * size.width - (0.5 - iAnchor.x) * size.width,
                                c.y + (0.5 - anchor.y) * size.height - (0.5 - iAnchor.y) * size.height));
    iAnchor = anchor;
}

void AdNetFlexAdViewProtocol::AddLayerAnimation(const std::shared_ptr<CAAnimation>& animation) {
    iLayerAnimations.push_back(animation);
    AsView()->SetNeedsDisplay();
}

void AdNetFlexAdViewProtocol::RecordFlexTouch(const CGPoint& p, bool isTouchEnd) {
    const double seconds = lpContainer ? lpContainer->TimeIntervalSinceFirstRender() : 0;
    iStoredTouches = AdNetSingleAdView::RecordTouch(p, isTouchEnd, seconds, std::move(iStoredTouches));
}
