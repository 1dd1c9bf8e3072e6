/*
 * Lends out ground mark records from a growing pool and recognises them again by number. A
 * record's iID is its index in iAllItems, and iLive at that index tells whether it is lent. Take
 * and End flip that flag as the record enters or leaves the caller's list.
 */
#include "ZQXGroundMarkPool.h"

void ZQXGroundMarkPool::Number(int from) {
    for (int i = from; i < iAllItems.Num(); ++i) {
        iAllItems[i]->iID = i;
        iAllItems[i]->lpEnv = lpEnv;
    }
    if (iAllItems.Num() > iLive.Num()) iLive.Add(iAllItems.Num() - iLive.Num());
}

void ZQXGroundMarkPool::MakeMarks(int n) {
    const int made = iAllItems.Num();
    MakeLinks(n);
    Number(made);
}

ZQXGroundMarkLink* ZQXGroundMarkPool::Take(List& list, int kind, int size, ZQX3DEnv* env) {
    const int made = iAllItems.Num();
    ZQXGroundMarkLink* link = GetLink();
    // New records of a grown pool are numbered by their place in it.
    Number(made);
    link->Begin(kind, size, env);
    list.Append(link);
    iLive[link->iID] = 1;
    return link;
}

ZQXGroundMarkLink* ZQXGroundMarkPool::Get(int id) {
    return id >= 0 && id < iAllItems.Num() ? iAllItems[id] : nullptr;
}

// Answers -1 for null or a mark of another pool, 0 for a record not lent, 1 for a live one; link
// is set for 0 too.
int ZQXGroundMarkPool::Find(ZQXGroundMark* mark, ZQXGroundMarkLink*& link) {
    link = nullptr;
    if (!mark) return -1;
    const int id = mark->iID;
    if (id < 0 || id >= iAllItems.Num() || iAllItems[id] != mark) return -1;
    link = iAllItems[id];
    return iLive[id] ? 1 : 0;
}

void ZQXGroundMarkPool::End(ZQXGroundMarkLink* link, List& list) {
    link->Free();
    link->SetPosNode(nullptr);
    list.Unlink(link);
    iLive[link->iID] = 0;
    PutLink(link);
}
