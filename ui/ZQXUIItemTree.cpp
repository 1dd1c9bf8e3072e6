#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIDiv.h"
#include "ZQXUIItem.h"
#include "ZQXUIPage.h"

int ZQXUIItem::HasChild(ZQXUIItem* item) {
    for (ZQXUIItem* p = item ? item->lpFather : nullptr; p; p = p->lpFather)
        if (p == this) return 1;
    return 0;
}

int ZQXUIItem::Contains(ZQXUIItem* item) {
    return item == this || HasChild(item);
}

void ZQXUIItem::TellDrawList() {
    if (!lpEnv->iTreeLocked && !iTreeMode && !iCurTreeMode &&
        GetRoot() == static_cast<ZQXUIItem*>(lpEnv->GetRootPage()))
        lpEnv->BuildQDList();
}

// Not the scene nodes' list (ZQXTreeLinks.h): an item keeps a last-child
// link, a child takes its father's draw-list place, nesting is bounded, and
// a removed child goes to the environment's release list rather than being
// released inside the call.
void ZQXUIItem::LinkBefore(ZQXUIItem* child, ZQXUIItem* before) {
    child->lpNextItem = before;
    if (before) {
        child->lpPreItem = before->lpPreItem;
        before->lpPreItem = child;
    } else {
        child->lpPreItem = lpLastChild;
        lpLastChild = child;
    }
    if (child->lpPreItem)
        child->lpPreItem->lpNextItem = child;
    else
        lpFirstChild = child;
}

void ZQXUIItem::UnlinkChild(ZQXUIItem* child) {
    if (child->lpPreItem)
        child->lpPreItem->lpNextItem = child->lpNextItem;
    else
        lpFirstChild = child->lpNextItem;
    if (child->lpNextItem)
        child->lpNextItem->lpPreItem = child->lpPreItem;
    else
        lpLastChild = child->lpPreItem;
    child->lpPreItem = child->lpNextItem = nullptr;
}

void ZQXUIItem::TakeChild(ZQXUIItem* child) {
    ++child->iRefCount;
    child->lpFather = this;
    child->iQDIndex = iQDIndex;
    ++lpEnv->iQDStamp;
    TellDrawList();
}

// Every tree stays within the depth limit, so this recursion is bounded.
int ZQXUIItem::SubtreeHeight() {
    int most = 0;
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem) {
        const int h = c->SubtreeHeight();
        if (h > most) most = h;
    }
    return most + 1;
}

int ZQXUIItem::CheckDepth(ZQXUIItem* child) {
    int depth = 1;
    for (ZQXUIItem* p = lpFather; p; p = p->lpFather)
        ++depth;
    if (ZQXNesting::Fits(depth, child->SubtreeHeight())) return 0;
    if (!ZQXNesting::FirstTooDeep()) return -4; // one line for a call
    const std::string place = ZQXScriptPlace::Suffix("items");
    ZQX_DPF(5, "Items nested deeper than %d levels: %s not attached%s", ZQXNesting::kMostLevels, child->sId,
            place.c_str());
    return -4;
}

// A child may not already have a father (it would sit in two sibling lists
// and hold two father references), and may not be this item or one of its
// ancestors (the tree would become a cycle).
int ZQXUIItem::AppendChild(ZQXUIItem* child) {
    if (!child || child->lpFather || !zqxMayJoin(this, child, "appendChild")) return -1;
    if (child->Contains(this)) return -1;
    if (CheckDepth(child)) return -4;
    LinkBefore(child, nullptr);
    TakeChild(child);
    if (!(child->iCurTreeMode == iTreeMode && iTreeMode == iCurTreeMode))
        child->ApplyCurTreeMode(iTreeMode, iQDIndex);
    return 0;
}

// -2 when before is not in this item's subtree, -3 when it is deeper down.
int ZQXUIItem::InsertBefore(ZQXUIItem* child, ZQXUIItem* before) {
    if (!lpFirstChild || !before) return -1;
    if (!HasChild(before)) return -2;
    ZQXUIItem* c = lpFirstChild;
    while (c && c != before)
        c = c->lpNextItem;
    if (!c) return -3;
    if (!child || child->lpFather || child->Contains(this) || !zqxMayJoin(this, child, "insertBefore"))
        return -1;
    if (CheckDepth(child)) return -4;
    LinkBefore(child, before);
    TakeChild(child);
    if (child->iCurTreeMode != iTreeMode || iTreeMode != iCurTreeMode)
        child->ApplyCurTreeMode(iTreeMode, iQDIndex);
    return 0;
}

int ZQXUIItem::RemoveChild(ZQXUIItem* child) {
    if (!lpFirstChild) return -1;
    if (!child || child->lpFather != this) return -2;
    ZQXRef<ZQXUIItem> hold = zqxProtect(child); // a focus callback may run script that drops it
    ZQXUIItem* focus = lpEnv->GetFocusItem();
    if (focus && child->Contains(focus)) focus->SetFocused(0);
    if (child->lpFather != this) return -2; // the callback moved it already
    UnlinkChild(child);
    child->lpFather = nullptr;
    child->iQDIndex = -1;
    lpEnv->AddReleaseItem(child);
    if (!lpEnv->iTreeLocked && !iTreeMode && !iCurTreeMode) {
        child->ClearQDIndex();
        if (GetRoot() == static_cast<ZQXUIItem*>(lpEnv->GetRootPage())) lpEnv->BuildQDList();
    }
    ZQXUIItem* top = lpEnv->GetTopPage();
    ZQXUIItem* block = lpEnv->GetKeyBlockDiv();
    if ((top && child->Contains(top)) || (block && child->Contains(block))) lpEnv->SeekTopUI();
    child->Release(); // the father's reference
    return 0;
}

int ZQXUIItem::ApplyCurTreeMode(int mode, int index) {
    iCurTreeMode = mode;
    if (mode) {
        iQDIndex = index;
        ++lpEnv->iQDStamp;
    }
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        c->ApplyCurTreeMode(mode, index);
    return 0;
}

void ZQXUIItem::ClearQDIndex() {
    iQDIndex = -1;
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        c->ClearQDIndex();
}

int ZQXUIItem::ClearRelation() {
    if (iQDIndex != -1) return 0;
    if (iHandlerCount) {
        iHandlerCount = 0;
        lpEnv->RemoveEventHandler(ZQXString("key"), this);
        lpEnv->RemoveEventHandler(ZQXString("mouse"), this);
    }
    if (iHasAni) {
        iHasAni = 0;
        lpEnv->FreeAni(this);
    }
    if (iHasColide) {
        iHasColide = 0;
        lpEnv->FreeColide(this);
    }
    if (iCanSelect || iHasOnClick) lpEnv->RemoveClickItem(this);
    return 0;
}

int ZQXUIItem::AddToQDList(ZQXQDList& list) {
    const int index = list.Add(1);
    ++iRefCount;
    list[index].lpItem = this;
    list[index].iIndex = index;
    const int old = iQDIndex;
    iQDIndex = index;
    ++lpEnv->iQDStamp;
    if (!lpFirstChild) return 0;
    if (iTreeMode) {
        if (old != index)
            for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
                c->ApplyCurTreeMode(iTreeMode, index);
        return 0;
    }
    for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
        c->AddToQDList(list);
    const int exit = list.Add(1);
    ++iRefCount;
    list[exit].iKind = ZQXQDStub::KIND_EXIT;
    list[exit].lpItem = this;
    list[exit].iPair = index;
    list[exit].iIndex = exit;
    list[index].iKind = ZQXQDStub::KIND_ENTER;
    list[index].iPair = exit;
    return 0;
}
