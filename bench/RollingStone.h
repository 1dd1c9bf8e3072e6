#pragma once
// A rolling stone as the world benches make them: a ball of the given size
// with slope gravity and friction, kept on the terrain, bouncing off what
// it meets.
#include "ZQXSGameStoneUnit.h"

inline ZQXSGameStoneUnit* zqxBenchRollingStone(ZQXS3DGame* game, int size, int id) {
    const int one = 65536;
    ZQXSGameStoneUnit* u = ZQXSGameStoneUnit::Create(game);
    u->iSize = size;
    u->iUnitID = id;
    u->iBall = 1;
    u->iMoveQuery.dwKind |= ZQColideChecker::WANT_REFLECT;
    u->iMoveQuery.iRadius = u->iSize;
    u->iMoveQuery.iMess = u->iMess;
    u->iPosZMode = ZQXSGameStaticUnit::POSZ_FIXED;
    u->iZOffset = u->iSize;
    u->iFreeZ = 1;
    u->iGravity = one / 50;
    u->iFrcnFactor = one - one / 100;
    u->iMoveOn = 1;
    return u;
}
