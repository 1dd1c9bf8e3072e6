#pragma once
#include <cstdint>
#include <vector>

#include "ZQX3DLayerHost.h"
#include "ZQX3DLight.h"
#include "ZQX3DUpdateList.h"
#include "ZQXEngine.h"
#include "ZQXJSTimeouts.h"
#include "ZQXOrderedSet.h"
#include "ZQXRef.h"
#include "ZQXResStub.h"
#include "ZQXRoll.h"
#include "ZQXUIItem.h"
#include "ZQXWorldWatch.h"

class ZQX3DAniSpSys;
class ZQX3DCamera;
class ZQX3DEnv;
class ZQX3DHudItem;
class ZQX3DNode;
class ZQX3DParticleSys;
class ZQX3DRenderList;
class ZQX3DSparkSys;
class ZQXJSDynaPSandFS;
class ZQXSGameEnv;
class ZQXUI3DHook;

// The UI item of the type word "3dlayer": hosts a 3D world in a page. It owns
// the camera, seven lights, the particle and spark systems, the render list,
// the top-level scene nodes and HUD items, the game world, its own script
// timers and the update list of movers and spark stubs. The engine steps it
// once per frame (Update: zero or more fixed simulation steps, then its
// timers); the draw list paints it (the scene, then the HUD over it). All 3D
// numbers are 16.16; times are milliseconds of ZQXDate::NowTime. Engine
// thread only.
class ZQXUI3DLayer : public ZQXUIItem,
                     public ZQXUpdateable,
                     public ZQXResListener,
                     public ZQX3DLayerHost,
                     public ZQX3DUpdateHost {
public:
    static constexpr int kLights = 7;
    static constexpr int kClipPlanes = 3;
    static constexpr int kDefaultRenderList = 100;
    // Bounds of the timing values a page gives: steps per update, and the
    // least gap the engine thread sleeps out each update (ms), and the
    // largest lag caught up step by step (ms).
    static constexpr int kMaxFrameUpdate = 64;
    static constexpr int kMaxFrameMin = 1000;
    static constexpr int kMaxFrameMax = 10000;
    static constexpr int kFixedOne = 65536;

    struct ClipPlane {
        int32_t iEnable = 0;
        int32_t iPlane[4] = {0, 0, 0, 0};
    };
    // GL_LIGHT0's record: nothing switches it on (the paint honours it).
    struct DefaultLight {
        int32_t iOn = 0;
        int32_t iPosition[4] = {0, 0, kFixedOne, 0};
        int32_t iAmbient[4] = {kFixedOne, kFixedOne, kFixedOne, kFixedOne};
        int32_t iExtra[8] = {kFixedOne, kFixedOne, kFixedOne, kFixedOne, kFixedOne, kFixedOne, kFixedOne, kFixedOne};
    };
    typedef void (*GetFixedvFn)(unsigned int pname, int* params);
    typedef void (*TexEnvxFn)(unsigned int target, unsigned int pname, int param);

    ZQX3DUpdateList iUpdates;
    ZQXSubTimeout iTimeouts;
    ZQX3DEnv* lp3DEnv = nullptr;            // shared, not owned
    ZQX3DCamera* lpCamera = nullptr;        // one reference
    ZQX3DRenderList* lpRenderList = nullptr; // owned
    ZQX3DParticleSys* lpParticleSys = nullptr; // owned
    ZQX3DSparkSys* lpSparkSys = nullptr;    // owned
    ZQXOrderedSet<ZQX3DNode> iNodes;        // one reference each, in the order added
    ZQXTArray<ZQX3DNode*> iPaintNodes;      // the paint's copy of iNodes, kept from frame to frame
    std::vector<ZQXRef<ZQX3DNode>> iPaintHolds; // its holds, storage kept from frame to frame
    int iPaintingScene = 0;                 // 1 while PaintScene walks iPaintNodes
    ZQX3DHudItem* lpHudHead = nullptr;      // one reference each
    ZQX3DHudItem* lpHudTail = nullptr;
    ZQX3DHudItem* lpHudNext = nullptr;      // forward walk cursor
    ZQX3DHudItem* lpHudPrev = nullptr;      // backward walk cursor
    int32_t iTop = 0;
    int32_t iFrameCount = 0;   // simulation steps
    int64_t iLastTime = 0;     // of the last step; 0: never stepped
    int32_t iFrameTime = 0;    // "frame_time": step length (ms)
    int32_t iFrameMin = 0;     // "frame_min": least gap between plain steps (ms)
    int32_t iFrameMax = 1000;  // "frame_max": largest lag caught up (ms)
    int32_t iFrameUpdate = 0;  // "frame_update": fixed steps per update
    ZQXSGameEnv* lpGame = nullptr; // one reference
    // Opaque: lit, GL takes a fragment's alpha from the diffuse alpha.
    int32_t iDefAmbient[4] = {19660, 19660, 19660, kFixedOne};
    int32_t iDefDiffuse[4] = {kFixedOne, kFixedOne, kFixedOne, kFixedOne};
    int32_t iDefSpecular[4] = {0, 0, 0, kFixedOne};
    DefaultLight iDefLight;
    int32_t iLightOn = 0;
    ZQX3DLight iLights[kLights];
    ClipPlane iClipPlanes[kClipPlanes];
    int32_t iAudioRange2 = 324 * kFixedOne; // squared audio range
    ZQXResStub* lpEnvMap = nullptr;         // one reference, locked
    ZQXString sEnvMapURL;                   // the joined URL of lpEnvMap
    int32_t iEnvMapActive = 0;              // bound on texture unit 1
    GetFixedvFn lpGetFixedv = nullptr;      // null: no environment map
    TexEnvxFn lpTexEnvx = nullptr;
    int32_t iPaused = 0;
    ZQX3DCamera* lpHudCamera = nullptr;     // one reference; null: HUD in item pixels
    int32_t iHudW = 0;                      // 16.16
    int32_t iHudH = 0;
    // HUD items one layer holds at most (a game's HUD has tens to
    // hundreds; one call may build ZQXNesting::kMostItems): past it the
    // maker refuses new ones with one line.
    static constexpr int kMostHudItems = 1 << 17;

    // A new layer (one reference), registered with the engine's updates.
    static ZQXUI3DLayer* Create(ZQXGenUIEnv* env);
    explicit ZQXUI3DLayer(ZQXGenUIEnv* env);
    ~ZQXUI3DLayer() override;

    // Drops the game, nodes, HUD items, the engine registration, the
    // environment map, the update list (its objects are told they are
    // detached), the HUD camera and the timers; then the item's Free.
    void Free() override;
    void Releasei() override { delete this; }
    int InstanceOf(const ZQXString& name) const override; // "3dlayer", any case
    JSObject* GetJSObject(int create) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int GetAttrApplyPass() override { return 5; }
    // The item's passes; then a render list of 100 entries unless one was set.
    int ApplyFrom(JS::HandleObject obj) override;
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;

    // ---- ZQXResListener: the environment map needs no callbacks ----
    int OnResLoad(ZQXResStub*, unsigned long) override { return 0; }
    int OnResError(ZQXResStub*, unsigned long) override { return 0; }

    // ---- Game world ----
    // Type "sgame" (any case) makes the world from the description,
    // releasing a previous one; its script object, else null.
    virtual JSObject* InitGame(JS::HandleObject description);
    virtual JSObject* GetGame_JS();
    virtual void FreeGame();

    // ---- Timing ----
    virtual int GetTPF() { return iFrameTime; }
    // A step length below 0 counts as 0 (no catch-up): it would never end.
    virtual void SetTPF(int ms) { iFrameTime = ms > 0 ? ms : 0; }
    virtual int GetUPF() { return iFrameUpdate; }
    // Held to kMaxFrameUpdate (logged): every step of an update runs on
    // the engine thread before the frame ends.
    virtual void SetUPF(int n);
    // One update: the steps due, then the layer's timers. Nothing at all
    // while paused. 0.
    int Update() override;
    int GetFrameCount() const { return iFrameCount; }
    int GetStepCount() override { return iFrameCount; }

    // ---- HUD ----
    // HUD units back to item pixels (the HUD camera goes). 0.
    virtual int InitHudTM(int w, int h);
    // HUD units of a w x h plane (16.16) seen through a HUD camera;
    // ignored unless both are positive. 0.
    virtual int InitHudCam(int w, int h);
    ZQX3DHudItem* AddHudItem(JS::HandleObject description);
    ZQX3DHudItem* GetHudItem(const ZQXString& id);
    // -1 for null or an item that is not one of this layer's top-level items.
    int RemoveHudItem(ZQX3DHudItem* item);
    // Every HUD item made for this layer is on its roll from its
    // construction to its deletion; the layer's end ends those a script or
    // a call still holds.
    void HudItemMade(ZQX3DHudItem* item) { iHudItems.Join(item); }
    void HudItemGone(ZQX3DHudItem* item) { iHudItems.Leave(item); }
    int HudItemCount() const { return static_cast<int>(iHudItems.Size()); }

    // ---- Lights, clip planes, materials ----
    int IsLightOn() override { return iLightOn; }
    int SetLightOn(int on) override;
    JSObject* GetLight_JS(int index);
    int SetClipPlane(int index, int enable, const int plane[4]);
    int GetClipPlane(int index, int plane[4]);

    // ---- What the scene graph asks of its layer ----
    void GetLayerSize(int& w, int& h) override;
    ZQX3DCamera* GetCamera() override { return lpCamera; }
    ZQX3DRenderList* GetRenderList() override { return lpRenderList; }
    ZQX3DEnv* Get3DEnv() override { return lp3DEnv; }
    ZQXObject* HostObject() override { return this; }
    ZQX3DUpdateHost* GetUpdateHost() override { return this; }
    int GetCameraPos(ZQXFXVECTOR& out) override;
    int GetAudioRange2() override { return iAudioRange2; }
    ZQXString GenPageURL(const ZQXString& name) override { return ZQXUIItem::GenPageURL(name); }

    // ---- Scene ----
    JSObject* GetCamera_JS();
    JSObject* GetParticleSys_JS();
    JSObject* GetSparks_JS();
    // The render environment's sprite animation registry, or null.
    ZQX3DAniSpSys* GetAniSpSys();
    JSObject* GetAniSpSys_JS();
    int AddNode(ZQX3DNode* node);
    int RemoveNode(ZQX3DNode* node);

    // ---- Coordinates ----
    void Space2View(ZQXFXVECTOR& p) override;
    int Space2Screen(ZQXFXVECTOR& p);
    int Space2Hud(ZQXFXVECTOR& p);
    int Screen2Hud(ZQXFXVECTOR& p, int size);
    int Hud2Space(ZQXFXVECTOR& p);

    // ---- Environment map ----
    int SetEnvMap_JS(const ZQXString& url, const ZQXString& base);
    virtual int InitEnvMap();
    int ActiveEnvMap() override;
    int DeactiveEnvMap() override;

    // ---- Top layer, pause, touches ----
    virtual int MakeTop();
    int Pause();
    int Resume();
    int IsPaused() const { return iPaused; }
    // A touch in screen pixels: 1 when a HUD item took it.
    int OnTouchEvent(int phase, int x, int y, int extra, int order) override;

    // ---- The layer's own script timers ----
    int SetTimeout(int delayMs, JS::HandleValue function, JS::HandleObject thisObj);
    int SetFrameout(int frames, JS::HandleValue function, JS::HandleObject thisObj);
    int ClearTimeout(int id);

    // ---- Update list (movers, spark stubs) ----
    ZQX3DUpdateLink* AddUpdate(ZQX3DLayerUpdateable* item) override;
    void RemoveUpdate(ZQX3DUpdateLink* link) override;

    // ---- Script class "ZQX3DLayer" ----
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // What the UI environment installs to reach 3D items (ZQXGenUIEnv::Set3DHook).
    static ZQXUI3DHook* Hook();

private:
    // The camera, render list, particle and spark systems (made with the
    // layer, deleted with it).
    void CreateParts();
    void DeleteParts();
    // Ends the spark system's running stubs (before the update list goes).
    void StopSparks();
    static void ReleaseCamera(ZQX3DCamera* camera);
    // One simulation step; catchUp moves the last step time by a step
    // length before the update list runs.
    void Step(int catchUp);
    void SetScale(int& fx, int& fy);
    void LoadProjection(const int* tm);
    void UnlinkHud(ZQX3DHudItem* item);
    void DropEnvMap();
    void PaintScene();
    void PaintHud();
    int HasHud(ZQX3DHudItem* item) const;
    ZQXRoll<ZQX3DHudItem> iHudItems;
    ZQXWorldWatch iWorldWatch;
    bool iWorldStopped = false; // its application was stopped: it steps and draws no more
    // After a part of a frame: a world past its frame's bound stops its
    // application, with one line naming the page and the world's size.
    void CheckWorldTime();
};
