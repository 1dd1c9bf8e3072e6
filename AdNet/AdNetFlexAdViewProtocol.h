#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SNValue.h"
#include "UIView.h"

class AdNetDelegateWrapper;
class AdNetFlexAd;
class AdNetFlexAdContainerView;
class CAAnimation;

// What every view of a rich ad's tree is: its animation group and tag, its
// touch history, the moment it first appears, and the optional hooks (its
// flex ad, whether it must load something first, the host's full-screen
// and termination news, its container). Its layer's anchor point and the
// animations added to the layer are kept here too. Main thread only.
class AdNetFlexAdViewProtocol {
public:
    // While a layer animation runs, the view's window is told to redraw
    // this often (the run loop's clock, ms).
    static constexpr int64_t kFrameMs = 16;

    AdNetFlexAdViewProtocol() = default;
    virtual ~AdNetFlexAdViewProtocol();

    virtual UIView* AsView() = 0;
    const UIView* AsView() const { return const_cast<AdNetFlexAdViewProtocol*>(this)->AsView(); }

    void SetAnimation(const std::shared_ptr<CAAnimation>& animation) { lpAnimation = animation; }
    const std::shared_ptr<CAAnimation>& Animation() const { return lpAnimation; }
    void SetUiTag(const std::optional<std::string>& tag) { iUiTag = tag; }
    const std::optional<std::string>& UiTag() const { return iUiTag; }
    // {"touches": the recorded touches}, or none when nothing was recorded.
    virtual std::optional<SNValue> UserInteractionHistory();
    // Adds the animation to the layer.
    virtual void ViewDidAppear();

    // Optional: a view that does not take these ignores them.
    virtual void SetFlexAd(AdNetFlexAd*) {}
    virtual void SetPubDelegate(AdNetDelegateWrapper*) {}
    virtual bool RequiresAsset() const { return false; }
    virtual void ApplicationWillTerminate() {}
    virtual void WillPresentFullScreenModal() {}
    virtual void DidPresentFullScreenModal() {}
    virtual void WillDismissFullScreenModal() {}
    virtual void DidDismissFullScreenModal() {}
    // A movie event of the ad (web elements hand it to their page).
    virtual void NotifyHtmlOfEvent(const std::string& /*event*/) {}
    virtual void SetContainerView(AdNetFlexAdContainerView* container) { lpContainer = container; }
    AdNetFlexAdContainerView* ContainerView() const { return lpContainer; }

    // The layer: its anchor point (moving it keeps the layer's position,
    // so the frame moves) and the animations added to it, in order, each
    // timed from the moment it was added (the main run loop's clock).
    const CGPoint& AnchorPoint() const { return iAnchor; }
    void SetAnchorPoint(const CGPoint& anchor);
    void AddLayerAnimation(const std::shared_ptr<CAAnimation>& animation);
    const std::vector<std::shared_ptr<CAAnimation>>& LayerAnimations() const { return iLayerAnimations; }
    // What the layer shows now: the animated opacity, position, bounds
    // (the picture stretched to the size about the anchor point, as a
    // layer's contents are), zPosition, background colour and transform
    // (its flat part, about the anchor point) over the view's own values;
    // a later animation of the same property wins. An animation removed on
    // completion stops acting at its end.
    void PresentLayer(UIView::Presentation& p) const;

    const std::vector<std::string>& StoredTouches() const { return iStoredTouches; }
    // The class and the fields a tree dump shows ("AdNetLabelView
    // text=..."), without frame, tag or animation.
    virtual std::string FlexDescription() const = 0;

protected:
    // Records a touch at p (this view's points) with the seconds since the
    // container first drew.
    void RecordFlexTouch(const CGPoint& p, bool isTouchEnd);

private:
    std::shared_ptr<CAAnimation> lpAnimation;
    std::optional<std::string> iUiTag;
    AdNetFlexAdContainerView* lpContainer = nullptr;
    CGPoint iAnchor{0.5, 0.5};
    std::vector<std::shared_ptr<CAAnimation>> iLayerAnimations;
    std::vector<int64_t> iAddedMs; // when each layer animation was added
    int iFrameTimer = 0;
    std::vector<std::string> iStoredTouches;
};

// An element view over a view class of the kit: it records each press and
// release it gets, then hands the touch up the responder chain, so the
// container sees every touch.
template <class Base>
class AdNetFlexElement : public Base, public AdNetFlexAdViewProtocol {
public:
    using Base::Base;
    UIView* AsView() override { return this; }
    void TouchesBegan(const CGPoint& p) override {
        RecordFlexTouch(p, false);
        Base::TouchesBegan(p);
    }
    void TouchesEnded(const CGPoint& p) override {
        RecordFlexTouch(p, true);
        Base::TouchesEnded(p);
    }
    void Present(UIView::Presentation& p) const override { PresentLayer(p); }
};
