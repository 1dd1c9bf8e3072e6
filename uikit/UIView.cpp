/*
 * Keeps a tree of rectangles and carries layout, touches and drawing through it. Geometry is
 * stored as bounds, centre and transform; the frame is derived, and ToSuperview is the mapping
 * that hit testing and touch conversion build on. Changes travel up through Window() to mark the
 * picture dirty, while LayoutIfNeeded and Render travel down. Drawing uses presented values, which
 * layer animations and Present overrides may change, whereas hit testing uses the stored ones.
 * Superviews own their subviews, and the pointers back up are plain, so insertion, removal and
 * destruction must keep both sides in step.
 */
#include "UIView.h"

#include <algorithm>
#include <cmath>

#include "UIGraphics.h"
#include "UIImage.h"
#include "UIRunLoop.h"
#include "UIWindow.h"

UIColor UIColorRGBA(double r, double g, double b, double a) {
    // Clamps before scaling, so 0.5 gives 128 and 1.7 gives 255; fmax turns a NaN into 0.
    auto c = [](double v) { return uint32_t(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255.0)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

UIView::UIView(const CGRect& frame) {
    iBounds = CGRectMake(0, 0, frame.size.width, frame.size.height);
    // A frame at (10, 20) of 100 by 40 is stored as centre (60, 40) with bounds starting at 0, 0.
    iCenter = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
}

UIView::~UIView() {
    // Subviews may outlive this view through other owners, so their plain back pointers must be
    // cleared here.
    for (auto& v : iSubviews)
        v->lpSuperview = nullptr;
    // Animate registers its timers under this pointer.
    UIRunLoop::Main()->CancelTarget(this);
}

CGAffineTransform UIView::ToSuperview() const {
    return ToSuperviewWith(iTransform);
}

CGAffineTransform UIView::ToSuperviewWith(const CGAffineTransform& transform) const {
    // The bounds' centre is first moved to the origin, so that the transform turns and scales
    // about it, and then to iCenter. With bounds of 100 by 40, centre (60, 40) and no transform,
    // (0, 0) maps to (10, 20).
    const double cx = iBounds.origin.x + iBounds.size.width / 2, cy = iBounds.origin.y + iBounds.size.height / 2;
    return CGAffineTransform::Translation(-cx, -cy).Then(transform).Then(
        CGAffineTransform::Translation(iCenter.x, iCenter.y));
}

CGAffineTransform UIView::ToWindow() const {
    CGAffineTransform t = ToSuperview();
    // Stops below the root: a view without a superview defines the top coordinates, so its own
    // centre and transform stay out. ConvertFromWindow likewise returns the point unchanged for
    // such a view.
    for (const UIView* v = lpSuperview; v && v->lpSuperview; v = v->lpSuperview)
        t = t.Then(v->ToSuperview());
    // The window's own bounds are the top coordinates.
    return t;
}

CGPoint UIView::ConvertFromWindow(const CGPoint& p) const {
    if (!lpSuperview) return p;
    return ToWindow().Inverted().Apply(p);
}

CGRect UIView::Frame() const {
    return ToSuperview().ApplyRect(iBounds);
}

void UIView::SetFrame(const CGRect& frame) {
    SetCenter(CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2));
    // Only the size is replaced; the bounds' origin, which shifts the content, survives a new
    // frame.
    CGRect b = iBounds;
    b.size = frame.size;
    SetBounds(b);
}

void UIView::SetBounds(const CGRect& bounds) {
    const CGSize old = iBounds.size;
    iBounds = bounds;
    // A change of origin alone moves the content and needs no resizing or layout, just a redraw.
    if (old.width != bounds.size.width || old.height != bounds.size.height) BoundsSizeChanged(old);
    SetNeedsDisplay();
}

void UIView::SetCenter(const CGPoint& center) {
    iCenter = center;
    SetNeedsDisplay();
}

void UIView::SetTransform(const CGAffineTransform& transform) {
    iTransform = transform;
    SetNeedsDisplay();
}

void UIView::SetAlpha(double alpha) {
    fAlpha = std::fmin(1.0, std::fmax(0.0, alpha));
    SetNeedsDisplay();
}

void UIView::SetHidden(bool hidden) {
    iHidden = hidden;
    SetNeedsDisplay();
}

void UIView::SetBackgroundColor(UIColor colour) {
    iBackground = colour;
    SetNeedsDisplay();
}

void UIView::BoundsSizeChanged(const CGSize& old) {
    iNeedsLayout = true;
    if (!iAutoresizesSubviews) return;
    for (auto& v : iSubviews)
        v->Resize(old, iBounds.size);
}

// The superview's change of size goes to the flexible parts of each axis,
// shared in proportion to their sizes (equally when they are all 0).
void UIView::Resize(const CGSize& oldSuper, const CGSize& newSuper) {
    if (!iAutoresizing) return;
    CGRect f = Frame();
    // For position 10, length 60 and a superview growing from 100 to 140 with both margins
    // flexible, the parts are 10 and 30. The position gains 40 * 10 / 40 = 10 and becomes 20, the
    // length stays 60, and the right margin ends at 60. That last share is never stored, as it
    // follows from the other two.
    auto axis = [](double& pos, double& len, double oldSize, double newSize, bool flexA, bool flexLen, bool flexB) {
        const double delta = newSize - oldSize;
        const double a = pos, b = oldSize - pos - len;
        const double parts[3] = {flexA ? a : 0, flexLen ? len : 0, flexB ? b : 0};
        const int flexible = int(flexA) + int(flexLen) + int(flexB);
        if (!flexible || delta == 0) return;
        double total = parts[0] + parts[1] + parts[2];
        auto share = [&](int i, bool flex) { return !flex ? 0.0 : total > 0 ? delta * parts[i] / total : delta / flexible; };
        pos += share(0, flexA);
        len += share(1, flexLen);
    };
    axis(f.origin.x, f.size.width, oldSuper.width, newSuper.width, iAutoresizing & kFlexibleLeftMargin,
         iAutoresizing & kFlexibleWidth, iAutoresizing & kFlexibleRightMargin);
    axis(f.origin.y, f.size.height, oldSuper.height, newSuper.height, iAutoresizing & kFlexibleTopMargin,
         iAutoresizing & kFlexibleHeight, iAutoresizing & kFlexibleBottomMargin);
    SetFrame(f);
}

void UIView::AddSubview(const std::shared_ptr<UIView>& view) {
    InsertSubviewAt(view, iSubviews.size());
}

void UIView::InsertSubviewAt(const std::shared_ptr<UIView>& view, size_t index) {
    if (!view || view.get() == this) return;
    std::shared_ptr<UIView> keep = view;
    view->RemoveFromSuperview();
    // The index is clamped after the removal, because moving a view within the same superview
    // shortens the list. Adding again the first of three subviews arrives with index 3, finds two
    // left and goes to the end.
    iSubviews.insert(iSubviews.begin() + std::min(index, iSubviews.size()), view);
    view->lpSuperview = this;
    view->iNeedsLayout = true;
    SetNeedsDisplay();
}

void UIView::RemoveFromSuperview() {
    UIView* parent = lpSuperview;
    if (!parent) return;
    // The window must hear of it while lpSuperview is still set, since Window() climbs through
    // that link.
    if (UIWindow* w = Window()) w->ViewLeaves(this);
    // The superview's list may hold the last reference, and erasing it would destroy this view in
    // the middle of the method. shared_from_this requires that the view is owned by a shared_ptr.
    std::shared_ptr<UIView> keep = shared_from_this();
    lpSuperview = nullptr;
    auto& list = parent->iSubviews;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const std::shared_ptr<UIView>& v) { return v.get() == this; }),
               list.end());
    // Asked of the parent, because this view no longer reaches the window.
    parent->SetNeedsDisplay();
    // The caller may have held the last other reference.
    UIRunLoop::Main()->ReleaseLater(keep);
}

UIView* UIView::ViewWithTag(int tag) {
    if (iTag == tag) return this;
    for (auto& v : iSubviews)
        if (UIView* found = v->ViewWithTag(tag)) return found;
    return nullptr;
}

UIWindow* UIView::Window() {
    return lpSuperview ? lpSuperview->Window() : nullptr;
}

bool UIView::IsDescendantOf(const UIView* view) const {
    for (const UIView* v = this; v; v = v->lpSuperview)
        if (v == view) return true;
    return false;
}

void UIView::LayoutIfNeeded() {
    if (iNeedsLayout) {
        // Cleared before the call, so a SetNeedsLayout made during LayoutSubviews stays set for
        // the next pass.
        iNeedsLayout = false;
        LayoutSubviews();
    }
    // Layout code may add or remove views, so the size is read again on each round and the current
    // subview is held by a reference of its own.
    for (size_t i = 0; i < iSubviews.size(); ++i) {
        std::shared_ptr<UIView> v = iSubviews[i];
        v->LayoutIfNeeded();
    }
}

void UIView::SizeToFit() {
    CGRect f = Frame();
    f.size = SizeThatFits(iBounds.size);
    SetFrame(f);
}

void UIView::SetNeedsDisplay() {
    if (UIWindow* w = Window()) w->MarkDirty();
}

UIView* UIView::HitTest(const CGPoint& p) {
    // The test comes before the subviews are searched, so a hidden, animating or disabled view
    // also shuts off everything inside it, and a part of a subview that sticks out of these bounds
    // gets no touches.
    if (iHidden || !iInteraction || fAlpha < 0.01 || iRunning > 0 || !PointInside(p)) return nullptr;
    // Goes from last to first because later subviews are drawn on top; the point is taken into
    // each subview's bounds by the inverse of its placement.
    for (size_t i = iSubviews.size(); i-- > 0;) {
        UIView* v = iSubviews[i].get();
        if (UIView* hit = v->HitTest(v->ToSuperview().Inverted().Apply(p))) return hit;
    }
    return this;
}

void UIView::TouchesBegan(const CGPoint& p) {
    // The point passes through window coordinates on its way to the superview's bounds. An
    // override that does not call the base ends the climb.
    if (lpSuperview) lpSuperview->TouchesBegan(lpSuperview->ConvertFromWindow(ToWindow().Apply(p)));
}

void UIView::TouchesMoved(const CGPoint& p) {
    if (lpSuperview) lpSuperview->TouchesMoved(lpSuperview->ConvertFromWindow(ToWindow().Apply(p)));
}

void UIView::TouchesEnded(const CGPoint& p) {
    if (lpSuperview) lpSuperview->TouchesEnded(lpSuperview->ConvertFromWindow(ToWindow().Apply(p)));
}

void UIView::TouchesCancelled() {
    if (lpSuperview) lpSuperview->TouchesCancelled();
}

bool UIView::KeyDown(int key) {
    return lpSuperview ? lpSuperview->KeyDown(key) : false;
}

bool UIView::InsertText(const std::string& utf8) {
    return lpSuperview ? lpSuperview->InsertText(utf8) : false;
}

UIView::Presentation UIView::PresentationNow() const {
    Presentation p{iCenter, PresentationTransform(), fAlpha, iBackground, 0};
    // The override starts from the stored values and changes just what it presents differently.
    Present(p);
    return p;
}

void UIView::Render(UIGraphics& g) {
    const Presentation p = PresentationNow();
    if (iHidden || p.alpha <= 0) return;
    if (p.projective) {
        RenderWarped(g, p);
        return;
    }
    UIGraphics::State saved = g.Save();
    const double cx = iBounds.origin.x + iBounds.size.width / 2, cy = iBounds.origin.y + iBounds.size.height / 2;
    // The same placement as ToSuperviewWith, but about the presented centre, which may differ from
    // iCenter.
    g.Concat(CGAffineTransform::Translation(-cx, -cy).Then(p.transform).Then(
        CGAffineTransform::Translation(p.center.x, p.center.y)));
    g.MultiplyAlpha(p.alpha);
    RenderContent(g, p);
    g.Restore(saved);
}

void UIView::RenderContent(UIGraphics& g, const Presentation& p) {
    // This clip lasts through the subviews, whereas the rounded one below is undone before they
    // are drawn and so does not cut them.
    if (iClips) g.ClipTo(iBounds);
    {
        UIGraphics::State own = g.Save();
        if (fCornerRadius > 0) g.ClipToRoundedRect(iBounds, fCornerRadius);
        if (p.background >> 24) g.FillRect(iBounds, p.background);
        DrawRect(g);
        g.Restore(own);
    }
    // Siblings stack by their presented z, in tree order where equal.
    std::vector<std::pair<double, std::shared_ptr<UIView>>> order;
    // The pairs hold references, so the subviews stay alive while they are drawn, and each z is
    // read once for a consistent sort.
    order.reserve(iSubviews.size());
    for (const auto& v : iSubviews)
        order.emplace_back(v->PresentationNow().zPosition, v);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : order)
        entry.second->Render(g);
}

void UIView::RenderWarped(UIGraphics& g, const Presentation& p) {
    const std::array<double, 9>& H = p.projection;
    const UIGraphics::State state = g.Save();
    const CGAffineTransform& ctm = state.ctm;
    // Where the bounds' corners land on the device; a picture reaching
    // behind the eye (W <= 0) is not drawn.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the side and bit 1 the top or bottom, giving the four corners.
        const double x = i & 1 ? iBounds.MaxX() : iBounds.MinX(), y = i & 2 ? iBounds.MaxY() : iBounds.MinY();
        const double W = H[6] * x + H[7] * y + H[8];
        // Written as a negation so that a NaN is turned away too.
        if (!(W > 1e-9)) return;
        const CGPoint d = ctm.Apply(CGPointMake((H[0] * x + H[1] * y + H[2]) / W, (H[3] * x + H[4] * y + H[5]) / W));
        left = std::min(left, d.x), right = std::max(right, d.x);
        top = std::min(top, d.y), bottom = std::max(bottom, d.y);
    }
    // Cuts the picture's box to the clip, held as left, top, right and bottom, so that only
    // visible pixels are computed.
    const int bx = std::max(state.clip[0], int(std::floor(left))), by = std::max(state.clip[1], int(std::floor(top)));
    const int bw = std::min(state.clip[2], int(std::ceil(right))) - bx;
    const int bh = std::min(state.clip[3], int(std::ceil(bottom))) - by;
    if (bw <= 0 || bh <= 0 || iBounds.size.width <= 0 || iBounds.size.height <= 0) return;
    // The flat picture at about the device's scale.
    const double k = std::clamp(std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c)), 0.25, 4.0);
    const int sw = std::min(kMaxWarpSide, int(std::ceil(iBounds.size.width * k)));
    const int sh = std::min(kMaxWarpSide, int(std::ceil(iBounds.size.height * k)));
    // Taken from the final pixel size, not from k, since rounding up and the cap change it: a
    // width of 3000 at k = 1 becomes 2048 pixels, so kx is about 0.683.
    const double kx = sw / iBounds.size.width, ky = sh / iBounds.size.height;
    std::vector<uint8_t> flat;
    const bool made = UIGraphics::DrawWithCoverage(sw, sh, [&](UIGraphics& sub) {
        sub.Concat(CGAffineTransform::Translation(-iBounds.origin.x, -iBounds.origin.y).Then(CGAffineTransform::Scale(kx, ky)));
        // The view's own alpha is left out here and applied once to the finished picture, so
        // overlapping content fades as one.
        RenderContent(sub, p);
    }, flat);
    if (!made) return;
    // Each device pixel looks back through the inverse projection.
    const CGAffineTransform toParent = ctm.Inverted();
    // These are the cofactors of the inverse without the division by the determinant, a common
    // factor that cancels when the results are divided by W.
    const double i0 = H[4] * H[8] - H[5] * H[7], i1 = H[2] * H[7] - H[1] * H[8], i2 = H[1] * H[5] - H[2] * H[4];
    const double i3 = H[5] * H[6] - H[3] * H[8], i4 = H[0] * H[8] - H[2] * H[6], i5 = H[2] * H[3] - H[0] * H[5];
    const double i6 = H[3] * H[7] - H[4] * H[6], i7 = H[1] * H[6] - H[0] * H[7], i8 = H[0] * H[4] - H[1] * H[3];
    std::vector<uint32_t> argb(size_t(bw) * size_t(bh), 0);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            // Half a pixel is added to sample at the pixel's centre.
            const CGPoint q = toParent.Apply(CGPointMake(bx + x + 0.5, by + y + 0.5));
            const double W = i6 * q.x + i7 * q.y + i8;
            if (W == 0) continue;
            // The flat picture's pixel, sampled between its four neighbours.
            const double u = ((i0 * q.x + i1 * q.y + i2) / W - iBounds.origin.x) * kx - 0.5;
            const double v = ((i3 * q.x + i4 * q.y + i5) / W - iBounds.origin.y) * ky - 0.5;
            if (u < -0.5 || v < -0.5 || u > sw - 0.5 || v > sh - 0.5) continue;
            const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
            const double fu = u - u0, fv = v - v0;
            double c[4] = {0, 0, 0, 0};
            for (int n = 0; n < 4; ++n) {
                const int su = std::clamp(u0 + (n & 1), 0, sw - 1), sv = std::clamp(v0 + (n >> 1), 0, sh - 1);
                // The four weights add up to 1: fu = 0.25 and fv = 0.5 give 0.375, 0.125, 0.375
                // and 0.125. At the border the clamped indices repeat the edge pixel.
                const double wgt = ((n & 1) ? fu : 1 - fu) * ((n >> 1) ? fv : 1 - fv);
                const uint8_t* s = &flat[(size_t(sv) * size_t(sw) + size_t(su)) * 4];
                for (int ch = 0; ch < 4; ++ch)
                    c[ch] += wgt * s[ch];
            }
            // Such a pixel would round to alpha 0, and skipping it also keeps the division below
            // away from zero.
            if (c[3] < 0.5) continue;
            // Premultiplied to straight alpha for the canvas.
            auto channel = [&](int ch) { return uint32_t(std::clamp(c[ch] * 255.0 / c[3], 0.0, 255.0) + 0.5); };
            argb[size_t(y) * size_t(bw) + size_t(x)] =
                uint32_t(c[3] + 0.5) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
        }
    std::shared_ptr<UIImage> picture = UIImage::ImageWithPixels("perspective", bw, bh, argb.data());
    if (!picture) return;
    UIGraphics::State device = state;
    // The picture is already in device pixels, so the current transform must not apply a second
    // time; the clip is kept.
    device.ctm = CGAffineTransform::Identity();
    g.Restore(device);
    g.MultiplyAlpha(p.alpha);
    g.DrawImage(*picture, CGRectMake(bx, by, bw, bh));
    g.Restore(state);
}

void UIView::SetCornerRadius(double radius) {
    fCornerRadius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
    SetNeedsDisplay();
}

void UIView::Animate(double seconds, const CGAffineTransform& transform, double alpha, std::function<void()> done) {
    iAnimations.push_back({seconds, transform, alpha});
    SetTransform(transform);
    SetAlpha(alpha);
    ++iRunning;
    // The timer holds the view weakly and so does not prolong its life; if the view is gone, done
    // does not run.
    std::weak_ptr<UIView> weak = weak_from_this();
    UIRunLoop::Main()->After(this, int64_t(std::llround(seconds * 1000.0)), [weak, done] {
        std::shared_ptr<UIView> self = weak.lock();
        if (!self) return;
        // Lowered before done runs, so done already sees this animation as finished. Overlapping
        // animations each count, and touches return when the last one ends.
        --self->iRunning;
        if (done) done();
    });
}

void UIView::AddTransformAnimation(const std::string& key, const UIKeyframeAnimation& animation) {
    // Erasing first moves a reused key to the end of the list, which makes it the animation that
    // is drawn.
    RemoveTransformAnimation(key);
    iLayerAnimations.emplace_back(key, animation);
}

void UIView::RemoveTransformAnimation(const std::string& key) {
    iLayerAnimations.erase(std::remove_if(iLayerAnimations.begin(), iLayerAnimations.end(),
                                          [&](const auto& a) { return a.first == key; }),
                           iLayerAnimations.end());
}

bool UIView::HasTransformAnimation(const std::string& key) const {
    return std::any_of(iLayerAnimations.begin(), iLayerAnimations.end(),
                       [&](const auto& a) { return a.first == key; });
}

CGAffineTransform UIView::PresentationTransform() const {
    if (iLayerAnimations.empty()) return iTransform;
    // Only drawing sees this value; ToSuperview, and with it hit testing, keeps to iTransform.
    return iLayerAnimations.back().second.ValueAt(UIRunLoop::Main()->Now());
}

bool UIView::Waiting() const {
    if (WaitsOnWork()) return true;
    for (const auto& v : iSubviews)
        if (v->Waiting()) return true;
    return false;
}

bool UIView::Animating() const {
    // Counts what Animate started; layer animations added by key do not make a view animating.
    if (iRunning > 0) return true;
    for (const auto& v : iSubviews)
        if (v->Animating()) return true;
    return false;
}
