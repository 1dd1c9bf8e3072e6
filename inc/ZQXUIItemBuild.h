#pragma once
#include <jsapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZQXUIItem;

// Builds the items a description's "items" name under an item, and their
// own items, depth first in page order, without recursion: the containers
// begun wait on a stack of their own, on the heap, so a build may stop
// after any item at any depth and go on from there later, as a long page's
// body does a share a frame. A container does what it does once its items
// exist (ItemsBuilt: a map fits its layers, a page item loads its "url")
// and then hears its onLoad only when all of its items are built: a page
// sees the same order whether its items are built in one call or over
// frames. The top item's own ItemsBuilt is
// its caller's.
class ZQXUIItemBuild {
public:
    // The items of list (a page's array of descriptions; null: none) to be
    // built under top, which the caller keeps alive while the build lasts.
    // logEmptyType: a description of top's list without a type is logged.
    ZQXUIItemBuild(JSContext* cx, ZQXUIItem* top, JS::HandleObject list, int logEmptyType);
    ~ZQXUIItemBuild();
    ZQXUIItemBuild(const ZQXUIItemBuild&) = delete;
    ZQXUIItemBuild& operator=(const ZQXUIItemBuild&) = delete;

    // Builds on, inside the caller's read (ZQXNesting::Read), which counts
    // every item at any depth; after each item made it asks enough (null:
    // never) and stops there when it answers true. True once every item is
    // built (or the read may build no more).
    bool Run(const std::function<bool()>& enough);
    // Builds nothing more, not even a container's ItemsBuilt or onLoad: a
    // Run under way returns after the item it is on. The items begun keep
    // what they were given.
    void Stop() { bStopped = true; }

private:
    struct Level;
    enum Made { kNone, kBuilt, kEntered };
    // Builds the item v describes under father: kEntered when it is a
    // container with items, whose level is now on top. more: false once the
    // read may build no more in this list.
    Made Build(ZQXUIItem* father, JS::HandleValue v, int logEmptyType, bool& more);
    // The top level's items are built: it leaves the stack, its item does
    // its ItemsBuilt and hears onLoad.
    void Finish();
    void CallOnLoad(ZQXUIItem* item, JS::HandleValue onLoad);

    JSContext* cx;
    ZQXUIItem* lpTop;
    std::vector<std::unique_ptr<Level>> iLevels;
    bool bStopped = false;
};
