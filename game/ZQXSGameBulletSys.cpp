// The bullet system: building from its description, the stores and lists,
// the step and drawing passes, sounds and the accessors by identifier.
#include "ZQXSGameBulletSys.h"

#include <js/Array.h>

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DParticleSys.h"
#include "ZQXAudioItem.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXGround.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXS3DGameQueryWith.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"
#include "ZQXScriptPlace.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUIEnv.h"

namespace {

// How many bullets ahead of the one flying the walk asks for records.
constexpr size_t kPrefetchAhead = 6;

// For writing: the walk stores into every record it reads. Records lie at
// any 16-byte boundary, so one may touch a line more than its size counts.
template <class R> void Prefetch(const R* record) {
    if (!record) return;
    const char* at = reinterpret_cast<const char*>(record);
    for (size_t line = 0; line < sizeof(R); line += 64)
        __builtin_prefetch(at + line, 1, 3);
    __builtin_prefetch(at + sizeof(R) - 1, 1, 3);
}

void Drop(ZQXSGameUnit*& unit) {
    ZQXSGameUnit* u = unit;
    unit = nullptr;
    if (u) u->Release();
}

// What a bullet of type t puts into the query record besides its segment.
void BulletSysFillQuery(ZQColideChecker& c, const ZQXSGameBulletType& t) {
    c.iRadius = t.iColideSize;
    c.iClassIn[0] = t.iMinDmg;
    c.iClassIn[1] = t.iDmgMask;
    c.iMess = t.iMess;
    c.lpAsker = nullptr;
    c.dwKind = (t.iFlags & ZQXSGameBulletType::RANGEDAMMAGE) ? 0x30007 : 0x20007;
}

// Squared distance in 16.16, each square in 64 bits.
int64_t Dist2(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y, dz = int64_t(a.z) - b.z;
    return ((dx * dx) >> 16) + ((dy * dy) >> 16) + ((dz * dz) >> 16);
}

} // namespace

ZQXSGameBulletSys::ZQXSGameBulletSys(ZQXS3DGame* world)
    : lpWorld(world), lp3DEnv(world ? world->lp3DEnv : nullptr), lpLayer(world ? world->lpLayer : nullptr),
      lpParticleSys(lpLayer ? lpLayer->lpParticleSys : nullptr), lpSparkSys(lpLayer ? lpLayer->lpSparkSys : nullptr) {
    iChecker.dwKind = 0x20003;
    for (int& t : iNetTypes)
        t = -1;
    // Spark types of the layer may name a bullet type as what they emit.
    if (lpSparkSys) lpSparkSys->AddLauncher(this);
}

ZQXSGameBulletSys::~ZQXSGameBulletSys() {
    if (lpLayer && lpLayer->lpSparkSys == lpSparkSys && lpSparkSys) lpSparkSys->RemoveLauncher(this);
    Clear();
    iPointLists.Free();
    iMeshLists.Free();
    iJSObj.Reset();
}

void ZQXSGameBulletSys::Clear() {
    // Bullets in flight let their owner, target, node and particle go
    // before their records are freed.
    // The walk arrays name every bullet in flight in list order; their
    // holes stay put while they are walked here.
    ++iWalking;
    for (int g = 0; g < iPointLists.Num(); ++g) {
        for (size_t i = 0; i < WalkOf(g).iSlots.size(); ++i)
            if (PointLink* b = iPointWalks[size_t(g)].iSlots[i]) RemovePoint(g, b, int64_t(i));
    }
    --iWalking;
    iPointWalks.clear();
    for (int g = 0; g < iMeshLists.Num(); ++g) {
        while (MeshLink* b = iMeshLists[g].lpHead)
            RemoveMesh(g, b);
    }
    iPointLists.Free();
    iMeshLists.Free();
    delete lpPointStore;
    lpPointStore = nullptr;
    delete lpMeshStore;
    lpMeshStore = nullptr;
    for (int i = 0; i < iTypes.Num(); ++i)
        delete iTypes[i];
    iTypes.Free();
    for (int& t : iNetTypes)
        t = -1;
}

int ZQXSGameBulletSys::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    Clear();
    if (!cx || !desc) return 0;
    ZQXNesting::Read read; // the types are one call, stopped with the script run it serves
    zqxGetInt32Property(cx, desc, ZQXString("audio_group"), iAudioGroup);
    int groups = iGroupNum;
    zqxGetInt32Property(cx, desc, ZQXString("group"), groups);
    iGroupNum = groups < 0 ? 0 : ZQXMemBudget::Clamp("bullets group", groups, 0, kMaxGroups);
    iPointLists.Add(iGroupNum);
    iMeshLists.Add(iGroupNum);
    zqxGetFixedProperty(cx, desc, ZQXString("sink_speed"), iSinkSpeed);
    int maxNum = 0;
    if (zqxGetInt32Property(cx, desc, ZQXString("max_num"), maxNum) == 0) {
        lpPointStore = new ZQXSGameBulletStore<ZQXSGameBullet>();
        lpMeshStore = new ZQXSGameBulletStore<ZQXSGMeshBullet>();
        maxNum = maxNum < 0 ? 0 : ZQXMemBudget::Clamp("bullets max_num", maxNum, 0, kMaxPrefill);
        const int64_t bytes = int64_t(sizeof(PointLink)) + int64_t(sizeof(MeshLink)) / 2;
        if (maxNum > 0 && ZQXMemBudget::Admit("bullets max_num", maxNum, size_t(bytes))) {
            lpPointStore->Fill(maxNum);
            lpMeshStore->Fill(maxNum / 2);
        }
    }
    JS::RootedValue v(cx);
    if (!zqxJSReadStopped(cx) && !JS_GetProperty(cx, desc, "types", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject array(cx, &v.toObject()), obj(cx);
        // Every element is a type: one that is no object takes the defaults.
        zqxJSEachElement(cx, array, {"bullets types"}, [&](uint32_t, JS::HandleValue e) {
            obj = e.isObject() ? &e.toObject() : nullptr;
            AddType(cx, obj);
            return true;
        });
    }
    return 0;
}

int ZQXSGameBulletSys::AddType(JSContext* cx, JS::HandleObject obj) {
    if (!ZQXMemBudget::Room("bullets types", iTypes.Num(), kZQX3DMaxTypes)) return -1;
    auto* type = new ZQXSGameBulletType();
    type->lp3DEnv = lp3DEnv;
    if (obj) type->ApplyFrom(cx, obj, this);
    // Bullets fly in the system's lists 0 .. group - 1: a type outside them
    // would refuse every shot without a word.
    if ((type->iGroup < 0 || type->iGroup >= iGroupNum) && ZQXNesting::FirstLine("bullet group"))
        ZQX_DPF(1, "Bullet type \"%S\": group %d is not below the bullets' group count %d: its shots are refused%s",
                type->sName, type->iGroup, iGroupNum, ZQXScriptPlace::Suffix("group").c_str());
    const int index = iTypes.AddItem(type);
    if (type->iDCSyncID >= 0 && type->iDCSyncID < kNetTypes) iNetTypes[type->iDCSyncID] = index;
    return index;
}

int ZQXSGameBulletSys::GetType(const ZQXString& name) {
    for (int i = 0; i < iTypes.Num(); ++i)
        if (iTypes[i]->sName == name) return i;
    return -1;
}

int ZQXSGameBulletSys::AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int, int) {
    Fire(pos, type, 0, nullptr, speed);
    return 0;
}

// ---- The step ----

ZQXSGameBulletSys::PointWalk& ZQXSGameBulletSys::WalkOf(int group) {
    // Made for every list at once: a step never sees the array move under it.
    if (iPointWalks.size() < size_t(iPointLists.Num())) iPointWalks.resize(size_t(iPointLists.Num()));
    return iPointWalks[size_t(group)];
}

void ZQXSGameBulletSys::CloseHoles(PointWalk& walk) {
    std::vector<PointLink*>& slots = walk.iSlots;
    slots.erase(std::remove(slots.begin(), slots.end(), nullptr), slots.end());
    walk.iHoles = 0;
    walk.iNext = slots.size();
}

void ZQXSGameBulletSys::RemovePoint(int group, PointLink* b, int64_t slot) {
    PointWalk& walk = WalkOf(group);
    std::vector<PointLink*>& slots = walk.iSlots;
    if (slot < 0 || size_t(slot) >= slots.size() || slots[size_t(slot)] != b) {
        // Unknown to the caller: most often the bullet fired last (a
        // simulated flight), so look from the end.
        slot = -1;
        for (size_t i = slots.size(); i-- > 0;)
            if (slots[i] == b) {
                slot = int64_t(i);
                break;
            }
        // Not in flight: a step started from one of its callbacks has
        // removed it already, and its record may be on the free list.
        if (slot < 0) return;
    }
    slots[size_t(slot)] = nullptr;
    ++walk.iHoles;
    iPointLists[group].Unlink(b);
    Drop(b->lpOwner);
    Drop(b->lpTarget);
    if (ZQX3DParticle* p = LiveParticle(b->lpParticle)) p->dwFlags |= ZQX3DParticleSys::SINGLEUPDATE;
    b->lpParticle = nullptr;
    lpPointStore->Give(b);
    // Simulated flights outside a step leave holes too.
    if (!iWalking && walk.iHoles * 2 > slots.size()) CloseHoles(walk);
}

void ZQXSGameBulletSys::RemoveMesh(int group, MeshLink* b) {
    iMeshLists[group].Unlink(b);
    Drop(b->lpOwner);
    Drop(b->lpTarget);
    if (ZQX3DNode* node = b->lpNode) {
        b->lpNode = nullptr;
        node->Release();
    }
    lpMeshStore->Give(b);
}

// A point bullet's step and its plain flight, here with the pass that runs
// them so that the sweep and the world's query inline into it.
int ZQXSGameBullet::Update(int group, ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    int r;
    if (lpTarget && lpOwner && t && t->HasBeam())
        r = Beam(sys);
    else if (lpTarget)
        r = Homing(sys);
    else
        r = Plain(group, sys);
    if (r) return 1;
    if (ZQX3DParticle* p = sys->LiveParticle(lpParticle)) {
        p->iPos = iPos;
        p->iSpeed = iSpeed;
    }
    if (t) sys->FireSparks(t->iCoreSparks, this);
    return 0;
}

int ZQXSGameBullet::Plain(int group, ZQXSGameBulletSys* sys) {
    const ZQXSGameBulletType* t = sys->TypeAt(iType);
    const int before = iLife--;
    if (before < 0 || !t) {
        OnOut(sys);
        return 1;
    }
    // The velocity in a local: written back once, handed on by value.
    ZQXFXVECTOR v = iSpeed;
    // Easing toward the velocity it already has changes nothing.
    if (iEase && (v.x != iCruise.x || v.y != iCruise.y || v.z != iCruise.z)) v = zqxBltEase(v, iCruise, iEase);
    if (sys->lpWorld && (t->iFlags & ZQXSGameBulletType::APPLYGFORCE))
        v.z = zqxBltAdd(v.z, ZQXMath::FxMul(sys->lpWorld->iGravity, t->iGrvFactor));
    if (sys->lpWorld && (t->iFlags & ZQXSGameBulletType::APPLYWIND)) v = zqxBltAdd(v, sys->lpWorld->iWind);
    iSpeed = v;
    const int mask = sys->AttackMask(group);
    if (mask == 0) {
        iPos = zqxBltAdd(iPos, v);
        return 0;
    }
    if (sys->SweepQuery(*t, mask, iPos, v)) {
        OnHit(sys, sys->iChecker.lpResult);
        return 1;
    }
    return 0;
}

void ZQXSGameBulletSys::KnowWorld() {
    bPlainWorld = lpWorld && typeid(*lpWorld) == typeid(ZQXS3DGame);
    ZQX3DGridUnitMap* map = bPlainWorld ? lpWorld->lpUnitMap : nullptr;
    lpPlainMap = map && typeid(*map) == typeid(ZQX3DGridUnitMap) ? map : nullptr;
}

int ZQXSGameBulletSys::AskWorld(int mask, ZQColideChecker& c) {
    return bPlainWorld ? lpWorld->QueryWith(mask, &c, lpPlainMap) : lpWorld->ColideTest(mask, &c);
}

ZQX3DGridUnitMap* ZQXSGameBulletSys::LaneMap(int mask) const {
    ZQX3DGridUnitMap* map = lpPlainMap;
    return map && lpWorld->lpUnitMap == map && !lpWorld->lpPolygons && !(mask < 0 && lpWorld->lpGround) ? map
                                                                                                      : nullptr;
}

// Out of the walk's way: what the plain lane leaves to the bullet's own step
// and to the units' tests.
__attribute__((noinline, flatten)) int ZQXSGameBulletSys::StepOutOfLane(PointLink* b, int group) {
    return b->Update(group, this);
}

__attribute__((noinline)) int ZQXSGameBulletSys::MeetUnits(PointLink* b, const ZQXSGameBulletType& t, int mask,
                                                          ZQX3DGridUnitMap* map, int64_t vx, int64_t vy) {
    ZQColideChecker& c = iChecker;
    BulletSysFillQuery(c, t);
    c.lpResult = nullptr;
    const ZQXFXVECTOR v = b->iSpeed;
    c.iPos1 = b->iPos;
    c.iPos2 = zqxBltAdd(b->iPos, v);
    c.iDir = v;
    if (map->QueryAt(mask, &c, vx, vy)) {
        b->OnHit(this, c.lpResult);
        return 1;
    }
    b->iPos = c.iPos2;
    if (ZQX3DParticle* p = LiveParticle(b->lpParticle)) {
        p->iPos = b->iPos;
        p->iSpeed = b->iSpeed;
    }
    return 0;
}

namespace {

// What the lane reads besides the records, in locals: the world's, the
// map's and the particle pool's fields would otherwise be read again after
// every store into a record (an int store may alias them). Taken again
// after every call out, since a script may have changed any of them.
struct BulletSysLane {
    static constexpr int64_t kNoType = INT64_MIN;
    bool open = false; // the lane flies anything (a map answers, or no query)
    ZQX3DGridUnitMap::BlockFinder finder; // finds nothing with mask 0
    uintptr_t poolLo = 0, poolHi = 0;
    // The type the last bullet had, if it flies in the lane, and what it
    // adds to the velocity each step (gravity, wind).
    int64_t type = kNoType;
    const ZQXSGameBulletType* t = nullptr;
    ZQXFXVECTOR pull = {0, 0, 0};

    BulletSysLane(const ZQXSGameBulletSys& sys, int mask, ZQX3DGridUnitMap* map) {
        open = map || mask == 0;
        if (map && mask != 0) finder = map->Finder();
        if (const ZQX3DParticleSys* ps = sys.lpParticleSys)
            if (ps->lpPool) {
                poolLo = uintptr_t(ps->lpPool);
                poolHi = uintptr_t(ps->lpPool + ps->iPoolSize);
            }
    }
    // Whether a bullet of type index flies in the lane (no sub-steps, no
    // core sparks); learns its pull.
    bool Learn(const ZQXSGameBulletSys& sys, int index) {
        const ZQXSGameBulletType* k = sys.TypeAt(index);
        if (!open || !k || k->iMultiStep != 0 || k->iCoreSparks.Num()) return false;
        // Wrapping sums: adding gravity, then wind, is adding their sum.
        ZQXFXVECTOR p = {0, 0, 0};
        if (const ZQXS3DGame* w = sys.lpWorld) {
            if (k->iFlags & ZQXSGameBulletType::APPLYGFORCE) p.z = ZQXMath::FxMul(w->iGravity, k->iGrvFactor);
            if (k->iFlags & ZQXSGameBulletType::APPLYWIND) p = zqxBltAdd(p, w->iWind);
        }
        type = index;
        t = k;
        pull = p;
        return true;
    }
    ZQX3DParticle* Particle(ZQX3DParticle* p) const {
        return uintptr_t(p) >= poolLo && uintptr_t(p) < poolHi ? p : nullptr;
    }
};

} // namespace

// The walk. Most point bullets fly plainly through a world whose unit map
// alone answers their queries, one segment a step, and meet no unit: those
// are stepped here, inline, as their own step would (life, easing, gravity
// and wind, the map's block round the start, the particle), and only a
// bullet that meets units, or that its own step must handle (a target, sub-
// steps, core sparks, its end), calls out. What the lane depends on (the
// group's attack mask, the map, the types, the world's pull) is looked at
// again after every call out, since a script may have changed the world.
int ZQXSGameBulletSys::Update() {
    KnowWorld();
    for (int g = 0; g < iGroupNum && g < iPointLists.Num(); ++g) {
        WalkOf(g).iNext = 0;
        ++iWalking;
        int mask = AttackMask(g);
        ZQX3DGridUnitMap* map = LaneMap(mask);
        BulletSysLane lane(*this, mask, map);
        // The array is looked up again after every call out: a callback may
        // fire bullets (the array grows) or start a nested step (which
        // moves the shared position to the end). Between call outs the lane
        // runs along the array on its own.
        for (;;) {
            PointWalk& walk = iPointWalks[size_t(g)];
            PointLink* const* slots = walk.iSlots.data();
            const size_t n = walk.iSlots.size();
            size_t i = walk.iNext;
            PointLink* b = nullptr;
            bool meet = false;
            int64_t vx = -1, vy = -1;
            for (; i < n; ++i) {
                b = slots[i];
                if (!b) continue;
                // The records ahead load while this one flies.
                if (i + kPrefetchAhead < n) Prefetch(slots[i + kPrefetchAhead]);
                if (b->iType != lane.type && !lane.Learn(*this, b->iType)) break;
                if (b->lpTarget || b->iLife < 0) break;
                --b->iLife;
                ZQXFXVECTOR v = b->iSpeed;
                // Easing toward the velocity it already has changes nothing.
                if (b->iEase && (v.x != b->iCruise.x || v.y != b->iCruise.y || v.z != b->iCruise.z))
                    v = zqxBltEase(v, b->iCruise, b->iEase);
                v = zqxBltAdd(v, lane.pull);
                b->iSpeed = v;
                // A unit filed round the start: the query may meet it (a
                // bullet's segment never meets the border).
                if (lane.finder.Meets(b->iPos, vx, vy)) {
                    meet = true;
                    break;
                }
                b->iPos = zqxBltAdd(b->iPos, v);
                if (ZQX3DParticle* p = lane.Particle(b->lpParticle)) {
                    p->iPos = b->iPos;
                    p->iSpeed = v;
                }
            }
            if (i >= n) {
                walk.iNext = n;
                break;
            }
            walk.iNext = i + 1;
            const int r = meet ? MeetUnits(b, *lane.t, mask, map, vx, vy) : StepOutOfLane(b, g);
            if (r == 1) RemovePoint(g, b, int64_t(i));
            mask = AttackMask(g);
            map = LaneMap(mask);
            lane = BulletSysLane(*this, mask, map);
        }
        // A few holes a step cost the walk less than closing them each step
        // (a pass over the whole array).
        PointWalk& walk = iPointWalks[size_t(g)];
        if (--iWalking == 0 && walk.iHoles * 8 > walk.iSlots.size()) CloseHoles(walk);
        ZQXTLinkList<MeshLink>& meshes = iMeshLists[g];
        for (MeshLink* b = meshes.First(); b; b = meshes.Next())
            if (b->Update(g, this) == 1) RemoveMesh(g, b);
    }
    return 0;
}

int ZQXSGameBulletSys::Render() {
    ZQXFXVECTOR eye = {0, 0, 0};
    const bool haveEye = lpLayer && lpLayer->GetCameraPos(eye) == 0;
    for (int g = 0; g < iPointLists.Num(); ++g) {
        for (PointLink* b = iPointLists[g].lpHead; b; b = ZQXTLinkList<PointLink>::NextOf(b)) {
            const ZQXSGameBulletType* t = TypeAt(b->iType);
            if (b->iLife < 0 || !t || !t->HasBeam() || !b->lpOwner || !b->lpTarget || !lp3DEnv) continue;
            lp3DEnv->RenderLightning(b->lpOwner->iPos, b->lpTarget->iPos, t->dwFlashColor & 0xFFFFFF, 32768,
                                     t->iFlashSeg);
        }
        for (MeshLink* b = iMeshLists[g].lpHead; b; b = ZQXTLinkList<MeshLink>::NextOf(b)) {
            if (!b->lpNode) continue;
            const ZQXSGameBulletType* t = TypeAt(b->iType);
            const int r = t ? t->iLODRange : 0;
            if (r != 0 && haveEye) {
                ZQXFXVECTOR p = {0, 0, 0};
                b->lpNode->GetWorldPos(p);
                // The cheap distance first: no square can be smaller than it
                // says.
                const int64_t manhattan = std::abs(int64_t(eye.x) - p.x) + std::abs(int64_t(eye.y) - p.y) +
                                          std::abs(int64_t(eye.z) - p.z);
                if (manhattan > 2 * int64_t(r)) continue;
                if (Dist2(eye, p) > ((int64_t(r) * r) >> 16)) continue;
            }
            b->lpNode->Render(lpLayer);
        }
    }
    return 0;
}

int ZQXSGameBulletSys::PlayAudio(ZQXSGameBulletType& type, const ZQXFXVECTOR& pos) {
    ZQXAudioItem* item = type.Sound();
    ZQXFXVECTOR eye = {0, 0, 0};
    if (!item || !lpLayer || lpLayer->GetCameraPos(eye) != 0) return 0;
    const int64_t d2 = Dist2(eye, pos);
    const int64_t range2 = lpLayer->GetAudioRange2();
    if (range2 <= 0 || d2 >= range2) return 0;
    ZQXEngine* engine = lp3DEnv ? lp3DEnv->GetEngine() : nullptr;
    auto* device = engine ? dynamic_cast<ZQXGenAudioDevice*>(engine->GetAudioDevice()) : nullptr;
    if (!device) return 0;
    const int old = device->GetGroup();
    device->SetGroup(iAudioGroup);
    device->PlayItem(item, 256 - int(((d2 << 16) / range2) >> 8));
    device->SetGroup(old);
    return 0;
}

// ---- Shared with the bullets ----

int ZQXSGameBulletSys::AttackMask(int group) const {
    // A group beyond the world's ten reads as no group at all.
    return lpWorld && group >= 0 && group < ZQXS3DGame::kGroups ? lpWorld->iAttackMasks[group] : 0;
}

void ZQXSGameBulletSys::FireSparkList(const ZQXTArray<int>& list, ZQX3DSparkOwner* owner) {
    if (!lpSparkSys) return;
    for (int i = 0; i < list.Num(); ++i)
        lpSparkSys->ExecuteSpark(list[i], owner);
}

void ZQXSGameBulletSys::CallOwner(ZQXSGameUnit* owner, const char* name, int id, ZQXColideResultObj* hit,
                                  int withHit) {
    if (!owner) return;
    JSObject* raw = owner->GetJSObject(0);
    JSContext* cx = raw ? owner->GetJSCX() : nullptr;
    if (!cx) return;
    // The owner's handler may drop its last reference.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(owner);
    JS::RootedObject obj(cx, raw);
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(id);
    JSObject* hitObj = withHit && hit ? hit->GetColideResultJSObj() : nullptr;
    argv[1].setObjectOrNull(hitObj);
    if (withHit)
        zqx3DCallHandler(cx, obj, name, argv);
    else
        zqx3DCallHandler(cx, obj, name, JS::HandleValueArray::subarray(argv, 0, 1));
}

int ZQXSGameBulletSys::SweepQuery(const ZQXSGameBulletType& t, int mask, ZQXFXVECTOR& pos, ZQXFXVECTOR v) {
    ZQColideChecker& c = iChecker;
    // Only the plain map can answer (no polygons, no ground for this mask):
    // its block round each segment's start is looked at first, and a
    // segment meets nothing where no unit is filed (a bullet's segment
    // query never meets the border), so the query record is filled only
    // when some unit is there to read it.
    ZQX3DGridUnitMap* map = lpPlainMap;
    if (map && !(lpWorld->lpUnitMap == map && !lpWorld->lpPolygons && !(mask < 0 && lpWorld->lpGround)))
        map = nullptr;
    bool filled = false;
    auto ask = [&](const ZQXFXVECTOR& seg, const ZQXFXVECTOR& dir, ZQXFXVECTOR& to) {
        to = zqxBltAdd(pos, seg);
        if (map && !map->Finder().Meets(pos)) return 0;
        if (!filled) {
            filled = true;
            BulletSysFillQuery(c, t);
        }
        c.lpResult = nullptr;
        c.iPos1 = pos;
        c.iPos2 = to;
        c.iDir = dir;
        const int hit = map ? map->Query(mask, &c) : AskWorld(mask, c);
        // The bullet goes on from where the query's end point was left.
        to = c.iPos2;
        return hit;
    };
    const int n = t.iMultiStep;
    const ZQXFXVECTOR step = {v.x >> n, v.y >> n, v.z >> n};
    const int steps = (1 << n) - 1;
    ZQXFXVECTOR to;
    for (int i = 0; i < steps; ++i) {
        if (ask(step, step, to)) return 1;
        pos = to;
    }
    const ZQXFXVECTOR last = zqxBltSub(v, {step.x * steps, step.y * steps, step.z * steps});
    if (ask(last, v, to)) return 1;
    pos = to;
    return 0;
}

int ZQXSGameBulletSys::GroundQuery(const ZQXSGameBulletType& t, const ZQXFXVECTOR& p) {
    ZQXGround* ground = lpWorld ? lpWorld->GetGround() : nullptr;
    // No ground: no answer, the bullet flies on.
    if (!ground) return 0;
    ZQColideChecker& c = iChecker;
    c.dwKind = 5;
    c.iRadius = t.iColideSize;
    c.iClassIn[0] = c.iClassIn[1] = 0;
    c.iMess = 0;
    c.lpResult = nullptr;
    c.lpAsker = nullptr;
    c.iPos1 = p;
    return ground->ColideTest(&c);
}

ZQX3DParticle* ZQXSGameBulletSys::PoolRecord(ZQX3DParticle* p) const {
    // A pool made again by the page (a reset of the particle system) no
    // longer holds the bullet's record.
    const ZQX3DParticleSys* ps = lpParticleSys;
    return p && ps && ps->lpPool && p >= ps->lpPool && p < ps->lpPool + ps->iPoolSize ? p : nullptr;
}

int& ZQXSGameBulletSys::WorldSeed() {
    return lp3DEnv ? lp3DEnv->iRandSeed : iRandSeed;
}

int ZQXSGameBulletSys::UIFrame() const {
    return lp3DEnv && lp3DEnv->lpUIEnv ? lp3DEnv->lpUIEnv->GetFrameCount() : 0;
}

// ---- By identifier ----

ZQXSGameBulletSys::PointLink* ZQXSGameBulletSys::PointAt(int id) {
    return lpPointStore && id >= 0 && id < kMeshBase ? lpPointStore->At(id) : nullptr;
}

ZQXSGameBulletSys::MeshLink* ZQXSGameBulletSys::MeshAt(int id) {
    return lpMeshStore && id >= kMeshBase ? lpMeshStore->At(id - kMeshBase) : nullptr;
}

int ZQXSGameBulletSys::GetBltTag(int id) {
    PointLink* b = PointAt(id);
    return b ? b->iTag : 0;
}

int ZQXSGameBulletSys::SetBltTag(int id, int tag) {
    if (PointLink* b = PointAt(id)) b->iTag = tag;
    return 0;
}

int ZQXSGameBulletSys::GetBltPos(int id, ZQXFXVECTOR& out) {
    out = {0, 0, 0};
    if (PointLink* b = PointAt(id))
        out = b->iPos;
    else if (MeshLink* m = MeshAt(id))
        if (m->lpNode) m->lpNode->GetWorldPos(out);
    return 0;
}

int ZQXSGameBulletSys::SetBltPos(int id, const ZQXFXVECTOR& pos) {
    if (PointLink* b = PointAt(id)) {
        b->iPos = pos;
    } else if (MeshLink* m = MeshAt(id)) {
        if (ZQX3DNode* node = m->lpNode) {
            // The node's world position is the bullet's: move it there.
            const int want[3] = {pos.x, pos.y, pos.z};
            for (int i = 0; i < 3; ++i)
                node->iObjTM.m[12 + i] =
                    zqxBltAdd(node->iObjTM.m[12 + i], zqxBltSub(want[i], node->iWorldTM.m[12 + i]));
            node->Transform(1);
        }
    }
    return 0;
}

int ZQXSGameBulletSys::GetBltSpeed(int id, ZQXFXVECTOR& out) {
    out = {0, 0, 0};
    if (PointLink* b = PointAt(id))
        out = b->iSpeed;
    else if (MeshLink* m = MeshAt(id))
        out = m->iSpeed;
    return 0;
}

int ZQXSGameBulletSys::SetBltSpeed(int id, const ZQXFXVECTOR& v) {
    if (PointLink* b = PointAt(id))
        b->iSpeed = v;
    else if (MeshLink* m = MeshAt(id))
        m->iSpeed = v;
    return 0;
}

ZQXSGameUnit* ZQXSGameBulletSys::GetBltOwner(int id) {
    if (PointLink* b = PointAt(id)) return b->lpOwner;
    MeshLink* m = MeshAt(id);
    return m ? m->lpOwner : nullptr;
}

ZQXSGameUnit* ZQXSGameBulletSys::GetBltTarget(int id) {
    if (PointLink* b = PointAt(id)) return b->lpTarget;
    MeshLink* m = MeshAt(id);
    return m ? m->lpTarget : nullptr;
}

ZQX3DNode* ZQXSGameBulletSys::GetBltNode(int id) {
    MeshLink* m = MeshAt(id);
    return m ? m->lpNode : nullptr;
}

ZQXDataChannel* ZQXSGameBulletSys::Channel() const {
    return lpWorld ? lpWorld->lpChannel : nullptr;
}

int ZQXSGameBulletSys::DCSyncBlt(int) {
    ZQXDataChannel* channel = Channel();
    return channel && channel->IsConnected() ? 1 : 0;
}
