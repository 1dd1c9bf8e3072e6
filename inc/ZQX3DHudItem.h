#pragma once
#include <jsapi.h>

#include "ZQXObject.h"

class ZQXString;
class ZQXUI3DLayer;

// An element of a 3D layer's heads-up display. The 3D HUD library provides
// the kinds and installs their maker (SetMaker); until one is installed no
// HUD item can be made and CreateItem answers null. A layer links its
// top-level items through lpPreItem and lpNextItem and owns one reference
// on each.
class ZQX3DHudItem : public ZQXObject {
public:
    typedef ZQX3DHudItem* (*Maker)(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description);

    ZQX3DHudItem* lpPreItem = nullptr; // sibling links, set by the owner's list
    ZQX3DHudItem* lpNextItem = nullptr;
    int iUIEvent = 1; // 0: the layer offers it no touches

    // A new item (one reference) of the description's type, or null.
    static ZQX3DHudItem* CreateItem(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description);
    static void SetMaker(Maker maker);

    // This item or a descendant with that id, or null.
    virtual ZQX3DHudItem* GetItemById(const ZQXString& id) = 0;
    // Non-zero when the item took the touch (x and y in HUD units).
    virtual int OnTouchEvent(int phase, int x, int y, int extra, int order) = 0;
    // Advances its animations (once per paint of its layer).
    virtual int Update() = 0;
    // Draws it and its children.
    virtual int Render() = 0;
    virtual JSObject* GetJSObject(int create) = 0;

    // The HUD script classes: every kind registers its class record, so
    // that a layer's methods recognise HUD item objects. Registering twice
    // is harmless.
    static void RegisterClass(const JSClass* clasp);
    // The item behind obj when obj is an object of a registered HUD class
    // whose item is alive, else null.
    static ZQX3DHudItem* ItemOf(JSObject* obj);
};
