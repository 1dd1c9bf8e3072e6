#pragma once
#include <jsapi.h>

#include "ZQColideChecker.h"
#include "ZQX3DSparkSys.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXSGameBullet.h"

#include <vector>

class ZQX3DEnv;
class ZQX3DGridUnitMap;
class ZQX3DNode;
class ZQX3DParticleSys;
class ZQXDataBuf;
class ZQXDataChannel;
class ZQXJSDynaPSandFS;
class ZQXS3DGame;
class ZQXSGameBulletType;
class ZQXSGameUnit;
class ZQXUI3DLayer;

// The projectile system of one game world: the bullet types, the point and
// mesh bullets in flight (pooled records in one list per group), firing for
// weapons, scripts, sparks and network messages, one step of flight per
// world step with collision queries against the world, and the drawing of
// beams and mesh bullets (particles draw point bullets). Point-bullet
// identifiers are record numbers; mesh-bullet identifiers are 0x10000000
// plus the record number. Script class "ZQXBullets". Engine thread only.
class ZQXSGameBulletSys : public ZQX3DSparkLauncher {
public:
    static constexpr int kMeshBase = 0x10000000;
    static constexpr int kNetTypes = 32;
    static constexpr int kMsgFired = 0x10000011;    // sent
    static constexpr int kMsgReceived = 0x20000011; // handled
    // A simulated flight that has not ended after this many steps ends as
    // if its life had run out (a homing bullet that must hit a target that
    // stays alive would fly for ever).
    static constexpr int kSimStepCap = 1 << 20;
    // Bounds of the section's "max_num" (records made beforehand; more are
    // made as bullets fly) and "group" (bullet lists; unit groups count up
    // to 255): far beyond any level, within a few megabytes.
    static constexpr int kMaxPrefill = 65536;
    static constexpr int kMaxGroups = 256;

    using PointLink = ZQXTLink<ZQXSGameBullet>;
    using MeshLink = ZQXTLink<ZQXSGMeshBullet>;

    ZQXS3DGame* lpWorld;
    ZQX3DEnv* lp3DEnv;
    ZQXUI3DLayer* lpLayer;
    ZQX3DParticleSys* lpParticleSys;
    ZQX3DSparkSys* lpSparkSys;
    int iRandSeed = 1977;
    int iSinkSpeed = 983;
    int iGroupNum = 0;
    ZQXTArray<ZQXSGameBulletType*> iTypes; // owned
    ZQXSGameBulletStore<ZQXSGameBullet>* lpPointStore = nullptr;
    ZQXSGameBulletStore<ZQXSGMeshBullet>* lpMeshStore = nullptr;
    ZQXTCArray<ZQXTLinkList<PointLink>> iPointLists;
    ZQXTCArray<ZQXTLinkList<MeshLink>> iMeshLists;
    // Each group's point bullets in list order as one array, made beside the
    // lists as bullets are fired. The step walks it instead of the links:
    // records lie scattered over the pool once bullets come and go (freed
    // records are reused oldest first), and an array names the records
    // ahead, so they load side by side instead of one link after another.
    // A removed bullet leaves a hole (null) that the walk skips, and holes
    // close once no walk is under way, so a bullet fired during a pass is
    // reached in the same pass and one removed is not, as with the list's
    // cursor; a walk started inside a callback (a nested step) shares the
    // group's position, as the list's cursor is shared.
    struct PointWalk {
        std::vector<PointLink*> iSlots;
        size_t iNext = 0; // the next slot to visit
        size_t iHoles = 0;
    };
    std::vector<PointWalk> iPointWalks;
    ZQColideChecker iChecker;
    int iAudioGroup = 0;
    int iNetTypes[kNetTypes];
    ZQXJSRoot iJSObj;

    explicit ZQXSGameBulletSys(ZQXS3DGame* world);
    ZQXSGameBulletSys(const ZQXSGameBulletSys&) = delete;
    ZQXSGameBulletSys& operator=(const ZQXSGameBulletSys&) = delete;
    // Every bullet in flight lets its owner, target and node go; the stores,
    // types and lists are freed; the script object loses its native.
    virtual ~ZQXSGameBulletSys();

    // ---- Spark launcher: a spark type may emit bullets ----
    int GetTypeForSpark(const ZQXString& name) override { return GetType(name); }
    // Fire(pos, type, 0, none, speed). 0.
    int AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int size, int rate) override;

    // ---- Types ----
    // Index of the first type named name, -1 when none.
    virtual int GetType(const ZQXString& name);
    // A new type from obj (null: defaults); its index.
    virtual int AddType(JSContext* cx, JS::HandleObject obj);
    // The type at index, null outside the table.
    ZQXSGameBulletType* TypeAt(int index) const {
        return index >= 0 && index < iTypes.Num() ? iTypes[index] : nullptr;
    }

    // ---- Firing: the new bullet's identifier, or -1 (no store, a type
    // index outside the table, the type's group outside the lists, or a
    // missing node, unit or target the variant needs) ----
    virtual int Fire(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner, const ZQXFXVECTOR& dir);
    virtual int FireAt(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target,
                       int factor);
    virtual int FireTraced(const ZQXFXMATRIX& tm, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target);
    virtual int FireByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, const ZQXFXVECTOR& dir);
    virtual int FireAtByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target,
                             int factor);
    // Also sends the bullet to the other devices when the type is
    // synchronised and the unit is this device's (its network host).
    virtual int FireByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner);
    virtual int FireAtByUnit(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target,
                             int factor);
    virtual int FireTracedByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target);
    virtual int FireTracedByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner,
                                 ZQXSGameUnit* target);
    // Fire, then the whole flight inside the call. 0.
    virtual int SimFire(const ZQXFXVECTOR& pos, int type, int tag, ZQXSGameUnit* owner, const ZQXFXVECTOR& dir);
    virtual int SimFireByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, const ZQXFXVECTOR& dir);
    virtual int SimFireByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner);
    // Mesh bullets leaving node: spinning, or homing without spin.
    virtual int FireNode(ZQX3DNode* node, int type, ZQXSGameUnit* owner, int factor);
    virtual int FireNodeTgt(ZQX3DNode* node, int type, ZQXSGameUnit* owner, int factor, ZQXSGameUnit* target);

    // ---- The world's calls ----
    // Bullets, stores and types of a previous description go first. 0.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // One step of every bullet, group by group, point bullets first. 0.
    virtual int Update();
    // Beams, then mesh bullets, group by group. 0.
    virtual int Render();
    // The type's sound by its distance from the camera, in the system's
    // audio group. 0.
    virtual int PlayAudio(ZQXSGameBulletType& type, const ZQXFXVECTOR& pos);
    // 0 for any id but the received bullet message; 1 for it, whether a
    // bullet was fired or not (a payload cut short fires nothing).
    virtual int HandleNetworkMsg(int id, ZQXDataBuf& buf);

    // ---- By identifier: an identifier with no record reads zeros (or
    // null) and writes nothing ----
    virtual int GetBltTag(int id);
    virtual int SetBltTag(int id, int tag);
    virtual int GetBltPos(int id, ZQXFXVECTOR& out);
    virtual int SetBltPos(int id, const ZQXFXVECTOR& pos);
    virtual int GetBltSpeed(int id, ZQXFXVECTOR& out);
    virtual int SetBltSpeed(int id, const ZQXFXVECTOR& v);
    virtual ZQXSGameUnit* GetBltOwner(int id);
    virtual ZQXSGameUnit* GetBltTarget(int id);
    virtual ZQX3DNode* GetBltNode(int id);
    // Whether the world's data channel is connected (0 without one).
    virtual int DCSyncBlt(int id);

    // ---- Script object ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // ---- Shared with the bullets ----
    // The world's attack mask of group; 0 outside the world's groups.
    int AttackMask(int group) const;
    // Every spark of list fired from owner.
    void FireSparks(const ZQXTArray<int>& list, ZQX3DSparkOwner* owner) {
        if (list.Num()) FireSparkList(list, owner);
    }
    // Calls the owner's script function name(id[, hit object]) when the
    // owner has a script object and the property is a function.
    void CallOwner(ZQXSGameUnit* owner, const char* name, int id, ZQXColideResultObj* hit, int withHit);
    // Fills the query of a bullet of type t and asks the world along
    // velocity from pos in 2^n sub-steps; 1 on a hit (pos at the hit
    // segment's start), else 0 with pos at the end.
    // The velocity comes by value: the caller has just written it, and a
    // wide read of narrow stores would wait for them to reach the cache.
    int SweepQuery(const ZQXSGameBulletType& t, int mask, ZQXFXVECTOR& pos, ZQXFXVECTOR velocity);
    // The ground's answer for a point query at p (0 without a ground).
    int GroundQuery(const ZQXSGameBulletType& t, const ZQXFXVECTOR& p);
    // p while it is a record of the particle system's current pool.
    ZQX3DParticle* LiveParticle(ZQX3DParticle* p) const { return p ? PoolRecord(p) : nullptr; }
    // The world's random seed (scatter).
    int& WorldSeed();
    int UIFrame() const;

private:
    void FireSparkList(const ZQXTArray<int>& list, ZQX3DSparkOwner* owner);
    ZQX3DParticle* PoolRecord(ZQX3DParticle* p) const;
    // Notes, before a pass of flights, whether the world and its unit map
    // are the engine's own classes, whose queries the bullets then ask
    // without virtual calls.
    void KnowWorld();
    // The world's ColideTest(mask, &c), through what KnowWorld found.
    int AskWorld(int mask, ZQColideChecker& c);
    bool bPlainWorld = false;
    ZQX3DGridUnitMap* lpPlainMap = nullptr;
    // The plain map when it alone answers a query of mask (no polygons, no
    // ground for a negative mask), else null.
    ZQX3DGridUnitMap* LaneMap(int mask) const;
    // b's own step, out of line.
    int StepOutOfLane(PointLink* b, int group);
    // The lane's query when units are filed in the block round b's start
    // (round the vertex vx, vy): the query record filled and the map asked;
    // 1 on a hit (after OnHit).
    int MeetUnits(PointLink* b, const ZQXSGameBulletType& t, int mask, ZQX3DGridUnitMap* map, int64_t vx,
                  int64_t vy);
    // Takes a record for type (checks as every fire does); null when refused.
    PointLink* TakePoint(int type);
    MeshLink* TakeMesh(int type, ZQX3DNode* node);
    // Fills the rest of a taken record and puts it in flight; its id.
    int Launch(PointLink* b, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& v, const ZQXFXVECTOR& cruise, int tag,
               ZQXSGameUnit* owner, ZQXSGameUnit* target);
    int LaunchMesh(MeshLink* b, ZQX3DNode* node, int factor, ZQXSGameUnit* owner, ZQXSGameUnit* target, int spin);
    // Scatters v by the type's speed when it has RANDOMDIT.
    void Scatter(const ZQXSGameBulletType& t, ZQXFXVECTOR& v);
    // Unit vector from pos toward the target's aim point.
    ZQXFXVECTOR AimAt(const ZQXFXVECTOR& pos, ZQXSGameUnit* target);
    // Takes b out of flight (nothing when it is not in flight); slot is
    // where the caller saw it in the group's walk array, -1 when unknown.
    void RemovePoint(int group, PointLink* b, int64_t slot = -1);
    // The walk array of group, made for every list on first use.
    PointWalk& WalkOf(int group);
    // Closes the holes of group's walk array (no walk under way).
    void CloseHoles(PointWalk& walk);
    int iWalking = 0; // walks under way (a callback may start a nested step)
    void RemoveMesh(int group, MeshLink* b);
    // Runs the bullet's flight to its end inside the call.
    void SimFlight(int id);
    void SendFired(ZQXSGameUnit* unit, ZQX3DNode* node, const ZQXSGameBulletType& t, int tag, ZQXSGameUnit* owner);
    // Every bullet in flight let go, lists emptied, stores and types freed.
    void Clear();
    PointLink* PointAt(int id);
    MeshLink* MeshAt(int id);
    ZQXDataChannel* Channel() const;
    int iReceiving = 0; // a received message is being fired: nothing is sent
};
