#pragma once
#include "ZQXGroundMark.h"

// A ground's mark records: every record it ever made (its identifier is
// its index), the free ones, and which are live on a kind's list. Records
// are taken for a kind, ended and reused; they die with the pool. Ending
// a record that is already free, or one of another pool, leaves every list
// as it is.
class ZQXGroundMarkPool : public ZQXTLinkStore<ZQXGroundMarkLink> {
public:
    typedef ZQXTLinkList<ZQXGroundMarkLink> List;

    ZQXTArray<unsigned char> iLive; // by identifier: 1 while on a kind's list
    ZQX3DEnv* lpEnv = nullptr;      // given to every new record (null: none)

    // n records, numbered in order, each pushed on the front of the free list.
    void MakeMarks(int n);
    // A free record (the pool grows when none is) begun for kind with size
    // and env, appended to list and live.
    ZQXGroundMarkLink* Take(List& list, int kind, int size, ZQX3DEnv* env);
    // The record of identifier id, live or free; null beyond the pool.
    ZQXGroundMarkLink* Get(int id);
    // The record mark is when it is one of this pool's: -1 for null or a
    // foreign mark, 0 for a free record, 1 for a live one (link set).
    int Find(ZQXGroundMark* mark, ZQXGroundMarkLink*& link);
    // Ends a live record: reset (ZQXGroundMark::Free), node let go, taken
    // off list and put back at the end of the free list.
    void End(ZQXGroundMarkLink* link, List& list);

private:
    void Number(int from);
};
