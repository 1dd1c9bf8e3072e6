#pragma once
// What the game world's script classes share beyond the binding layer:
// numbers in the game's single-precision rule and the hold of a world
// part's calls. Positions are the layer's points (zqxJSArgVector).
#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"
#include "ZQXSGameEnv.h"

// A 16.16 value as a script number, divided in single precision.
inline JS::Value zqxGameFixedValue(int v) {
    return JS::NumberValue(zqxJSHudNumber(v));
}

// The hold of a call on a part of a game world (unit map, bullets, walls):
// the part's world (WorldOf), kept for the call. An argument's conversion
// (valueOf, an array element's getter) or a handler the call runs may drop
// the page's last reference on the world, which deletes its parts. A part
// without a world, or of a world already being freed, runs unheld.
template <class T, ZQXSGameEnv* (*WorldOf)(T*)> using ZQXGameWorldHold = ZQXJSOwnerHold<T, ZQXSGameEnv, WorldOf>;
