// The stores and weapons of an armed unit.
#include "ZQXWarMacArms.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameWeapon.h"
#include "ZQXWarMac.h"
#include "ZQXUnknownKeys.h"

namespace {

template <class T> T* ByName(ZQXTArray<T*>& list, const ZQXString& name) {
    for (int i = 0; i < list.Num(); ++i)
        if (list[i]->sName == name) return list[i];
    return nullptr;
}

template <class T> T* ByIndex(ZQXTArray<T*>& list, int index) {
    return index >= 0 && index < list.Num() ? list[index] : nullptr;
}

// make(copy) for a rooted shallow copy of each object element.
template <class Make> void ForEachCopy(JSContext* cx, JS::HandleObject array, Make make) {
    if (!cx || !array) return;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject element) {
        JS::RootedObject copy(cx, zqxCloneJSObj(cx, element, 1));
        if (copy) make(copy);
    });
}

} // namespace

int ZQXWarMacArms::InitAmmos(JSContext* cx, JS::HandleObject array) {
    ForEachCopy(cx, array, [&](JS::HandleObject desc) {
        auto* ammo = new ZQXSGameAmmo(lpWarMac);
        ammo->ApplyFrom(cx, desc);
        ZQXUnknownKeys::Name(cx, desc, "ammo", ZQXUnknownKeys::kAmmo);
        iAmmos.AddItem(ammo);
    });
    return 0;
}

int ZQXWarMacArms::InitWeapons(JSContext* cx, JS::HandleObject array) {
    ZQXSGameUnit* unit = lpWarMac ? lpWarMac->GetWarMacOwnerUnit() : nullptr;
    ForEachCopy(cx, array, [&](JS::HandleObject desc) {
        auto* weapon = new ZQXSGameWeapon(unit ? unit->lpEnv : nullptr, lpWarMac);
        weapon->ApplyFrom(cx, desc);
        ZQXUnknownKeys::Name(cx, desc, "weapon", ZQXUnknownKeys::kWeapon);
        // Listed first: a weapon is deleted with the unit whatever follows.
        iWeapons.AddItem(weapon);
        if (!zqx3DHasOwnKeys(cx, desc)) return;
        JS::RootedObject obj(cx, weapon->GetJSObject(1));
        if (obj) zqxMergeProperty(cx, obj, desc);
    });
    return 0;
}

ZQXSGameAmmo* ZQXWarMacArms::GetAmmo(const ZQXString& name) {
    return ByName(iAmmos, name);
}

ZQXSGameWeapon* ZQXWarMacArms::GetWeapon(const ZQXString& name) {
    return ByName(iWeapons, name);
}

ZQXSGameAmmo* ZQXWarMacArms::GetAmmoById(int index) {
    return ByIndex(iAmmos, index);
}

ZQXSGameWeapon* ZQXWarMacArms::GetWeaponById(int index) {
    return ByIndex(iWeapons, index);
}

int ZQXWarMacArms::Update() {
    // Callbacks may drop the unit's last reference, which would delete the
    // lists under the loops.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(lpWarMac ? lpWarMac->GetWarMacOwnerUnit() : nullptr);
    for (int i = 0; i < iAmmos.Num(); ++i)
        iAmmos[i]->Update();
    for (int i = 0; i < iWeapons.Num(); ++i)
        iWeapons[i]->Update();
    return 0;
}

int ZQXWarMacArms::OnNodeLoaded(ZQX3DNode* node) {
    for (int i = 0; i < iWeapons.Num(); ++i)
        iWeapons[i]->OnNodeLoaded(node);
    return 0;
}

void ZQXWarMacArms::Clear() {
    // Each element leaves its list before it is deleted: its HUD items and
    // script object go while the rest still stands.
    while (int n = iAmmos.Num()) {
        ZQXSGameAmmo* ammo = iAmmos[n - 1];
        iAmmos.Remove(n - 1, 1);
        delete ammo;
    }
    while (int n = iWeapons.Num()) {
        ZQXSGameWeapon* weapon = iWeapons[n - 1];
        iWeapons.Remove(n - 1, 1);
        delete weapon;
    }
}

JSObject* ZQXWarMacArms::JSObjectOf(ZQXSGameAmmo* ammo) {
    return ammo ? ammo->GetJSObject(1) : nullptr;
}

JSObject* ZQXWarMacArms::JSObjectOf(ZQXSGameWeapon* weapon) {
    return weapon ? weapon->GetJSObject(1) : nullptr;
}
