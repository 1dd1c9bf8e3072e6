// The static unit: description keys, placement by the z and up modes, the
// spin and the drawing.
#include "ZQXSGameStaticUnit.h"

#include "ZQX3DJSHandler.h"
#include "ZQX3DParticleSys.h"
#include "ZQXDate.h"
#include "ZQXFxOps.h"
#include "ZQXGround.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXUI3DLayer.h"

ZQXSGameStaticUnit::ZQXSGameStaticUnit(ZQXS3DGame* env) : ZQXSGameUnit(env) {
    iColideFactor = kOne / 2;
}

ZQXSGameStaticUnit* ZQXSGameStaticUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameStaticUnit(env);
}

int ZQXSGameStaticUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // The base runs first because the height step below reads the position it set; if it fails,
    // nothing here is touched.
    if (ZQXSGameUnit::ApplyFrom(cx, desc) != 0) return -1;
    zqxGetInt32Property(cx, desc, ZQXString("draw_large"), iDrawLarge);
    zqxGetFixedProperty(cx, desc, ZQXString("sprite_size"), iSpriteSize);
    zqxGetInt32Property(cx, desc, ZQXString("light"), iApplyLight);
    zqxGetInt32Property(cx, desc, ZQXString("updit_mode"), iDitUMode);
    zqxGetInt32Property(cx, desc, ZQXString("colidemode"), iColideMode);
    if (zqxGetInt32Property(cx, desc, ZQXString("posz_mode"), iPosZMode) == 0) {
        // The height the description placed the unit at becomes its
        // height above the ground.
        iZOffset = iPos.z;
        // Place writes the adjusted height back through its reference, so it gets a copy. With
        // ground at 10 and a described z of 5, POSZ_FIXED puts the unit at 15.
        ZQXFXVECTOR pos = iPos;
        Place(pos, iHeadDit);
    }
    // The sprite name is looked up only when this read returns -1, so a numeric id wins over a
    // name.
    if (zqxGetInt32Property(cx, desc, ZQXString("sprite_id"), iSpriteType) == -1) {
        ZQXString sprite;
        if (zqxGetStringProperty(cx, desc, ZQXString("sprite"), sprite) == 0 && lpLayer && lpLayer->lpParticleSys)
            iSpriteType = lpLayer->lpParticleSys->GetType(sprite);
    }
    for (const char* key : {"sprite", "sprite_id", "light", "draw_large", "colidefactor"})
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

// ---- Ground ----

int ZQXSGameStaticUnit::GroundZ(const ZQXFXVECTOR& p) {
    ZQXGround* ground = lpEnv ? lpEnv->GetGround() : nullptr;
    return ground ? ground->GetZ(p) : 0;
}

void ZQXSGameStaticUnit::GroundN(const ZQXFXVECTOR& p, ZQXFXVECTOR& n) {
    ZQXGround* ground = lpEnv ? lpEnv->GetGround() : nullptr;
    if (ground)
        ground->GetN(p, n);
    else
        n = {0, 0, kOne};
}

// ---- Placement ----

void ZQXSGameStaticUnit::ApplyZMode(ZQXFXVECTOR& pos) {
    if (iPosZMode == POSZ_FIXED) {
        pos.z = ZQXFx::Sum(GroundZ(pos), iZOffset);
    } else if (iPosZMode == POSZ_OVER) {
        // Lifted to the ground plus twice the offset when lower than that.
        const int g = ZQXFx::Sum(GroundZ(pos), iZOffset);
        // With ground at 10 and an offset of 2, g is 12: a z of 13 is only 1 above it and becomes
        // 14, while 14 or more stays.
        if (iZOffset > ZQXFx::Diff(pos.z, g)) pos.z = ZQXFx::Sum(g, iZOffset);
    }
}

// pos is both input and output: the caller gets back the height the z mode chose. Position and
// heading are stored even when there is no node to move.
int ZQXSGameStaticUnit::Place(ZQXFXVECTOR& pos, int dit) {
    ApplyZMode(pos);
    iPos = pos;
    iHeadDit = dit;
    if (!lpNode) return 0;
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    if (iDitUMode == DITU_BYGROUND) {
        ZQXFXVECTOR n;
        GroundN(pos, n);
        // Heading 0 gives the direction (0, 1, 0); the ground normal tilts the model to the slope.
        zqxMakeTMByPosnDit(m, iPos, {ZQXMath::SinA(dit), ZQXMath::CosA(dit), 0}, n);
    } else if (iDitUMode == DITU_NONE || iDitUMode == DITU_HOVERGROUND) {
        ZQX3DMath::RotZRA(dit, m);
        ZQX3DMath::TransR(pos, m);
    } else {
        // Any other up mode leaves the node's object matrix alone, so the new position and heading
        // do not reach it here.
        lpNode->Transform(1);
        return 0;
    }
    lpNode->SetObjTM(m);
    lpNode->Transform(1);
    return 0;
}

int ZQXSGameStaticUnit::SetPosZMode(int m) {
    iPosZMode = m;
    ZQXFXVECTOR pos = iPos;
    return Place(pos, iHeadDit);
}

int ZQXSGameStaticUnit::SetDitUMode(int m) {
    iDitUMode = m;
    ZQXFXVECTOR pos = iPos;
    return Place(pos, iHeadDit);
}

int ZQXSGameStaticUnit::SetZOffset(int z) {
    // Under POSZ_OVER a smaller offset does not lower the unit: over ground at 0, offset 2 lifts
    // it to 4, and offset 1 then leaves it there.
    iZOffset = z;
    ZQXFXVECTOR pos = iPos;
    return Place(pos, iHeadDit);
}

// ---- Spin ----

int ZQXSGameStaticUnit::SetRotate(const ZQXFXVECTOR& axis, int speed) {
    // The accumulated angle is kept, so a new spin carries on from the current turn.
    iRotAxis = axis;
    iRotSpeed = speed;
    return 0;
}

int ZQXSGameStaticUnit::RandomRotate(int min, int max) {
    int seed = int(uint32_t(ZQXDate::NowTime()));
    const int a = ZQXMath::Rand(seed) & 511;
    const int b = ZQXMath::Rand(seed) & 511;
    const int c = ZQXMath::Rand(seed) & 255;
    // Spherical coordinates, with a as elevation and b as azimuth, give an axis of length 1.0 up
    // to rounding.
    const ZQXFXVECTOR axis = {ZQXMath::FxMul(ZQXMath::QCos(a), ZQXMath::QCos(b)),
                              ZQXMath::FxMul(ZQXMath::QCos(a), ZQXMath::QSin(b)), ZQXMath::QSin(a)};
    // c * 256 is a fraction from 0 to 65280/65536, so for max above min the speed stays below max.
    // For 0 to 65536, c = 128 gives 32768.
    const int speed = min + int((int64_t(c) * 256 * (int64_t(max) - min)) >> 16);
    return SetRotate(axis, speed);
}

// ---- Drawing ----

int ZQXSGameStaticUnit::Render(const ZQXFXVECTOR&) {
    if (!lpNode) {
        if (iSpriteType >= 0 && lpLayer && lpLayer->lpParticleSys)
            lpLayer->lpParticleSys->AddParticle(iSpriteType, iPos, {0, 0, 0}, iSpriteSize, 16);
        return 0;
    }
    lpNode->Transform(0);
    // Once per drawn frame, whatever the simulation rate.
    if (iRotSpeed != 0) {
        // The matrix is rebuilt from the total angle, so rounding does not build up. This precedes
        // the view test, so a unit that is not drawn keeps turning.
        iRotAngle += iRotSpeed;
        lpNode->SetAdjustTM(ZQX3DMath::RotateMatrixA(iRotAxis, iRotAngle, 1), 1);
    }
    const int light = lpLayer ? lpLayer->IsLightOn() : 0;
    // The layer's light switch is shared state: it is put back after drawing, so no return may
    // come in between.
    if (lpLayer) lpLayer->SetLightOn(iApplyLight);
    // Only the centre is tested below, and a large model can be visible while its centre is behind
    // the eye; iDrawLarge skips the test.
    bool draw = iDrawLarge != 0 || !lpLayer;
    if (!draw) {
        // Only what lies in front of the eye (view space looks down -z).
        ZQXFXVECTOR view = iPos;
        lpLayer->Space2View(view);
        draw = view.z < -kOne / 2;
    }
    if (draw) lpNode->Render(nullptr);
    if (lpLayer) lpLayer->SetLightOn(light);
    return 0;
}
