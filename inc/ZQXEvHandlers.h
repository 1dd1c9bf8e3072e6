#pragma once
#include <cstdint>
#include <unordered_map>

#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQXUIItem;

// One registered script handler: its item (one reference) and a rooted
// holder object whose "cbk" is the callback and "thisObj" the object it is
// called on (absent: the global object). Keeping both in the holder keeps
// them alive and lets the collector move them.
struct ZQXEvHandlerItem {
    ZQXUIItem* lpItem = nullptr;
    int32_t iReserved = 0;
    ZQXJSRoot iHolder;
};
typedef ZQXTLink<ZQXEvHandlerItem> ZQXEvHandlerLink;

// The "key", "mouse" and "joystick" handler lists of a UI environment,
// over one pool of records (20 made at once, never freed before the lists).
//
// Dispatch may re-enter: a handler may add or remove handlers, or cause
// another event to be dispatched through the same list. Each walk therefore
// keeps its own position, and removing a record moves every walk that was
// about to visit it on, so no walk skips or repeats a record. The list
// locks are recursive, so a nested dispatch on the same thread goes through.
class ZQXEvHandlers {
public:
    enum { LIST_KEY = 0, LIST_MOUSE = 1, LIST_JOYSTICK = 2, LIST_NUM = 3 };

    ZQXTLinkStore<ZQXEvHandlerLink> iStore;
    ZQXTLinkList<ZQXEvHandlerLink> iLists[LIST_NUM];

    ZQXEvHandlers();
    ~ZQXEvHandlers();
    ZQXEvHandlers(const ZQXEvHandlers&) = delete;
    ZQXEvHandlers& operator=(const ZQXEvHandlers&) = delete;

    // "key"; "mouse" or "pen"; "joystick"; -1 for any other text.
    static int ListOf(const ZQXString& type);

    // 0 when added, -1 when item already has a record in list (or there is
    // no script runtime). Key and mouse records go behind the first record
    // whose item's draw index is at least item's; joystick ones at the back.
    int Add(JSContext* cx, int list, ZQXUIItem* item, JS::HandleValue callback, JS::HandleObject thisObj);
    // 0 when item's record was removed, -1 when it had none.
    int Remove(int list, ZQXUIItem* item);
    // Empties all three lists; every item's handler count becomes 0.
    void Clear();
    ZQXEvHandlerLink* Find(int list, ZQXUIItem* item);

    // Calls the handlers of list with the integer arguments, from the front
    // (backward 0) or the back, until one returns true; 1 then, else 0.
    // A record takes part when its item's draw index is at least floor and,
    // with testVisible, the item is shown on screen.
    int Sweep(JSContext* cx, int list, int backward, int floor, int testVisible, const int* argv, int argc);

    void Lock(int list) { iLists[list].Lock(); }
    void Unlock(int list) { iLists[list].Unlock(); }

private:
    struct Walk {
        ZQXEvHandlerLink* lpNext;
        int iBackward;
        Walk* lpOuter;
    };
    Walk* lpWalks[LIST_NUM] = {};
    // Each list's record of an item, so finding one costs the same however
    // many items have handlers.
    std::unordered_map<const ZQXUIItem*, ZQXEvHandlerLink*> iByItem[LIST_NUM];
    // No record of a list has a draw index above iTop while iTopStamp is the
    // environment's iQDStamp: an item drawn above them all goes to the back
    // without a walk (a page adding handlers in drawing order).
    int iTop[LIST_NUM] = {};
    uint64_t iTopStamp[LIST_NUM] = {};
    bool iTopKnown[LIST_NUM] = {};

    void InsertAfter(int list, ZQXEvHandlerLink* at, ZQXEvHandlerLink* link);
    void Drop(int list, ZQXEvHandlerLink* link);
    int Call(JSContext* cx, ZQXEvHandlerLink* link, const int* argv, int argc);
};
