#pragma once
#include <jsapi.h>

#include "ZQX3DMath.h"
#include "ZQXGameValueSource.h"
#include "ZQXJSBinding.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQXJSDynaPSandFS;
class ZQXSGameUnit;

// The engine and gearbox of a driven unit: an engine speed (rpm) that rises
// with the throttle (the power level) at the current gear's rate, falls by
// a fixed drop when the throttle is off, at the top speed or while a gear
// change runs, up to ten gears shifted by command or automatically at each
// gear's thresholds, and a power output of rpm times the gear's factor. A
// gear change blocks acceleration for exactly its shift time in steps (a
// gear-down for half of it). HUD items show the rpm (value 0) and the gear
// (value 1). Embedded in its unit; engine thread only. Script class
// "ZQXGearEngine".
class ZQXSGameGearEngine : public ZQXGameValueSource {
public:
    static constexpr int kOne = 65536;
    static constexpr int kMaxGears = 10;

    ZQX3DEnv* lpEnv = nullptr; // gives the script context
    int iDefGear = 0;
    int iGearCount = 0;
    int iCurGear = 0;
    int iRPM = 0;        // 16.16
    int iPower = 0;      // 16.16
    int iPowerLevel = 0; // 16.16
    int iAuto = 0;
    int iShiftTime = 10;
    int iShiftCount = 0;
    int iMaxRPM = 80 * kOne;
    int iGearMaxRPM[kMaxGears];
    int iGearMinRPM[kMaxGears];
    int iGearAccRPM[kMaxGears];
    int iGearPowerFactor[kMaxGears];
    int iRPMDrop = 3 * kOne;
    ZQX3DNode* lpNode = nullptr; // counted
    ZQXFXVECTOR iDit = {kOne, 0, 0};
    ZQXJSRoot iJSObj; // rooted while set
    ZQXSGameUnit* lpOwner = nullptr; // the unit it is embedded in; not held

    ZQXSGameGearEngine();
    // Releases the node; the script object loses its native and its root;
    // the value source's destructor unbinds the HUD items.
    ~ZQXSGameGearEngine() override;

    // ---- Game values: 0 rpm / max rpm, 1 gear / last gear (16.16) ----
    int GetGameValue(int index) override;
    int GetGameFullValue(int index) override;

    // Reset with the current environment, then the keys "defgear", "auto",
    // "shit_time", "max_rpm", "rpm_drop" and "gears" of desc (each
    // deleted). At most ten gears are read; a negative default gear is
    // ignored. 0.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Stores env and restores every field but node, direction and script
    // object to its first value (no gears). 0.
    virtual int Reset(ZQX3DEnv* env);
    // One step: accelerate or coast, shift automatically, new power. 0.
    virtual int Update();
    virtual int SetPowerLevel(int level) { return iPowerLevel = level, 0; }
    virtual int GetPowerLevel() { return iPowerLevel; }
    // Gear changes outside the gears change nothing; each returns 0.
    virtual int ShiftTo(int gear);
    virtual int GearUp();
    virtual int GearDown();
    virtual int GetCurPower() { return iPower; }
    virtual int GetCurGear() { return iCurGear; }
    virtual int GetCurRPM() { return iRPM; }
    virtual ZQX3DNode* GetNode() { return lpNode; }
    // Holds node (may be null) and releases the old one. 0.
    virtual int SetNode(ZQX3DNode* node);
    virtual int GetDit(ZQXFXVECTOR& v) { return v = iDit, 0; }
    virtual int SetDit(const ZQXFXVECTOR& v) { return iDit = v, 0; }

    // The script object; made and rooted when create is non-zero and the
    // environment gives a context.
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // ---- Script class "ZQXGearEngine" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    void ReadGears(JSContext* cx, JS::HandleObject desc);
};
