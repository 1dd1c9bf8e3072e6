#pragma once
#include <jsapi.h>

#include <functional>

#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXString.h"

class ZQX3DNode;
class ZQXSGameAmmo;
class ZQXSGameWeapon;
class ZQXWarMac;

// The ammunition stores and weapons an armed unit owns, built from its
// description's "ammos" and "weapons" arrays, found by name or index,
// stepped (stores, then weapons, in list order) and told about the unit's
// model. The user, AI, tower and networked units keep one and answer
// their war-machine look-ups with it. Deleting it deletes the stores,
// then the weapons. Engine thread only.
class ZQXWarMacArms {
public:
    ZQXWarMac* lpWarMac;                  // the unit; not held
    ZQXTArray<ZQXSGameAmmo*> iAmmos;      // owned, in order
    ZQXTArray<ZQXSGameWeapon*> iWeapons;  // owned, in order

    explicit ZQXWarMacArms(ZQXWarMac* mac) : lpWarMac(mac) {}
    ZQXWarMacArms(const ZQXWarMacArms&) = delete;
    ZQXWarMacArms& operator=(const ZQXWarMacArms&) = delete;
    ~ZQXWarMacArms() { Clear(); }

    // A store for each object element of array (others skipped), each
    // configured from a shallow copy of its element. 0.
    int InitAmmos(JSContext* cx, JS::HandleObject array);
    // The same for weapons (in the unit's world); what a weapon's
    // description leaves goes into its script object ("onEvent" ...). 0.
    int InitWeapons(JSContext* cx, JS::HandleObject array);
    // The first element of that name, or null.
    ZQXSGameAmmo* GetAmmo(const ZQXString& name);
    ZQXSGameWeapon* GetWeapon(const ZQXString& name);
    // The element at index, null outside the list.
    ZQXSGameAmmo* GetAmmoById(int index);
    ZQXSGameWeapon* GetWeaponById(int index);
    // One step: each store, then each weapon, with the unit held. 0.
    int Update();
    // Each weapon finds its muzzle in the unit's model node; null (the
    // model is being replaced) makes them let go of it. 0.
    int OnNodeLoaded(ZQX3DNode* node);
    // Stores deleted, then weapons; both lists emptied.
    void Clear();

    // The script object of an element (made on demand), or null.
    static JSObject* JSObjectOf(ZQXSGameAmmo* ammo);
    static JSObject* JSObjectOf(ZQXSGameWeapon* weapon);

    // Script getters of armed unit class U: the element Find gives for
    // argument 0 as a name (any value as text) or as an index (-1 when it
    // cannot be read).
    template <class U, auto Find> static bool ByNameJS(JSContext* cx, unsigned argc, JS::Value* vp) {
        return zqxJSWith<U>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, U* self) {
            args.rval().setObjectOrNull(JSObjectOf(std::invoke(Find, self, zqxJSArgText(cx, args, 0))));
        });
    }
    template <class U, auto Find> static bool ByIndexJS(JSContext* cx, unsigned argc, JS::Value* vp) {
        return zqxJSWith<U>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, U* self) {
            int index = -1;
            zqxJSArgIntIf(cx, args, 0, index);
            args.rval().setObjectOrNull(JSObjectOf(std::invoke(Find, self, index)));
        });
    }
};

// The JS_FN rows of armed unit class U: "getAmmo", "getWeapon",
// "getAmmoById", "getWeaponById".
#define ZQX_WARMAC_ARMS_FS(U)                                                                                \
    ZQXJS_FN("getAmmo", (ZQXWarMacArms::ByNameJS<U, &U::GetAmmo>)),                                        \
        ZQXJS_FN("getWeapon", (ZQXWarMacArms::ByNameJS<U, &U::GetWeapon>)),                                \
        ZQXJS_FN("getAmmoById", (ZQXWarMacArms::ByIndexJS<U, &U::GetAmmoById>)),                           \
        ZQXJS_FN("getWeaponById", (ZQXWarMacArms::ByIndexJS<U, &U::GetWeaponById>))
