/*
 * Keeps script callbacks for key, mouse or pen, and joystick input, and offers an event to them
 * until one returns a true value. Each record sits in a list, which gives the calling order, and
 * in iByItem, which finds it by item; it holds a reference on that item. Sweep walks a list and
 * runs Call, while Drop repairs walks in progress, so callbacks may remove records during an
 * event.
 */
#include "ZQXEvHandlers.h"

#include <algorithm>
#include <climits>

#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSWatchdog.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"

ZQXEvHandlers::ZQXEvHandlers() {
    iStore.MakeLinks(20);
}

ZQXEvHandlers::~ZQXEvHandlers() {
    Clear();
}

int ZQXEvHandlers::ListOf(const ZQXString& type) {
    if (type == ZQXString("key")) return LIST_KEY;
    if (type == ZQXString("mouse") || type == ZQXString("pen")) return LIST_MOUSE;
    if (type == ZQXString("joystick")) return LIST_JOYSTICK;
    return -1;
}

ZQXEvHandlerLink* ZQXEvHandlers::Find(int list, ZQXUIItem* item) {
    const auto at = iByItem[list].find(item);
    return at == iByItem[list].end() ? nullptr : at->second;
}

// A null or tail record means append, so at->lpNext is never null in the splice below.
void ZQXEvHandlers::InsertAfter(int list, ZQXEvHandlerLink* at, ZQXEvHandlerLink* link) {
    ZQXTLinkList<ZQXEvHandlerLink>& l = iLists[list];
    if (!at || at == l.lpTail) {
        l.Append(link);
        return;
    }
    link->lpPre = at;
    link->lpNext = at->lpNext;
    at->lpNext->lpPre = link;
    at->lpNext = link;
}

int ZQXEvHandlers::Add(JSContext* cx, int list, ZQXUIItem* item, JS::HandleValue callback,
                       JS::HandleObject thisObj) {
    // An item has at most one record per list; a second Add returns -1 and keeps the first
    // callback.
    if (!cx || list < 0 || list >= LIST_NUM || !item || Find(list, item) ||
        !zqxMayJoin(item, "addEventHandler"))
        return -1;
    // Built before a record is taken, so a failure here leaves nothing to undo.
    JS::RootedObject holder(cx, JS_NewPlainObject(cx));
    if (!holder || !JS_SetProperty(cx, holder, "cbk", callback) ||
        (thisObj && !JS_DefineProperty(cx, holder, "thisObj", thisObj, 0))) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current()) watchdog->SetAnew(callback);
    ZQXEvHandlerLink* link = iStore.GetLink();
    link->lpItem = item;
    ++item->iRefCount;
    ++item->iHandlerCount;
    link->iReserved = 0;
    link->iHolder.Set(cx, holder);
    iByItem[list][item] = link;
    if (list == LIST_JOYSTICK) {
        iLists[list].Append(link);
        return 0;
    }
    // Behind the first record at or above the new item's depth.
    const uint64_t stamp = item->lpEnv->iQDStamp;
    // iTop caches the greatest iQDIndex in the list and is worked out again when iQDStamp changes.
    if (!iTopKnown[list] || iTopStamp[list] != stamp) {
        iTop[list] = INT_MIN;
        for (ZQXEvHandlerLink* l = iLists[list].lpHead; l; l = ZQXTLinkList<ZQXEvHandlerLink>::NextOf(l))
            if (l != link) iTop[list] = std::max(iTop[list], l->lpItem->iQDIndex);
        iTopStamp[list] = stamp;
        iTopKnown[list] = true;
    }
    ZQXEvHandlerLink* at = nullptr;
    // Above iTop nothing can match, so the record is appended. With depths 1, 3, 5, a new 3 gives
    // 1, 3, 3, 5 and a new 9 goes last. Drop leaves iTop alone: too high a value only costs a
    // search.
    if (item->iQDIndex <= iTop[list])
        for (ZQXEvHandlerLink* l = iLists[list].lpHead; l; l = ZQXTLinkList<ZQXEvHandlerLink>::NextOf(l))
            if (l->lpItem->iQDIndex >= item->iQDIndex) {
                at = l;
                break;
            }
    InsertAfter(list, at, link);
    iTop[list] = std::max(iTop[list], item->iQDIndex);
    return 0;
}

// Unlinks a record, moving every walk of the list that would visit it next
// on to its neighbour, then gives its item and holder up.
void ZQXEvHandlers::Drop(int list, ZQXEvHandlerLink* link) {
    for (Walk* w = lpWalks[list]; w; w = w->lpOuter)
        if (w->lpNext == link)
            w->lpNext = w->iBackward ? ZQXTLinkList<ZQXEvHandlerLink>::PreOf(link)
                                     : ZQXTLinkList<ZQXEvHandlerLink>::NextOf(link);
    iLists[list].Unlink(link);
    ZQXUIItem* item = link->lpItem;
    iByItem[list].erase(item);
    link->lpItem = nullptr;
    link->iHolder.Reset();
    iStore.PutLink(link);
    // Comes last, since this may be the final reference; the record is already out of list and
    // map.
    item->Release();
}

int ZQXEvHandlers::Remove(int list, ZQXUIItem* item) {
    if (list < 0 || list >= LIST_NUM) return -1;
    ZQXEvHandlerLink* link = Find(list, item);
    if (!link) return -1;
    // Done before Drop, whose Release may end the item.
    if (item->iHandlerCount > 0) --item->iHandlerCount;
    Drop(list, link);
    return 0;
}

void ZQXEvHandlers::Clear() {
    for (int list = 0; list < LIST_NUM; ++list)
        while (ZQXEvHandlerLink* link = iLists[list].lpHead) {
            link->lpItem->iHandlerCount = 0;
            Drop(list, link);
        }
}

int ZQXEvHandlers::Call(JSContext* cx, ZQXEvHandlerLink* link, const int* argv, int argc) {
    // Rooted here, so a callback that removes its own record does not lose the object it runs
    // from.
    JS::RootedObject holder(cx, link->iHolder.Get());
    if (!holder) return 0;
    JS::RootedValue cbk(cx), self(cx), rval(cx);
    if (!JS_GetProperty(cx, holder, "cbk", &cbk) || !JS_GetProperty(cx, holder, "thisObj", &self)) {
        zqxJSReportPending(cx);
        return 0;
    }
    JS::RootedObject thisObj(cx, self.isObject() ? &self.toObject() : JS::CurrentGlobalOrNull(cx));
    JS::RootedValueArray<6> values(cx);
    if (argc > 6) argc = 6;
    for (int i = 0; i < argc; ++i)
        values[i].setInt32(argv[i]);
    if (zqxJSCall(cx, thisObj, cbk, JS::HandleValueArray::subarray(values, 0, argc), &rval) != 0) return 0;
    // A callback without a return value gives undefined, hence 0, and the event goes on to the
    // next record.
    return JS::ToBoolean(rval) ? 1 : 0;
}

int ZQXEvHandlers::Sweep(JSContext* cx, int list, int backward, int floor, int testVisible, const int* argv,
                         int argc) {
    if (!cx || list < 0 || list >= LIST_NUM) return 0;
    ZQXTLinkList<ZQXEvHandlerLink>& l = iLists[list];
    Walk walk{backward ? l.lpTail : l.lpHead, backward, lpWalks[list]};
    lpWalks[list] = &walk;
    int consumed = 0;
    while (ZQXEvHandlerLink* link = walk.lpNext) {
        // Stepped on before the call: the callback may drop link, and Drop moves walk.lpNext if
        // that record goes.
        walk.lpNext = backward ? ZQXTLinkList<ZQXEvHandlerLink>::PreOf(link)
                               : ZQXTLinkList<ZQXEvHandlerLink>::NextOf(link);
        ZQXUIItem* item = link->lpItem;
        if (item->iQDIndex < floor || (testVisible && !item->GetUIVisible())) continue;
        if (Call(cx, link, argv, argc)) {
            consumed = 1;
            break;
        }
    }
    // The walk lives in this stack frame, so it must leave the chain before the return; a nested
    // sweep thereby restores the outer one.
    lpWalks[list] = walk.lpOuter;
    return consumed;
}
