#pragma once
#include <memory>
#include <string>

#include "UIView.h"
#include "ZQXAdNet.h"

class AdNetController;

// The one entry point of the ad client: a view that fills itself with ads
// for the host's delegate. The host places it and answers the delegate's
// questions; it asks for a fresh ad now and then.
class AdNetView : public UIView {
public:
    static const char* const kVersion; // "20100908"

    // A 320 x 48 banner.
    static std::shared_ptr<AdNetView> RequestAdWithDelegate(ZQXAdDelegate* delegate);
    // Exactly 320 x 48 is a banner (format 0); any other size format 2.
    static std::shared_ptr<AdNetView> RequestAdOfSize(const CGSize& size, ZQXAdDelegate* delegate);
    static const char* Version() { return kVersion; }

    // Ignored while the current ad carries the server's refresh pace.
    virtual void RequestFreshAd() = 0;
    virtual ZQXAdDelegate* Delegate() const = 0;
    virtual void SetDelegate(ZQXAdDelegate* delegate) = 0;
    virtual AdNetController* Controller() const = 0;

protected:
    using UIView::UIView;
};

// The concrete view: it owns its controller, tells it of every change of
// its size before it happens, and centres the ad in itself.
class AdNetViewInternal final : public AdNetView {
public:
    explicit AdNetViewInternal(const CGRect& frame);
    ~AdNetViewInternal() override;

    void RequestFreshAd() override;
    ZQXAdDelegate* Delegate() const override;
    void SetDelegate(ZQXAdDelegate* delegate) override;
    AdNetController* Controller() const override { return lpController.get(); }
    void SetController(const std::shared_ptr<AdNetController>& controller) { lpController = controller; }

    void SetFrame(const CGRect& frame) override;
    void SetBounds(const CGRect& bounds) override;
    void LayoutSubviews() override;

private:
    std::shared_ptr<AdNetController> lpController;
};

// The ad view as the host's service factory hands it out (ZQXAdView): it
// owns the public view, places it where the host says and silences the
// delegate when the host lets it go.
class AdNetHostedView final : public ZQXAdView {
public:
    explicit AdNetHostedView(ZQXAdDelegate* delegate);
    ~AdNetHostedView() override;

    void RequestFreshAd() override;
    void PlaceAt(int x, int y, int width, int height) override;
    // The press goes to the view it hits in the banner, which keeps the
    // touch until it ends.
    bool Touch(int phase, double x, double y) override;
    // The view's subviews with their coverage, premultiplied (the parts the
    // ad leaves bare are transparent), while the controller's current ad
    // is ready for display.
    bool DrawPicture(std::vector<uint8_t>& rgba, int& width, int& height) override;
    AdNetView* View() const { return lpView.get(); }

private:
    std::shared_ptr<AdNetView> lpView;
    std::weak_ptr<UIView> iTouched;
};
