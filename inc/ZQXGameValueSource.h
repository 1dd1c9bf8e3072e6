#pragma once
#include "ZQXArrays.h"

class ZQX3DHudItem;
class ZQXGameValueSource;

// The side of a HUD item that can show one numbered value of a game object
// (a bar, a value text, a cool-down icon, a score). Items that cannot keep
// these versions: binding them has no effect.
class ZQXGameValueUIItem {
public:
    virtual ~ZQXGameValueUIItem() = default;
    // Stores (null: drops) the source and the value's index. 0.
    virtual int BindToGameValue(ZQXGameValueSource*, int) { return 0; }
    virtual ZQXGameValueSource* GetGameValueSource() { return nullptr; }
};

// A game object whose numbered quantities HUD items show (hit points,
// weapons, ammunition, gear engines). It lists the items bound to it (no
// references) and unbinds every one still listed when it goes, so no item
// reads a freed source; an item unbinds itself when it is freed. Engine
// thread only.
class ZQXGameValueSource {
public:
    ZQXGameValueSource() = default;
    ZQXGameValueSource(const ZQXGameValueSource&) = delete;
    ZQXGameValueSource& operator=(const ZQXGameValueSource&) = delete;
    virtual ~ZQXGameValueSource();

    // Current and full value of quantity index (16.16 or integer, as the
    // source defines).
    virtual int GetGameValue(int index) = 0;
    virtual int GetGameFullValue(int index) = 0;
    virtual int GetGameMinValue(int) { return 0; }
    // Binds item to quantity index (its binding to another source goes);
    // nothing for null. 0.
    virtual int BindToHud(ZQX3DHudItem* item, int index);
    // Unbinds item when this source is its source; nothing otherwise. 0.
    virtual int UnbindFmHud(ZQX3DHudItem* item);

    // The items bound to this source now, in binding order.
    const ZQXTArray<ZQX3DHudItem*>& BoundItems() const { return iBound; }

private:
    void Forget(ZQX3DHudItem* item);

    ZQXTArray<ZQX3DHudItem*> iBound;
};
