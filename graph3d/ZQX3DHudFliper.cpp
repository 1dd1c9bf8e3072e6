/*
 * Turns a pen drag on a key item into key events. OnTouchEvent tracks the press and the last pen
 * position; mode 1 repeats the key on movement, and mode 2 hands over to CheckCross, which treats
 * the item as a four-way pad. CheckCross compares the directions wanted with those held and sends
 * only the differences. Sub-keys are child items that show each direction's state.
 */
#include "ZQX3DHudFliper.h"

#include <cstdlib>

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"

ZQX3DHudFliper* ZQX3DHudFliper::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudFliper(layer);
}

void ZQX3DHudFliper::Free() {
    // Cleared before the base teardown, so no slot is left pointing at a child that has gone.
    for (ZQX3DHudKeyItem*& k : lpSubKeys)
        k = nullptr;
    ZQX3DHudKeyItem::Free();
}

int ZQX3DHudFliper::SetMinDelta(int d) {
    iMinDelta = d;
    return 0;
}

ZQX3DHudKeyItem* ZQX3DHudFliper::GSubKeyItem(int i) {
    return unsigned(i) < 4u ? lpSubKeys[i] : nullptr;
}

int ZQX3DHudFliper::SetSubKeyItem(int i, ZQX3DHudKeyItem* key) {
    // The unsigned cast also rejects negative indices. Only a direct child is accepted, and null
    // is ignored, so it does not clear a slot.
    if (unsigned(i) < 4u && key && key->lpFather == this) lpSubKeys[i] = key;
    return 0;
}

int ZQX3DHudFliper::RemoveChild(ZQX3DHudItem* item) {
    // Scans all the slots, since one key may sit in several, and does so before the child leaves;
    // CheckCross would otherwise use a stale pointer.
    for (ZQX3DHudKeyItem*& k : lpSubKeys)
        if (item && k == item) k = nullptr;
    return ZQX3DHudKeyItem::RemoveChild(item);
}

int ZQX3DHudFliper::CheckJSCallback(int a, int b, int c, int d, int e, int f, int g) {
    JSContext* cx = JSCX();
    JSObject* self = iJSObj.Get();
    if (!cx || !self) return 0;
    JS::RootedObject obj(cx, self);
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, obj, "onFlip", &fn)) zqxJSReportPending(cx);
    // A script without an onFlip function is no error; the call is simply skipped.
    if (!fn.isObject() || !JS_ObjectIsFunction(&fn.toObject())) return 0;
    JS::RootedValueArray<7> argv(cx);
    const int values[7] = {a, b, c, d, e, f, g};
    for (int i = 0; i < 7; ++i)
        argv[i].setInt32(values[i]);
    JS::RootedValue rval(cx);
    zqxJSCall(cx, obj, fn, argv, &rval);
    return 0;
}

int ZQX3DHudFliper::CheckCross() {
    // Sizes are 16.16, so >> 17 gives half in whole units: a width of 64.0 (4194304) gives 32.
    const int dx = iLastX - (iW >> 17), dy = iLastY - (iH >> 17);
    int want[4] = {0, 0, 0, 0};
    if (iPressed && std::abs(dx) + std::abs(dy) > iBlankSize) {
        int a = ZQXMath::QATan2(dx * 65536, dy * 65536);
        if (a < 0) a += 512;
        // Angles run 0 to 511, with 0 towards +x and 128 towards +y. Each direction has a narrow
        // sector of 60 either side, widened to 85 once the offset along its axis exceeds b, which
        // lets diagonals hold two keys. With a blank size of 10, b is 15: an offset of (20, 20),
        // angle about 64, wants slots 3 and 1, while (12, 12) wants none.
        const int b = iBlankSize + (iBlankSize >> 1);
        want[3] = a <= 60 || a >= 452 || ((a <= 85 || a >= 427) && dx > b);
        want[2] = (a >= 196 && a <= 316) || (a >= 171 && a <= 341 && dx < -b);
        want[0] = (a >= 324 && a <= 444) || (a >= 299 && a <= 469 && dy < -b);
        want[1] = (a >= 68 && a <= 188) || (a >= 43 && a <= 213 && dy > b);
    }
    ZQXRef<ZQX3DHudFliper> hold = zqxProtect(this); // a key handler may remove this item
    for (int i = 0; i < 4; ++i) {
        if (want[i] == iCross[i]) continue;
        // Stored before the handlers run, so a nested CheckCross, such as from a handler hiding
        // the item, does not send the same change again.
        iCross[i] = want[i];
        if (lpSubKeys[i]) lpSubKeys[i]->SetState(want[i] ? 1 : 0);
        if (want[i])
            KeyDown(iCrossCodes[i], 0);
        else
            KeyUp(iCrossCodes[i], 0);
    }
    return 0;
}

int ZQX3DHudFliper::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudKeyItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    // Reset when the description lacks the key, whereas the blank size, mode and codes keep their
    // earlier values.
    iMinDelta = 0;
    zqxGetInt32Property(cx, obj, ZQXString("min_delta"), iMinDelta);
    zqxGetInt32Property(cx, obj, ZQXString("blank_size"), iBlankSize);
    ZQXString mode;
    if (zqxGetStringProperty(cx, obj, ZQXString("fliper_mode"), mode) == 0) {
        mode = mode.ToLowerCase();
        const unsigned short first = mode.Len() ? *mode(0) : 0;
        // Only the first letter counts, in either case: "Cross" gives 2, and an empty string gives
        // 0.
        iFliperMode = first == 'c' ? 2 : first == 'f' ? 1 : 0;
    }
    JS::RootedValue codes(cx);
    if (!JS_GetProperty(cx, obj, "crosskey_codes", &codes)) zqxJSReportPending(cx);
    if (codes.isObject()) {
        // A missing element leaves its code.
        JS::RootedObject arr(cx, &codes.toObject());
        for (int i = 0; i < 4; ++i) {
            JS::RootedValue v(cx);
            if (!JS_GetElement(cx, arr, uint32_t(i), &v)) zqxJSReportPending(cx);
            if (!v.isUndefined() && zqxJSToInt32(cx, v, iCrossCodes[i]) != 0) zqxJSReportPending(cx);
        }
    }
    static const char* const kConsumed[] = {"crosskey_codes", "fliper_mode", "blank_size", "min_delta"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudFliper::SetDisplay(int display) {
    // With the press cleared, CheckCross wants no direction and so releases any still held.
    iPressed = 0;
    if (iFliperMode == 2) CheckCross();
    return ZQX3DHudItem::SetDisplay(display);
}

int ZQX3DHudFliper::FadeOut(int frames, int mode) {
    iPressed = 0;
    CheckCross();
    return ZQX3DHudItem::FadeOut(frames, mode);
}

int ZQX3DHudFliper::OnTouchEvent(int type, int x, int y, int, int pass) {
    if (!iDisplay) return 0;
    ZQXRef<ZQX3DHudFliper> hold = zqxProtect(this); // a key handler may remove this item
    if (iGray) return 0;
    ZQXFXVECTOR pos;
    const bool inside = GetPenPos(x, y, pos);
    const int step = std::abs(pos.y - iLastY) + std::abs(pos.x - iLastX);
    const bool accepted = step <= 100;
    if (!iPressed) {
        if (type != 0 || pass != 1 || !inside) return 0;
        iPressed = 1;
        iLastX = pos.x;
        iLastY = pos.y;
        SetState(1);
        if (iFliperMode == 2)
            CheckCross();
        else if (iKey)
            KeyDown(iKey, 0);
        return 1;
    }
    if (type == 0 && pass == 0 && iState == 0 && inside) {
        iLastX = pos.x;
        iLastY = pos.y;
        SetState(1);
        KeyDown(iKey, 0);
        return 1;
    }
    if (!accepted) return 0;
    if (type == 1 && pass == 1) {
        // step was computed from the old position above, so moving it here does not affect the
        // comparison below.
        iLastX = pos.x;
        iLastY = pos.y;
        if (iFliperMode == 1 && step > iMinDelta) KeyRepeat(iKey, 0);
        if (iFliperMode == 2) CheckCross();
        return 0;
    }
    if (type == 2 && pass == 0) {
        if (iState == 1) {
            SetState(0);
            if (iKey) KeyUp(iKey, 0);
        }
        // Must be cleared before CheckCross, which then lets go of every held direction.
        iPressed = 0;
        iLastX = pos.x;
        iLastY = pos.y;
        if (iFliperMode == 1 && step > iMinDelta) KeyRepeat(iKey, 0);
        if (iFliperMode == 2) CheckCross();
    }
    return 0;
}
