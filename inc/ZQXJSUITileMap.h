#pragma once
#include <jsapi.h>

#include "ZQXJSHelper.h"

class ZQXUITileMap;

// The script class "ZQXJSUITileMap": the item and division methods, then
// the tile map's own (map sizes and single cells of any of the five layers,
// animation skip, and two values kept for scripts). No constructor: tile
// map objects come from items. Methods never raise script errors: bad
// layers and argument counts answer 0, null or undefined, setters do
// nothing.
class ZQXJSUITileMap {
public:
    static const JSClass kClass;

    // Registers the class on global for this runtime; the prototype, or null.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // A new script object for map (not rooted: the tile map keeps it).
    static JSObject* Create(JSContext* cx, ZQXUITileMap* map);
};
