#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SNValue.h"
#include "UIGeometry.h"
#include "UIView.h"

class AdNetDelegateWrapper;
class AdNetFlexAd;
class AdNetFlexAdContainerView;
class AdNetMovieView;
class CAAnimation;
struct CAValue;

// What a rich ad tells the ad that made it.
class AdNetFlexAdDelegate {
public:
    virtual void FlexAdDidLoad(AdNetFlexAd* flexAd) = 0;
    // error: why (the markup's assets were malformed), or null when an
    // element's asset failed.
    virtual void FlexAdDidFailLoad(AdNetFlexAd* flexAd, const SNError* error) = 0;

protected:
    ~AdNetFlexAdDelegate() = default;
};

// A rich ("flex") ad built from the ad server's markup: a table of assets,
// a touchable area and a tree of element views (labels, pictures,
// gradients, plain rectangles, pages, web elements and movies) under one
// container view, each element with its animation group. It counts the
// elements that must load something first and tells its delegate when all
// of them are ready (or 0.1 s after building when none must), or when one
// failed. Markup values are read leniently: a malformed element is
// skipped, a malformed value takes its default; only a malformed asset
// table fails the ad (kErrorDomain, code -1). Built and told on the main
// thread; elements may report their assets from any thread.
class AdNetFlexAd : public std::enable_shared_from_this<AdNetFlexAd> {
public:
    static const char* const kErrorDomain; // "kAdNetFlexAdErrorDomain"
    static constexpr double kEmptyLoadSeconds = 0.1;
    static constexpr double kMinTouchableSide = 44.0;
    // Pages inside pages deeper than this are left out.
    static constexpr int kMaxDepth = 8;

    // Builds at once; a malformed asset table is reported to the delegate
    // before this returns.
    static std::shared_ptr<AdNetFlexAd> Create(const SNValue& markup, AdNetFlexAdDelegate* delegate,
                                               AdNetDelegateWrapper* pubDelegate, const CGRect& frame);
    ~AdNetFlexAd();
    AdNetFlexAd(const AdNetFlexAd&) = delete;
    AdNetFlexAd& operator=(const AdNetFlexAd&) = delete;

    // The container while it lives (the flex ad holds it until the view
    // tree takes it over).
    AdNetFlexAdContainerView* ContainerView() const;
    std::shared_ptr<AdNetFlexAdContainerView> TakeContainerView();
    AdNetMovieView* MovieView() const { return lpMovieView.lock().get(); }
    const std::optional<SNValue>& DecodedMarkup() const { return iMarkup; }
    AdNetFlexAdDelegate* Delegate() const { return lpDelegate; }
    void SetDelegate(AdNetFlexAdDelegate* delegate) { lpDelegate = delegate; }
    AdNetDelegateWrapper* PubDelegate() const { return lpPubDelegate; }
    void SetPubDelegate(AdNetDelegateWrapper* wrapper);
    int DownloadCount() const;

    // An element's asset is ready / failed (any thread).
    void AssetLoaded();
    void AssetFailedToLoad();
    // Hands a movie event to every web element of the tree.
    void NotifyOfMovieEvent(const std::string& event);
    // The host's news, to every view of the tree that takes it.
    void ApplicationWillTerminate();
    void WillPresentFullScreenModal();
    void DidPresentFullScreenModal();
    void WillDismissFullScreenModal();
    void DidDismissFullScreenModal();

    // The tree as text, one view a line, indented by depth: kind and
    // fields, frame, tag, background and the animation group.
    std::string DumpTree() const;
    static std::string DescribeAnimation(const CAAnimation& animation);

    // Value forms of the markup: the default for a missing or malformed
    // value (a number or numeric text for scalars, an array of numbers for
    // the rest, each number finite and within ±1e6).
    static bool BoolWithValue(const SNValue* value, bool fallback);
    static int IntegerWithValue(const SNValue* value, int fallback);
    static double FloatWithValue(const SNValue* value, double fallback);
    // [r, g, b, a], each clamped to 0..1.
    static UIColor ColorWithValue(const SNValue* value, UIColor fallback);
    static CGRect RectWithValue(const SNValue* value, const CGRect& fallback);
    static CGPoint PointWithValue(const SNValue* value, const CGPoint& fallback);
    // [width, height], neither negative.
    static CGSize SizeWithValue(const SNValue* value, const CGSize& fallback);
    // Nine numbers by rows: a, b at 0, 1; c, d at 3, 4; tx, ty at 6, 7.
    static CGAffineTransform AffineTransformWithValue(const SNValue* value, const CGAffineTransform& fallback);
    static std::array<double, 16> Transform3DWithValue(const SNValue* value, const std::array<double, 16>& fallback);
    // [r, g, b, a] of a colour.
    static SNValue ArrayWithColor(UIColor colour);

    // Animations (see AdNetFlexAdAnimations.cpp): one group of an
    // element's "a" array with its "ag" properties, or null.
    static std::shared_ptr<CAAnimation> AnimationGroupFromArray(const SNValue& array, const SNValue* properties);
    static std::shared_ptr<CAAnimation> BasicAnimationFromDictionary(const SNValue& dict);
    static std::shared_ptr<CAAnimation> KeyframeAnimationFromDictionary(const SNValue& dict);
    static bool IsAcceptedKeypath(const SNValue* keyPath);
    typedef std::optional<CAValue> (*DefaultValueProvider)(const std::string& type);
    static std::optional<CAValue> ValueOfType(const std::string& type, const SNValue* value,
                                              DefaultValueProvider provider);
    static std::optional<CAValue> DefaultAnimationFromValueWithValueType(const std::string& type);
    static std::optional<CAValue> DefaultAnimationToValueWithValueType(const std::string& type);
    static std::string FillModeWithValue(const SNValue* value, const std::string& fallback);
    static std::string TimingFunctionWithValue(const SNValue* value, const std::string& fallback);

private:
    typedef std::map<std::string, std::string> Assets; // asset id -> URL
    struct Element {
        std::shared_ptr<UIView> view;
        std::function<void()> start; // begins loading its asset, once counted
    };
    AdNetFlexAd(const SNValue& markup, AdNetFlexAdDelegate* delegate, AdNetDelegateWrapper* pubDelegate,
                const CGRect& frame);
    void BuildFlexAd();
    std::vector<std::shared_ptr<UIView>> ViewsFromArray(const SNValue* array,
                                                         const Assets& assets,
                                                         int depth);
    Element ElementFromDictionary(const SNValue& item, const CGRect& frame,
                                                  const Assets& assets,
                                                  int depth);
    Element WebViewFromDictionary(const SNValue& item, const CGRect& frame);
    void AssetsDidFinishLoading();
    void DidFail(const SNError* error);
    // Sends fn to every view of the tree that is an element (the container
    // first, then depth first).
    void ToEveryElement(const std::function<void(class AdNetFlexAdViewProtocol*)>& fn);

    mutable std::recursive_mutex iLock;
    AdNetFlexAdDelegate* lpDelegate;
    AdNetDelegateWrapper* lpPubDelegate;
    std::shared_ptr<AdNetFlexAdContainerView> lpOwnedContainer;
    std::weak_ptr<AdNetFlexAdContainerView> lpContainer;
    std::weak_ptr<AdNetMovieView> lpMovieView;
    std::optional<SNValue> iMarkup;
    int iDownloadCount = 0;
    bool iFinished = false; // the delegate heard it loaded
};
