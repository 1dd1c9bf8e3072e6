#include <climits>
#include <cstdlib>

#include "ZQXDate.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"
#include "ZQXUI3DHook.h"
#include "ZQXUIDiv.h"
#include "ZQXUIPage.h"

// Pen and key events go, in a fixed order, to the script handlers (a first
// sweep from the front, a second from the back), the top 3D layer, the item
// under the finger and the top dialog or hover page. Depth is the draw
// index: handlers of items below the top page or key-blocking division are
// not called.

namespace {

class ListLock {
public:
    ListLock(ZQXEvHandlers& h, int list) : iH(h), iList(list) { iH.Lock(list); }
    ~ListLock() { iH.Unlock(iList); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    ZQXEvHandlers& iH;
    int iList;
};

const int kTouchSquare = 15; // leaving it ends "pressed"
const int kClickSquare = 25; // releasing inside it clicks

} // namespace

int ZQXGenUIEnv::PenFloor(int withHold) {
    int floor = lpKeyBlockDiv && lpKeyBlockDiv->iQDIndex > 0 ? lpKeyBlockDiv->iQDIndex : 0;
    if (lpTopPage && lpTopPage->iQDIndex > floor) floor = lpTopPage->iQDIndex;
    if (withHold && lpHoldItem && lpHoldItem->iQDIndex > floor) floor = lpHoldItem->iQDIndex;
    return floor;
}

int ZQXGenUIEnv::PenSweep(int pass, int phase, int pointer, int x, int y, int extra, int floor) {
    const int argv[6] = {pointer, phase, x, y, extra, pass};
    return iEvHandlers.Sweep(GetJSCX(), ZQXEvHandlers::LIST_MOUSE, pass, floor, 1, argv, 6);
}

int ZQXGenUIEnv::On3DTouch(int phase, int x, int y, int extra) {
    if (!lp3DEnv) return 0;
    return lp3DHook->OnTouch(lp3DEnv, phase, x, y, extra, 0) || lp3DHook->OnTouch(lp3DEnv, phase, x, y, extra, 1);
}

int ZQXGenUIEnv::OnMouseDown(int pointer, int x, int y, int extra) {
    CheckAndBuildQDList();
    int floor = PenFloor(0);
    ListLock lock(iEvHandlers, ZQXEvHandlers::LIST_MOUSE);
    SetCurHoldItem(nullptr);
    if (PenSweep(0, 0, pointer, x, y, extra, floor)) return 0;
    lpPressItem = nullptr;
    iPressX = x;
    iPressY = y;
    ZQXRef<ZQXUIItem> hit = zqxProtect(GetOnSelectItem(x, y, 0)); // the touch handlers may take it out
    if (hit) {
        floor = hit->iQDIndex;
        lpPressItem = hit.Get();
    }
    if (On3DTouch(0, x, y, extra)) return 0;
    if (PenSweep(1, 0, pointer, x, y, extra, floor)) return 0;
    if (hit) {
        if (hit->iHasOnClick) SetCurHoldItem(hit.Get());
        if (hit.Get() != lpFocusItem) FocusItem(hit.Get());
        lpPressItem = hit.Get();
    }
    ZQXRef<ZQXUIPage> top = zqxProtect(lpTopPage); // the page's handlers may drop it
    if (top) top->OnPenEvent(0, x, y, extra);
    return 0;
}

int ZQXGenUIEnv::OnMouseMove(int pointer, int x, int y, int extra) {
    CheckAndBuildQDList();
    const int floor = PenFloor(1);
    ListLock lock(iEvHandlers, ZQXEvHandlers::LIST_MOUSE);
    if (PenSweep(0, 1, pointer, x, y, extra, floor)) return 0;
    if (On3DTouch(1, x, y, extra)) return 0;
    PenSweep(1, 1, pointer, x, y, extra, floor);
    if (lpHoldItem) {
        ZQXRef<ZQXUIItem> hold = zqxProtect(lpHoldItem); // "onTouch" may let go of it
        const bool inside = std::abs(iPressX - x) <= kTouchSquare && std::abs(iPressY - y) <= kTouchSquare;
        if (inside && !lpPressItem) {
            lpPressItem = hold.Get();
            CallTouch(hold.Get(), 3);
        } else if (!inside && lpPressItem) {
            lpPressItem = nullptr;
            CallTouch(hold.Get(), 2);
        }
    }
    ZQXRef<ZQXUIPage> top = zqxProtect(lpTopPage); // the page's handlers may drop it
    if (top) top->OnPenEvent(1, x, y, extra);
    return 0;
}

int ZQXGenUIEnv::OnMouseUp(int pointer, int x, int y, int extra) {
    CheckAndBuildQDList();
    const int floor = PenFloor(1);
    ListLock lock(iEvHandlers, ZQXEvHandlers::LIST_MOUSE);
    if (PenSweep(0, 2, pointer, x, y, extra, floor)) return 0;
    ZQXUIItem* candidate = nullptr;
    if (lpHoldItem && lpHoldItem->iQDIndex >= 0 && std::abs(iPressX - x) <= kClickSquare &&
        std::abs(iPressY - y) <= kClickSquare)
        candidate = lpHoldItem;
    // The candidate is held until its "onClick" ran: the handlers below may
    // take it out of the tree.
    ZQXRef<ZQXUIItem> click = zqxProtect(candidate);
    SetCurHoldItem(nullptr);
    lpPressItem = nullptr;
    iPressX = iPressY = 0;
    if (On3DTouch(2, x, y, extra)) return 0;
    if (PenSweep(1, 2, pointer, x, y, extra, floor)) return 0;
    ZQXRef<ZQXUIPage> top = zqxProtect(lpTopPage); // the page's handlers may drop it
    if (top && top->OnPenEvent(2, x, y, extra)) return 0;
    if (click) CallClick(click.Get());
    return 0;
}

// "onClick" is called when it is a function; any other value is no handler.
int ZQXGenUIEnv::CallClick(ZQXUIItem* item) {
    JSContext* cx = GetJSCX();
    if (!cx) return 0;
    JS::RootedObject obj(cx, item->GetJSObject(0));
    if (!obj) return 0;
    JS::RootedValue f(cx), rval(cx);
    if (!JS_GetProperty(cx, obj, "onClick", &f)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!zqxJSIsHandler(f)) return 0;
    return zqxJSCall(cx, obj, f, JS::HandleValueArray::empty(), &rval);
}

// A press that a handler or the page took keeps its repeats and release
// from what comes after the taker (a pause menu's Enter must not press the
// page's focused item once the game has resumed). Handlers of the first
// sweep hear every key of their application; the page hears a key's
// repeats and release only while it is still the top page the press was
// made on, and a key held across a switch of applications reaches nothing
// of the next (the menu that follows a match must not take the release of
// the game's Enter as a press of its own). Each press forgets what the
// last press of its key left; a release or repeat of a key whose press
// was not seen goes everywhere (the HUD's list boxes and docks send a
// tap as a repeat after the release; the shell drops the keyboard's own
// unpaired ones).
ZQXGenUIEnv::KeyHeld ZQXGenUIEnv::HeldKey(int key, bool released) {
    for (int i = 0; i < iKeysHeldCount; ++i) {
        if (iKeysHeld[i].key != key) continue;
        const KeyHeld held = iKeysHeld[i];
        if (released) iKeysHeld[i] = iKeysHeld[--iKeysHeldCount];
        return held;
    }
    return KeyHeld{key, kKeyEverywhere, TopSerial()};
}

unsigned ZQXGenUIEnv::TopSerial() const {
    if (lpTopPage) return lpTopPage->iTopSerial;
    return lpRootPage ? lpRootPage->iTopSerial : 0;
}

void ZQXGenUIEnv::ForgetPageKeys(ZQXUIPage* page) {
    if (!page || !page->iTopSerial) return;
    iReloadedSerial = page->iTopSerial;
    page->iTopSerial = ++iTopSerials; // its new contents are a page of their own
    TopCame();
    for (int i = 0; i < iKeysHeldCount; ++i)
        if (iKeysHeld[i].topPage == iReloadedSerial && iKeysHeld[i].reach != kKeyHandlersFirst)
            iKeysHeld[i].reach = kKeyNowhere;
}

void ZQXGenUIEnv::HoldKey(int key, KeyReach reach, unsigned topPage) {
    if (topPage && topPage == iReloadedSerial && reach != kKeyHandlersFirst) reach = kKeyNowhere;
    // The oldest press gives way when too many keys are held at once.
    if (iKeysHeldCount == kKeysHeld) {
        for (int i = 1; i < kKeysHeld; ++i)
            iKeysHeld[i - 1] = iKeysHeld[i];
        --iKeysHeldCount;
    }
    iKeysHeld[iKeysHeldCount++] = KeyHeld{key, reach, topPage};
}

void ZQXGenUIEnv::TopCame() {
    iTopSince = uint32_t(ZQXDate::NowTime());
}

void ZQXGenUIEnv::PageLoaded(ZQXUIPage* page) {
    if (page && (page == lpRootPage || page == lpTopPage)) TopCame();
}

int ZQXGenUIEnv::KeyEvent(int phase, int key, int extra) {
    CheckAndBuildQDList();
    const bool press = phase == 0;
    const uint32_t pressedAt = press ? iPressTime : 0;
    if (press) iPressTime = 0;
    const KeyHeld held = HeldKey(key, phase != 2);
    if (!press && held.reach == kKeyNowhere) return 0;
    const unsigned turn = TopSerial();
    // The key went down before the page now on top came (while the last
    // one was still shown, its event read only once this one had loaded),
    // or it is read while that page, or the application's root page, still
    // loads: its handlers and items are not all there yet, and a press
    // made on them would reach the page once it came.
    const bool loading = (lpTopPage && lpTopPage->Loading()) || (lpRootPage && lpRootPage->Loading());
    if (press && (loading || (pressedAt && iTopSince && int32_t(pressedAt - iTopSince) < 0))) {
        HoldKey(key, kKeyNowhere, turn);
        return 0;
    }
    const int floor = lpKeyBlockDiv ? lpKeyBlockDiv->iQDIndex : -1;
    ListLock lock(iEvHandlers, ZQXEvHandlers::LIST_KEY);
    int argv[4] = {phase, key, 0, extra};
    JSContext* cx = GetJSCX();
    if (iEvHandlers.Sweep(cx, ZQXEvHandlers::LIST_KEY, 0, floor, 0, argv, 4)) {
        if (press) HoldKey(key, kKeyHandlersFirst, turn);
        return 0;
    }
    if (!press && held.reach == kKeyHandlersFirst) return 0;
    ZQXRef<ZQXUIPage> top = zqxProtect(lpTopPage); // the page's handlers may drop it
    if (top && (press || held.topPage == top->iTopSerial) && top->OnKeyEvent(phase, key)) {
        if (press) HoldKey(key, kKeyPage, turn);
        return 0;
    }
    if (!press && held.reach == kKeyPage) return 0;
    argv[2] = 1;
    iEvHandlers.Sweep(cx, ZQXEvHandlers::LIST_KEY, 1, floor, 0, argv, 4);
    if (press) HoldKey(key, kKeyEverywhere, turn);
    return 0;
}

int ZQXGenUIEnv::OnKeyDown(int key, int extra) {
    return KeyEvent(0, key, extra);
}

int ZQXGenUIEnv::OnKeyUp(int key, int extra) {
    return KeyEvent(1, key, extra);
}

int ZQXGenUIEnv::OnKeyRepeat(int key, int extra) {
    return KeyEvent(2, key, extra);
}

int ZQXGenUIEnv::OnJoystick(int a, int b, int c) {
    ListLock lock(iEvHandlers, ZQXEvHandlers::LIST_JOYSTICK);
    const int argv[3] = {a, b, c};
    iEvHandlers.Sweep(GetJSCX(), ZQXEvHandlers::LIST_JOYSTICK, 0, INT_MIN, 0, argv, 3);
    return 0;
}

ZQXUIItem* ZQXGenUIEnv::GetOnSelectItem(int x, int y, int) {
    // The topmost item under the point; the set has no order, so every item
    // above the floor is looked at and the cheap checks come first.
    const int floor = PenFloor(0);
    ZQXUIItem* found = nullptr;
    for (int i = 0; i < iClickItems.Num(); ++i) {
        ZQXUIItem* item = iClickItems[i];
        if (item->iQDIndex < floor || (found && !ZQXClickItems::Above(item, found)) || !item->GetVisible())
            continue;
        ZQXPoint p(x, y);
        item->Screen2Local(p);
        ZQXPoint s;
        item->GetSize(s);
        if (p.x < 0 || p.y < 0 || p.x >= s.w || p.y >= s.h || !item->GetUIVisible()) continue;
        found = item;
    }
    return found;
}

int ZQXGenUIEnv::CallTouch(ZQXUIItem* item, int state) {
    if (!item || item->iQDIndex < 0) return 0;
    JSContext* cx = GetJSCX();
    if (!cx) return 0;
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(state);
    return item->CallScript("onTouch", argv);
}

int ZQXGenUIEnv::SetCurHoldItem(ZQXUIItem* item) {
    // The item let go of is given back once its "onTouch" has run.
    if (ZQXRef<ZQXUIItem> old = ZQXRef<ZQXUIItem>::Adopt(std::exchange(lpHoldItem, nullptr)))
        CallTouch(old.Get(), 0);
    if (!item) return 0;
    zqxRefAssign(lpHoldItem, item); // the "onTouch" above may have set it again
    ZQXRef<ZQXUIItem> hold = zqxProtect(item); // its "onTouch" may let go of it
    CallTouch(item, 1);
    return 0;
}
