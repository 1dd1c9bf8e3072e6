// The game world's states, loading, step, drawing and simulation run.
#include <GLES/gl.h>

#include "ZQX3DCamera.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DMtl.h"
#include "ZQXGL.h"
#include "ZQXGround.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameKit.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXUI3DLayer.h"

void ZQXS3DGame::CallOnLoad() {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return;
    JS::RootedObject obj(cx, raw);
    zqx3DCallHandler(cx, obj, "onLoad", JS::HandleValueArray::empty());
}

int ZQXS3DGame::WaitForLoad() {
    if (iState != kBuilt) return -1;
    if (iPendingLoads > 0) {
        iState = kWaiting;
        return 0;
    }
    iState = kLoaded;
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // "onLoad" may free the world
    CallOnLoad();
    return 0;
}

// A waited unit's model counts once, arrived or failed, and only when its
// filing raised the count (a unit the world never waited for lowers
// nothing). The loading ends only while the world still waits (states up
// to 1): a late failure neither stops a running world nor calls "onLoad"
// again.
int ZQXS3DGame::UnitLoaded(ZQX3DGameUnit* unit) {
    if (!unit) return 0;
    unit->iLoadAnswered = 1;
    if (!unit->iLoadAwaited) return 0;
    unit->iLoadAwaited = 0;
    return WithdrawLoads(1);
}

int ZQXS3DGame::WithdrawLoads(int count) {
    if (count <= 0) return 0;
    iPendingLoads -= count;
    if (iPendingLoads > 0 || iState > kWaiting) return 0;
    iState = kLoaded;
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // "onLoad" may free the world
    CallOnLoad();
    return 0;
}

int ZQXS3DGame::UnitLoadError(ZQX3DGameUnit* unit) {
    return UnitLoaded(unit);
}

int ZQXS3DGame::StartGame() {
    if (iState != kLoaded) return -1;
    iState = kRunning;
    return 0;
}

int ZQXS3DGame::Update(int arg) {
    if (iState != kRunning || iFreed) return 0;
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // units' and bullets' handlers may free the world
    if (lpGround) lpGround->Update(arg);
    if (lpUnitMap) lpUnitMap->Update();
    if (lpBullets) lpBullets->Update();
    return 0;
}

int ZQXS3DGame::StartSimRun() {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx || iSimRun) return -1;
    JS::RootedObject obj(cx, raw);
    if (!zqxGameHasFunction(cx, obj, "onSimFrame")) return -1;
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // "onSimFrame" may free the world
    // A reference given up from inside a callback (the page freeing the
    // world) ends the run; the caller's hold and this one stay.
    const int held = iRefCount;
    iSimRun = 1;
    while (iSimRun) {
        Update(15);
        if (iRefCount < held || iFreed) break;
        int called = 0;
        const int r = zqxGameCallInt(cx, obj, "onSimFrame", &called);
        if (!called || r == 1 || iRefCount < held) break;
    }
    iSimRun = 0;
    return 0;
}

void ZQXS3DGame::PlaceOnCamera(ZQX3DNode* node) {
    ZQXFXVECTOR eye = {0, 0, 0};
    if (lpLayer) lpLayer->GetCameraPos(eye);
    node->SetObjTM(ZQX3DMath::TranslateMatrix(eye));
    node->Transform(1);
    if (node->lpMtl) node->lpMtl->SetBlend(3);
}

void ZQXS3DGame::RenderSky(void* ctx) {
    const GLfixed color[4] = {GLfixed((dwFogColor & 0xFF0000) >> 8), GLfixed(dwFogColor & 0xFF00),
                              GLfixed((dwFogColor & 0xFF) << 8), 0};
    if (iFogEnd) {
        ZQXGL::Enable(GL_FOG);
        ZQXGL::Fogx(GL_FOG_MODE, GL_LINEAR);
        ZQXGL::Fogx(GL_FOG_START, iFogStart);
        ZQXGL::Fogx(GL_FOG_END, iFogEnd);
        ZQXGL::Fogxv(GL_FOG_COLOR, color);
    }
    ZQXGL::DepthMask(GL_FALSE);
    ZQXGL::PushMatrix();
    if (!lpLayer || !lpLayer->IsPaused()) {
        iSkyU = (iSkyU + iSkyUSpeed) & 0xFFFF;
        iSkyV = (iSkyV + iSkyVSpeed) & 0xFFFF;
    }
    PlaceOnCamera(lpSkyNode);
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(iSkyU, iSkyV, 0);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    lpSkyNode->Render(ctx);
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::PopMatrix();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    if (lpExSkyNode) {
        PlaceOnCamera(lpExSkyNode);
        lpExSkyNode->Render(ctx);
    }
    if (iFogEnd) ZQXGL::Disable(GL_FOG);
    ZQXGL::PopMatrix();
    ZQXGL::DepthMask(GL_TRUE);
}

int ZQXS3DGame::Render(void* ctx) {
    if (iFreed) return 0;
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // handlers run while drawing may free the world
    if (lpSkyNode) RenderSky(ctx);
    if (lpGround) {
        lpGround->BeginScene();
        lpGround->Render(ctx);
    }
    if (lpUnitMap) lpUnitMap->Render();
    if (lpGround) lpGround->PostRender(nullptr);
    if (lpBullets) lpBullets->Render();
    if (lpPolygons) lpPolygons->Render();
    return 0;
}
