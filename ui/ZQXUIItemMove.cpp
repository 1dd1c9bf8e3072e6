#include <vector>

#include "ZQXGenUIEnv.h"
#include "ZQXUIItem.h"

// Reordering children also reorders their runs of draw-list records, so the
// list stays in painting order without a rebuild. Every moved or shifted
// record gets its new own index, enter and exit records their new pair
// index, and every item its new draw index.

namespace {

// The records [first, last] of item's run, when its draw index designates a
// record that refers to it and (for an enter record) a matching exit.
bool RunOf(ZQXQDList& list, ZQXUIItem* item, int& first, int& last) {
    const int i = item->iQDIndex;
    if (i < 0 || i >= list.Num() || list[i].lpItem != item) return false;
    first = last = i;
    if (list[i].iKind == ZQXQDStub::KIND_SINGLE) return true;
    if (list[i].iKind != ZQXQDStub::KIND_ENTER) return false;
    const int p = list[i].iPair;
    if (p <= i || p >= list.Num() || list[p].lpItem != item || list[p].iKind != ZQXQDStub::KIND_EXIT)
        return false;
    last = p;
    return true;
}

// Moves records [first, last] to stand just before record `to` (an index
// outside the run, to = count allowed) and renumbers everything between.
void MoveRun(ZQXQDList& list, int first, int last, int to) {
    const int len = last - first + 1;
    int lo, hi, dest;
    if (to > last) {
        lo = first;
        hi = to - 1;
        dest = to - len;
    } else {
        lo = to;
        hi = last;
        dest = to;
    }
    auto map = [&](int o) {
        if (o < lo || o > hi) return o;
        if (o >= first && o <= last) return dest + (o - first);
        return to > last ? o - len : o + len;
    };
    std::vector<ZQXQDStub> moved(list.Data() + lo, list.Data() + hi + 1);
    for (int o = lo; o <= hi; ++o)
        list[map(o)] = moved[o - lo];
    for (int k = lo; k <= hi; ++k) {
        ZQXQDStub& r = list[k];
        r.iIndex = k;
        if (r.iKind != ZQXQDStub::KIND_SINGLE) r.iPair = map(r.iPair);
        if (r.iKind == ZQXQDStub::KIND_EXIT) continue;
        ZQXUIItem* item = r.lpItem;
        item->iQDIndex = k;
        ++item->lpEnv->iQDStamp;
        if (item->iTreeMode)
            for (ZQXUIItem* c = item->lpFirstChild; c; c = c->lpNextItem)
                c->ApplyCurTreeMode(item->iTreeMode, k);
    }
}

} // namespace

int ZQXUIItem::MoveChildToLast(ZQXUIItem* child) {
    if (!child || child->lpFather != this) return -1;
    if (child == lpLastChild) return 0;
    ZQXUIItem* oldLast = lpLastChild;
    UnlinkChild(child);
    LinkBefore(child, nullptr);
    if (iTreeMode || iCurTreeMode) return 0;
    ZQXQDList& list = lpEnv->iQDList;
    int first, last, lastFirst, lastEnd;
    if (RunOf(list, child, first, last) && RunOf(list, oldLast, lastFirst, lastEnd) && lastFirst > last)
        MoveRun(list, first, last, lastEnd + 1);
    return 0;
}

int ZQXUIItem::MoveChildBefore(ZQXUIItem* child, ZQXUIItem* before) {
    if (!child || !before || child->lpFather != this || before->lpFather != this) return -1;
    if (child == before || child->lpNextItem == before) return 0;
    UnlinkChild(child);
    LinkBefore(child, before);
    if (iTreeMode || iCurTreeMode) return 0;
    ZQXQDList& list = lpEnv->iQDList;
    int first, last, beforeFirst, beforeLast;
    if (RunOf(list, child, first, last) && RunOf(list, before, beforeFirst, beforeLast) &&
        (beforeFirst > last || beforeLast < first))
        MoveRun(list, first, last, beforeFirst);
    return 0;
}

int ZQXUIItem::MoveChildAfter(ZQXUIItem* child, ZQXUIItem* after) {
    if (!child || !after || child->lpFather != this || after->lpFather != this) return -1;
    if (after == lpLastChild) return MoveChildToLast(child);
    return MoveChildBefore(child, after->lpNextItem);
}
