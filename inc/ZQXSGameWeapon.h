#pragma once
#include <jsapi.h>

#include <string>

#include "ZQXGameValueSource.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQX3DNode;
class ZQXJSDynaPSandFS;
class ZQXS3DGame;
class ZQXSGameAmmo;
class ZQXSGameBulletSys;
class ZQXSGameUnit;
class ZQXWarMac;

// A weapon of an armed unit. Stepped once per simulation step, it counts
// down between shots, after a burst and through a clip reload, and fires
// a bullet of its type from its muzzle node through the world's bullet
// system whenever fire is on and every countdown has run out: aimed at
// the unit's target, plainly along the muzzle, or traced to the target
// after range and angle checks. Events reach the script object's
// "onEvent"(event, tag) as the callback flags let them through.
//
// A weapon may name one of its unit's ammunition stores ("ammo"): a weapon
// without a clip then takes "ammo_per_shoot" from it per shot, and a clip
// weapon refills its clip from it (the rounds left go back first); an
// empty clip then refuses the shot and reloads. Without a store, clips
// refill and shots go out without limit.
//
// HUD values: 0 rounds (of the clip size), 1 pause countdown (of the burst
// pause), 2 reload countdown (of the reload time), in whole steps x 1.0.
// Owned and deleted by its unit (not reference-counted); it holds one
// reference on its muzzle node. Engine thread only. Script class
// "ZQXWeapon".
class ZQXSGameWeapon : public ZQXGameValueSource {
public:
    static constexpr int kOne = 65536;

    enum {
        FLAG_LASTBURST = 1,
        FLAG_SHOOT = 2,
        FLAG_NOAMMO = 4,
        FLAG_RELOAD = 8,
        FLAG_CANTFIRE = 16,
    };
    enum {
        EVENT_LASTBURST = 1,
        EVENT_SHOOT = 2,
        EVENT_NOAMMO = 3,
        EVENT_RELOAD = 4,
        EVENT_NOTARGET = 5,
        EVENT_TOOFAR = 6,
        EVENT_TOONEAR = 7,
        EVENT_NOANGLE = 8,
        EVENT_FIREOFF = 9,
    };

    ZQXS3DGame* lpEnv;                 // not held
    ZQXSGameBulletSys* lpBullets;      // the world's; null without one
    ZQXWarMac* lpWarMac;               // not owned
    ZQX3DNode* lpMuzzle = nullptr;     // one reference
    ZQXJSRoot iJSObj;                  // rooted while it exists
    ZQXString sName;                   // "name"
    ZQXString sAmmoName;               // "ammo": the store that feeds the weapon
    int iTraceTarget = 0;
    int iAimTarget = 0;
    int iRangeMin = 0;                 // 16.16
    int iRange = 0;                    // 16.16; 0: no range or angle check
    int iAngleCos = 0;                 // 16.16; 0: no angle check
    int iAmmoPerShot = kOne;           // 16.16
    int iBulletType = -1;
    int iMuzzleID = 0;
    std::string sMuzzlePlace;          // where "node" was given, for its line
    int iMuzzleTold = 0;               // a node the model lacks was logged
    int iCallbacks = 0;                // FLAG_ bits
    int iFireTag = 0;
    int iTag = 0;
    int iFireOn = 0;
    int iFullAuto = 1;
    int iBurstNum = 0;
    int iShotTime = 0;                 // steps between shots of a burst
    int iBurstLag = 0;                 // steps after a burst
    int iClipNum = 0;                  // 0: no clip
    int iClipTime = 0;                 // steps of a reload
    int iShotCount = 0;
    int iPauseCount = 0;
    int iReloadCount = 0;
    int iShotsLeft = 0;
    int iRounds = 0;
    int iBurstEnded = 0;
    int iAutoClip = 1;                 // "auto_clip": kept, no effect

    ZQXSGameWeapon(ZQXS3DGame* env, ZQXWarMac* mac);
    // The script object loses its native and its root; the muzzle node is
    // let go; bound HUD items are unbound.
    ~ZQXSGameWeapon() override;

    // ---- Game values ----
    int GetGameValue(int index) override;
    int GetGameFullValue(int index) override;

    // The description keys (none deleted). 0.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    virtual int FireOn(int tag);
    virtual int FireOff();
    virtual int GetTag() { return iTag; }
    virtual int SetTag(int t) { return iTag = t, 0; }
    virtual int GetFireTag() { return iFireTag; }
    virtual int SetFireTag(int t) { return iFireTag = t, 0; }
    virtual int GetCallbacks() { return iCallbacks; }
    virtual int SetCallbacks(int f) { return iCallbacks = f, 0; }
    virtual int Reset() { return 0; }
    // One step: the countdowns, then a shot when fire is on and the weapon
    // is ready. 0.
    virtual int Update();
    // 1 when no countdown blocks a shot (fire on or not).
    virtual int IsCanFire();
    // Starts a reload (refilling the clip, from the store when linked). 0.
    virtual int ReloadClip();
    // One shot in the weapon's mode, whatever the countdowns. 0.
    virtual int Shoot();
    // Finds the muzzle node in the owner's model node (null: forgets it). 0.
    virtual int OnNodeLoaded(ZQX3DNode* node);
    // The bookkeeping of one shot; non-zero when the shot may not go out.
    virtual int ConfigOneShoot();
    // "onEvent"(event, tag); the handler's integer answer, else 0.
    virtual int JSCallback(int event);
    // The script object; made and rooted when create is non-zero.
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // The store named by "ammo" among the unit's, or null.
    ZQXSGameAmmo* GetAmmo();
    ZQX3DNode* GetMuzzleNode() const { return lpMuzzle; }
    JSContext* GetJSCX() const;

    // ---- Script class "ZQXWeapon" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The FLAG_ and EVENT_ constants on proto.
    static int InitStaticJSValues(JSContext* cx, JS::HandleObject proto);

private:
    // The traced mode's target, range and angle checks: 0 to fire, else
    // the refusal event.
    int TraceCheck(ZQXSGameUnit* owner, ZQXSGameUnit* target);
    // The event when the callback flags let it through; its answer.
    int Report(int flag, int event);
    void SetMuzzle(ZQX3DNode* node);
    ZQXSGameBulletSys* Bullets();
};
