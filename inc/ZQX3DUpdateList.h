#pragma once
#include "ZQXArrays.h"
#include "ZQXEngine.h"
#include "ZQXJSBinding.h"

class ZQXObject;

class ZQX3DUpdateHost;

// An object stepped by a 3D layer once per simulation step (movers, running
// spark stubs). A layer that goes away first tells each object still on its
// list that it is detached; the object then forgets its link and its layer
// and never hands the link back.
class ZQX3DLayerUpdateable : public ZQXUpdateable {
public:
    virtual void OnLayerDetached(ZQX3DUpdateHost* layer) = 0;
};

struct ZQX3DUpdateEntry {
    ZQX3DLayerUpdateable* lpItem = nullptr; // not held
};
typedef ZQXTLink<ZQX3DUpdateEntry> ZQX3DUpdateLink;

// What the scene graph needs of a 3D layer's per-step update list.
// AddUpdate appends at the tail and returns the link, which the caller
// keeps; RemoveUpdate takes that link out (an update pass in progress stays
// valid). The 3D layer implements it over a ZQX3DUpdateList.
class ZQX3DUpdateHost {
public:
    virtual ZQX3DUpdateLink* AddUpdate(ZQX3DLayerUpdateable* item) = 0;
    virtual void RemoveUpdate(ZQX3DUpdateLink* link) = 0;

protected:
    ~ZQX3DUpdateHost() = default;
};

// The list a layer embeds. Links come from a pool that lives as long as the
// list, so a removed link is recycled, never freed under a walk.
class ZQX3DUpdateList {
public:
    ZQX3DUpdateList() = default;
    ZQX3DUpdateList(const ZQX3DUpdateList&) = delete;
    ZQX3DUpdateList& operator=(const ZQX3DUpdateList&) = delete;

    ZQX3DUpdateLink* Add(ZQX3DLayerUpdateable* item);
    // Ignores null. The walk of a Step in progress moves past the link first.
    void Remove(ZQX3DUpdateLink* link);
    // Update() of every object from head to tail; objects may leave (or
    // others join) during the pass. Returns the number stepped.
    int Step();
    // The layer's teardown: each object still listed is unlinked and told
    // it is detached from layer, in list order. The list is empty after.
    void DetachAll(ZQX3DUpdateHost* layer);
    int Num() const { return iLinks.iUsedNum; }

private:
    ZQXTLinkList<ZQX3DUpdateLink> iList;
    ZQXTLinkStore<ZQX3DUpdateLink> iLinks;
};

// The update host behind a script object of a 3D layer, or null for any
// other value; hold keeps the layer for the call (a page's value: read
// through the binding's holding reader). The 3D layer of the UI toolkit
// installs the lookup when its class is registered (graph3d cannot see the
// layer).
using ZQX3DUpdateHostLookup = ZQX3DUpdateHost* (*)(JSObject* obj, ZQXRef<ZQXObject>& hold);
void zqx3DSetUpdateHostLookup(ZQX3DUpdateHostLookup lookup);
ZQX3DUpdateHost* zqx3DUpdateHostOf(JSObject* obj, ZQXRef<ZQXObject>& hold);
