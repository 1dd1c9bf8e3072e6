/*
 * Finds items in a tree by direction, id or name, walking depth first with an item before its
 * children. The directional search keeps its best score and item in the find object that the whole
 * recursion shares, so the caller must set a starting limit there.
 */
#include <cstdlib>

#include "ZQXGenUIEnv.h"
#include "ZQXUIItem.h"

namespace {

int64_t Abs(int64_t v) {
    return v < 0 ? -v : v;
}

// Score of a box for a directional search from find's reference: lower is
// better; 0 means the box is not in that direction.
int64_t Score(const ZQXUIDitFind& find, int x, int y, int w, int h) {
    const ZQXRect& r = find.iRef;
    int64_t score;
    // Vertical distance weighs 256 per unit: with iDy 1, a box 10 below and 20 aside scores 2570
    // if the columns overlap, 2580 if not. Sideways, with iDx 1, 50 across and 10 down gives 55 or
    // 90.
    if (find.iDx == 0) {
        score = int64_t(find.iDy) * (int64_t(y) - r.y) * 256;
        if (score < 1) return 0;
        const bool overlap = x < r.x + r.width && r.x < x + w;
        const int64_t d = Abs(int64_t(x) - r.x);
        score += overlap ? d >> 1 : d;
    } else {
        score = int64_t(find.iDx) * (int64_t(x) - r.x);
        if (score < 1) return 0;
        const bool overlap = y < r.y + r.height && r.y < y + h;
        const int64_t d = Abs(int64_t(y) - r.y);
        score += overlap ? d >> 1 : 4 * d;
    }
    return score;
}

} // namespace

ZQXUIItem* ZQXUIItem::GetItemByDit(ZQXUIDitFind& find) {
    // A hidden item ends the search of its whole subtree, while one that merely fails the tests
    // below still has its children searched.
    if (!iVisible) return find.lpBest;
    if (iCanSelect || !find.iSelectableOnly) {
        ZQXPoint o(0, 0);
        Local2Screen(o);
        ZQXPoint fo(0, 0), fc;
        if (lpFather) {
            lpFather->Client2Screen(fo);
            lpFather->GetClientSize(fc);
        } else {
            fo = lpEnv->iScreenPos;
            fc = lpEnv->iScreenSize;
        }
        const bool inside = o.x < fo.x + fc.w && o.x + iSize.w > fo.x && o.y < fo.y + fc.h &&
                            o.y + iSize.h > fo.y;
        if (inside) {
            const int64_t score = Score(find, o.x, o.y, iSize.w, iSize.h);
            // The strict comparison lets the first item found win a tie.
            if (score > 0 && score < find.iBest) {
                find.iBest = static_cast<int32_t>(score);
                find.lpBest = this;
            }
        }
    }
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        c->GetItemByDit(find);
    return find.lpBest;
}

// Where ids repeat, the first in tree order is returned.
ZQXUIItem* ZQXUIItem::GetItemById(const ZQXString& id) {
    if (sId == id) return this;
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        if (ZQXUIItem* hit = c->GetItemById(id)) return hit;
    return nullptr;
}

int ZQXUIItem::GetItemsByName(const ZQXString& name, ZQXVector& out) {
    if (sName == name) out.AddItem(this);
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        c->GetItemsByName(name, out);
    // Counts what out already held as well.
    return out.Num();
}
