/*
 * Registers clickable items and moves the focus between items, telling scripts through "onFocus".
 * A focus change has two halves: the old item hears 0 with the coming item, then the new one is
 * stored and hears 1 with the item it replaced. Items outside the top page are not focused at once
 * but handed to a page around them.
 */
#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXUIPage.h"

int ZQXGenUIEnv::AddClickItem(ZQXUIItem* item) {
    if (!item) return -1;
    iClickItems.Add(item);
    return 0;
}

int ZQXGenUIEnv::RemoveClickItem(ZQXUIItem* item) {
    iClickItems.Remove(item);
    return 0;
}

int ZQXGenUIEnv::FocusItem(ZQXUIItem* item) {
    // Outside a draw, this refreshes lpTopPage when the list is dirty; the test below relies on
    // it.
    CheckAndBuildQDList();
    if (!item) return -2;
    if (!item->iCanSelect) return -1;
    if (item != lpFocusItem && lpTopPage && !lpTopPage->Contains(item)) {
        ZQX_DPF(6, "Item is not on TOPUI!");
        // The nearest dialog or hover page around the item focuses it once
        // it is on top.
        for (ZQXUIPage* page = item->GetPage(); page;
             page = page->lpFather ? page->lpFather->GetPage() : nullptr) {
            const int mode = page->GetPageMode();
            if (mode >= ZQXUIPage::MODE_PAGE && mode <= ZQXUIPage::MODE_HOVER) {
                page->SetOldHotItem(item);
                break;
            }
        }
        return 0;
    }
    ZQXUIItem* previous = lpFocusItem;
    if (previous) UnfocusItem(previous, item);
    lpFocusItem = item;
    item->iFocused = 1;
    if (JSContext* cx = GetJSCX()) {
        JS::RootedValueArray<2> argv(cx);
        argv[0].setInt32(1);
        JSObject* prev = previous ? previous->GetJSObject(0) : nullptr;
        if (prev)
            argv[1].setObject(*prev);
        else
            argv[1].setNull();
        item->CallScript("onFocus", argv);
    }
    return 0;
}

int ZQXGenUIEnv::UnfocusItem(ZQXUIItem* old, ZQXUIItem* next) {
    CheckAndBuildQDList();
    if (!old) return 0;
    old->iFocused = 0;
    // An item that no longer holds the focus loses its flag only; its script hears nothing.
    if (old != lpFocusItem) return 0;
    // Cleared before "onFocus" runs, so a FocusItem call made from that script finds no previous
    // item to unfocus again.
    lpFocusItem = nullptr;
    if (JSContext* cx = GetJSCX()) {
        JS::RootedValueArray<2> argv(cx);
        argv[0].setInt32(0);
        JSObject* n = next ? next->GetJSObject(1) : nullptr;
        if (n)
            argv[1].setObject(*n);
        else
            argv[1].setNull();
        old->CallScript("onFocus", argv);
    }
    return 0;
}
