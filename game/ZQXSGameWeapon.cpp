// Weapons: configuration, the step's countdowns, shot bookkeeping, clip
// reloads and the three firing modes.
#include "ZQXSGameWeapon.h"

#include <climits>
#include <cstdlib>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXDebug.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnit.h"
#include "ZQXScriptPlace.h"
#include "ZQXWarMac.h"

namespace {

int Whole(int steps) {
    const int64_t v = int64_t(steps) * ZQXSGameWeapon::kOne;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

} // namespace

ZQXSGameWeapon::ZQXSGameWeapon(ZQXS3DGame* env, ZQXWarMac* mac)
    : lpEnv(env), lpBullets(env ? env->GetBullets() : nullptr), lpWarMac(mac) {}

ZQXSGameWeapon::~ZQXSGameWeapon() {
    iJSObj.Reset();
    SetMuzzle(nullptr);
}

JSContext* ZQXSGameWeapon::GetJSCX() const {
    return zqx3DJSCX(lpEnv ? lpEnv->lp3DEnv : nullptr);
}

ZQXSGameBulletSys* ZQXSGameWeapon::Bullets() {
    // A world gives its bullet system when its description has bullets; a
    // weapon made before that finds it later.
    if (!lpBullets && lpEnv) lpBullets = lpEnv->GetBullets();
    return lpBullets;
}

ZQXSGameAmmo* ZQXSGameWeapon::GetAmmo() {
    // Looked up each time: the store list belongs to the unit.
    return lpWarMac && sAmmoName.Len() ? lpWarMac->GetWarMacAmmo(sAmmoName) : nullptr;
}

void ZQXSGameWeapon::SetMuzzle(ZQX3DNode* node) {
    // Held: the owner may replace its model while the weapon keeps firing.
    zqxRefAssign(lpMuzzle, node);
}

// ---- Game values ----

int ZQXSGameWeapon::GetGameValue(int index) {
    switch (index) {
        case 0: return Whole(iRounds);
        case 1: return Whole(iPauseCount);
        case 2: return Whole(iReloadCount);
        default: return 0;
    }
}

int ZQXSGameWeapon::GetGameFullValue(int index) {
    switch (index) {
        case 0: return Whole(iClipNum);
        case 1: return Whole(iBurstLag);
        case 2: return Whole(iClipTime);
        default: return 0;
    }
}

// ---- Description ----

int ZQXSGameWeapon::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    zqxGetStringProperty(cx, desc, ZQXString("name"), sName);
    zqxGetStringProperty(cx, desc, ZQXString("ammo"), sAmmoName);
    if (zqxGetInt32Property(cx, desc, ZQXString("node"), iMuzzleID) == 0)
        sMuzzlePlace = ZQXScriptPlace::Suffix("node");
    zqxGetInt32Property(cx, desc, ZQXString("tag"), iTag);
    int target = 0;
    if (zqxGetInt32Property(cx, desc, ZQXString("target"), target) == 0) iTraceTarget = iAimTarget = target;
    zqxGetInt32Property(cx, desc, ZQXString("target_trace"), iTraceTarget);
    zqxGetInt32Property(cx, desc, ZQXString("target_aim"), iAimTarget);
    zqxGetFixedProperty(cx, desc, ZQXString("range"), iRange);
    zqxGetFixedProperty(cx, desc, ZQXString("range_max"), iRange);
    zqxGetFixedProperty(cx, desc, ZQXString("range_min"), iRangeMin);
    zqxGetFixedProperty(cx, desc, ZQXString("angle_cos"), iAngleCos);
    zqxGetInt32Property(cx, desc, ZQXString("full_auto"), iFullAuto);
    zqxGetInt32Property(cx, desc, ZQXString("burst_num"), iBurstNum);
    zqxGetInt32Property(cx, desc, ZQXString("burst_time"), iShotTime);
    zqxGetInt32Property(cx, desc, ZQXString("burst_lag"), iBurstLag);
    zqxGetInt32Property(cx, desc, ZQXString("ammo_per_shoot"), iAmmoPerShot);
    zqxGetInt32Property(cx, desc, ZQXString("clip_num"), iClipNum);
    zqxGetInt32Property(cx, desc, ZQXString("clip_time"), iClipTime);
    zqxGetInt32Property(cx, desc, ZQXString("callbacks"), iCallbacks);
    zqxGetInt32Property(cx, desc, ZQXString("auto_clip"), iAutoClip);
    JS::RootedValue bullet(cx);
    if (!JS_GetProperty(cx, desc, "bullet", &bullet)) zqxJSReportPending(cx);
    if (bullet.isString()) {
        ZQXString type;
        zqxJSVAL2String(cx, bullet, type);
        ZQXSGameBulletSys* bullets = Bullets();
        iBulletType = bullets ? bullets->GetType(type) : -1;
        // Its shots would raise their events while nothing flies.
        if (iBulletType < 0)
            ZQX_DPF(1,
                    "Weapon \"%S\": bullet \"%S\" names no bullet type of the world, so its shots fire "
                    "nothing%s",
                    sName, type, ZQXScriptPlace::Suffix("bullet").c_str());
    } else if (bullet.isNumber()) {
        zqxJSToInt32(cx, bullet, iBulletType);
    }
    return 0;
}

// ---- Fire switch and step ----

int ZQXSGameWeapon::FireOn(int tag) {
    iFireOn = 1;
    iFireTag = tag;
    return 0;
}

int ZQXSGameWeapon::FireOff() {
    iFireOn = 0;
    return 0;
}

int ZQXSGameWeapon::IsCanFire() {
    return iShotCount < 1 && iReloadCount < 1 && iPauseCount <= 0 ? 1 : 0;
}

int ZQXSGameWeapon::Update() {
    // A countdown that reaches 0 in this step still blocks the shot.
    int ready = 1;
    if (iShotCount >= 1) {
        --iShotCount;
        ready = 0;
    }
    if (iPauseCount > 0) {
        --iPauseCount;
        ready = 0;
    }
    if (iReloadCount >= 1) {
        --iReloadCount;
        return 0;
    }
    if (iFireOn && ready) Shoot();
    return 0;
}

// ---- Shots ----

int ZQXSGameWeapon::ConfigOneShoot() {
    ZQXSGameAmmo* store = GetAmmo();
    // A clip fed by a store is filled only by reloads: an empty one fires
    // nothing and reloads.
    if (store && iClipNum > 0 && iRounds <= 0) {
        ReloadClip();
        return 1;
    }
    // Only a positive count is read; a burst count of INT_MIN must not wrap.
    if (iShotsLeft > 0) --iShotsLeft;
    iBurstEnded = 0;
    if (iClipNum > 0) {
        if (--iRounds <= 0) {
            // The shot still goes out; the countdowns are the reload's.
            ReloadClip();
            return 0;
        }
    } else if (store) {
        if (store->GetNum() < iAmmoPerShot) return 1;
        store->UseAmmo(iAmmoPerShot);
    }
    if (iShotsLeft > 0) {
        iShotCount = iShotTime;
    } else {
        iShotCount = iBurstLag;
        if (!iFullAuto) iFireOn = 0;
        iShotsLeft = iBurstNum;
        iBurstEnded = 1;
    }
    return 0;
}

int ZQXSGameWeapon::ReloadClip() {
    iShotCount = 0;
    iPauseCount = 0;
    iReloadCount = iClipTime;
    iShotsLeft = 0;
    ZQXSGameAmmo* store = iClipNum > 0 ? GetAmmo() : nullptr;
    if (!store) {
        iRounds = iClipNum;
        return 0;
    }
    // The rounds left go back to the store; whole rounds come out.
    if (iRounds > 0) store->Reload(Whole(iRounds));
    const int have = store->GetIntNum();
    const int n = have < 0 ? 0 : have < iClipNum ? have : iClipNum;
    iRounds = n ? store->UseAmmo(n * kOne) >> 16 : 0;
    if (iRounds > 0)
        Report(FLAG_RELOAD, EVENT_RELOAD);
    else
        Report(FLAG_NOAMMO, EVENT_NOAMMO);
    return 0;
}

int ZQXSGameWeapon::TraceCheck(ZQXSGameUnit* owner, ZQXSGameUnit* target) {
    if (!target) return EVENT_NOTARGET;
    if (iRange == 0) return 0;
    ZQXFXVECTOR to = {0, 0, 0}, from = {0, 0, 0};
    target->GetPos(to);
    if (owner) owner->GetPos(from);
    const int64_t d[3] = {int64_t(to.x) - from.x, int64_t(to.y) - from.y, int64_t(to.z) - from.z};
    if (std::llabs(d[0]) + std::llabs(d[1]) + std::llabs(d[2]) > iRange) return EVENT_TOOFAR;
    // Within the range each part fits 32 bits; the squares go through 64.
    const int64_t dist = zqxGameSqrt64(((d[0] * d[0]) >> 16) + ((d[1] * d[1]) >> 16) + ((d[2] * d[2]) >> 16));
    if (dist > iRange) return EVENT_TOOFAR;
    if (dist < iRangeMin) return EVENT_TOONEAR;
    if (!iAngleCos) return 0;
    // No direction at distance 0, no facing without a model: no angle.
    ZQX3DNode* node = owner ? owner->GetNode() : nullptr;
    if (!node || dist == 0) return EVENT_NOANGLE;
    ZQXFXVECTOR x = {0, 0, 0};
    node->GetWorldXAxis(x);
    int64_t dot = 0;
    const int axis[3] = {x.x, x.y, x.z};
    for (int i = 0; i < 3; ++i)
        dot += (((d[i] << 16) / dist) * axis[i]) >> 16;
    return dot < iAngleCos ? EVENT_NOANGLE : 0;
}

int ZQXSGameWeapon::Report(int flag, int event) {
    return iCallbacks & flag ? JSCallback(event) : 0;
}

int ZQXSGameWeapon::Shoot() {
    ZQXSGameUnit* owner = lpWarMac ? lpWarMac->GetWarMacOwnerUnit() : nullptr;
    // Callbacks may drop the owner's (and so the weapon's) last reference.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(owner);
    if (iTraceTarget) {
        ZQXSGameUnit* target = lpWarMac ? lpWarMac->GetWarMacTarget() : nullptr;
        if (const int refusal = TraceCheck(owner, target)) {
            // Nothing spent: the weapon tries again next step.
            Report(FLAG_CANTFIRE, refusal);
            return 0;
        }
        // The shot's handlers may drop the target.
        ZQXRef<ZQXSGameUnit> holdTarget = zqxProtect<ZQXSGameUnit>(target);
        if (ConfigOneShoot()) return 0;
        Report(FLAG_SHOOT, EVENT_SHOOT);
        if (ZQXSGameBulletSys* bullets = Bullets())
            bullets->FireTracedByNode(lpMuzzle, iBulletType, iFireTag, owner, target);
    } else {
        ZQXSGameUnit* target = iAimTarget && lpWarMac ? lpWarMac->GetWarMacTarget() : nullptr;
        // The shot's handlers may drop the target.
        ZQXRef<ZQXSGameUnit> holdTarget = zqxProtect<ZQXSGameUnit>(target);
        if (ConfigOneShoot()) return 0;
        // An answer other than 0 keeps the bullet; the round is spent.
        if (Report(FLAG_SHOOT, EVENT_SHOOT)) return 0;
        if (ZQXSGameBulletSys* bullets = Bullets()) {
            if (target)
                bullets->FireAtByNode(lpMuzzle, iBulletType, 0, owner, target, kOne);
            else
                bullets->FireByUnit(owner, lpMuzzle, iBulletType, 0, owner);
        }
    }
    if (iBurstEnded) Report(FLAG_LASTBURST, EVENT_LASTBURST);
    return 0;
}

int ZQXSGameWeapon::OnNodeLoaded(ZQX3DNode* node) {
    if (!node) {
        SetMuzzle(nullptr);
        return 0;
    }
    if (iMuzzleID == 0) return 0;
    SetMuzzle(node->FindNode(iMuzzleID));
    if (!lpMuzzle && !iMuzzleTold) {
        // Its shots would raise their events while nothing flies.
        iMuzzleTold = 1;
        ZQX_DPF(1, "Weapon \"%S\": the model has no node %d, so its shots fire nothing%s", sName, iMuzzleID,
                sMuzzlePlace.c_str());
    }
    return 0;
}

// ---- Script object ----

int ZQXSGameWeapon::JSCallback(int event) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return 0;
    JS::RootedObject obj(cx, raw);
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, obj, "onEvent", &fn)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return 0;
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(event);
    argv[1].setInt32(iTag);
    JS::RootedValue rval(cx);
    if (zqxJSCall(cx, obj, fn, argv, &rval) != 0) return 0;
    if (rval.isInt32()) return rval.toInt32();
    // A whole number within 32 bits counts as an integer answer.
    const double d = rval.isDouble() ? rval.toDouble() : 0.5;
    return d >= INT_MIN && d <= INT_MAX && double(int(d)) == d ? int(d) : 0;
}
