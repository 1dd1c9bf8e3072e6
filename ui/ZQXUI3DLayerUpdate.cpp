#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQXApp.h"
#include "ZQXDate.h"
#include "ZQXEGLCanvas.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXGenUIEnv.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"
#include "ZQXSGameEnv.h"
#include "ZQXThread.h"
#include "ZQXUI3DLayer.h"
#include "ZQXDebug.h"
#include "ZQXJSConvert.h"
#include "ZQXUIPage.h"

namespace {

const int kOne = ZQXUI3DLayer::kFixedOne;
// Turns the scene and the HUD for a landscape application on the portrait
// framebuffer.
const GLfixed kLandscapeTurn[16] = {0, kOne, 0, 0, -kOne, 0, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne};
const int kSleepMs = 5;

// Sets the environment's current layer for a scope and puts the previous
// one back.
class CurrentLayer {
public:
    CurrentLayer(ZQX3DEnv* env, ZQX3DLayerHost* layer) : lpEnv(env) {
        if (!env) return;
        lpSaved = env->lpCurLayer;
        env->lpCurLayer = layer;
    }
    ~CurrentLayer() {
        if (lpEnv) lpEnv->lpCurLayer = lpSaved;
    }
    CurrentLayer(const CurrentLayer&) = delete;
    CurrentLayer& operator=(const CurrentLayer&) = delete;

private:
    ZQX3DEnv* lpEnv;
    ZQX3DLayerHost* lpSaved = nullptr;
};

} // namespace

void ZQXUI3DLayer::Step(int catchUp) {
    if (lpParticleSys) lpParticleSys->Update(0);
    if (lpCamera) lpCamera->Update(0);
    if (lpGame) lpGame->Update(0);
    if (catchUp) {
        ++iFrameCount;
        iLastTime += iFrameTime;
        iUpdates.Step();
    } else {
        iUpdates.Step();
        ++iFrameCount;
    }
}

namespace {

// Item pixels as 16.16, held to the 32-bit range: a page may size an item
// past 32767 pixels, which 16.16 cannot hold.
int32_t PixelsToFixed(int px) {
    return int32_t(std::clamp<int64_t>(int64_t(px) * 65536, INT32_MIN, INT32_MAX));
}

} // namespace

void ZQXUI3DLayer::SetUPF(int n) {
    iFrameUpdate = ZQXMemBudget::Clamp("frame_update", n, INT32_MIN, kMaxFrameUpdate);
}

int ZQXUI3DLayer::Update() {
    if (iPaused || iWorldStopped) return 0;
    ZQXRef<ZQXUI3DLayer> hold = zqxProtect(this); // scripts run from here may drop the layer
    {
        CurrentLayer current(lp3DEnv, this);
        ZQXWorldWatch::Part part(iWorldWatch, true);
        int64_t now = ZQXDate::NowTime();
        iEnvMapActive = 0;
        int32_t lag = int32_t(now - iLastTime);
        if (iFrameUpdate > 0) {
            for (int i = 0; i < iFrameUpdate; ++i)
                Step(0);
            iLastTime = now;
        } else if (iFrameUpdate < 0) {
            iLastTime = now;
        } else if (iLastTime && lag < 0) {
            // The clock went back: start again from now with one plain step.
            iLastTime = now;
            Step(0);
        } else if (iFrameTime > 0 && iLastTime && lag <= iFrameMax) {
            while (lag > iFrameTime) {
                Step(1);
                lag = int32_t(now - iLastTime);
            }
        } else {
            if (iFrameMin > 0 && iLastTime && lag < iFrameMin) {
                // Sleep out the rest of the gap, but no longer than the gap
                // itself: a clock that does not move (a stepped engine
                // clock) would otherwise keep the engine thread here.
                for (int slept = 0; now - iLastTime < iFrameMin && slept < iFrameMin - lag; slept += kSleepMs) {
                    ZQXThread::After(kSleepMs);
                    now = ZQXDate::NowTime();
                }
            }
            Step(0);
            iLastTime = now;
        }
    }
    CheckWorldTime();
    if (!iPaused && !iWorldStopped)
        if (JSContext* cx = lpEnv->GetJSCX()) iTimeouts.Update(cx);
    return 0;
}

void ZQXUI3DLayer::CheckWorldTime() {
    if (iWorldStopped || !iWorldWatch.Over()) return;
    iWorldStopped = true;
    ZQXUIPage* page = GetPage();
    const ZQXString url = page ? page->GetURL() : ZQXString();
    ZQX_DPF(1,
            "%S: the page's 3D world (%d nodes, %d HUD items) took %d ms of the engine's time to update and draw "
            "one frame, past %d ms: the application is stopped",
            zqxJSShownText(url), ZQX3DNode::Live(), HudItemCount(), static_cast<int>(iWorldWatch.FrameNs() / 1000000),
            static_cast<int>(iWorldWatch.LimitNs() / 1000000));
    if (ZQXApp* app = lpEnv->GetEngine()->GetApp()) {
        app->Alert(ZQXString("This page's world is too large to draw in time: the game is closed."));
        app->ExitAfterError();
    }
}

void ZQXUI3DLayer::LoadProjection(const int* tm) {
    ZQXGL::MatrixMode(GL_PROJECTION);
    if (lpEnv->GetEngine()->GetApp() && lpEnv->GetEngine()->GetApp()->GetOrientationMode() == 2) {
        ZQXGL::LoadMatrixx(kLandscapeTurn);
        if (tm) ZQXGL::MultMatrixx(tm);
    } else if (tm) {
        ZQXGL::LoadMatrixx(tm);
    } else {
        ZQXGL::LoadIdentity();
    }
}

int ZQXUI3DLayer::Paint(ZQXCanvas* canvas, ZQXPoint&) {
    if (iWorldStopped) return 0;
    ZQXRef<ZQXUI3DLayer> hold = zqxProtect(this); // HUD items and scene code may drop the layer
    {
        CurrentLayer current(lp3DEnv, this);
        ZQXWorldWatch::Part part(iWorldWatch, false);
        // The 2D canvas binds its own textures between two paints.
        if (lp3DEnv) lp3DEnv->MarkTextureUnknown();
        ZQXPoint origin(0, 0);
        Local2Screen(origin);
        ZQXApp* app = lpEnv->GetEngine()->GetApp();
        if (app && app->GetOrientationMode() == 2)
            ZQXGL::Viewport(origin.y, origin.x, iSize.h, iSize.w);
        else
            ZQXGL::Viewport(origin.x, lpEnv->iScreenSize.h - origin.y - iSize.h, iSize.w, iSize.h);
        PaintScene();
        PaintHud();
        // Drawn before the time is read: a software renderer draws on its
        // own threads, after the calls that asked for it return.
        ZQXGL::Finish();
    }
    CheckWorldTime();
    // Items drawn after the layer go through the 2D canvas, whose viewport,
    // projection and cached state the scene has changed.
    if (auto* gl = dynamic_cast<ZQXEGLCanvas*>(canvas)) gl->RestoreDraw();
    return 0;
}

void ZQXUI3DLayer::PaintScene() {
    ZQXGL::Disable(GL_ALPHA_TEST);
    ZQXGL::AlphaFuncx(GL_GREATER, 60000);
    ZQXGL::Materialxv(GL_FRONT_AND_BACK, GL_AMBIENT, iDefAmbient);
    ZQXGL::Materialxv(GL_FRONT_AND_BACK, GL_DIFFUSE, iDefDiffuse);
    ZQXGL::Materialxv(GL_FRONT_AND_BACK, GL_SPECULAR, iDefSpecular);
    LoadProjection(lpCamera ? lpCamera->iPrjTM.m : nullptr);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    if (lpCamera)
        ZQXGL::LoadMatrixx(lpCamera->iViewTM.m);
    else
        ZQXGL::LoadIdentity();
    if (iDefLight.iOn) {
        ZQXGL::Enable(GL_LIGHT0);
        ZQXGL::Lightxv(GL_LIGHT0, GL_POSITION, iDefLight.iPosition);
        ZQXGL::Lightxv(GL_LIGHT0, GL_AMBIENT, iDefLight.iAmbient);
        ZQXGL::Lightxv(GL_LIGHT0, GL_DIFFUSE, iDefDiffuse);
        ZQXGL::Lightxv(GL_LIGHT0, GL_SPECULAR, iDefSpecular);
    }
    for (ZQX3DLight& light : iLights)
        light.Update();
    for (int i = 0; i < kClipPlanes; ++i) {
        if (iClipPlanes[i].iEnable) {
            ZQXGL::Enable(GL_CLIP_PLANE0 + i);
            ZQXGL::ClipPlanex(GL_CLIP_PLANE0 + i, iClipPlanes[i].iPlane);
        } else {
            ZQXGL::Disable(GL_CLIP_PLANE0 + i);
        }
    }
    iLightOn = 0;
    ZQXGL::Disable(GL_LIGHTING);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    // Unlit meshes of one texture and style that follow each other (units
    // of one model) draw together; everything else draws what is queued
    // first, so the scene's order holds.
    std::optional<ZQXGLBatch::Scope> batch(std::in_place, lp3DEnv, false);
    if (lpGame) lpGame->Render(this);
    // The array may change under scene code: walk a held copy, whose
    // storage stays from frame to frame (a nested paint makes its own).
    ZQXTArray<ZQX3DNode*> nested;
    std::vector<ZQXRef<ZQX3DNode>> nestedHolds;
    ZQXTArray<ZQX3DNode*>& nodes = iPaintingScene ? nested : iPaintNodes;
    std::vector<ZQXRef<ZQX3DNode>>& holds = iPaintingScene ? nestedHolds : iPaintHolds;
    const int wasPainting = iPaintingScene;
    iPaintingScene = 1;
    nodes.iArrayNum = 0; // emptied in place, its capacity kept
    for (int i = 0; i < iNodes.Slots(); ++i)
        if (ZQX3DNode* node = iNodes.Slot(i)) nodes.AddItem(node);
    {
        // A node's handlers ("onAniDone", "onAniEvent") may drop any node of the scene.
        holds.clear(); // capacity kept
        for (int i = 0; i < nodes.Num(); ++i)
            holds.push_back(zqxProtect(nodes[i]));
        int drawn = 0;
        for (auto& node : holds) {
            // A frame past its bound draws no more: its application is stopped.
            if ((++drawn & 63) == 0 && iWorldWatch.Over()) break;
            if (!node) continue; // already being freed
            node->Transform(0);
            node->Render(this);
        }
        holds.clear();
    }
    nodes.iArrayNum = 0;
    iPaintingScene = wasPainting;
    batch.reset();
    if (lpParticleSys) lpParticleSys->Render();
    if (lpRenderList) lpRenderList->RenderNodes();
    if (lpGame) lpGame->EndGroundScene();
    if (iDefLight.iOn) ZQXGL::Disable(GL_LIGHT0);
    DeactiveEnvMap();
    if (lp3DEnv) lp3DEnv->SetRenderStyle(9, 0);
}

void ZQXUI3DLayer::PaintHud() {
    if (lpHudCamera) {
        LoadProjection(lpHudCamera->iPrjTM.m);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadMatrixx(lpHudCamera->iViewTM.m);
    } else {
        LoadProjection(nullptr);
        ZQXGL::Orthox(0, PixelsToFixed(iSize.w), PixelsToFixed(iSize.h), 0, -0xa0000, 0xa0000);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadIdentity();
    }
    ZQXGL::Disable(GL_CULL_FACE);
    ZQXGL::Disable(GL_DEPTH_TEST);
    ZQXGL::DepthMask(GL_FALSE);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    // Quads and lines of the items are drawn a run of one state at a time;
    // under the orthographic projection a piece may join an earlier run
    // that nothing overlapping it follows.
    ZQXGLBatch::Scope batch(lp3DEnv, lpHudCamera == nullptr);
    int drawn = 0;
    for (ZQX3DHudItem* item = lpHudHead; item; item = lpHudNext) {
        if ((++drawn & 15) == 0 && iWorldWatch.Over()) break; // the frame is past its bound
        lpHudNext = item->lpNextItem;
        ZQXRef<ZQX3DHudItem> itemHold = zqxProtect(item); // its handlers may remove it from the HUD list
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        if (lp3DEnv) lp3DEnv->iHudAlpha = kOne;
        item->Update();
        item->Render();
    }
    ZQXGL::Enable(GL_DEPTH_TEST); // draws what the batch holds first
    ZQXGL::DepthMask(GL_TRUE);
    ZQXGL::Disable(GL_ALPHA_TEST);
    ZQXGL::Disable(GL_CULL_FACE);
}
