/*
 * Runs a fixed pool of particle records that move between two doubly linked lists, free and live,
 * with no allocation per particle. Init builds the pool, the add methods take records from the
 * free list, Update moves and ages the live ones and hands spent ones back, and Render queues them
 * on the layer's render list, which draws them later through RenderCallback. Sprite records name
 * their type by index into iTypes, so live records must be freed before the types are deleted;
 * line segments carry no type.
 */
#include "ZQX3DParticleSys.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DRenderList.h"
#include "ZQXFxOps.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXMemBudget.h"

ZQX3DParticleSys::ZQX3DParticleSys(ZQX3DEnv* env, ZQX3DLayerHost* layer)
    : lpEnv(env), lpLayer(layer), lpRenderList(layer ? layer->GetRenderList() : nullptr) {}

ZQX3DParticleSys::~ZQX3DParticleSys() {
    iJSObj.Reset();
    Reset();
    iTypes.Free();
}

int ZQX3DParticleSys::Init(int num, int far) {
    Reset();
    // Set after Reset, which puts the default distance back.
    iFar = far;
    // Below one record there is no pool: every add then finds it full.
    if (num > 0) {
        num = ZQXMemBudget::Clamp("particles num", num, 1, kMaxPool);
        lpPool = ZQXMemBudget::NewArray<ZQX3DParticle>("particles num", num);
        if (!lpPool) return -1;
        iPoolSize = num;
        // With num 3 the records link 0, 1, 2, with null before the first and after the last;
        // lpOwner lets RenderCallback find its system.
        for (int i = 0; i < num; ++i) {
            ZQX3DParticle& p = lpPool[i];
            p.lpPre = i > 0 ? &lpPool[i - 1] : nullptr;
            p.lpNext = i + 1 < num ? &lpPool[i + 1] : nullptr;
            p.lpOwner = this;
        }
        lpFree = lpPool;
    }
    return 0;
}

void ZQX3DParticleSys::FreeLive() {
    while (lpLive)
        FreeRecord(lpLive);
    iLiveNum = 0;
}

void ZQX3DParticleSys::DeleteTypes() {
    for (int i = 0; i < iTypes.Num(); ++i) {
        iTypes[i]->Clear(lpEnv);
        delete iTypes[i];
    }
    iTypes.Remove(0, iTypes.Num());
}

void ZQX3DParticleSys::Reset() {
    // The live records lie inside lpPool, so they are unlinked before it is deleted.
    FreeLive();
    iFar = kDefaultFar;
    delete[] lpPool;
    lpPool = nullptr;
    iPoolSize = 0;
    lpFree = nullptr;
    lpLive = nullptr;
    iTM = ZQX3DMath::IdentityMatrix();
    DeleteTypes();
}

void ZQX3DParticleSys::ClearTypes() {
    FreeLive();
    DeleteTypes();
}

int ZQX3DParticleSys::Reset_JS(JSContext* cx, JS::HandleObject obj) {
    Reset();
    return ApplyFrom(cx, obj);
}

int ZQX3DParticleSys::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return -1;
    // A description without "num" builds no pool; without "far" the
    // default distance stays.
    int num = 0, far = kDefaultFar;
    zqxGetInt32Property(cx, obj, ZQXString("num"), num);
    zqxGetInt32Property(cx, obj, ZQXString("far"), far);
    // Gravity and wind can be read before Init because its Reset leaves them alone; the types must
    // wait until after it, since Reset deletes them.
    zqxGetFixedProperty(cx, obj, ZQXString("gvforce"), iGravity);
    JS::RootedValue wind(cx);
    if (!JS_GetProperty(cx, obj, "wind", &wind)) zqxJSReportPending(cx);
    if (!wind.isUndefined()) {
        zqxGetFixedArrayProperty(cx, obj, ZQXString("wind"), 0, iWind.x);
        zqxGetFixedArrayProperty(cx, obj, ZQXString("wind"), 1, iWind.y);
        zqxGetFixedArrayProperty(cx, obj, ZQXString("wind"), 2, iWind.z);
    }
    Init(num, far);
    JS::RootedValue types(cx);
    if (!JS_GetProperty(cx, obj, "types", &types)) zqxJSReportPending(cx);
    if (types.isObject()) {
        JS::RootedObject array(cx, &types.toObject());
        AddTypes(cx, array);
    }
    return 0;
}

int ZQX3DParticleSys::AddType(JSContext* cx, JS::HandleObject obj) {
    if (!ZQXMemBudget::Room("particles types", iTypes.Num(), kZQX3DMaxTypes)) return -1;
    // The type joins the table once its description is read: the page's
    // getters may reset the system meanwhile.
    auto* t = new ZQX3DSpriteType();
    t->ApplyFrom(lpLayer, lpEnv, cx, obj);
    // The same getters may also have added types and filled the table. Until AddItem the type
    // belongs to this method, so a refusal has to clear and delete it.
    if (!ZQXMemBudget::Room("particles types", iTypes.Num(), kZQX3DMaxTypes)) {
        t->Clear(lpEnv);
        delete t;
        return -1;
    }
    return iTypes.AddItem(t);
}

int ZQX3DParticleSys::AddTypes(JSContext* cx, JS::HandleObject array) {
    // With 4 types in the table the answer is 4, the index meant for the first new type, even when
    // none is added.
    const int first = iTypes.Num();
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) { AddType(cx, desc); }, "particles types");
    return first;
}

int ZQX3DParticleSys::GetType(const ZQXString& name) {
    for (int i = 0; i < iTypes.Num(); ++i)
        if (iTypes[i]->sName == name) return i;
    return -1;
}

// The record becomes the head of the live list. Its other fields still hold the values of its last
// use, so the caller must set those it needs.
ZQX3DParticle* ZQX3DParticleSys::TakeFree() {
    ZQX3DParticle* p = lpFree;
    if (!p) return nullptr;
    lpFree = p->lpNext;
    if (lpFree) lpFree->lpPre = nullptr;
    ++iLiveNum;
    p->lpPre = nullptr;
    p->lpNext = lpLive;
    if (lpLive) lpLive->lpPre = p;
    lpLive = p;
    return p;
}

void ZQX3DParticleSys::FreeRecord(ZQX3DParticle* p) {
    // No predecessor means p is the head of the live list; p must be a live record, or both lists
    // and the count go wrong.
    if (p->lpPre)
        p->lpPre->lpNext = p->lpNext;
    else
        lpLive = p->lpNext;
    if (p->lpNext) p->lpNext->lpPre = p->lpPre;
    --iLiveNum;
    p->lpPre = nullptr;
    p->lpNext = lpFree;
    if (lpFree) lpFree->lpPre = p;
    lpFree = p;
}

ZQX3DParticle* ZQX3DParticleSys::AddParticle(int type, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& speed,
                                             int size, uint32_t flags) {
    if (type < 0 || type >= iTypes.Num() || !lpFree) return nullptr;
    ZQX3DSpriteType* t = iTypes[type];
    ZQX3DParticle* p = TakeFree();
    p->iType = type;
    p->dwFlags = flags;
    p->iPos = pos;
    // A size of 2.0 (131072) and an iDZ of 0.5 (32768) raise the particle by 1.0 (65536).
    if (t->iDZ) p->iPos.z = ZQXFx::Sum(p->iPos.z, ZQXMath::FxMul(size, t->iDZ));
    p->iSpeed = speed;
    p->iSize = size;
    p->iFrame = 0;
    p->iAngle = 0;
    p->iFramesLeft = 0;
    p->iPlaySpeed = t->iPlaySpeed;
    p->iSpdFactor = t->iSpdFactor;
    p->iShrink = t->iShrink;
    if (t->iShaped)
        p->dwFlags |= SHAPED;
    else if (t->iRndAngle)
        p->iAngle = ZQXMath::Rand(iRandSeed);
    // The type's frame count is at least 1 (ApplyFrom).
    p->iFadeStep = t->iFadeOut ? t->iPlaySpeed / t->iFrame : 0;
    // iFade counts up to 65536, where DrawFlat reaches alpha 0. With 8 frames and a play speed of
    // 65536 the step is 8192, so eight updates bring fade and frames to their end together.
    p->iFade = 0;
    return p;
}

void ZQX3DParticleSys::AddParticle_JS(int type, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& speed, int size,
                                      int rate) {
    ZQX3DParticle* p = AddParticle(type, pos, speed, size, 0);
    // A rate of 0 keeps the type's own speed. Another rate scales frames and fade alike, so that
    // they still end together: 32768 halves both.
    if (p && rate) {
        p->iPlaySpeed = ZQXMath::FxMul(p->iPlaySpeed, rate);
        p->iFadeStep = ZQXMath::FxMul(p->iFadeStep, rate);
    }
}

int ZQX3DParticleSys::AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int size, int rate) {
    ZQX3DParticle* p = AddParticle(type, pos, speed, size, 0);
    if (!p) return -1;
    // Unlike AddParticle_JS, this applies a rate of 0 too, which stops both the frames and the
    // fade.
    p->iPlaySpeed = ZQXMath::FxMul(p->iPlaySpeed, rate);
    p->iFadeStep = ZQXMath::FxMul(p->iFadeStep, rate);
    return 0;
}

ZQX3DParticle* ZQX3DParticleSys::AddLineSeg(uint32_t colour, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& dir,
                                            int damping, int length, uint32_t flags, int frames) {
    ZQX3DParticle* p = TakeFree();
    if (!p) return nullptr;
    // The -1 keeps Update away from the type table.
    p->iType = -1;
    p->dwColour = colour;
    p->dwFlags = flags | LINESEG;
    p->iPos = pos;
    p->iSpeed = dir;
    p->iFrame = 0;
    p->iSize = length;
    p->iFramesLeft = frames;
    p->iSpdFactor = damping;
    // A recycled record must not shrink the segment by an old sprite's factor.
    p->iShrink = 0;
    return p;
}

int ZQX3DParticleSys::Update(int) {
    ZQX3DParticle* next = nullptr;
    for (ZQX3DParticle* p = lpLive; p; p = next) {
        // Read before p can be freed: FreeRecord points p->lpNext into the free list.
        next = p->lpNext;
        if (p->dwFlags & (FREEZE | FREEZE2)) continue;
        p->iPos = ZQXFx::VSum(p->iPos, p->iSpeed);
        // 0 means no damping, not a full stop; likewise a shrink of 0 keeps the size.
        if (p->iSpdFactor) {
            p->iSpeed.x = ZQXMath::FxMul(p->iSpeed.x, p->iSpdFactor);
            p->iSpeed.y = ZQXMath::FxMul(p->iSpeed.y, p->iSpdFactor);
            p->iSpeed.z = ZQXMath::FxMul(p->iSpeed.z, p->iSpdFactor);
        }
        if (p->iShrink) p->iSize = ZQXMath::FxMul(p->iSize, p->iShrink);
        if (p->iType < 0) {
            // A count of 3 frees the segment in its third update; 0 or less sets no limit.
            if (p->iFramesLeft > 0 && --p->iFramesLeft == 0) FreeRecord(p);
            continue;
        }
        const ZQX3DSpriteType* t = iTypes[p->iType];
        // Gravity and wind change the speed after the move, so they show in the position from the
        // next update on.
        if (t->iGrv) p->iSpeed.z = ZQXFx::Sum(p->iSpeed.z, ZQXMath::FxMul(t->iGrv, iGravity));
        if (t->iWind)
            p->iSpeed =
                ZQXFx::VSum(p->iSpeed, {ZQXMath::FxMul(iWind.x, t->iWind), ZQXMath::FxMul(iWind.y, t->iWind),
                                        ZQXMath::FxMul(iWind.z, t->iWind)});
        p->iFrame = ZQXFx::Sum(p->iFrame, p->iPlaySpeed);
        p->iFade = ZQXFx::Sum(p->iFade, p->iFadeStep);
        if (p->dwFlags & SINGLEUPDATE) {
            FreeRecord(p);
        } else if ((p->iFrame >> 16) >= t->iFrame) {
            // Subtracting instead of zeroing keeps the fraction: with 4 frames, 4.25 goes on at
            // 0.25.
            if (p->dwFlags & LOOP)
                p->iFrame = ZQXFx::Diff(p->iFrame, ZQXFx::Mul(t->iFrame, 65536));
            else
                FreeRecord(p);
        }
    }
    return 0;
}

int ZQX3DParticleSys::Render() {
    ZQX3DParticle* next = nullptr;
    for (ZQX3DParticle* p = lpLive; p; p = next) {
        next = p->lpNext;
        if (lpRenderList) lpRenderList->AddNode(p->iPos, &ZQX3DParticleSys::RenderCallback, p, 0, kNearLimit);
        // AddNode has only queued the draw. FreeRecord changes nothing but links and the count, so
        // the callback can still read the record's fields until it is taken again.
        if (p->dwFlags & DEAD) FreeRecord(p);
    }
    return 0;
}

JSObject* ZQX3DParticleSys::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr,
                             [this](JSContext* cx) { return CreateJSObject(cx); });
}
