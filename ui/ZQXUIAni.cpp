#include "ZQXUIAni.h"

#include "ZQXDate.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"

ZQXUIAni::ZQXUIAni(ZQXGenUIEnv* env) : lpEnv(env) {
    iAniStore.MakeLinks(kInitialRecords);
    iColideStore.MakeLinks(kInitialRecords);
}

ZQXUIAni::~ZQXUIAni() {
    ClearAni();
    ClearColide();
    // The stores destroy every record they ever made.
}

int ZQXUIAni::Update() {
    const int64_t now = ZQXDate::NowTime();
    int elapsed = 0;
    if (iLastTime != 0) elapsed = static_cast<int32_t>(now - iLastTime);
    iLastTime = now;
    // A clock that stepped back must not run time-driven tweens backwards.
    if (elapsed < 0) elapsed = 0;
    iUpdating = 1;
    for (ZQXTLinkList<ZQXColideLink>& group : iColideGroups)
        for (ZQXColideLink* c = group.First(); c; c = group.Next()) {
            if (c->dwFlags & ZQXColideItemStub::DEADOUT) {
                group.Unlink(c);
                FreeParticipant(c);
            } else {
                c->Update();
            }
        }
    for (ZQXUIAniLink* a = iAniList.First(); a; a = iAniList.Next()) {
        if (a->iState == ZQXUIAniStubItem::STATE_STOPPED) {
            iAniList.Unlink(a);
            FreeTween(a);
            continue;
        }
        if (a->iTime < 0) {
            a->iTime = 0; // started during this update: first step next time
            continue;
        }
        a->Update(elapsed);
        // A record a callback already gave back (no environment) is not ours.
        if (a->iState == ZQXUIAniStubItem::STATE_FINISHED && a->lpEnv) {
            iAniList.Unlink(a);
            FreeTween(a);
        }
    }
    iUpdating = 0;
    return 0;
}

ZQXUIAniStubItem* ZQXUIAni::TakeTween(ZQXUIItem* item) {
    ZQXUIAniLink* link = iAniStore.GetLink();
    link->InitStub(lpEnv, item);
    return link;
}

ZQXUIAniStubItem* ZQXUIAni::StartPosMove(ZQXUIItem* item, int tgtX, int tgtY, int aniLong, int method,
                                         JS::HandleValue doneCbk, JS::HandleValue doneThis) {
    if (!zqxMayJoin(item, "startAni")) return nullptr;
    ZQXUIAniLink* link = static_cast<ZQXUIAniLink*>(TakeTween(item));
    link->InitPosMove(tgtX, tgtY, aniLong, method, doneCbk, doneThis);
    iAniList.Append(link);
    // The walk in progress reaches it at the tail and only clears the mark.
    if (iUpdating) link->iTime = -1;
    return link;
}

ZQXUIAniStubItem* ZQXUIAni::StartSpeedMove(ZQXUIItem* item, int tgtSpeedX, int tgtSpeedY, int aSpeed,
                                           JS::HandleValue doneCbk, JS::HandleValue doneThis) {
    if (!zqxMayJoin(item, "startMove")) return nullptr;
    ZQXUIAniLink* link = static_cast<ZQXUIAniLink*>(TakeTween(item));
    link->InitSpeedMove(tgtSpeedX, tgtSpeedY, aSpeed, doneCbk, doneThis);
    iAniList.Append(link);
    return link;
}

ZQXColideItemStub* ZQXUIAni::AddColide(ZQXUIItem* item, int group, int event, int flags) {
    if (static_cast<unsigned>(group) >= static_cast<unsigned>(kGroups) || !zqxMayJoin(item, "addColide"))
        return nullptr;
    ZQXColideLink* link = iColideStore.GetLink();
    link->InitColide(lpEnv, item, group, event, flags);
    iColideGroups[group].Append(link);
    return link;
}

int ZQXUIAni::CheckColide(ZQXUIItem* item, const ZQXRect& rect, int mask) {
    for (int g = 0; g < kGroups; ++g) {
        if (!(mask & (1 << g))) continue;
        ZQXTLinkList<ZQXColideLink>& group = iColideGroups[g];
        for (ZQXColideLink* c = group.First(); c; c = group.Next())
            if (int event = c->CheckColide(item, mask, rect)) return event;
    }
    return 0;
}

void ZQXUIAni::FreeTween(ZQXUIAniLink* link) {
    link->Free();
    iAniStore.PutLink(link);
}

void ZQXUIAni::FreeParticipant(ZQXColideLink* link) {
    link->Free();
    iColideStore.PutLink(link);
}

// The item's own records, from its chain: a record bound to an item is in
// its list. Only the last record's release may free the item (and run its
// script), so the next record is taken first and the walk ends there.
int ZQXUIAni::FreeAni(ZQXUIItem* item) {
    for (ZQXUIAniStubItem* next = item ? item->lpFirstAni : nullptr; next;) {
        auto* a = static_cast<ZQXUIAniLink*>(next);
        next = a->iOfItem.lpNext;
        iAniList.Unlink(a);
        FreeTween(a);
    }
    // A teardown run from a callback of the update's walk ends that walk with
    // the current tween, as a walk over the whole list did: the tweens after
    // it step one update later.
    iAniList.lpNextItem = nullptr;
    return 0;
}

int ZQXUIAni::FreeColide(ZQXUIItem* item) {
    for (ZQXColideItemStub* next = item ? item->lpFirstColide : nullptr; next;) {
        auto* c = static_cast<ZQXColideLink*>(next);
        next = c->iOfItem.lpNext;
        iColideGroups[c->iGroup].Unlink(c);
        FreeParticipant(c);
    }
    // The same for the group walks, as walks over every group did.
    for (ZQXTLinkList<ZQXColideLink>& group : iColideGroups)
        group.lpNextItem = nullptr;
    return 0;
}

// Always from the head: a script run by an item's teardown may start or
// free records (and walk the list) meanwhile, and every one must go.
int ZQXUIAni::ClearAni() {
    while (ZQXUIAniLink* a = iAniList.lpHead) {
        iAniList.Unlink(a);
        FreeTween(a);
    }
    return 0;
}

int ZQXUIAni::ClearColide() {
    for (ZQXTLinkList<ZQXColideLink>& group : iColideGroups)
        while (ZQXColideLink* c = group.lpHead) {
            group.Unlink(c);
            FreeParticipant(c);
        }
    return 0;
}
