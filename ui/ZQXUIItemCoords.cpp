/*
 * Converts points between an item and the screen, answers how large its client area is or may
 * become, and moves the drawing origin to it. Conversions recurse through lpFather to the top,
 * each level adding or taking off its own iPos. The size queries give the bounds for an automatic
 * side and the present size for a fixed one.
 */
#include "ZQXGenUIEnv.h"
#include "ZQXMath.h"
#include "ZQXUIDiv.h"
#include "ZQXUIItem.h"

// Positions are relative to the father's client area. The sums wrap as
// the device's 32-bit arithmetic did: a page may give points and positions
// at the edge of the range.

int ZQXUIItem::Client2Screen(ZQXPoint& p) {
    // With a father at x 100 and this item at 20, client x 5 becomes 125 on screen. The 64-bit sum
    // avoids signed overflow before it is wrapped.
    if (lpFather) lpFather->Client2Screen(p);
    p.x = ZQXMath::FxWrap(int64_t(p.x) + iPos.x);
    p.y = ZQXMath::FxWrap(int64_t(p.y) + iPos.y);
    return 0;
}

int ZQXUIItem::Screen2Client(ZQXPoint& p) {
    if (lpFather) lpFather->Screen2Client(p);
    p.x = ZQXMath::FxWrap(int64_t(p.x) - iPos.x);
    p.y = ZQXMath::FxWrap(int64_t(p.y) - iPos.y);
    return 0;
}

int ZQXUIItem::Local2Screen(ZQXPoint& p) {
    if (lpFather) {
        lpFather->Local2Screen(p);
        // Only a div has margins, and its children are placed inside them.
        if (lpFather->IsDiv()) {
            ZQXRect m;
            static_cast<ZQXUIDiv*>(lpFather)->GetMargins(m);
            p.x = ZQXMath::FxWrap(int64_t(p.x) + m.left);
            p.y = ZQXMath::FxWrap(int64_t(p.y) + m.top);
        }
    }
    p.x = ZQXMath::FxWrap(int64_t(p.x) + iPos.x);
    p.y = ZQXMath::FxWrap(int64_t(p.y) + iPos.y);
    return 0;
}

int ZQXUIItem::Screen2Local(ZQXPoint& p) {
    // iPos is relative to the father's client area, so the point is brought there first.
    if (lpFather) lpFather->Screen2Client(p);
    p.x = ZQXMath::FxWrap(int64_t(p.x) - iPos.x);
    p.y = ZQXMath::FxWrap(int64_t(p.y) - iPos.y);
    return 0;
}

int ZQXUIItem::GetClientSize(ZQXPoint& out) {
    out = iSize;
    return 0;
}

int ZQXUIItem::SetClientSize(const ZQXPoint& c) {
    return SetSize(c);
}

int ZQXUIItem::GetMaxClientSize(ZQXPoint& out) {
    out = ZQXPoint(GetMaxClientW(), GetMaxClientH());
    return 0;
}

int ZQXUIItem::GetMaxClientW() {
    // For a fixed width the maximum and minimum are both iSize.w, leaving no room to stretch.
    return iAutoW ? iMaxSize.w : iSize.w;
}

int ZQXUIItem::GetMaxClientH() {
    return iAutoH ? iMaxSize.h : iSize.h;
}

int ZQXUIItem::GetMinClientSize(ZQXPoint& out) {
    out = ZQXPoint(GetMinClientW(), GetMinClientH());
    return 0;
}

int ZQXUIItem::GetMinClientW() {
    return iAutoW ? iMinSize.w : iSize.w;
}

int ZQXUIItem::GetMinClientH() {
    return iAutoH ? iMinSize.h : iSize.h;
}

int ZQXUIItem::GetPercentSize(int percent, int vertical) {
    ZQXPoint area;
    if (lpFather)
        lpFather->GetClientSize(area);
    else
        area = lpEnv->iScreenSize;
    const int64_t base = vertical ? int64_t(area.h) - iSpaces.top - iSpaces.bottom
                                  : int64_t(area.w) - iSpaces.left - iSpaces.right;
    // Rounds towards zero: 50% of 171 gives 85. The product is 64-bit, so a large percentage
    // cannot overflow it.
    return static_cast<int>(int64_t(percent) * base / 100);
}

int ZQXUIItem::DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) {
    // Hidden and none are alike here: neither is painted.
    if (iDisplay != DISPLAY_SHOWN) return 0;
    const ZQXPoint saved = origin;
    origin.x += iPos.x;
    origin.y += iPos.y;
    Paint(canvas, origin);
    origin = saved;
    return 0;
}

// Must be paired with ExitCQD while iPos stays the same, or the origin is left shifted for
// whatever is drawn next.
int ZQXUIItem::EnterCQD(ZQXCanvas*, ZQXPoint& origin) {
    origin.x += iPos.x;
    origin.y += iPos.y;
    return 0;
}

int ZQXUIItem::ExitCQD(ZQXCanvas*, ZQXPoint& origin) {
    origin.x -= iPos.x;
    origin.y -= iPos.y;
    return 0;
}
