#pragma once
#include <cstdint>
#include <optional>

#include "AdNetFlexAdViewProtocol.h"
#include "AdNetSingleAdView.h"

// The root of a rich ad's view tree and its ad view in the banner family:
// it decides which touches count (inside the touchable area, after the
// initial ignore time since the first draw), and a release that counts is
// a click whose data gathers the touch histories of the whole tree by tag:
// {"interactions": {tag: history}}. Its first draw starts every element's
// animation (viewDidAppear through the tree) and fires the ad's accounting
// pixel. Main thread only.
class AdNetFlexAdContainerView : public AdNetSingleAdView, public AdNetFlexAdViewProtocol {
public:
    explicit AdNetFlexAdContainerView(const CGRect& frame);

    UIView* AsView() override { return this; }
    std::string FlexDescription() const override;
    void Present(UIView::Presentation& p) const override { PresentLayer(p); }

    const CGRect& TouchableArea() const { return iTouchableArea; }
    void SetTouchableArea(const CGRect& area) { iTouchableArea = area; }
    double InitialTouchIgnoreDuration() const { return fInitialTouchIgnore; }
    void SetInitialTouchIgnoreDuration(double seconds) { fInitialTouchIgnore = seconds; }
    bool UseCATransaction() const { return iUseCATransaction; }
    void SetUseCATransaction(bool on) { iUseCATransaction = on; }
    // Engine clock, ms.
    const std::optional<int64_t>& DateOfFirstRender() const { return iFirstRender; }
    void SetDateOfFirstRender(const std::optional<int64_t>& ms) { iFirstRender = ms; }
    // How many Core Animation transactions the first appearance wrapped.
    int Transactions() const { return iTransactions; }

    // p in the container's points.
    bool TouchIsInSelf(const CGPoint& p);
    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;
    void Click();

    void RecordFirstRenderIfNecessary();
    // Seconds since the first draw (recording it now when it has not
    // happened yet).
    double TimeIntervalSinceFirstRender();
    void DrawRect(UIGraphics& g) override;

    // Every view of the tree that takes a flex ad gets none.
    void FlexAdKilled();

private:
    CGRect iTouchableArea;
    double fInitialTouchIgnore = 0;
    bool iUseCATransaction = true;
    std::optional<int64_t> iFirstRender;
    int iTransactions = 0;
};

// Calls fn for view and every view below it, depth first, parents before
// their subviews.
void AdNetFlexWalk(UIView* view, const std::function<void(UIView*)>& fn);
