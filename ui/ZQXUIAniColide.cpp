// The collision questions a moving tween asks the animation manager.
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"

namespace {

const unsigned long kStops =
    ZQXColideItemStub::STOPMOVE | ZQXColideItemStub::RESOLVE | ZQXColideItemStub::BOUNCE;

// Works unsigned because negating the lowest 32-bit integer would overflow as signed; here that
// value comes back unchanged.
int32_t Neg32(int32_t v) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

int32_t Fx(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

// Where the item stands when its box's corner is at t->iTo.
ZQXPoint Place(const ZQXColideTest* t) {
    // Only the box's displacement is carried over, since the box may sit away from the item's
    // corner: item at 100, old box at 110 and iTo at 115 give 105.
    return ZQXPoint(t->iItemPos.x + t->iTo.x - t->iOldBox.x, t->iItemPos.y + t->iTo.y - t->iOldBox.y);
}

} // namespace

int ZQXUIAni::StopPass(ZQXColideTest* t, int mask) {
    ZQXUIItem* own = t->lpMover ? t->lpMover->lpItem : nullptr;
    int stopped = 0;
    for (int g = 0; g < kGroups; ++g) {
        if (!(mask & (1 << g))) continue;
        ZQXTLinkList<ZQXColideLink>& group = iColideGroups[g];
        // Every stop clips iTo, so the nearest blocking edge wins.
        for (ZQXColideLink* c = group.First(); c; c = group.Next())
            if ((c->dwFlags & kStops) && c->lpItem != own && c->CheckStopColide(t)) stopped = 1;
    }
    return stopped;
}

int ZQXUIAni::CheckColideMove(ZQXColideTest* t) {
    ZQXUIAniStubItem* mover = t->lpMover;
    t->iFrom = t->iOldBox;
    t->iTo = t->iNewBox;
    t->lpHit = nullptr;
    StopPass(t, mover->iColideMask);
    // The caller has already put the unblocked next position in iCurPos. A slide takes the free
    // axis back from here, fraction included, because the contact place holds whole pixels only.
    const ZQXPoint saved = mover->iCurPos;
    ZQXPoint place = Place(t);
    if (!t->lpHit) {
        mover->PlaceItem(place.x, place.y);
        return 0;
    }
    mover->iCurPos = ZQXPoint(Fx(place.x), Fx(place.y));
    mover->PlaceItem(place.x, place.y);
    int action = mover->iColideAction;
    // ACTION_FLAGS leaves the choice to the participant that was hit. STOPMOVE is asked first, so
    // it wins over BOUNCE; with neither the mover slides.
    if (action == ZQXUIAniStubItem::ACTION_FLAGS) {
        const unsigned long flags = t->lpHit->dwFlags;
        action = (flags & ZQXColideItemStub::STOPMOVE)  ? ZQXUIAniStubItem::ACTION_STOP
                 : (flags & ZQXColideItemStub::BOUNCE) ? ZQXUIAniStubItem::ACTION_BOUNCE
                                                        : ZQXUIAniStubItem::ACTION_SLIDE;
    }
    switch (action) {
    case ZQXUIAniStubItem::ACTION_STOP:
        mover->iSpeed = ZQXPoint();
        mover->CallColideCbk(t);
        return 1;
    case ZQXUIAniStubItem::ACTION_BOUNCE:
        // Odd sides are the top and bottom edges (1 and 3 in zqxBoxStop), so the vertical speed
        // turns round.
        if (t->iHitSide & 1)
            mover->iSpeed.y = Neg32(mover->iSpeed.y);
        else
            mover->iSpeed.x = Neg32(mover->iSpeed.x);
        mover->CallColideCbk(t);
        return 1;
    case ZQXUIAniStubItem::ACTION_SLIDE:
        break;
    default:
        return 1; // the item stays at the contact place
    }
    mover->CallColideCbk(t);
    // Keep the motion along the hit edge and look again from the same start.
    if (t->iHitSide & 1) {
        mover->iSpeed.y = 0;
        // The contact clipped both axes, and only the free one gets its full way back. On a path
        // from (0,0) to (10,10) with contact at (4,4), the second pass runs to (10,4).
        t->iTo.x = t->iNewBox.x;
        mover->iCurPos.x = saved.x;
    } else {
        mover->iSpeed.x = 0;
        t->iTo.y = t->iNewBox.y;
        mover->iCurPos.y = saved.y;
    }
    // The first hit must be forgotten, or a clear second pass would look blocked.
    t->lpHit = nullptr;
    StopPass(t, mover->iColideMask);
    place = Place(t);
    if (t->lpHit) {
        mover->iCurPos = ZQXPoint(Fx(place.x), Fx(place.y));
        mover->PlaceItem(place.x, place.y);
        mover->CallColideCbk(t);
    } else {
        mover->PlaceItem(place.x, place.y);
    }
    return 1;
}

// Runs after CheckColideMove, as the participants test iTo where the stops left it. A callback
// that frees an item's participants ends the current group's walk, because FreeColide clears the
// list's position.
int ZQXUIAni::CheckColideEvent(ZQXColideTest* t) {
    ZQXUIAniStubItem* mover = t->lpMover;
    for (int g = 0; g < kGroups; ++g) {
        if (!(mover->iColideMask & (1 << g))) continue;
        ZQXTLinkList<ZQXColideLink>& group = iColideGroups[g];
        for (ZQXColideLink* c = group.First(); c; c = group.Next())
            if (c->CheckColideEvent(t)) mover->CallColideCbk(t);
    }
    return 0;
}
