#pragma once
#include "ZQX3DGame.h"
#include "ZQX3DSparkSys.h"
#include "ZQX3DUINode.h"
#include "ZQXArrays.h"
#include "ZQXDataChannel.h"
#include "ZQXRoll.h"

class ZQX3DGameUnit;
class ZQX3DGridUnitMap;
class ZQXJSAudioItem;
class ZQXJSDynaPSandFS;
class ZQXSGameBulletSys;
class ZQXSGamePolygonSys;
class ZQXSGameUnit;
struct ZQColideChecker;

// The game world of one 3D layer (description "type" "sgame"), script class
// "ZQXS3DGame". Built once from its description (ApplyFrom: gravity, wind,
// ground, groups with their collision masks, unit map, sky with fog,
// bullets, units, walls), it waits for its units' models, tells the page
// "onLoad", steps only while running and draws sky, ground, units, bullets
// and walls in that order. It answers collision queries (ground, unit map,
// walls), fires sparks, plays positioned sounds and hands data-channel
// messages to the units they name. Engine thread only.
//
// Ownership: one reference on the ground and the sky nodes, the unit map,
// bullet system and walls outright, one reference on the data channel
// (registered as its observer until replaced or freed) and the creation
// reference of every unit made for "creatUnit".
class ZQXS3DGame : public ZQX3DGame,
                   public ZQX3DSparkOwner,
                   public ZQX3DNodeOwner,
                   public ZQXDataChannelObserver {
public:
    static constexpr int kGroups = 10;
    static constexpr int kOne = 65536;

    enum State { kBuilt = 0, kWaiting = 1, kLoaded = 2, kRunning = 3, kNew = -1 };

    int iState = kNew;
    int iPendingLoads = 0;
    int iSimRun = 0;
    ZQXDataChannel* lpChannel = nullptr; // one reference; observed
    ZQX3DGridUnitMap* lpUnitMap = nullptr; // owned
    ZQXSGameBulletSys* lpBullets = nullptr; // owned
    ZQXSGamePolygonSys* lpPolygons = nullptr; // owned
    int iGravity = 0;                          // "gvforce"
    ZQXFXVECTOR iWind = {0, 0, 0};             // "wind"
    ZQX3DUINode* lpSkyNode = nullptr;          // one reference
    unsigned int dwFogColor = 0;               // 0x00RRGGBB
    int iFogStart = 10 * kOne;
    int iFogEnd = 20 * kOne;                   // 0: no fog
    int iSkyU = 0, iSkyV = 0;                  // texture offsets, [0, 1.0)
    int iSkyUSpeed = 0, iSkyVSpeed = 0;        // per drawn frame
    ZQX3DUINode* lpExSkyNode = nullptr;        // one reference
    int iMoveMasks[kGroups] = {};
    int iAttackMasks[kGroups] = {};
    int iGroupCount = 0; // groups the description gave
    ZQXFXVECTOR iSparkPos = {0, 0, 0};
    ZQXTArray<int> iMoveEvents;
    ZQXTArray<ZQX3DGameUnit*> iMadeUnits;      // "creatUnit" units: their creation references

    static ZQXS3DGame* Create(ZQXUI3DLayer* layer);
    // The maker the application installs (ZQXSGameEnv::SetMaker).
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return Create(layer); }

    explicit ZQXS3DGame(ZQXUI3DLayer* layer);
    ~ZQXS3DGame() override;

    // ---- Building (a world is built once) ----
    // 0, or -1 when already built.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    JSObject* GetJSObject(int create) override;
    virtual int AddSpark(int kind, ZQXFXVECTOR& pos);
    virtual int InitGroups(JSContext* cx, JS::HandleObject array);
    virtual int InitGroup(JSContext* cx, int index, JS::HandleObject group);
    virtual int InitSky(JSContext* cx, JS::HandleObject desc);
    // -2 without a "type", -1 for a type no ground has; a second ground
    // replaces the first.
    virtual int InitGround(JSContext* cx, JS::HandleObject desc);
    // A new grid unit map (replacing one made before); -1 when the map
    // refuses desc and stays disabled.
    virtual int InitUnitMap(JSContext* cx, JS::HandleObject desc);
    // The bullet system (made on first use, a spark launcher of the
    // layer) configured from desc. 0.
    virtual int InitBullets(JSContext* cx, JS::HandleObject desc);
    // New polygon walls (replacing walls made before) from desc; their
    // ApplyFrom's result.
    virtual int InitPolygons(JSContext* cx, JS::HandleObject desc);
    virtual ZQX3DGridUnitMap* GetUnitMap() { return lpUnitMap; }
    virtual ZQXGround* GetGround() { return lpGround; }
    virtual ZQXSGameBulletSys* GetBullets() { return lpBullets; }
    virtual ZQXSGamePolygonSys* GetPolySys() { return lpPolygons; }

    // ---- Units ----
    // Every unit made for this world is on its roll from its construction
    // to its deletion; the world's end ends those still alive.
    void JoinUnit(ZQXSGameUnit* unit) { iUnits.Join(unit); }
    void LeaveUnit(ZQXSGameUnit* unit) { iUnits.Leave(unit); }
    // AddUnit for each object element. 0.
    virtual int AddUnits(JSContext* cx, JS::HandleObject array);
    // A unit made, configured and filed; its script object (GetJSObject(
    // create)), or null when none was made or there is no unit map (logged).
    virtual JSObject* AddUnit(JSContext* cx, JS::HandleObject desc, int create);
    // A new unit of the description's "type" (deleted; compared in lower
    // case, so "Static" is "static") with its creation reference, not
    // configured; null for a missing or unknown type.
    virtual ZQX3DGameUnit* CreatUnit(JSContext* cx, JS::HandleObject desc);
    virtual JSObject* AddHiddenUnit(JSContext* cx, JS::HandleObject desc, int create);
    virtual int ShowHiddenUnit(ZQX3DGameUnit* unit, int flag);
    virtual int RemoveHiddenUnit(ZQX3DGameUnit* unit);
    // A unit made for "creatUnit": the world keeps its creation reference
    // until it is freed. Its script object, or null.
    JSObject* CreatUnit_JS(JSContext* cx, JS::HandleObject desc);

    // ---- States ----
    virtual int WaitForLoad();    // 0, -1 outside state 0
    // A unit's model arrived (failed): lowers the pending loads for a unit
    // they count, ending the loading at 0 while it is awaited. 0.
    virtual int UnitLoaded(ZQX3DGameUnit* unit);
    virtual int UnitLoadError(ZQX3DGameUnit* unit);
    // Lowers the pending loads by count (0 or less: nothing), ending the
    // loading at 0 as UnitLoaded does. 0.
    int WithdrawLoads(int count);
    virtual int StartGame();      // 0, -1 outside state 2
    // Steps the world flat out inside the call until "onSimFrame" answers 1
    // or calls "endSimRun", is no longer a function, or the world is dropped
    // from inside it. 0; -1 (nothing run) without an "onSimFrame" function
    // or while a run is in progress.
    virtual int StartSimRun();
    virtual int EndSimRun() { return iSimRun = 0, 0; }
    virtual int IsSimRun() { return iSimRun; }
    int Update(int arg) override;
    int Render(void* ctx) override;

    // ---- Collision ----
    virtual int ColideTest(int mask, ZQColideChecker* checker);
    // ColideTest's answer; a unit map equal to plainMap (one its caller
    // knows is not a subclass) is asked inline. Defined in
    // game/ZQXS3DGameQueryWith.h.
    inline int QueryWith(int mask, ZQColideChecker* checker, ZQX3DGridUnitMap* plainMap);
    virtual int PosColide(int mask, const ZQXFXVECTOR& pos, int radius);
    virtual int VectorColide(int mask, const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, int radius);

    // ---- Sparks (ZQX3DSparkOwner) ----
    int GetSparkPos(ZQXFXVECTOR& pos) override;
    int GetSparkDit(int pitchMin, int pitchMax, int yawMin, int yawMax, ZQXFXVECTOR& dir, int& seed) override;
    int ApplySparkSpeed(ZQXFXVECTOR&, int) override { return 0; }

    // ---- Sky models (ZQX3DNodeOwner): no notice needed ----
    int OnNodeLoaded(ZQX3DNode*) override { return 0; }
    int OnNodeLoadError(ZQX3DNode*) override { return 0; }

    // ---- Network (ZQXDataChannelObserver) ----
    int Event(int) override { return 0; }
    // 0 for a packet that is no game message (first integer not 6), else 1.
    int ReceiveData(ZQXDataBuf& buffer) override;
    // Observes channel from now on (a previous channel is left). 0; -1 for
    // none, which changes nothing.
    virtual int SetDataChannel(ZQXDataChannel* channel);

    // ---- Sound ----
    // Plays item by its distance from the camera (factor scales the fall).
    // 0.
    virtual int PlayAudio(ZQXJSAudioItem* item, const ZQXFXVECTOR& pos, int factor);

    // ---- Script class "ZQXS3DGame" ----
    static const JSClass kClass;
    virtual JSObject* CreateJSObject(JSContext* cx);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    JSContext* GetJSCX() const;
    void Free() override;
    void Releasei() override { delete this; }

private:
    // Clears the waited marks of unit and its sub-units; how many it cleared.
    int WithdrawAwaited(ZQX3DGameUnit* unit);
    void LetGo(ZQX3DGameUnit* unit);
    // Whether the world has a unit map; without one, a refusal line for
    // method (units cannot be filed).
    bool HasUnitMap(JSContext* cx, const char* method);
    void NameUnknownGroup(JSContext* cx, ZQX3DGameUnit* unit);
    enum MapKind { kActive, kLarge, kStatic, kHidden };
    // Configures unit (made by CreatUnit, its creation reference handed
    // over), files it as kind and counts its load; its script object.
    JSObject* FileUnit(JSContext* cx, ZQX3DGameUnit* unit, JS::HandleObject desc, int create, int kind);
    // Raises the pending loads once for unit and for each sub-unit below
    // it that waits (flag "wait") and has not loaded yet, while the world
    // is in state 2 or lower: each raise is lowered by that unit's load.
    void AwaitLoads(ZQX3DGameUnit* unit);
    void LeaveChannel();
    void CallOnLoad();
    void RenderSky(void* ctx);
    void PlaceOnCamera(ZQX3DNode* node);
    int iFreed = 0;
    ZQXRoll<ZQXSGameUnit> iUnits;
};
