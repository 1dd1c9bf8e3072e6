/*
 * A HUD icon that acts as a key, a button or a check box and sends its presses to the UI
 * environment. Touches and script calls change a state number, and SetState copies that state's
 * style into the colour, the texture area and a target size, which Paint then applies at once or
 * in steps. iKeyMode 1 is a check box that toggles on each press; modes 0 and 2 track a press in
 * iPressed until it is released, and differ in whether sliding off and back sends key events.
 */
#include "ZQX3DHudKeyItem.h"

#include <cstdlib>

#include "ZQX3DEnv.h"
#include "ZQX3DHudSound.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXUIEnv.h"

ZQX3DHudKeyItem* ZQX3DHudKeyItem::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudKeyItem(layer);
}

ZQX3DHudKeyItem::~ZQX3DHudKeyItem() {
    DropSound();
}

// The sound is dropped before the base class frees its part. The destructor drops it again, so
// DropSound has to cope with a second call.
void ZQX3DHudKeyItem::Free() {
    DropSound();
    ZQX3DHudIconItem::Free();
}

void ZQX3DHudKeyItem::DropSound() {
    zqxHudDropSound(lpEnv, lpAudioStub, this);
}

int ZQX3DHudKeyItem::OnResError(ZQXResStub* stub, unsigned long param) {
    // The null test keeps an error without a stub from matching an item that has no sound. The
    // base is told in either case, as the failing resource may be its own.
    if (stub && stub == lpAudioStub) DropSound();
    return ZQX3DHudIconItem::OnResError(stub, param);
}

void ZQX3DHudKeyItem::PlaySound() {
    zqxHudPlaySound(lpEnv, lpAudioStub, iAudioGroup);
}

// For a check box the flag is the new check value; touches in the other modes send 0. Without a UI
// environment the result is 0.
int ZQX3DHudKeyItem::KeyDown(int key, int flag) {
    return lpEnv && lpEnv->lpUIEnv ? lpEnv->lpUIEnv->OnKeyDown(key, flag) : 0;
}
int ZQX3DHudKeyItem::KeyUp(int key, int flag) {
    return lpEnv && lpEnv->lpUIEnv ? lpEnv->lpUIEnv->OnKeyUp(key, flag) : 0;
}
int ZQX3DHudKeyItem::KeyRepeat(int key, int flag) {
    return lpEnv && lpEnv->lpUIEnv ? lpEnv->lpUIEnv->OnKeyRepeat(key, flag) : 0;
}

// ---- States ----

int ZQX3DHudKeyItem::StyleOf(int state) {
    static const int kStyles[] = {kStyleUp, kStyleDown, kStyleGray, kStyleGrayCheck};
    return state >= 0 && state < 4 ? kStyles[state] : -1;
}

// An unknown state changes nothing. The size goes to iTgtW and iTgtH rather than iW and iH, so
// Paint decides how fast it is reached. State 1 plays the sound on every call, even if the item
// was already in it.
int ZQX3DHudKeyItem::SetState(int state) {
    const int s = StyleOf(state);
    if (s < 0) return 0;
    const ZQX3DHudTexState& style = iStyles[s];
    iTgtW = style.w;
    iTgtH = style.h;
    dwColor = style.color;
    iTexU = style.u;
    iTexV = style.v;
    iTexW = style.tw;
    iTexH = style.th;
    iState = state;
    if (state == 1) PlaySound();
    return 0;
}

int ZQX3DHudKeyItem::SetEnabled(int enabled) {
    if (!enabled) {
        iGray = 1;
        // OnTouchEvent turns gray items away, so a press in progress has to be ended here and not
        // by its release.
        iPressed = 0;
        SetState(2);
    } else {
        iGray = 0;
        SetState(0);
    }
    return 0;
}

int ZQX3DHudKeyItem::SetKey(int key) {
    iKey = key;
    return 0;
}

int ZQX3DHudKeyItem::SetChecked(int c) {
    // Items that are not check boxes ignore the call and keep their state.
    if (iKeyMode != 1) return 0;
    iChecked = c;
    if (!iGray)
        SetState(c ? 1 : 0);
    else
        SetState(c ? 2 : 3);
    return 0;
}

int ZQX3DHudKeyItem::SetStateStyle(JSContext* cx, int state, JS::HandleObject style) {
    const int s = StyleOf(state);
    if (s >= 0 && style) iStyles[s].ApplyFrom(cx, style);
    // Applied again so that a change to the style now showing takes effect at once.
    SetState(iState);
    return 0;
}

int ZQX3DHudKeyItem::SetDisplay(int display) {
    ZQX3DHudIconItem::SetDisplay(display);
    // Tests the value the base class stored, not the argument. A hidden item forgets its press,
    // while a check box keeps its state because that shows whether it is checked.
    if (iDisplay != 1) {
        iPressed = 0;
        if (iKeyMode != 1) SetState(0);
    }
    return 0;
}

// ---- Description ----

namespace {

// The object under name when present and not null.
bool StyleObject(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleObject out) {
    // A failed read is reported and leaves v undefined, so the property then counts as absent.
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) zqxJSReportPending(cx);
    if (!v.isObject()) return false;
    out.set(&v.toObject());
    return true;
}

// Properties inherited through the prototype chain count too.
bool Has(JSContext* cx, JS::HandleObject obj, const char* name) {
    bool found = false;
    if (!JS_HasProperty(cx, obj, name, &found)) zqxJSReportPending(cx);
    return found;
}

} // namespace

int ZQX3DHudKeyItem::ApplyFrom(JS::HandleObject obj) {
    // The base runs first because iW and iH are the default size of the up style below.
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    // The mere presence of "check" decides, not its value: {check: 0, button: 1} gives mode 0 and
    // "button" is not read.
    if (Has(cx, obj, "check")) {
        int check = 0;
        zqxGetInt32Property(cx, obj, ZQXString("check"), check);
        iKeyMode = check ? 1 : 0;
        zqxGetInt32Property(cx, obj, ZQXString("checked"), iChecked);
    } else {
        int button = 0;
        zqxGetInt32Property(cx, obj, ZQXString("button"), button);
        iKeyMode = button ? 2 : 0;
    }
    zqxGetInt32Property(cx, obj, ZQXString("size_ani"), iSizeAni);
    zqxGetInt32Property(cx, obj, ZQXString("gray"), iGray);
    zqxGetInt32Property(cx, obj, ZQXString("key"), iKey);

    JS::RootedObject style(cx);
    ZQX3DHudTexState& up = iStyles[kStyleUp];
    up.w = iW;
    up.h = iH;
    if (StyleObject(cx, obj, "state_up", &style)) up.ApplyFrom(cx, style);
    ZQX3DHudTexState& down = iStyles[kStyleDown];
    // Each style starts as a full copy of another and the description overrides parts of it, so up
    // must be complete before down and gray, and down before the checked gray one.
    down = up;
    if (StyleObject(cx, obj, "state_down", &style)) down.ApplyFrom(cx, style);
    ZQX3DHudTexState& gray = iStyles[kStyleGray];
    gray = up;
    // Without a gray style, the colour keeps its lower 24 bits and gets half the top byte of the
    // up colour: 0xFF804020 becomes 0x7F804020.
    if (StyleObject(cx, obj, "state_gray", &style))
        gray.ApplyFrom(cx, style);
    else
        gray.color = (gray.color & 0x00FFFFFFu) | ((up.color >> 25) << 24);
    ZQX3DHudTexState& grayCheck = iStyles[kStyleGrayCheck];
    grayCheck = down;
    // The default mixes two styles: the lower 24 bits come from gray and the top byte is half of
    // down's. Gray 0x7F808080 with down 0xC0FF0000 gives 0x60808080.
    if (StyleObject(cx, obj, "state_graycheck", &style))
        grayCheck.ApplyFrom(cx, style);
    else
        grayCheck.color = (gray.color & 0x00FFFFFFu) | ((down.color >> 25) << 24);

    zqxGetInt32Property(cx, obj, ZQXString("audio_group"), iAudioGroup);
    ZQXString audio;
    if (zqxGetStringProperty(cx, obj, ZQXString("audio"), audio) == 0) zqxHudLoadSound(lpEnv, lpAudioStub, audio, this);
    iW = up.w;
    iH = up.h;
    dwColor = up.color;
    iPressed = 0;
    static const char* const kConsumed[] = {"audio", "audio_group", "check",     "key",
                                            "gray",  "state_down",  "state_up", "state_gray",
                                            "state_graycheck"};
    // Keys are deleted only after they have been read; any left in place would be merged onto the
    // script object by MakeItem.
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    if (iGray)
        SetState(iChecked ? 2 : 3);
    else
        SetState(iChecked ? 1 : 0);
    // Must follow SetState, which sets the target size. Starting at the target keeps a size
    // animation from running on the first paint.
    iW = iTgtW;
    iH = iTgtH;
    return 0;
}

// ---- Drawing ----

int ZQX3DHudKeyItem::Paint() {
    if (!iSizeAni) {
        iW = iTgtW;
        iH = iTgtH;
    } else {
        // Moves a quarter of the remaining way per paint, rounded down: from 100 towards 120 the
        // first steps give 105, 108 and 111. A remaining growth below 4 adds nothing, while
        // shrinking always moves by at least 1.
        iW += (iTgtW - iW) >> 2;
        iH += (iTgtH - iH) >> 2;
    }
    return ZQX3DHudIconItem::Paint();
}

// ---- Touches ----

int ZQX3DHudKeyItem::OnTouchEvent(int type, int x, int y, int, int pass) {
    // Returning 1 takes the event and ends the father's walk over its children; 0 lets it go on to
    // the next item.
    if (!iDisplay || iGray) return 0;
    ZQXRef<ZQX3DHudKeyItem> hold = zqxProtect(this); // a key handler may remove this item
    ZQXFXVECTOR pos;
    const bool inside = GetPenPos(x, y, pos);
    if (iKeyMode == 1) {
        // Only a press on the box toggles it; a press elsewhere passes on.
        if (type != 0 || pass != 1 || !inside) return 0;
        iLastX = pos.x;
        iLastY = pos.y;
        // The old value is kept because SetChecked overwrites iChecked. An unchecked box therefore
        // becomes checked and sends flag 1.
        const int was = iChecked;
        SetChecked(was ? 0 : 1);
        KeyDown(iKey, was ? 0 : 1);
        return 1;
    }
    // Distance is the sum of both axes, measured from the last stored point: 40 across and 50 down
    // make 90 and pass, 50 and 50 make 100 and don't. Only moves are held to this limit.
    const int step = std::abs(pos.y - iLastY) + std::abs(pos.x - iLastX);
    const bool accepted = step < 100;
    if (!iPressed) {
        if (type != 0 || pass != 1 || !inside) return 0;
        iPressed = 1;
        iLastX = pos.x;
        iLastY = pos.y;
        SetState(1);
        KeyDown(iKey, 0);
        return 1;
    }
    // The press is still tracked but has slid off the item; touching inside again puts it back
    // down.
    if (type == 0 && pass == 0 && iState == 0) {
        if (!inside) return 0;
        iLastX = pos.x;
        iLastY = pos.y;
        SetState(1);
        if (iKeyMode == 0) KeyDown(iKey, 0);
        return 1;
    }
    // Sliding off and back sends KeyUp and KeyDown in mode 0 only. Press, slide off, return and
    // release gives down, up, down, up in mode 0, but just one down and one up in mode 2.
    if (type == 1 && pass == 1) {
        if (!accepted) return 0;
        if (inside && iState == 0) {
            SetState(1);
            if (iKeyMode == 0) KeyDown(iKey, 0);
        } else if (!inside && iState == 1) {
            SetState(0);
            if (iKeyMode == 0) KeyUp(iKey, 0);
        }
        iLastX = pos.x;
        iLastY = pos.y;
        return 1;
    }
    // The finger is gone wherever it left: a release (or an ended touch)
    // far from the last point still ends the press, or the key would stay
    // down for good.
    if (type == 2 && pass == 0) {
        // After sliding off the state is already 0, so no KeyUp is sent on release.
        if (iState == 1) {
            SetState(0);
            KeyUp(iKey, 0);
        }
        iPressed = 0;
        iLastX = pos.x;
        iLastY = pos.y;
        return 1;
    }
    // Falls through to return 0, so the event also reaches the items after this one.
    if (type == 3) {
        if (iState == 1) SetState(0);
        iPressed = 0;
        iLastX = pos.x;
        iLastY = pos.y;
    }
    return 0;
}
