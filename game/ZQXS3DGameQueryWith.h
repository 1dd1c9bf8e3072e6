#pragma once
// The world's collision query, inline for the callers that ask it many
// times a step (the bullets' sweeps) as well as for ColideTest.
#include "ZQColideChecker.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXGround.h"
#include "ZQXS3DGame.h"
#include "ZQXSGamePolygonSys.h"

inline int ZQXS3DGame::QueryWith(int mask, ZQColideChecker* checker, ZQX3DGridUnitMap* plainMap) {
    if (!checker) return 0;
    const bool first = (checker->dwKind & ZQColideChecker::ANY_HIT) != 0;
    int result = 0;
    if (mask < 0 && lpGround) {
        const int r = lpGround->ColideTest(checker);
        if (r && first) return r;
        result = r;
    }
    if (lpUnitMap) {
        const int r = plainMap && lpUnitMap == plainMap ? plainMap->Query(mask, checker)
                                                       : lpUnitMap->ColideTest(mask, checker);
        if (r && first) return r;
        result |= r;
    }
    if (lpPolygons) {
        const int r = lpPolygons->ColideTest(mask, checker);
        if (r && first) return r;
        result |= r;
    }
    return result;
}
