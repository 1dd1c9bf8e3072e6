/*
 * Tests a moving box against participants, the screen boxes that UI items put up for collision.
 * CheckStopColide asks whether a participant blocks a path, CheckColideEvent whether the mover's
 * final place sets off its event, and CheckColide whether a given rectangle does. The first two
 * share a ZQXColideTest, in which a stop shortens iTo, so later participants see the shortened
 * path. Tile map participants pass the detailed question on to their map item. InitColide takes a
 * hold on the item and Free gives it back.
 */
#include "ZQXUIColide.h"

#include <algorithm>

#include "ZQXGenUIEnv.h"
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"

// Answers 1 after moving iTo to the crossing point, or 0 with the test untouched. The sides mask
// uses the outcode bits (1 left, 2 right, 4 top, 8 bottom), while iHitSide is numbered 0 left, 1
// top, 2 right, 3 bottom. With a box from 100 to 150 and a mover 10 wide, L is 90: a corner going
// from 80 to 95 stops at 90, where the mover's right edge touches 100.
int zqxBoxStop(const ZQXPoint& pos, const ZQXPoint& size, ZQXColideTest* t, int inside, int sides) {
    const int w = t->iBoxSize.w;
    const int h = t->iBoxSize.h;
    int L, T, R, B;
    if (inside) {
        L = pos.x - 1;
        T = pos.y - 1;
        R = pos.x + size.w - w;
        B = pos.y + size.h - h;
    } else {
        // The box grown by the mover's size, so that its corner alone is tested.
        L = pos.x - w;
        T = pos.y - h;
        R = pos.x + size.w;
        B = pos.y + size.h;
    }
    // A corner on a bound is outside: touching boxes do not collide.
    auto outcode = [&](const ZQXPoint& p) {
        return (p.x <= L ? 1 : 0) | (p.x >= R ? 2 : 0) | (p.y <= T ? 4 : 0) | (p.y >= B ? 8 : 0);
    };
    const ZQXPoint from = t->iFrom;
    const ZQXPoint to = t->iTo;
    const int c0 = outcode(from);
    const int c1 = outcode(to);
    // A path with both ends beyond the same bound cannot cross. A mover that already overlaps a
    // solid box is not stopped, so it can get out again.
    if ((c0 & c1) != 0 || (!inside && c0 == 0)) return 0;
    // The exclusive or finds the bounds the path crosses, and entry keeps those that matter: the
    // ones it starts beyond for a solid box, the ones it ends beyond for an inside box. A path
    // right through from left to right has codes 1 and 2, which give 3, and only the left edge is
    // tested.
    const int candidates = sides & (c0 ^ c1);
    const int entry = inside ? c1 : c0;
    const int test = candidates & entry;
    const int xL = inside ? L + 1 : L;
    const int xR = inside ? R - 1 : R;
    const int yT = inside ? T + 1 : T;
    const int yB = inside ? B - 1 : B;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // A crossed x edge implies dx != 0, a crossed y edge dy != 0.
    if ((test & 1) && dx) {
        // Follows the path to the edge: from (80,0) to (100,10) with xL at 90, y is 10 * 10 / 20 =
        // 5. The product is 64-bit because two large distances would overflow an int.
        const int y = from.y + static_cast<int>(static_cast<int64_t>(dy) * (xL - from.x) / dx);
        // If the path meets the edge's line beyond its ends, the next crossed edge is tried.
        if (T <= y && y <= B) {
            t->iTo = ZQXPoint(xL, y);
            t->iHitSide = 0;
            return 1;
        }
    }
    if ((test & 2) && dx) {
        const int y = from.y + static_cast<int>(static_cast<int64_t>(dy) * (xR - from.x) / dx);
        if (T <= y && y <= B) {
            t->iTo = ZQXPoint(xR, y);
            t->iHitSide = 2;
            return 1;
        }
    }
    if ((test & 4) && dy) {
        const int x = from.x + static_cast<int>(static_cast<int64_t>(dx) * (yT - from.y) / dy);
        if (L <= x && x <= R) {
            t->iTo = ZQXPoint(x, yT);
            t->iHitSide = 1;
            return 1;
        }
    }
    if ((test & 8) && dy) {
        const int x = from.x + static_cast<int>(static_cast<int64_t>(dx) * (yB - from.y) / dy);
        if (L <= x && x <= R) {
            t->iTo = ZQXPoint(x, yB);
            t->iHitSide = 3;
            return 1;
        }
    }
    return 0;
}

void ZQXColideItemStub::InitColide(ZQXGenUIEnv* env, ZQXUIItem* item, int group, int event, int flags) {
    Free();
    lpEnv = env;
    lpItem = item;
    iBoxOffset = ZQXPoint();
    iBoxPos = iBoxSize = ZQXPoint();
    if (item) {
        ++item->iRefCount;
        ++item->iHasColide;
        ZQXItemChain<ZQXColideItemStub>::Link(item->lpFirstColide, this);
        iCountsColide = 1;
        // Needs the item and the offset set above. The size is read once here, while Update
        // refreshes only the position.
        PlaceBox();
        item->GetSize(iBoxSize);
    }
    iGroup = group;
    iEvent = event;
    // Goes through 32 bits so that a negative value does not fill the upper half where unsigned
    // long has 64.
    dwFlags = static_cast<unsigned long>(static_cast<uint32_t>(flags));
    iSideFlags = 15;
    JSContext* cx = env ? env->GetJSCX() : nullptr;
    if (!cx) return;
    if (JSObject* obj = zqxJSNewObject(cx, kClass, this)) iJSObject.Set(cx, obj);
}

// The offset counts from the item's client area, so for a div it starts inside the margins.
void ZQXColideItemStub::PlaceBox() {
    if (!lpItem) return;
    ZQXPoint p = iBoxOffset;
    lpItem->Client2Screen(p);
    iBoxPos = p;
}

int ZQXColideItemStub::Update() {
    // A STATIC participant keeps the place it got in InitColide, even when its item moves.
    if (!(dwFlags & (STATIC | DEADOUT))) PlaceBox();
    return 0;
}

int ZQXColideItemStub::CheckStopColide(ZQXColideTest* t) {
    if (dwFlags & MAPCELL) {
        // An item of another class cannot answer for cells, so the participant then blocks
        // nothing.
        if (!lpItem || (lpItem->iClassID.dwLow & 0xffff) != kTileMapClass) return 0;
        const int r = lpItem->CheckColideMove(iBoxPos, t);
        if (r) t->lpHit = this;
        return r;
    }
    const int r = zqxBoxStop(iBoxPos, iBoxSize, t, (dwFlags & INSIDE) ? 1 : 0, iSideFlags);
    if (r) {
        t->lpHit = this;
        t->iHitEvent = iEvent;
    }
    return r;
}

int ZQXColideItemStub::CheckColideEvent(ZQXColideTest* t) {
    if (t->lpMover && lpItem == t->lpMover->lpItem) return 0;
    // Uses the end of the path as the stops left it, not the place the mover wanted.
    const ZQXPoint q = t->iTo;
    const ZQXPoint qr(q.x + t->iBoxSize.w, q.y + t->iBoxSize.h);
    const int left = iBoxPos.x, top = iBoxPos.y;
    const int right = left + iBoxSize.w, bottom = top + iBoxSize.h;
    if (dwFlags & MAPCELL) {
        if (q.x < left || q.y < top || q.x >= right || q.y >= bottom) return 0;
        if (!lpItem || (lpItem->iClassID.dwLow & 0xffff) != kTileMapClass) return 0;
        // The map calls the mover's collision callback per event cell.
        t->lpHit = this;
        const int r = lpItem->CheckColideEvent(iBoxPos, t);
        t->lpHit = nullptr;
        return r;
    }
    // An inside box reports a mover that is not wholly within it. A solid box needs a real
    // overlap: a mover from 90 to 100 only touches a box starting at 100 and sets nothing off.
    if (dwFlags & INSIDE) {
        if (left <= q.x && top <= q.y && qr.x <= right && qr.y <= bottom) return 0;
    } else if (!(std::max(q.x, left) < std::min(qr.x, right) && std::max(q.y, top) < std::min(qr.y, bottom))) {
        return 0;
    }
    t->lpHit = this;
    t->iHitEvent = iEvent;
    return 1;
}

// The answer is the event number itself, so a participant whose event is 0 looks like no hit and
// ZQXUIAni::CheckColide searches on.
int ZQXColideItemStub::CheckColide(ZQXUIItem* item, int, const ZQXRect& rect) {
    if (!item) return 0;
    ZQXPoint q(rect.x, rect.y);
    item->Local2Screen(q);
    const ZQXPoint qr(q.x + rect.width, q.y + rect.height);
    const int left = iBoxPos.x, top = iBoxPos.y;
    const int right = left + iBoxSize.w, bottom = top + iBoxSize.h;
    if (dwFlags & MAPCELL) {
        if (q.x < left || q.y < top || q.x >= right || q.y >= bottom) return 0;
        if (!lpItem || (lpItem->iClassID.dwLow & 0xffff) != kTileMapClass) return 0;
        return lpItem->RCheckColide(q.x - left, q.y - top, rect.width, rect.height) ? iEvent : 0;
    }
    if (dwFlags & INSIDE) {
        if (left <= q.x && top <= q.y && qr.x <= right && qr.y <= bottom) return 0;
        return iEvent;
    }
    if (std::max(q.x, left) < std::min(qr.x, right) && std::max(q.y, top) < std::min(qr.y, bottom)) return iEvent;
    return 0;
}

// Only marks the participant, so it may be called during a walk over the group; ZQXUIAni::Update
// unlinks and frees it later. iCountsColide sees to it that the item's count drops once, here or
// in Free.
void ZQXColideItemStub::ClearColide() {
    dwFlags |= DEADOUT;
    if (iCountsColide && lpItem && lpItem->iHasColide > 0) --lpItem->iHasColide;
    iCountsColide = 0;
}

void ZQXColideItemStub::Free() {
    if (lpEnv) {
        iJSObject.Reset();
        lpEnv = nullptr;
    }
    ZQXUIItem* item = lpItem;
    if (!item) return;
    // Cleared before Release, so that script run by the item's teardown cannot release it a second
    // time.
    lpItem = nullptr;
    ZQXItemChain<ZQXColideItemStub>::Unlink(item->lpFirstColide, this);
    if (iCountsColide && item->iHasColide > 0) --item->iHasColide;
    iCountsColide = 0;
    item->Release();
}
