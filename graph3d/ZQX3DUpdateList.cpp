/*
 * Keeps the items that Step updates in list order, on links taken from and given back to iLinks.
 * Add returns the link that Remove later needs. A separately set lookup function finds the update
 * host of a script object.
 */
#include "ZQX3DUpdateList.h"

ZQX3DUpdateLink* ZQX3DUpdateList::Add(ZQX3DLayerUpdateable* item) {
    ZQX3DUpdateLink* link = iLinks.GetLink();
    link->lpItem = item;
    iList.Append(link);
    return link;
}

void ZQX3DUpdateList::Remove(ZQX3DUpdateLink* link) {
    if (!link) return;
    iList.Unlink(link);
    link->lpItem = nullptr;
    iLinks.PutLink(link);
}

int ZQX3DUpdateList::Step() {
    int n = 0;
    for (ZQX3DUpdateLink* link = iList.First(); link; link = iList.Next()) {
        link->lpItem->Update();
        ++n;
    }
    return n;
}

void ZQX3DUpdateList::DetachAll(ZQX3DUpdateHost* layer) {
    while (ZQX3DUpdateLink* link = iList.lpHead) {
        ZQX3DLayerUpdateable* item = link->lpItem;
        // Unlinked before the item is told, so the loop ends even if the callback does nothing.
        Remove(link);
        item->OnLayerDetached(layer);
    }
}

namespace {
ZQX3DUpdateHostLookup gHostLookup = nullptr;
} // namespace

void zqx3DSetUpdateHostLookup(ZQX3DUpdateHostLookup lookup) {
    gHostLookup = lookup;
}

ZQX3DUpdateHost* zqx3DUpdateHostOf(JSObject* obj, ZQXRef<ZQXObject>& hold) {
    return obj && gHostLookup ? gHostLookup(obj, hold) : nullptr;
}
