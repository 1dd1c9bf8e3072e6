#pragma once
#include <cstdint>

#include "ZQX3DMath.h"

class ZQX3DGameUnit;
class ZQXColideResultObj;
struct ZQColideChecker;

// Told about a hit of a query that did not ask to stop at the first one,
// right after the obstacle has written its answer. The default does nothing
// and answers 0.
class ZQXColideResolver {
public:
    virtual int OnColideResolve(ZQColideChecker*) { return 0; }

protected:
    ~ZQXColideResolver() = default;
};

// One collision query, filled by the asker and answered by what it tests
// (grounds, units). Points and vectors are 16.16 world values.
struct ZQColideChecker {
    enum Kind : uint32_t {
        TEST_GROUND = 0x1,     // grounds take part
        TWO_POINTS = 0x2,      // a segment from iPos1 to iPos2, else the point iPos1
        USE_RADIUS = 0x4,      // iRadius is kept above the surface
        ANY_HIT = 0x80,        // the first hit answers; no normal, no resolver
        WANT_NORMAL = 0x400,   // the hit fills iNormal
        ENTER_LEAVE = 0x800,   // segment queries of polygon areas: entering or leaving
        WANT_REFLECT = 0x1000, // the hit fills iReflect and iFactor
        CLASS_SHIFT = 16,      // the upper 16 bits: the query's class
        CLASS_NOT_GROUND = 3,  // a class grounds never answer
    };

    uint32_t dwKind = 0;
    ZQXFXVECTOR iPos1 = {0, 0, 0};
    ZQXFXVECTOR iPos2 = {0, 0, 0};
    int iRadius = 0;
    ZQX3DGameUnit* lpAsker = nullptr;      // never tested against itself
    int iClassIn[3] = {0, 0, 0};            // by query class; a polygon wall hit writes its id into the first
    ZQXFXVECTOR iDir = {0, 0, 0};           // the motion the reflection term is taken of
    int iSpeedValue = 0;                    // movers: the length of iDir
    ZQXFXVECTOR iNormal = {0, 0, 0};        // written: the surface normal at the hit
    int iReflect = 0;                       // written: 2 x (iDir . iNormal)
    int iAskFactor = 0;                     // movers: their own response factor
    int iFactor = 0;                        // written: the obstacle's response factor
    int iMoveWord = 0;                      // movers set 1; a polygon wall hit writes its bounce switch
    ZQXColideResultObj* lpResult = nullptr; // written: what was hit
    ZQXColideResolver* lpResolver = nullptr;
    int iMess = 0; // the asker's mass (bullets: their type's)
};
