/*
 * Runs a UI item that holds a 3D scene: a game world, scene nodes, a HUD list, lights, clip
 * planes, timers and an environment map. The layer joins the engine's update list when built and
 * leaves it in Free, which also gives back the references it holds. Nodes, HUD items and the world
 * are reference counted, and a pointer or list entry is cleared before its reference is released.
 * The environment map is drawn through texture unit 1, with ActiveEnvMap and DeactiveEnvMap as the
 * two ends of its use.
 */
#include "ZQXUI3DLayer.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameEnv.h"
#include "ZQXTextKit.h"
#include "ZQXLimits.h"

ZQXUI3DLayer* ZQXUI3DLayer::Create(ZQXGenUIEnv* env) {
    return new ZQXUI3DLayer(env);
}

ZQXUI3DLayer::ZQXUI3DLayer(ZQXGenUIEnv* env) : ZQXUIItem(env), iTimeouts(env) {
    lp3DEnv = env->Get3DEnv();
    // The limit is given in seconds and kept in nanoseconds: 0.5 becomes 500,000,000.
    iWorldWatch.SetLimitNs(static_cast<int64_t>(
        ZQXLimits::Number(env->GetEngine(), ZQXLimits::kWorldFrameProperty, ZQXLimits::kWorldFrameSeconds) * 1e9));
    CreateParts();
    env->GetEngine()->AddUpdate(this);
    for (int i = 0; i < kLights; ++i) {
        // Counting starts at GL_LIGHT1, so GL_LIGHT0 is not among the layer's own lights.
        iLights[i].Init(lp3DEnv, GL_LIGHT1 + i);
        iLights[i].lpOwner = this;
    }
    // The platform's entry points (both are in every OpenGL ES 1.1 library),
    // through the dispatch like every other GL call of a frame.
    lpGetFixedv = [](unsigned int pname, int* params) { ZQXGL::GetFixedv(pname, params); };
    lpTexEnvx = [](unsigned int target, unsigned int pname, int param) { ZQXGL::TexEnvx(target, pname, param); };
}

ZQXUI3DLayer::~ZQXUI3DLayer() {
    ZQXUI3DLayer::Free();
    DeleteParts();
}

void ZQXUI3DLayer::Free() {
    // Another layer may have become top since; its entry must stay.
    if (lp3DEnv && lp3DEnv->lpTopLayer == this) lp3DEnv->lpTopLayer = nullptr;
    iTop = 0;
    FreeGame();
    // Each node leaves the list before its release, so the list never holds a node whose reference
    // is already given back.
    while (ZQX3DNode* node = iNodes.TakeLast())
        node->Release();
    while (ZQX3DHudItem* item = lpHudHead) {
        UnlinkHud(item);
        item->Release();
    }
    // Items a script or a call still holds end here: their methods do
    // nothing from then on and none reaches this layer.
    iHudItems.EndAll([](ZQX3DHudItem* item) { item->lpLayer = nullptr; });
    lpEnv->GetEngine()->RemoveUpdate(this);
    DropEnvMap();
    // Running spark stubs and movers still listed forget their links and this
    // layer before the links go, so none of them hands a link back later.
    StopSparks();
    iUpdates.DetachAll(this);
    if (ZQX3DCamera* hud = lpHudCamera) {
        lpHudCamera = nullptr;
        ReleaseCamera(hud);
    }
    iTimeouts.Clear();
    for (ZQX3DLight& light : iLights)
        light.iJSObj.Reset();
    // The base goes last because the steps above still use lpEnv.
    ZQXUIItem::Free();
}

int ZQXUI3DLayer::InstanceOf(const ZQXString& name) const {
    return name.ToLowerCase() == ZQXString("3dlayer") ? 1 : 0;
}

// ---- Game world ----

JSObject* ZQXUI3DLayer::InitGame(JS::HandleObject description) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !description) return nullptr;
    ZQXString type;
    zqxGetStringProperty(cx, description, ZQXString("type"), type);
    if (type.ToLowerCase() != ZQXString("sgame")) {
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString("initGame: type \"") + zqxJSShownText(type) +
                            ZQXString("\" makes no world (the world's type is \"sgame\"); null answered"));
        return nullptr;
    }
    // The new world is made before the old one is freed, so a failed creation leaves the old one
    // running.
    ZQXSGameEnv* game = ZQXSGameEnv::Create(this);
    if (!game) return nullptr;
    // A second world replaces the first, which would otherwise be kept alive.
    FreeGame();
    lpGame = game;
    game->ApplyFrom(cx, description);
    // Answered from lpGame and not from game: if applying the description led to the world being
    // freed or replaced, the local pointer would be stale.
    return lpGame ? lpGame->GetJSObject(1) : nullptr;
}

JSObject* ZQXUI3DLayer::GetGame_JS() {
    return lpGame ? lpGame->GetJSObject(1) : nullptr;
}

void ZQXUI3DLayer::FreeGame() {
    ZQXSGameEnv* game = lpGame;
    lpGame = nullptr;
    if (game) game->Release();
}

// ---- Scene nodes ----

int ZQXUI3DLayer::AddNode(ZQX3DNode* node) {
    if (!node || !zqxMayJoin(this, node, "addNode")) return -1;
    // A node already listed is not counted again: one listing holds one reference, which
    // RemoveNode or Free gives back. Adding it twice still answers 0.
    if (iNodes.Add(node)) ++node->iRefCount;
    return 0;
}

int ZQXUI3DLayer::RemoveNode(ZQX3DNode* node) {
    if (!node) return -1;
    if (iNodes.Remove(node)) node->Release();
    return 0;
}

// ---- HUD list ----

ZQX3DHudItem* ZQXUI3DLayer::AddHudItem(JS::HandleObject description) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!description || !cx) return nullptr;
    // The list keeps the creation reference, so no count is added here; RemoveHudItem or Free
    // releases it.
    ZQX3DHudItem* item = ZQX3DHudItem::CreateItem(this, cx, description);
    if (!item) return nullptr;
    item->iInLayer = 1; // no item's AppendChild may take it while listed here
    item->lpNextItem = nullptr;
    item->lpPreItem = lpHudTail;
    if (lpHudTail)
        lpHudTail->lpNextItem = item;
    else
        lpHudHead = item;
    lpHudTail = item;
    // A position already set stays, since the new tail can be reached from it through lpNextItem;
    // a null one takes the new item.
    if (!lpHudNext) lpHudNext = item;
    return item;
}

ZQX3DHudItem* ZQXUI3DLayer::GetHudItem(const ZQXString& id) {
    // Each listed item searches by itself and may answer with a nested one; the first match in
    // list order wins.
    for (ZQX3DHudItem* item = lpHudHead; item; item = item->lpNextItem)
        if (ZQX3DHudItem* found = item->GetItemById(id)) return found;
    return nullptr;
}

int ZQXUI3DLayer::HasHud(ZQX3DHudItem* item) const {
    // Only this layer's AddHudItem lists an item, made for this layer: the
    // mark answers without a walk (removing many items stays linear).
    return item && item->iInLayer && item->lpLayer == this ? 1 : 0;
}

void ZQXUI3DLayer::UnlinkHud(ZQX3DHudItem* item) {
    // Both saved positions step off the item to a neighbour, because the callers release it right
    // after and the pointers would dangle. The item's own links are still needed here, so they are
    // cleared only at the end.
    if (lpHudNext == item) lpHudNext = item->lpNextItem;
    if (lpHudPrev == item) lpHudPrev = item->lpPreItem;
    if (item->lpPreItem)
        item->lpPreItem->lpNextItem = item->lpNextItem;
    else
        lpHudHead = item->lpNextItem;
    if (item->lpNextItem)
        item->lpNextItem->lpPreItem = item->lpPreItem;
    else
        lpHudTail = item->lpPreItem;
    item->lpPreItem = item->lpNextItem = nullptr;
    item->iInLayer = 0;
}

int ZQXUI3DLayer::RemoveHudItem(ZQX3DHudItem* item) {
    // A nested item (from GetHudItem) is not the list's to unlink.
    if (!item || !HasHud(item)) return -1;
    UnlinkHud(item);
    item->Release();
    return 0;
}

// ---- Lights and clip planes ----

int ZQXUI3DLayer::SetLightOn(int on) {
    // Reduced to 0 or 1 so that 5 after 1 counts as no change. iLightOn stands for the GL state,
    // so switching GL_LIGHTING elsewhere would make the early return wrong.
    on = on ? 1 : 0;
    if (on == iLightOn) return 0;
    iLightOn = on;
    if (on)
        ZQXGL::Enable(GL_LIGHTING);
    else
        ZQXGL::Disable(GL_LIGHTING);
    return 0;
}

// Only stores the plane; no GL call is made here. An index out of range answers -1 and changes
// nothing.
int ZQXUI3DLayer::SetClipPlane(int index, int enable, const int plane[4]) {
    if (index < 0 || index >= kClipPlanes) return -1;
    iClipPlanes[index].iEnable = enable;
    for (int i = 0; i < 4; ++i)
        iClipPlanes[index].iPlane[i] = plane[i];
    return 0;
}

int ZQXUI3DLayer::GetClipPlane(int index, int plane[4]) {
    // The 0 for a bad index looks the same as a disabled plane, but the caller's array is then
    // left unwritten.
    if (index < 0 || index >= kClipPlanes) return 0;
    for (int i = 0; i < 4; ++i)
        plane[i] = iClipPlanes[index].iPlane[i];
    return iClipPlanes[index].iEnable;
}

// ---- Top layer, pause, timers ----

int ZQXUI3DLayer::MakeTop() {
    if (!lp3DEnv) return 0;
    // The old top is cleared before this layer is marked: when both are the same layer, the
    // reverse order would leave iTop at 0.
    if (auto* old = dynamic_cast<ZQXUI3DLayer*>(lp3DEnv->lpTopLayer)) old->iTop = 0;
    lp3DEnv->lpTopLayer = this;
    iTop = 1;
    return 0;
}

int ZQXUI3DLayer::Pause() {
    iPaused = 1;
    iTimeouts.Pause();
    return 0;
}

int ZQXUI3DLayer::Resume() {
    iPaused = 0;
    iTimeouts.Resume();
    return 0;
}

int ZQXUI3DLayer::SetTimeout(int delayMs, JS::HandleValue function, JS::HandleObject thisObj) {
    JSContext* cx = lpEnv->GetJSCX();
    return cx ? iTimeouts.SetTimeout(cx, delayMs, function, thisObj) : -1;
}

int ZQXUI3DLayer::SetFrameout(int frames, JS::HandleValue function, JS::HandleObject thisObj) {
    JSContext* cx = lpEnv->GetJSCX();
    return cx ? iTimeouts.SetFrameout(cx, frames, function, thisObj) : -1;
}

int ZQXUI3DLayer::ClearTimeout(int id) {
    JSContext* cx = lpEnv->GetJSCX();
    return cx ? iTimeouts.ClearTimeout(cx, id) : -1;
}

// ---- Update list ----

ZQX3DUpdateLink* ZQXUI3DLayer::AddUpdate(ZQX3DLayerUpdateable* item) {
    return iUpdates.Add(item);
}

void ZQXUI3DLayer::RemoveUpdate(ZQX3DUpdateLink* link) {
    iUpdates.Remove(link);
}

// ---- Environment map ----

void ZQXUI3DLayer::DropEnvMap() {
    ZQXResStub* stub = lpEnvMap;
    lpEnvMap = nullptr;
    if (!stub) return;
    // Undoes SetEnvMap_JS: the pending request is cancelled, the lock lifted, and the reference
    // released last, since the stub is needed until then.
    stub->Cancel(this, 0);
    if (lp3DEnv && lp3DEnv->lpResLib) lp3DEnv->lpResLib->UnlockRes(stub);
    stub->Release();
}

int ZQXUI3DLayer::SetEnvMap_JS(const ZQXString& url, const ZQXString& base) {
    if (url == sEnvMapURL) return 0;
    DropEnvMap();
    sEnvMapURL = url;
    // An empty URL just removes the map, which DropEnvMap has done by now.
    if (!url.Len()) return 0;
    sEnvMapURL = ZQXTextKit::ContactURLPath(base, url);
    if (!sEnvMapURL.Len() || !lp3DEnv || !lp3DEnv->lpResLib) return 0;
    ZQXResLib* lib = lp3DEnv->lpResLib;
    ZQXResStub* stub = lib->LoadRes(sEnvMapURL, this, 4, 0, 0, 0);
    if (stub) {
        // The lock and the reference are separate holds on the stub, and DropEnvMap gives back
        // both.
        lib->LockRes(stub);
        zqxRefAssign(lpEnvMap, stub);
    }
    return 0;
}

int ZQXUI3DLayer::InitEnvMap() {
    if (!lpTexEnvx) return 0;
    // Only a texture counts: a model stub of the same URL leaves the map off.
    ZQX3DTex* tex = iEnvMapActive ? nullptr : ZQX3DResStub::TexOf(lpEnvMap);
    if (!tex) return -1;
    ZQXGL::BindTexture(GL_TEXTURE_2D, tex->iTexID);
    ZQXGL::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    iEnvMapActive = 1;
    return 0;
}

int ZQXUI3DLayer::ActiveEnvMap() {
    if (!lpGetFixedv || !lpTexEnvx) return 0;
    ZQXGL::ActiveTexture(GL_TEXTURE1);
    InitEnvMap();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXFXMATRIX m;
    for (int& w : m.m)
        w = 0;
    lpGetFixedv(GL_MODELVIEW_MATRIX, m.m);
    // Turns the range -1..1 into texture coordinates 0..1 with y flipped: x = 1 gives 1/2 + 1/2 =
    // 1, while y = 1 gives -1/2 + 1/2 = 0. Elements 12 and 13 are the x and y translation of a
    // column-major GL matrix, and z is scaled to 0.
    ZQXFXMATRIX t = ZQX3DMath::ScaleMatrix(kFixedOne / 2, -kFixedOne / 2, 0);
    t.m[12] = kFixedOne / 2;
    t.m[13] = kFixedOne / 2;
    const ZQXFXMATRIX tex = ZQX3DMath::MatrixMult(m, t);
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::LoadMatrixx(tex.m);
    ZQXGL::Enable(GL_TEXTURE_2D);
    // Unit 0 and the modelview matrix are selected again, or later texture and matrix calls would
    // change the environment map's state.
    ZQXGL::ActiveTexture(GL_TEXTURE0);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    return 0;
}

int ZQXUI3DLayer::DeactiveEnvMap() {
    if (!iEnvMapActive) return 0;
    ZQXGL::ActiveTexture(GL_TEXTURE1);
    ZQXGL::Disable(GL_TEXTURE_2D);
    ZQXGL::ActiveTexture(GL_TEXTURE0);
    // Cleared so that the next InitEnvMap looks up the texture and binds it again.
    iEnvMapActive = 0;
    return 0;
}
