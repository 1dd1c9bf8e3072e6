/*
 * Keeps the animations added to a view's layer and works out what they show at the run loop's
 * current time. Adding one stores it with its start time and makes sure a single repeating timer
 * asks for redraws; PresentLayer then evaluates the animations in the order added and overwrites
 * the presentation's values. The anchor point ties SetAnchorPoint, which shifts the view's centre,
 * to PresentLayer, which turns that centre back into the layer's position. Touches are kept as
 * strings and handed out as the view's history.
 */
#include "AdNetFlexAdViewProtocol.h"

#include <algorithm>
#include <cmath>

#include "AdNetFlexAdContainerView.h"
#include "CAAnimation.h"
#include "UIRunLoop.h"

AdNetFlexAdViewProtocol::~AdNetFlexAdViewProtocol() {
    // The timer's callback captures this, so it must not outlive the object.
    if (iFrameTimer) UIRunLoop::Main()->Cancel(iFrameTimer);
}

std::optional<SNValue> AdNetFlexAdViewProtocol::UserInteractionHistory() {
    // None rather than an empty dict, so Click leaves untouched elements out of its data.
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

// With a width of 100 and centre x 50, moving the anchor from 0.5 to 0 puts the centre at 100,
// while the position, centre + (anchor - 0.5) * width, stays 50.
void AdNetFlexAdViewProtocol::SetAnchorPoint(const CGPoint& anchor) {
    UIView* view = AsView();
    const CGSize size = view->Bounds().size;
    const CGPoint c = view->Center();
    // The layer's position stays where the old anchor was.
    view->SetCenter(CGPointMake(c.x + (0.5 - anchor.x) * size.width - (0.5 - iAnchor.x) * size.width,
                                c.y + (0.5 - anchor.y) * size.height - (0.5 - iAnchor.y) * size.height));
    // Stored last, since the shift above needs the old anchor.
    iAnchor = anchor;
}

void AdNetFlexAdViewProtocol::AddLayerAnimation(const std::shared_ptr<CAAnimation>& animation) {
    UIRunLoop* loop = UIRunLoop::Main();
    // The two vectors are parallel: entry i of iAddedMs is the start of animation i, so both must
    // change together.
    iLayerAnimations.push_back(animation);
    iAddedMs.push_back(loop->Now());
    AsView()->SetNeedsDisplay();
    // One timer serves all animations; its callback rereads the vectors on each tick and so picks
    // up later additions.
    if (iFrameTimer) return;
    // Redraw every frame until the last animation has run its course.
    iFrameTimer = loop->After(this, kFrameMs, [this] {
        // Asked for before the end check, so the tick that finds everything finished still draws
        // the final state.
        AsView()->SetNeedsDisplay();
        const int64_t now = UIRunLoop::Main()->Now();
        for (size_t i = 0; i < iLayerAnimations.size(); ++i)
            if (double(now - iAddedMs[i]) / 1000.0 <= iLayerAnimations[i]->ActiveEnd()) return;
        UIRunLoop::Main()->Cancel(iFrameTimer);
        // Zero marks that no timer runs and lets the next AddLayerAnimation start one.
        iFrameTimer = 0;
    }, true);
}

namespace {

CAValue AdNetFlexAdViewProtocolNumber(double v) {
    CAValue value;
    value.number = v;
    return value;
}

} // namespace

void AdNetFlexAdViewProtocol::PresentLayer(UIView::Presentation& p) const {
    if (iLayerAnimations.empty()) return;
    const UIView* view = AsView();
    const CGSize size = view->Bounds().size;
    // The model's values as the layer holds them.
    CAValue position;
    position.kind = CAValue::kPoint;
    position.point = CGPointMake(p.center.x + (iAnchor.x - 0.5) * size.width,
                                 p.center.y + (iAnchor.y - 0.5) * size.height);
    CAValue bounds;
    bounds.kind = CAValue::kRect;
    bounds.rect = view->Bounds();
    CAValue transform;
    transform.kind = CAValue::kTransform3D;
    const CGAffineTransform& t = p.transform;
    transform.m[0] = t.a, transform.m[1] = t.b, transform.m[4] = t.c, transform.m[5] = t.d;
    transform.m[12] = t.tx, transform.m[13] = t.ty;
    CAValue background;
    background.kind = CAValue::kColor;
    background.color = p.background;
    CAValue opacity = AdNetFlexAdViewProtocolNumber(p.alpha), z = AdNetFlexAdViewProtocolNumber(p.zPosition);

    const int64_t now = UIRunLoop::Main()->Now();
    bool moved = false;
    for (size_t i = 0; i < iLayerAnimations.size(); ++i) {
        const CAAnimation& a = *iLayerAnimations[i];
        const double seconds = double(now - iAddedMs[i]) / 1000.0;
        if (a.RemovedAt(seconds)) continue;
        // The animation is given the running value, which already holds the results of earlier
        // ones, and replaces it only if it has a value for the path.
        auto take = [&](const char* path, CAValue& model) {
            if (std::optional<CAValue> v = a.ValueAt(path, seconds, model)) {
                model = *v;
                return true;
            }
            return false;
        };
        take("opacity", opacity);
        take("zPosition", z);
        take("backgroundColor", background);
        // The |= form evaluates take each time; a short-circuiting || would skip bounds and
        // transform once position had moved.
        moved |= take("position", position);
        moved |= take("bounds", bounds);
        moved |= take("transform", transform);
    }
    p.alpha = std::clamp(opacity.number, 0.0, 1.0);
    p.zPosition = z.number;
    p.background = background.color;
    // Without animated geometry the view's own centre and transform stand.
    if (!moved) return;
    // Bounds point q lands at position + T(scale(q - origin) - anchor x size').
    const CGSize shown = bounds.rect.size;
    // Bounds animated from 100 to 200 wide give a scale of 2; an empty side keeps 1 to avoid
    // dividing by zero.
    const double sx = size.width > 0 ? shown.width / size.width : 1;
    const double sy = size.height > 0 ? shown.height / size.height : 1;
    const std::array<double, 16>& m = transform.m;
    if (m[3] != 0 || m[7] != 0 || m[15] != 1) {
        // A perspective: the layer's plane (z 0) goes through the whole
        // matrix (rows are applied to (x, y, 0, 1)); a bounds point q
        // shows at position + projected(m applied to scale(q - origin) -
        // anchor x size').
        const double ax = -sx * view->Bounds().origin.x - iAnchor.x * shown.width;
        const double ay = -sy * view->Bounds().origin.y - iAnchor.y * shown.height;
        // The 4x4 matrix without its z row and column, transposed to act on column vectors. A
        // stretches a bounds point and moves it relative to the anchor, and H = L * A does both in
        // one step.
        const double L[9] = {m[0], m[4], m[12], m[1], m[5], m[13], m[3], m[7], m[15]};
        const double A[9] = {sx, 0, ax, 0, sy, ay, 0, 0, 1};
        std::array<double, 9> H{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    H[size_t(r * 3 + c)] += L[r * 3 + k] * A[k * 3 + c];
        // Adding position times the w row moves the point by position after the divide by w: (x +
        // px * w) / w = x / w + px.
        for (int c = 0; c < 3; ++c) {
            H[size_t(c)] += position.point.x * H[size_t(6 + c)];
            H[size_t(3 + c)] += position.point.y * H[size_t(6 + c)];
        }
        p.projective = true;
        p.projection = H;
        p.center = position.point;
        return;
    }
    CGAffineTransform layer;
    layer.a = m[0], layer.b = m[1], layer.c = m[4], layer.d = m[5];
    layer.tx = m[12], layer.ty = m[13];
    // Starts from offsets to the centre, so the first step moves them to the top left corner. With
    // width 100 shown as 200 and a centred anchor, the right edge goes 50, 100, 200, then 100 from
    // the position.
    p.transform = CGAffineTransform::Translation(size.width / 2, size.height / 2)
                      .Then(CGAffineTransform::Scale(sx, sy))
                      .Then(CGAffineTransform::Translation(-iAnchor.x * shown.width, -iAnchor.y * shown.height))
                      .Then(layer);
    p.center = position.point;
}

void AdNetFlexAdViewProtocol::RecordFlexTouch(const CGPoint& p, bool isTouchEnd) {
    // Without a container the touch is stored at 0 seconds.
    const double seconds = lpContainer ? lpContainer->TimeIntervalSinceFirstRender() : 0;
    iStoredTouches = AdNetSingleAdView::RecordTouch(p, isTouchEnd, seconds, std::move(iStoredTouches));
}
