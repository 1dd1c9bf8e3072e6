// The gear engine: configuration, gear changes and the step's rpm and power.
#include "ZQXSGameGearEngine.h"

#include <js/Array.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameKit.h"
#include "ZQXUnknownKeys.h"

ZQXSGameGearEngine::ZQXSGameGearEngine() {
    Reset(nullptr);
}

ZQXSGameGearEngine::~ZQXSGameGearEngine() {
    SetNode(nullptr);
    iJSObj.Reset();
}

int ZQXSGameGearEngine::GetGameValue(int index) {
    if (index == 0) return iRPM;
    if (index == 1) return zqxGameSaturate(int64_t(iCurGear) * kOne);
    return 0;
}

int ZQXSGameGearEngine::GetGameFullValue(int index) {
    if (index == 0) return iMaxRPM;
    // Gears count from 0, so with five gears the full value is that of gear 4.
    if (index == 1) return zqxGameSaturate(int64_t(iGearCount - 1) * kOne);
    return 0;
}

int ZQXSGameGearEngine::Reset(ZQX3DEnv* env) {
    lpEnv = env;
    iDefGear = iGearCount = iCurGear = 0;
    iRPM = iPower = iPowerLevel = 0;
    iAuto = 0;
    iShiftTime = 10;
    iShiftCount = 0;
    iMaxRPM = 80 * kOne;
    iRPMDrop = 3 * kOne;
    for (int i = 0; i < kMaxGears; ++i) {
        iGearMaxRPM[i] = 70 * kOne;
        iGearMinRPM[i] = 20 * kOne;
        iGearAccRPM[i] = kOne;
        iGearPowerFactor[i] = kOne;
    }
    return 0;
}

int ZQXSGameGearEngine::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // Starting from the defaults keeps values of an earlier description from surviving where this
    // one names no key; passing lpEnv back in keeps the environment.
    Reset(lpEnv);
    if (!cx || !desc) return 0;
    int defGear = 0;
    // A negative default gear would index before the gears.
    if (zqxGetInt32Property(cx, desc, ZQXString("defgear"), defGear) == 0 && defGear >= 0) iDefGear = defGear;
    zqxGetInt32Property(cx, desc, ZQXString("auto"), iAuto);
    zqxGetInt32Property(cx, desc, ZQXString("shit_time"), iShiftTime);
    zqxGetFixedProperty(cx, desc, ZQXString("max_rpm"), iMaxRPM);
    zqxGetFixedProperty(cx, desc, ZQXString("rpm_drop"), iRPMDrop);
    ReadGears(cx, desc);
    for (const char* key : {"defgear", "auto", "shit_time", "max_rpm", "rpm_drop", "gears"})
        zqx3DDeleteKey(cx, desc, key);
    // A default gear past the end of the list leaves the engine in gear 0, where Reset put it.
    if (iGearCount != 0 && iDefGear < iGearCount) iCurGear = iDefGear;
    return 0;
}

void ZQXSGameGearEngine::ReadGears(JSContext* cx, JS::HandleObject desc) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "gears", &v)) zqxJSReportPending(cx);
    bool isArray = false;
    if (!v.isObject()) return;
    if (!JS::IsArrayObject(cx, v, &isArray)) zqxJSReportPending(cx);
    if (!isArray) return;
    JS::RootedObject array(cx, &v.toObject()), gear(cx);
    // The gear tables hold ten gears; further elements are not read.
    iGearCount = 0;
    zqxJSEachElement(cx, array, {"gears", uint32_t(kMaxGears)}, [&](uint32_t i, JS::HandleValue e) {
        // An element that is no object still counts as a gear and keeps the defaults Reset gave
        // it, so later gears hold their index.
        iGearCount = int(i) + 1;
        if (!e.isObject()) return true;
        gear = &e.toObject();
        zqxGetFixedProperty(cx, gear, ZQXString("max_rpm"), iGearMaxRPM[i]);
        zqxGetFixedProperty(cx, gear, ZQXString("min_rpm"), iGearMinRPM[i]);
        zqxGetFixedProperty(cx, gear, ZQXString("acc_rpm"), iGearAccRPM[i]);
        zqxGetFixedProperty(cx, gear, ZQXString("rpm2power"), iGearPowerFactor[i]);
        ZQXUnknownKeys::Name(cx, gear, "gear", ZQXUnknownKeys::kGear);
        return true;
    });
}

int ZQXSGameGearEngine::Update() {
    // A gear change blocks the step that ends its countdown too, so a shift
    // time of n holds the rpm back for exactly n steps.
    const bool shifting = iShiftCount > 0;
    if (shifting) --iShiftCount;
    const int g = iCurGear;
    // The rpm rises only below the maximum, outside a shift and with some throttle. Any other step
    // lowers it, so at full throttle it reaches iMaxRPM, drops by iRPMDrop in the next step and
    // then climbs again.
    if (iRPM < iMaxRPM && !shifting && iPowerLevel > 0) {
        // Both factors are 16.16 and the product needs 64 bits: an acceleration of 65536 at a
        // power level of 32768 adds 32768.
        const int64_t rpm = int64_t(iRPM) + ((int64_t(iGearAccRPM[g]) * iPowerLevel) >> 16);
        iRPM = rpm < iMaxRPM ? int(rpm) : iMaxRPM;
        // The shift up starts a countdown during which the rpm falls. With the defaults, ten steps
        // of 3 take an rpm of 71 down to 41, still above the minimum of 20, so the gearbox does
        // not drop straight back.
        if (iAuto && iRPM > iGearMaxRPM[g]) GearUp();
    } else {
        const int64_t rpm = int64_t(iRPM) - iRPMDrop;
        iRPM = rpm > 0 ? zqxGameSaturate(rpm) : 0;
        if (iAuto && iRPM < iGearMinRPM[g]) GearDown();
    }
    // Reads iCurGear again instead of g, because GearUp or GearDown may just have changed it: the
    // power already follows the new gear's factor.
    iPower = zqxGameSaturate((int64_t(iGearPowerFactor[iCurGear]) * iRPM) >> 16);
    return 0;
}

int ZQXSGameGearEngine::ShiftTo(int gear) {
    // A gear outside the list is ignored, but choosing the current gear again still restarts the
    // countdown.
    if (gear >= 0 && gear < iGearCount) {
        iCurGear = gear;
        iShiftCount = iShiftTime;
    }
    return 0;
}

int ZQXSGameGearEngine::GearUp() {
    if (iCurGear < iGearCount - 1) {
        ++iCurGear;
        iShiftCount = iShiftTime;
    }
    return 0;
}

int ZQXSGameGearEngine::GearDown() {
    if (iCurGear >= 1) {
        --iCurGear;
        // Shifting down holds the rpm back half as long as shifting up: 5 steps for a shift time
        // of 10.
        iShiftCount = iShiftTime >> 1;
    }
    return 0;
}

int ZQXSGameGearEngine::SetNode(ZQX3DNode* node) {
    zqxRefAssign(lpNode, node);
    return 0;
}
