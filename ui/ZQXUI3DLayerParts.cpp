// The parts a layer makes with itself: camera, render list, particle and
// spark systems; and the script objects of its parts.
#include "ZQX3DAniSpSys.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DSparkSys.h"
#include "ZQXUI3DLayer.h"

// The particle system must exist before the last line, which enters it as a launcher of the spark
// system.
void ZQXUI3DLayer::CreateParts() {
    lpCamera = ZQX3DCamera::Create(lp3DEnv, this);
    lpRenderList = new ZQX3DRenderList(this);
    lpParticleSys = new ZQX3DParticleSys(lp3DEnv, this);
    lpSparkSys = new ZQX3DSparkSys(this);
    lpSparkSys->AddLauncher(lpParticleSys);
}

// The spark system goes first because it was given the particle system as a launcher. Pointers are
// cleared as their parts go, so a second call finds nothing left to delete.
void ZQXUI3DLayer::DeleteParts() {
    delete lpSparkSys;
    lpSparkSys = nullptr;
    delete lpParticleSys;
    lpParticleSys = nullptr;
    delete lpRenderList;
    lpRenderList = nullptr;
    if (ZQX3DCamera* camera = lpCamera) {
        // Cleared before the release, so code that runs during it finds no camera on the layer.
        lpCamera = nullptr;
        ReleaseCamera(camera);
    }
}

void ZQXUI3DLayer::StopSparks() {
    if (lpSparkSys) lpSparkSys->StopAll();
}

// Gives up the layer's reference instead of deleting the camera. The argument must not be null.
void ZQXUI3DLayer::ReleaseCamera(ZQX3DCamera* camera) {
    camera->Release();
}

void ZQXUI3DLayer::GetLayerSize(int& w, int& h) {
    w = iSize.w;
    h = iSize.h;
}

// Answers -1 and leaves the output untouched when there is no camera.
int ZQXUI3DLayer::GetCameraPos(ZQXFXVECTOR& out) {
    if (!lpCamera) return -1;
    out = lpCamera->iPos;
    return 0;
}

JSObject* ZQXUI3DLayer::GetCamera_JS() {
    return lpCamera ? lpCamera->GetJSObject(1) : nullptr;
}

JSObject* ZQXUI3DLayer::GetParticleSys_JS() {
    return lpParticleSys ? lpParticleSys->GetJSObject(1) : nullptr;
}

JSObject* ZQXUI3DLayer::GetSparks_JS() {
    return lpSparkSys ? lpSparkSys->GetJSObject(1) : nullptr;
}

// This system belongs to the render environment, not to the layer, which is why DeleteParts leaves
// it alone.
ZQX3DAniSpSys* ZQXUI3DLayer::GetAniSpSys() {
    return lp3DEnv ? lp3DEnv->lpAniSpSys : nullptr;
}

JSObject* ZQXUI3DLayer::GetAniSpSys_JS() {
    ZQX3DAniSpSys* sys = GetAniSpSys();
    return sys ? sys->GetJSObject(1) : nullptr;
}

// Lights 0 to 6; other indices answer null.
JSObject* ZQXUI3DLayer::GetLight_JS(int index) {
    return index >= 0 && index < kLights ? iLights[index].GetJSObject(1) : nullptr;
}
