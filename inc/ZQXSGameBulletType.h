#pragma once
#include <jsapi.h>

#include <string>

#include "ZQXArrays.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQXAudioItem;
class ZQXSGameBulletSys;

// One kind of projectile, shared by every bullet fired with its index:
// damage, sizes, speed and steering, life, flight flags, the bullet list
// (group) it flies in, the particle that draws a point bullet, the model of
// a mesh bullet, the lightning of a beam, the sparks of each stage, network
// synchronisation and a sound (locked in the engine's library while the
// type lives). Owned by its bullet system.
class ZQXSGameBulletType : public ZQXResListener {
public:
    enum Flags {
        MUSTHIT = 1,
        HITCALLBACK = 2,
        DIECALLBACK = 4,
        CLEARCALLBACK = 8,
        RANDOMDIT = 16,
        APPLYWIND = 32,
        APPLYGFORCE = 64,
        OVERGROUND = 256,
        RANGEDAMMAGE = 512,
        NOCOLIDESTOP = 1024,
        BOUCEBYGROUND = 2048,
        FLOATGROUND = 4096,
        GNDCALLBACK = 8192,
    };

    ZQXString sName;
    int iMinDmg = 0;
    int iMaxDmg = 0;
    int iDmgMask = 0;
    int iRenderSize = 0;
    int iColideSize = 0;
    int iMess = 6553;
    int iSpeed = 0;
    int iAccf = 0;
    int iAccfEx = 65536;
    int iLife = 0;
    int iHP = 0;
    int iParticleType = -1;
    int iGroup = 0;
    int iFlags = 0;
    int iMultiStep = 0; // 0 .. 3
    int iLODRange = 0;
    int iDCSync = 0;
    int iDCSyncID = -1;
    int iGrvFactor = 65536;
    int iFlashSeg = 0;
    int iFlashFactor = 16384;
    unsigned int dwFlashColor = 0xFFFFFFFFu;
    ZQXTArray<int> iCoreSparks;
    ZQXTArray<int> iHitSparks;
    ZQXTArray<int> iDieSparks;
    ZQXTArray<int> iClearSparks;
    int iMinRot[3] = {0, 0, 0};
    int iRotRange[3] = {0, 0, 0};
    int iTMBySpeed = 0;
    ZQX3DNode* lpNode = nullptr; // one reference
    int iNodeLogged = 0;         // bits: 1 a point shot left the model out, 2 the model was not there
    std::string sNodePlace;      // where "node" was given, for those lines
    int iCloneNode = 0;
    int iStayRot[3] = {1, 1, 0};
    int iFloatDis = 6553;
    int iFloatSpd = 655;
    int iVolume = 256;
    ZQXResStub* lpAudioStub = nullptr; // one reference, locked
    ZQX3DEnv* lp3DEnv = nullptr;

    ZQXSGameBulletType() = default;
    ZQXSGameBulletType(const ZQXSGameBulletType&) = delete;
    ZQXSGameBulletType& operator=(const ZQXSGameBulletType&) = delete;
    // The model node released, the sound let go.
    virtual ~ZQXSGameBulletType();

    int OnResLoad(ZQXResStub*, unsigned long) override { return 0; }
    // The sound failed: it is let go and the type fires silently. 0.
    int OnResError(ZQXResStub* stub, unsigned long param) override;

    // Reads the description's keys (after its style classes); absent keys
    // leave their fields. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQXSGameBulletSys* sys);
    // The loaded sound, or null.
    ZQXAudioItem* Sound() const;
    int HasBeam() const { return iFlashSeg != 0; }

private:
    void DropSound();
};
