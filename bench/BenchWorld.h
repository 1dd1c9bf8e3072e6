#pragma once
// What the world benches build their levels from: rolling hills and rolling
// stones.
#include "ZQX3DQPatch.h"
#include "ZQXMath.h"
#include "ZQXSGameStoneUnit.h"

#include <cmath>

// Rolling hills, 0 to 64 steps of 1/32.
inline int zqxBenchHillHeight(int x, int y) {
    return int(32 + 16 * std::sin(x * 0.3) + 16 * std::cos(y * 0.25));
}

// A side x side terrain of 1.0 cells over those hills.
inline ZQX3DQPatch* zqxBenchHills(int side) {
    ZQX3DQPatch* terrain = ZQX3DQPatch::Create(nullptr);
    terrain->iCellSize = 65536;
    terrain->iHFactor = 65536 / 32;
    terrain->AllocData(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            terrain->lpHeights[y * side + x] = static_cast<unsigned char>(zqxBenchHillHeight(x, y));
    return terrain;
}

// A push of a quarter unit a step in a random direction.
inline ZQXFXVECTOR zqxBenchKick(int& seed) {
    const int a = ZQXMath::Rand(seed) & 511;
    return {ZQXMath::QCos(a) / 4, ZQXMath::QSin(a) / 4, 0};
}

// A ball of the given size with slope gravity and friction, kept on the
// terrain, bouncing off what it meets.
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
