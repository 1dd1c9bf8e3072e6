// Ammunition stores: configuration, count changes with marks, charging.
#include "ZQXSGameAmmo.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnit.h"
#include "ZQXWarMac.h"

ZQXSGameAmmo::ZQXSGameAmmo(ZQXWarMac* mac) : lpWarMac(mac) {}

ZQXSGameAmmo::~ZQXSGameAmmo() {
    // A script still holding the store's object reaches nothing; the value
    // source's destructor unbinds the HUD items.
    iJSObj.Reset();
}

// iMaxNum counts whole rounds while iNum is 16.16, so a maximum of 30 is 1966080. From 32768
// rounds up the product no longer fits an int and is saturated.
int ZQXSGameAmmo::FullNum() const {
    // A negative maximum would put the clamp below 0.
    return iMaxNum > 0 ? zqxGameSaturate(int64_t(iMaxNum) * kOne) : 0;
}

ZQX3DEnv* ZQXSGameAmmo::Env() const {
    ZQXSGameUnit* unit = lpWarMac ? lpWarMac->GetWarMacOwnerUnit() : nullptr;
    return unit ? unit->lp3DEnv : nullptr;
}

JSContext* ZQXSGameAmmo::GetJSCX() const {
    return zqx3DJSCX(Env());
}

int ZQXSGameAmmo::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    zqxGetStringProperty(cx, desc, ZQXString("name"), sName);
    // A readable "full_num" also fills the store; "cur_num", read after it, overrides that count.
    // Both write iNum directly, so configuring fires no mark.
    if (zqxGetInt32Property(cx, desc, ZQXString("full_num"), iMaxNum) == 0)
        zqxGetFixedProperty(cx, desc, ZQXString("full_num"), iNum);
    zqxGetFixedProperty(cx, desc, ZQXString("cur_num"), iNum);
    zqxGetInt32Property(cx, desc, ZQXString("charge"), iCharging);
    zqxGetFixedProperty(cx, desc, ZQXString("charge_speed"), iChargeSpeed);
    for (const char* key : {"full_num", "cur_num", "charge", "charge_speed"})
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

int ZQXSGameAmmo::SetAmmo(int n) {
    const int full = FullNum();
    const int old = iNum;
    const int now = n <= 0 ? 0 : n > full ? full : n;
    if (now == old) return 0;
    // Stored before the marks fire, so a handler reads the new count.
    iNum = now;
    const int up = now > old ? 1 : 0;
    for (int i = 0; i < kMarks; ++i) {
        if (!iMarks[i].enabled) continue;
        const int m = iMarks[i].value;
        // A mark separates "at most m" from "above m". With a mark at 5.0, going from 6.0 to 5.0
        // or from 5.0 to 6.0 fires it, but 4.0 to 5.0 does not.
        if ((old > m && m >= now) || (old <= m && m < now)) MarkCallback(i, up);
    }
    return 0;
}

int ZQXSGameAmmo::UseAmmo(int n) {
    // A negative amount takes nothing (it would fill the store).
    const int taken = n <= 0 ? 0 : n < iNum ? n : iNum;
    if (taken > 0) SetAmmo(iNum - taken);
    // May be less than asked: wanting 5.0 with 3.0 left takes and returns 3.0.
    return taken;
}

int ZQXSGameAmmo::Reload(int n) {
    return SetAmmo(zqxGameSaturate(int64_t(iNum) + n));
}

int ZQXSGameAmmo::ReloadTo(int n) {
    // Only ever raises the count; a fuller store is left alone.
    return iNum > n ? 0 : SetAmmo(n);
}

int ZQXSGameAmmo::SetMark(int index, int value) {
    if (!zqxGameInRange(index, kMarks)) return 0;
    iMarks[index].value = value;
    iMarks[index].enabled = 1;
    return 0;
}

int ZQXSGameAmmo::RemoveMark(int index) {
    if (zqxGameInRange(index, kMarks)) iMarks[index].enabled = 0;
    return 0;
}

int ZQXSGameAmmo::Update() {
    if (!iCharging) return 0;
    // A positive speed charges up to the maximum, a negative one drains to 0. SetAmmo clamps the
    // last step and fires any marks passed.
    if (iNum < FullNum() && iChargeSpeed > 0)
        SetAmmo(zqxGameSaturate(int64_t(iNum) + iChargeSpeed));
    else if (iNum > 0 && iChargeSpeed < 0)
        SetAmmo(zqxGameSaturate(int64_t(iNum) + iChargeSpeed));
    return 0;
}

int ZQXSGameAmmo::MarkCallback(int index, int up) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return 0;
    JS::RootedObject obj(cx, raw);
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(index);
    argv[1].setInt32(up);
    zqx3DCallHandler(cx, obj, "onMark", argv);
    return 0;
}
