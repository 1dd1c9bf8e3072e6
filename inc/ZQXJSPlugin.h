#pragma once
#include <jsapi.h>

class ZQXPlugin;

// The script object "Plugin": the plug-in registry's catalogue for scripts.
//   Plugin.getInfo(name)  {name, description, version, flag} or null
//   Plugin.load(name)     tries to load (never succeeds here); no result
//   Plugin.refresh()      rescans the descriptor folder, loading flagged items
// The methods act only when called on the "Plugin" object itself.
class ZQXJSPlugin {
public:
    static const JSClass kClass;
    // Defines "Plugin" on global with the registry (null allowed: the
    // methods then do nothing). 0, or -1 (reported).
    static int InitClass(JSContext* cx, JS::HandleObject global, ZQXPlugin* registry);
    // Registers the class in this runtime; its prototype (the object that
    // becomes "Plugin"), or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
};
