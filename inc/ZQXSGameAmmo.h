#pragma once
#include <jsapi.h>

#include "ZQXGameValueSource.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQXJSDynaPSandFS;
class ZQXWarMac;

// An ammunition store of an armed unit: a 16.16 count between 0 and a
// whole-round maximum, filled or drained every step at a charge speed,
// with ten marks whose crossing is reported to scripts ("onMark"(index,
// up)). A HUD item bound to it shows the count against the maximum, for
// every value index; the store unbinds its items when it is deleted. Owned
// and deleted by its unit; it reaches the script context through the
// unit. Engine thread only. Script class "ZQXAmmo".
class ZQXSGameAmmo : public ZQXGameValueSource {
public:
    static constexpr int kOne = 65536;
    static constexpr int kMarks = 10;

    struct Mark {
        int value = 0; // 16.16
        int enabled = 0;
    };

    ZQXString sName;        // "name"
    int iMaxNum = 0;        // "full_num", whole rounds
    int iCharging = 1;      // "charge"
    int iNum = 0;           // 16.16
    int iChargeSpeed = 0;   // "charge_speed", 16.16 per step
    ZQXWarMac* lpWarMac;    // not owned
    Mark iMarks[kMarks];
    ZQXJSRoot iJSObj;       // rooted while it exists

    explicit ZQXSGameAmmo(ZQXWarMac* mac);
    // The script object loses its native and its root; bound HUD items are
    // unbound.
    ~ZQXSGameAmmo() override;

    // ---- Game value: the count against the full count, for every index ----
    int GetGameValue(int) override { return iNum; }
    int GetGameFullValue(int) override { return FullNum(); }

    // "onMark"(index, up) when the script object has it. 0.
    virtual int MarkCallback(int index, int up);
    // "name", "full_num" (the maximum; the count becomes full), "cur_num",
    // "charge", "charge_speed"; the count is stored as given. Deletes all
    // but "name". 0.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // The count clamped to 0 .. full; each enabled mark the change crosses
    // is reported, in mark order. 0.
    virtual int SetAmmo(int n);
    // Takes up to n (nothing for n <= 0); what was taken (16.16).
    virtual int UseAmmo(int n);
    virtual int GetNum() { return iNum; }
    virtual int GetIntNum() { return iNum >> 16; }
    // SetAmmo(count + n). 0.
    virtual int Reload(int n);
    // SetAmmo(n) unless the count is above n. 0.
    virtual int ReloadTo(int n);
    virtual int IsCharging() { return iCharging; }
    virtual int SetCharging(int f) { return iCharging = f, 0; }
    virtual int GetChargeSpeed() { return iChargeSpeed; }
    virtual int SetChargeSpeed(int s) { return iChargeSpeed = s, 0; }
    // Marks 0 .. 9; other indices do nothing. 0.
    virtual int SetMark(int index, int value);
    virtual int RemoveMark(int index);
    // One step: while charging, the charge speed fills a store below full
    // or drains one above 0. 0.
    virtual int Update();
    // The script object; made and rooted when create is non-zero.
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // maximum x 1.0 (0 for a negative maximum, saturated when too large).
    int FullNum() const;
    JSContext* GetJSCX() const;

    // ---- Script class "ZQXAmmo" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    // The owner's render environment (its UI environment gives the script
    // context).
    ZQX3DEnv* Env() const;
};
