#pragma once
#include <jsapi.h>

#include <initializer_list>

// The keys of a game description (a unit, a weapon, an ammo store, a gear
// engine or a gear) that its reader does not know: a misspelt key ("weapon"
// for "weapons") reads as nothing, so each such key of desc (own or
// inherited) is logged once as a warning naming it, with the page and line.
// Handlers (functions) and keys left undefined are no such keys; the reader
// leaves unknown keys where it leaves its unread ones.
class ZQXUnknownKeys {
public:
    // The keys their readers know: some unit's (of any type; each type's
    // keys are under the world's units in docs/3d.md), a weapon's, an ammo
    // store's, a gear engine's and one of its gears'.
    static const std::initializer_list<const char*> kUnit, kWeapon, kAmmo, kEngine, kGear;

    static void Name(JSContext* cx, JS::HandleObject desc, const char* what,
                     std::initializer_list<const char*> known);
};
