#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIGeometry.h"
#include "UIKeyframeAnimation.h"

class UIGraphics;
class UIWindow;

typedef uint32_t UIColor; // 0xAARRGGBB

// UIColor from red, green, blue and alpha in 0..1.
UIColor UIColorRGBA(double r, double g, double b, double a);

// A rectangle of the view tree: frame, bounds, centre, transform, alpha,
// hidden, tag, clipping, opacity, the user-interaction flag and
// autoresizing; subviews drawn after their superview, last on top; hit
// testing and touches; the responder chain (a view, then its superview).
// Views live on the main thread and are shared: the superview holds its
// subviews, a subview points back without holding.
class UIView : public std::enable_shared_from_this<UIView> {
public:
    enum Autoresizing {
        kFlexibleLeftMargin = 1,
        kFlexibleWidth = 2,
        kFlexibleRightMargin = 4,
        kFlexibleTopMargin = 8,
        kFlexibleHeight = 16,
        kFlexibleBottomMargin = 32,
    };

    explicit UIView(const CGRect& frame = CGRect());
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The frame is the bounds placed by centre and transform in the
    // superview; setting it sets the centre and the bounds' size.
    CGRect Frame() const;
    virtual void SetFrame(const CGRect& frame);
    const CGRect& Bounds() const { return iBounds; }
    virtual void SetBounds(const CGRect& bounds);
    const CGPoint& Center() const { return iCenter; }
    void SetCenter(const CGPoint& center);
    const CGAffineTransform& Transform() const { return iTransform; }
    void SetTransform(const CGAffineTransform& transform);

    double Alpha() const { return fAlpha; }
    void SetAlpha(double alpha);
    bool Hidden() const { return iHidden; }
    void SetHidden(bool hidden);
    int Tag() const { return iTag; }
    void SetTag(int tag) { iTag = tag; }
    bool ClipsToBounds() const { return iClips; }
    void SetClipsToBounds(bool clips) { iClips = clips; }
    bool Opaque() const { return iOpaque; }
    void SetOpaque(bool opaque) { iOpaque = opaque; }
    bool UserInteractionEnabled() const { return iInteraction; }
    void SetUserInteractionEnabled(bool on) { iInteraction = on; }
    int AutoresizingMask() const { return iAutoresizing; }
    void SetAutoresizingMask(int mask) { iAutoresizing = mask; }
    bool AutoresizesSubviews() const { return iAutoresizesSubviews; }
    void SetAutoresizesSubviews(bool on) { iAutoresizesSubviews = on; }
    UIColor BackgroundColor() const { return iBackground; }
    void SetBackgroundColor(UIColor colour);
    // The layer's corner radius: the background and the view's own drawing
    // are clipped to its bounds with rounded corners (0: square).
    double CornerRadius() const { return fCornerRadius; }
    void SetCornerRadius(double radius);

    // The tree.
    void AddSubview(const std::shared_ptr<UIView>& view);
    void InsertSubviewAt(const std::shared_ptr<UIView>& view, size_t index);
    void RemoveFromSuperview();
    UIView* Superview() const { return lpSuperview; }
    const std::vector<std::shared_ptr<UIView>>& Subviews() const { return iSubviews; }
    UIView* ViewWithTag(int tag);
    virtual UIWindow* Window();
    bool IsDescendantOf(const UIView* view) const;

    // Layout: SetNeedsLayout marks, LayoutIfNeeded runs LayoutSubviews on
    // this view and its subviews that were marked; a change of the bounds'
    // size resizes the subviews by their autoresizing masks and marks.
    virtual void LayoutSubviews() {}
    void SetNeedsLayout() { iNeedsLayout = true; }
    void LayoutIfNeeded();
    virtual CGSize SizeThatFits(const CGSize& size) const { return size; }
    void SizeToFit();

    // Tells the window that the tree's picture changed.
    void SetNeedsDisplay();

    // Coordinates: a point in this view's bounds to its superview's bounds
    // and back; between this view and the window's bounds.
    CGAffineTransform ToSuperview() const;
    // The same with transform in place of the view's own.
    CGAffineTransform ToSuperviewWith(const CGAffineTransform& transform) const;
    CGAffineTransform ToWindow() const;
    CGPoint ConvertFromWindow(const CGPoint& p) const;

    // The deepest visible, interactive subview (or this view) that holds p,
    // given in this view's bounds; null when p is outside.
    virtual UIView* HitTest(const CGPoint& p);
    virtual bool PointInside(const CGPoint& p) const { return iBounds.Contains(p); }

    // Touches, in this view's bounds; the base hands them up the responder
    // chain.
    virtual void TouchesBegan(const CGPoint& p);
    virtual void TouchesMoved(const CGPoint& p);
    virtual void TouchesEnded(const CGPoint& p);
    virtual void TouchesCancelled();
    // A key (an engine key code); true when taken. The base hands it up.
    virtual bool KeyDown(int key);
    // Typed text (UTF-8); passed up to the superview unless taken.
    virtual bool InsertText(const std::string& utf8);
    UIView* NextResponder() const { return lpSuperview; }

    // What the view's layer shows at the moment: its place (the centre and
    // the transform about it), alpha, background and stacking order among
    // its siblings (higher drawn later). The model's values unless the view
    // presents running layer animations of its own.
    struct Presentation {
        CGPoint center;
        CGAffineTransform transform;
        double alpha;
        UIColor background;
        double zPosition;
        // A perspective in place of center and transform: a bounds point
        // (x, y) shows at the superview's point (X / W, Y / W), where
        // (X, Y, W) = projection (3 x 3, by rows) times (x, y, 1). The
        // view's picture is drawn flat and warped there.
        bool projective = false;
        std::array<double, 9> projection{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    };
    Presentation PresentationNow() const;
    virtual void Present(Presentation&) const {}

    // Draws the background, DrawRect, then the subviews, as presented now.
    void Render(UIGraphics& g);
    // The largest side, in pixels, of a perspective's flat picture.
    static constexpr int kMaxWarpSide = 2048;
    virtual void DrawRect(UIGraphics&) {}

    // Recorded animations: the view's transform and alpha move to their
    // targets over duration (kept for tests), and after it done runs, on
    // the main thread's run loop; the values are set at once, as the
    // platform's model layer does.
    struct Animation {
        double duration;
        CGAffineTransform transform;
        double alpha;
    };
    void Animate(double seconds, const CGAffineTransform& transform, double alpha, std::function<void()> done);
    const std::vector<Animation>& Animations() const { return iAnimations; }
    // Whether an animation of this view or of a view inside it is still
    // running: such views take no touches, as on the platform.
    bool Animating() const;
    // Whether this view or one inside it waits on work of its own (a
    // request in flight): a panel that does has not settled, however still
    // it looks.
    bool Waiting() const;
    virtual bool WaitsOnWork() const { return false; }

    // Layer animations of the drawn transform, by key (a new one replaces
    // the one of its key); the last added is drawn, at the main run loop's
    // time. The view's own transform is left as it is.
    void AddTransformAnimation(const std::string& key, const UIKeyframeAnimation& animation);
    void RemoveTransformAnimation(const std::string& key);
    void RemoveAllTransformAnimations() { iLayerAnimations.clear(); }
    bool HasTransformAnimation(const std::string& key) const;
    // The transform drawn now: the last layer animation's value, else the
    // view's own.
    CGAffineTransform PresentationTransform() const;

protected:
    virtual void BoundsSizeChanged(const CGSize& old);

private:
    void Resize(const CGSize& oldSuper, const CGSize& newSuper);
    // The background, DrawRect and the subviews in the view's own space.
    void RenderContent(UIGraphics& g, const Presentation& p);
    // The content drawn flat, then warped by the presentation's projection.
    void RenderWarped(UIGraphics& g, const Presentation& p);

    CGRect iBounds;
    CGPoint iCenter;
    CGAffineTransform iTransform;
    double fAlpha = 1;
    bool iHidden = false;
    int iTag = 0;
    bool iClips = false;
    bool iOpaque = true;
    bool iInteraction = true;
    int iAutoresizing = 0;
    bool iAutoresizesSubviews = true;
    bool iNeedsLayout = true;
    UIColor iBackground = 0; // clear
    double fCornerRadius = 0;
    UIView* lpSuperview = nullptr;
    std::vector<std::shared_ptr<UIView>> iSubviews;
    std::vector<Animation> iAnimations;
    int iRunning = 0; // animations not yet completed
    std::vector<std::pair<std::string, UIKeyframeAnimation>> iLayerAnimations;
};
