/*
 * Scrolls a page inside its view by moving the page's own position. Keys, pen drags, ShowItem and
 * ScrollToItem choose a target through SetTgtPos, and StepScroll then brings iPos toward it
 * through SetPos, one step per frame. Script follows along through onScroll, called with 2 when a
 * new target starts a scroll, 1 after a move, null at the end of a scroll and 0 after a vertical
 * direction key in page mode. iLastFocus keeps the point from which a directional search starts
 * while no item has the focus.
 */
#include "ZQXGenUIEnv.h"
#include "ZQXJSUIItem.h"
#include "ZQXRef.h"
#include "ZQXUIPage.h"

void ZQXUIPage::ViewSize(ZQXPoint& out) {
    if (lpFather)
        lpFather->GetClientSize(out);
    else
        out = lpEnv->iScreenSize;
}

// A page larger than its view scrolls between aligning its far edge and
// its near edge; a smaller one stays at 0.
void ZQXUIPage::ClampPos(ZQXPoint& p) {
    ZQXPoint view;
    ViewSize(view);
    // The far edge is tested first so that the near edge wins. With a view of 300 and a page of
    // 200, -20 is raised to 100 and the next test brings it back to 0. With a page of 500, -250
    // becomes -200.
    if (p.x < view.w - iSize.w) p.x = view.w - iSize.w;
    if (p.x > 0) p.x = 0;
    if (p.y < view.h - iSize.h) p.y = view.h - iSize.h;
    if (p.y > 0) p.y = 0;
}

int ZQXUIPage::SetPos(const ZQXPoint& p) {
    ZQXPoint to = p;
    if (iPageMode == MODE_PAGE) ClampPos(to);
    // Compared after the clamp, so pushing against an edge neither moves the page nor calls
    // onScroll again.
    if (to.x == iPos.x && to.y == iPos.y) return 0;
    ZQXUIDiv::SetPos(to);
    if (JSContext* cx = lpEnv->GetJSCX()) {
        JS::RootedValueArray<1> argv(cx);
        argv[0].setInt32(1);
        CallScript("onScroll", argv);
    }
    return 0;
}

// Clamps in hover mode too, unlike SetPos, which clamps in page mode alone. In other modes the
// target is stored and no scroll starts.
int ZQXUIPage::SetTgtPos(const ZQXPoint& p) {
    iTgtPos = p;
    if (iPageMode != MODE_PAGE && iPageMode != MODE_HOVER) return 0;
    ClampPos(iTgtPos);
    // iScrolling is left as it was: if a scroll is under way, StepScroll finds no distance left in
    // the next frame and ends it there.
    if (iTgtPos.x == iPos.x && iTgtPos.y == iPos.y) return 0;
    iScrolling = 1;
    if (JSContext* cx = lpEnv->GetJSCX()) {
        JS::RootedValueArray<1> argv(cx);
        argv[0].setInt32(2);
        CallScript("onScroll", argv);
    }
    return 0;
}

// Once per drawn frame: half the remaining distance on each axis.
void ZQXUIPage::StepScroll() {
    // While idle the target follows the position, so ScrollToPos compares against where the page
    // really is, even after a direct SetPos.
    if (!iScrolling) {
        iTgtPos = iPos;
        return;
    }
    const int dx = iTgtPos.x - iPos.x;
    const int dy = iTgtPos.y - iPos.y;
    // One pixel of distance counts as arrived. From 0 to a target of -100 the positions are -50,
    // -75, -88, -94, -97 and -99, and the scroll ends there.
    const bool moveX = dx < -1 || dx > 1;
    const bool moveY = dy < -1 || dy > 1;
    if (moveX || moveY) SetPos(ZQXPoint(moveX ? iPos.x + (dx >> 1) : iPos.x, moveY ? iPos.y + (dy >> 1) : iPos.y));
    // Both flags were worked out before SetPos, so the end is noticed in the frame after the last
    // move. iScrolling is cleared before the callback, which may therefore start a new scroll.
    if (!moveX && !moveY) {
        iScrolling = 0;
        if (JSContext* cx = lpEnv->GetJSCX()) {
            JS::RootedValueArray<1> argv(cx);
            argv[0].setNull();
            CallScript("onScroll", argv);
        }
    }
}

namespace {

// The item's box relative to the page's client origin.
ZQXRect BoxIn(ZQXUIPage* page, ZQXUIItem* item) {
    // Both origins are taken to the screen and subtracted, so containers between the page and the
    // item need no walk of their own.
    ZQXPoint o(0, 0), c(0, 0);
    item->Local2Screen(o);
    page->Client2Screen(c);
    return ZQXRect(o.x - c.x, o.y - c.y, item->iSize.w, item->iSize.h);
}

} // namespace

int ZQXUIPage::ScrollToItem(ZQXUIItem* item) {
    if (!item || item == this || !Contains(item)) return -1;
    ZQXPoint io(0, 0), po(0, 0);
    item->Client2Screen(io);
    Client2Screen(po);
    SetTgtPos(ZQXPoint(iPos.x - (io.x - po.x), iPos.y - (io.y - po.y)));
    return 0;
}

// Moves the page just far enough to show the item, and returns -1 for null, for the page itself
// and for an item outside it. The near edge is tested first on both axes, so an item larger than
// the view that starts before it is aligned at its start.
int ZQXUIPage::ShowItem(ZQXUIItem* item) {
    if (!item || item == this || !Contains(item)) return -1;
    const ZQXRect box = BoxIn(this, item);
    ZQXPoint view;
    ViewSize(view);
    // The page position is minus the visible offset.
    int offX = -iPos.x, offY = -iPos.y;
    bool move = false;
    if (box.x < offX) {
        offX = box.x;
        move = true;
    } else if (box.x + box.width > offX + view.w) {
        offX = box.x + box.width - view.w;
        move = true;
    }
    if (box.y < offY) {
        offY = box.y;
        move = true;
    } else if (box.y + box.height > offY + view.h) {
        // Leaves 20 units below the item. With a view of 300, a box at 400 and a height of 50, the
        // offset becomes 170 and the target -170. The test above ignores the margin, so an item
        // flush with the lower edge causes no move.
        offY = box.y + box.height + 20 - view.h;
        move = true;
    }
    // The item is already in view, but the position may be out of range if the page or its view
    // has changed size, so it is clamped again.
    if (!move) {
        ZQXPoint p = iPos;
        ClampPos(p);
        if (iPageMode == MODE_PAGE) SetPos(p);
        return 0;
    }
    SetTgtPos(ZQXPoint(-offX, -offY));
    return 0;
}

int ZQXUIPage::ScrollToPos(const ZQXPoint& p) {
    // Read before SetTgtPos replaces iTgtPos. An equal coordinate counts as -1.
    const int dx = p.x > iTgtPos.x ? 1 : -1;
    const int dy = p.y > iTgtPos.y ? 1 : -1;
    SetTgtPos(p);
    // Takes the target as SetTgtPos left it, after clamping, not the requested point.
    iLastFocus = iTgtPos;
    ZQXUIDitFind find;
    find.iRef = ZQXRect(iLastFocus.x, iLastFocus.y, 0, 0);
    find.iDx = dx;
    find.iDy = dy;
    find.iSelectableOnly = 1;
    ZQXUIItem* hit = GetItemByDit(find);
    if (iPageMode == MODE_PAGE && hit && hit != this) {
        ZQXPoint o(0, 0);
        hit->Local2Screen(o);
        iLastFocus = o;
        lpEnv->FocusItem(hit);
    }
    return 0;
}

namespace {

// The number is what a script's getNeighbor receives; dx and dy steer both the search by position
// and the scroll step.
struct Direction {
    int key, dx, dy, number;
};
const Direction kDirections[] = {{-1, 0, -1, 0}, {-2, 0, 1, 1}, {-3, -1, 0, 2}, {-4, 1, 0, 3}};

} // namespace

// Returns 1 when the key is used up and 0 when it is left to others. Key -5 runs the focused
// item's onClick in phase 1 and is used up in the other phases too; the direction keys do the
// reverse and act in phases other than 1.
int ZQXUIPage::OnKeyEvent(int phase, int key) {
    if (iPageMode != MODE_PAGE && iPageMode != MODE_HOVER) return 0;
    ZQXUIItem* focus = lpEnv->GetFocusItem();
    if (key == -5) {
        if (!focus) return 0;
        if (phase == 1) {
            JSContext* cx = lpEnv->GetJSCX();
            JSObject* raw = focus->GetJSObject(0);
            if (cx && raw) {
                JS::RootedObject obj(cx, raw);
                JS::RootedValue fn(cx), rval(cx);
                if (JS_GetProperty(cx, obj, "onClick", &fn) && fn.isObject())
                    zqxJSCall(cx, obj, fn, JS::HandleValueArray::empty(), &rval);
                zqxJSReportPending(cx);
            }
        }
        return 1;
    }
    const Direction* dir = nullptr;
    for (const Direction& d : kDirections)
        if (d.key == key) dir = &d;
    if (!dir) return 0;
    if (phase == 1) return 0;

    JSContext* cx = lpEnv->GetJSCX();
    ZQXRect ref(iLastFocus.x, iLastFocus.y, 0, 0);
    if (focus) {
        ZQXPoint o(0, 0);
        focus->Local2Screen(o);
        ref = ZQXRect(o.x, o.y, focus->iSize.w, focus->iSize.h);
    }
    ZQXJSArgNative<ZQXUIItem> next(nullptr); // held: the focus callbacks below may remove it
    bool asked = false;
    JSObject* focusObj = focus ? focus->GetJSObject(0) : nullptr;
    if (cx && focusObj) {
        JS::RootedObject obj(cx, focusObj);
        JS::RootedValue fn(cx);
        if (JS_GetProperty(cx, obj, "getNeighbor", &fn) && fn.isObject() && JS::IsCallable(&fn.toObject())) {
            // Set before the call, so the script's answer is final: if getNeighbor fails or
            // returns no item, the search by position is not tried.
            asked = true;
            JS::RootedValueArray<1> argv(cx);
            argv[0].setInt32(dir->number);
            JS::RootedValue rval(cx);
            if (zqxJSCall(cx, obj, fn, argv, &rval) == 0) next = zqxJSNativeOf<ZQXUIItem>(rval);
        }
        zqxJSReportPending(cx);
    }
    if (!asked) {
        ZQXUIDitFind find;
        find.iRef = ref;
        find.iDx = dir->dx;
        find.iDy = dir->dy;
        find.iSelectableOnly = 1;
        ZQXUIItem* found = GetItemByDit(find);
        // The search may return the page itself, which counts as finding nothing.
        next = ZQXJSArgNative<ZQXUIItem>(found == this ? nullptr : found);
    }
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // focus callbacks may drop the page
    // Hover mode moves the focus and leaves the page where it is.
    if (iPageMode == MODE_HOVER) {
        if (next) lpEnv->FocusItem(next);
        return 1;
    }
    const ZQXPoint scrolled(iPos.x - 50 * dir->dx, iPos.y - 50 * dir->dy);
    ZQXPoint view, vo(0, 0);
    ViewSize(view);
    if (lpFather)
        lpFather->Client2Screen(vo);
    else
        vo = lpEnv->iScreenPos;
    if (!next) {
        SetTgtPos(scrolled);
    } else {
        ZQXPoint o(0, 0);
        next->Local2Screen(o);
        const int cx0 = o.x + next->iSize.w / 2, cy0 = o.y + next->iSize.h / 2;
        // Tests the item's centre, along the axis of the key alone. In a view from 0 to 300, an
        // item at 280 with height 60 has its centre at 310, so the page scrolls by 50 first; at
        // 230 its centre is 260 and the next key press can focus it.
        const bool outside = dir->dy ? (cy0 < vo.y || cy0 >= vo.y + view.h) : (cx0 < vo.x || cx0 >= vo.x + view.w);
        const bool inside = o.x >= vo.x && o.y >= vo.y && o.x + next->iSize.w <= vo.x + view.w &&
                            o.y + next->iSize.h <= vo.y + view.h;
        if (outside) {
            SetTgtPos(scrolled);
        } else {
            iLastFocus = o;
            // The neighbour can be the focused item itself. If part of it is hidden the page
            // scrolls on to show the rest; if it is fully visible nothing moves.
            if (next == focus && !inside)
                SetTgtPos(scrolled);
            else if (next != focus)
                lpEnv->FocusItem(next);
        }
    }
    if (dir->dy && cx) {
        JS::RootedValueArray<1> argv(cx);
        argv[0].setInt32(0);
        CallScript("onScroll", argv);
    }
    return 1;
}

// Drags the page vertically. It returns 0 throughout, so the event stays available to others.
int ZQXUIPage::OnPenEvent(int phase, int x, int y, int) {
    if (iPageMode != MODE_PAGE && iPageMode != MODE_HOVER) return 0;
    if (phase == 0) {
        ZQXPoint view, vo(0, 0);
        ViewSize(view);
        if (lpFather)
            lpFather->Client2Screen(vo);
        else
            vo = lpEnv->iScreenPos;
        // A press outside the view clears the flag, so the moves that follow are ignored until a
        // press lands inside.
        iDragging = x >= vo.x && y >= vo.y && x < vo.x + view.w && y < vo.y + view.h;
        if (iDragging) {
            iDragDown = iDragLast = ZQXPoint(x, y);
            iDragStartPos = iPos;
        }
    } else if (phase == 1 && iDragging) {
        iDragLast = ZQXPoint(x, y);
        // Long drags are amplified, alike in both directions. A distance of 30 stays 30, 60
        // becomes 75, and 100 becomes first 135 and then 195.
        int d = y - iDragDown.y;
        if (d >= 31) {
            d += (d - 30) >> 1;
            if (d > 75) d = 2 * d - 75;
        } else if (d <= -31) {
            d += (d + 30) >> 1;
            if (d < -75) d = 2 * d + 75;
        }
        // Measured from the position at the press, because iPos is still easing toward the
        // previous target while the pen moves.
        SetTgtPos(ZQXPoint(iPos.x, iDragStartPos.y + d));
    } else if (phase == 2) {
        iDragging = 0;
    }
    return 0;
}
