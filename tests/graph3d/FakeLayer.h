#pragma once
#include "ZQX3DUpdateList.h"

// A 3D layer's update list as the scene graph sees it; going away, it tells
// every object still listed that it is detached.
class FakeLayer : public ZQX3DUpdateHost {
public:
    ZQX3DUpdateList list;
    int adds = 0, removes = 0;

    ~FakeLayer() { list.DetachAll(this); }
    ZQX3DUpdateLink* AddUpdate(ZQX3DLayerUpdateable* item) override {
        ++adds;
        return list.Add(item);
    }
    void RemoveUpdate(ZQX3DUpdateLink* link) override {
        ++removes;
        list.Remove(link);
    }
    int Step() { return list.Step(); }
};
