#include <algorithm>
#include <utility>
#include <vector>

#include "ZQXFxOps.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXUIDiv.h"
#include "ZQXUIPage.h"

// The tree of the root page is flattened into the draw list, rebuilt only
// when marked dirty and walked every frame. Scripts run while the list is
// walked (callbacks of painting items), so the walk never rebuilds or frees
// the list under itself, always moves forward, and leaves every container
// it entered.

namespace {

// Moves the records of list into out (which must be empty), leaving list empty.
void TakeRecords(ZQXQDList& list, ZQXQDList& out) {
    out.lpData = list.lpData;
    out.iArrayNum = list.iArrayNum;
    out.iArrayMax = list.iArrayMax;
    list.lpData = nullptr;
    list.iArrayNum = list.iArrayMax = 0;
}

void ReleaseRecords(ZQXQDList& records) {
    for (int i = 0; i < records.Num(); ++i)
        records[i].lpItem->Release();
    records.Free();
}

} // namespace

// The records are taken out before their items are released: releasing an
// item may run script that marks or rebuilds the list.
void ZQXGenUIEnv::ReleaseQDList() {
    ZQXQDList old;
    TakeRecords(iQDList, old);
    ReleaseRecords(old);
}

int ZQXGenUIEnv::CheckAndBuildQDList() {
    if (!iQDDirty || iDrawing) return 0;
    iQDDirty = 0;
    ZQXQDList old;
    TakeRecords(iQDList, old);
    if (lpRootPage) {
        lpRootPage->AddToQDList(iQDList);
        ReorderEventHandlers(); // the hook for environments that order handlers by the new list
    }
    // Items that left the tree go now, once the new list holds the rest.
    ReleaseRecords(old);
    SeekTopUI();
    return 1;
}

int ZQXGenUIEnv::SeekTopUI() {
    if (CheckAndBuildQDList()) return 0;
    // The old references are given back once "onTopUI" has run on them.
    ZQXRef<ZQXUIPage> oldTop = ZQXRef<ZQXUIPage>::Adopt(std::exchange(lpTopPage, nullptr));
    ZQXRef<ZQXUIDiv> oldBlock = ZQXRef<ZQXUIDiv>::Adopt(std::exchange(lpKeyBlockDiv, nullptr));
    ZQXUIPage* top = nullptr;
    ZQXUIDiv* block = nullptr;
    const int n = iQDList.Num();
    for (int i = 0; i < n;) {
        const ZQXQDStub& r = iQDList[i];
        ZQXUIItem* item = r.lpItem;
        if (r.iKind == ZQXQDStub::KIND_EXIT) {
            ++i;
            continue;
        }
        if (!item->iVisible) {
            i = r.iPair > i ? r.iPair + 1 : i + 1;
            continue;
        }
        if (item->IsPage()) {
            ZQXUIPage* page = static_cast<ZQXUIPage*>(item);
            const int mode = page->GetPageMode();
            if (mode >= ZQXUIPage::MODE_PAGE && mode <= ZQXUIPage::MODE_HOVER) top = page;
        }
        if (item->IsDiv() && static_cast<ZQXUIDiv*>(item)->IsKeyBlock()) block = static_cast<ZQXUIDiv*>(item);
        ++i;
    }
    zqxRefAssign(lpTopPage, top);
    zqxRefAssign(lpKeyBlockDiv, block);
    if (top && !top->iTopSerial) top->iTopSerial = ++iTopSerials;
    if (top != oldTop.Get()) {
        TopCame();
        if (oldTop) oldTop->OnTopUI(0);
        if (top) top->OnTopUI(1);
    }
    return 0;
}

int ZQXGenUIEnv::Draw(ZQXCanvas* canvas) {
    ZQXPoint origin = iScreenPos;
    CheckAndBuildQDList();
    const int wasDrawing = iDrawing;
    iDrawing = 1;
    DrawQDList(canvas, origin);
    iDrawing = wasDrawing;
    return 0;
}

int ZQXGenUIEnv::DrawQDList(ZQXCanvas* canvas, ZQXPoint& origin) {
    return DrawRange(canvas, origin, 0, iQDList.Num() - 1);
}

// Paints item with the origin moved to its position (mirrored about the
// middle of the screen when the mirror flag is set).
int ZQXGenUIEnv::DrawRecordItem(ZQXCanvas* canvas, ZQXPoint& origin, ZQXUIItem* item) {
    ZQXPoint pos, size;
    item->GetPos(pos);
    item->GetSize(size);
    const ZQXPoint saved = origin;
    // Wrapping sums, as the item's places: far-off items overflow nothing.
    int x = ZQXFx::Sum(origin.x, pos.x);
    if (GetMirror()) x = ZQXFx::Sum(2 * int64_t(iScreenPos.x), iScreenSize.w, -int64_t(x), -int64_t(size.w));
    origin = ZQXPoint(x, ZQXFx::Sum(origin.y, pos.y));
    item->Paint(canvas, origin);
    origin = saved;
    return 0;
}

int ZQXGenUIEnv::DrawRange(ZQXCanvas* canvas, ZQXPoint& origin, int first, int last) {
    const size_t base = iEntered.size(); // what outer walks entered stays theirs
    for (int i = first; i <= last && i < iQDList.Num();) {
        const ZQXQDStub r = iQDList[i];
        ZQXUIItem* item = r.lpItem;
        if (r.iKind == ZQXQDStub::KIND_EXIT) {
            // Leave only what this walk entered: the item may have been
            // hidden while its children painted.
            if (iEntered.size() > base && iEntered.back() == item) {
                iEntered.pop_back();
                item->ExitCQD(canvas, origin);
            }
            ++i;
            continue;
        }
        if (!item->iVisible) {
            i = r.iKind == ZQXQDStub::KIND_ENTER && r.iPair > i ? r.iPair + 1 : i + 1;
            continue;
        }
        if (r.iKind == ZQXQDStub::KIND_SINGLE) {
            if (item->iTreeMode)
                item->DrawTree(canvas, origin);
            else
                DrawRecordItem(canvas, origin, item);
            ++i;
            continue;
        }
        DrawRecordItem(canvas, origin, item);
        item->EnterCQD(canvas, origin);
        iEntered.push_back(item);
        if (item->GetFlags() & ZQXUILayoutable::FLAG_YSORT) {
            DrawQDListSort(item, canvas, origin);
            i = r.iPair > i ? r.iPair : i + 1;
            continue;
        }
        ++i;
    }
    // Records moved under the walk can leave containers entered.
    while (iEntered.size() > base) {
        ZQXUIItem* item = iEntered.back();
        iEntered.pop_back();
        item->ExitCQD(canvas, origin);
    }
    return 0;
}

int ZQXGenUIEnv::DrawQDListSort(ZQXUIItem* parent, ZQXCanvas* canvas, ZQXPoint& origin) {
    const int p = parent->iQDIndex;
    if (p < 0 || p >= iQDList.Num() || iQDList[p].lpItem != parent ||
        iQDList[p].iKind != ZQXQDStub::KIND_ENTER)
        return 0;
    const int parentExit = iQDList[p].iPair;
    // Each child with its lower edge, read once.
    std::vector<std::pair<int64_t, ZQXUIItem*>> kids;
    for (ZQXUIItem* c = parent->lpFirstChild; c; c = c->lpNextItem) {
        ZQXPoint pos, size;
        c->GetPos(pos);
        c->GetSize(size);
        kids.emplace_back(int64_t(pos.y) + size.h, c);
    }
    // Exchange sort by lower edge; equal edges are never exchanged.
    const size_t n = kids.size();
    const auto lower = [](const std::pair<int64_t, ZQXUIItem*>& a, const std::pair<int64_t, ZQXUIItem*>& b) {
        return a.first < b.first;
    };
    if (n > kMostPlainSort)
        std::stable_sort(kids.begin(), kids.end(), lower);
    else
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (lower(kids[j], kids[i])) std::swap(kids[i], kids[j]);
    for (const auto& entry : kids) {
        ZQXUIItem* kid = entry.second;
        if (kid->iVisible != 1) continue;
        // Only a child whose own records lie inside the parent's: a child
        // added while the list is walked has no records yet.
        const int k = kid->iQDIndex;
        if (k <= p || k >= parentExit || k >= iQDList.Num() || iQDList[k].lpItem != kid) continue;
        const ZQXQDStub& r = iQDList[k];
        if (r.iKind == ZQXQDStub::KIND_EXIT) continue;
        const int end = r.iKind == ZQXQDStub::KIND_ENTER ? r.iPair : k;
        if (end < k || end >= parentExit) continue;
        DrawRange(canvas, origin, k, end);
    }
    return 0;
}
