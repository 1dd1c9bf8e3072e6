#pragma once

class ZQXSGameAmmo;
class ZQXSGameUnit;
class ZQXSGameWeapon;
class ZQXString;

// An armed unit as its weapons and ammunition stores see it: the unit
// itself, its current target, and its stores and weapons by name. The
// user, AI, tower and networked units implement it; weapons and stores
// reach their unit only through it. No fields.
class ZQXWarMac {
public:
    virtual ~ZQXWarMac() = default;
    // The armed unit itself.
    virtual ZQXSGameUnit* GetWarMacOwnerUnit() = 0;
    // Its current target, or null.
    virtual ZQXSGameUnit* GetWarMacTarget() = 0;
    // Its first store (weapon) of that name, or null.
    virtual ZQXSGameAmmo* GetWarMacAmmo(const ZQXString& name) = 0;
    virtual ZQXSGameWeapon* GetWarMacWeapon(const ZQXString& name) = 0;
};
