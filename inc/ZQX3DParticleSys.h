#pragma once
#include <cstdint>

#include "ZQX3DMath.h"
#include "ZQX3DSparkSys.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DLayerHost;
class ZQX3DRenderList;
class ZQX3DParticleSys;

// One pool record: a sprite particle or a line segment.
struct ZQX3DParticle {
    int iType; // sprite type number; -1 for a line segment
    uint32_t dwFlags;
    ZQXFXVECTOR iPos;   // a segment's head
    ZQXFXVECTOR iSpeed; // a segment's tail direction
    int iSize;          // half-width; a segment's tail length factor
    int iAngle;         // whole degrees about the view axis
    int iFramesLeft;    // segments: updates still to live (0: for ever)
    int iFrame;         // 16.16 animation position
    int iShrink;
    uint32_t dwColour; // segments: red, green, blue, alpha bytes from the lowest
    int iPlaySpeed;
    int iSpdFactor; // a segment's damping
    int iFadeStep;
    int iFade;
    ZQX3DParticle* lpNext;
    ZQX3DParticle* lpPre;
    ZQX3DParticleSys* lpOwner;
};

// A named sprite type: texture cell layout, animation, motion factors and
// drawing shape. Its texture loads through the render environment's 3D
// resource library.
class ZQX3DSpriteType : public ZQXResListener {
public:
    ZQXString sName;
    int iShaped = 0;
    ZQXResStub* lpTexStub = nullptr; // one reference, locked
    unsigned int iTexture = 0;       // GL name; 0 draws nothing
    int iU = 0, iV = 0;
    int iW = 65536, iH = 65536;
    int iDZ = 0;
    int iAspect = 65536;
    int iFrame = 1;
    int iStrip = 1;
    int iPlaySpeed = 65536;
    int iBlend = 0;
    int iRndAngle = 0;
    int iSpdFactor = 65536;
    int iShrink = 0;
    int iFadeOut = 0;
    int iGrv = 0;
    int iWind = 0;

    ZQX3DSpriteType() = default;
    ZQX3DSpriteType(const ZQX3DSpriteType&) = delete;
    ZQX3DSpriteType& operator=(const ZQX3DSpriteType&) = delete;
    virtual ~ZQX3DSpriteType() = default; // Clear first

    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub*, unsigned long) override { return 0; }
    // Lets the texture go.
    virtual void Clear(ZQX3DEnv* env);
    virtual int ApplyFrom(ZQX3DLayerHost* layer, ZQX3DEnv* env, JSContext* cx, JS::HandleObject obj);
};

// The sprite particle system of one 3D layer: sprite types, a fixed pool of
// records (a free list and a live list, newest first), gravity and wind.
// Live particles are queued on the layer's render list at every paint and
// drawn depth-sorted with the other blended geometry. Engine thread only.
class ZQX3DParticleSys : public ZQX3DSparkLauncher {
public:
    enum Flags : uint32_t {
        FREEZE = 1, // 1 or 2: not stepped
        FREEZE2 = 2,
        LOOP = 4,
        SHAPED = 8,
        DEAD = 16, // drawn once more, then freed
        LINESEG = 0x80,
        SINGLEUPDATE = 0x2000,
    };
    static constexpr int kDefaultFar = 20 << 16;
    static constexpr int kNearLimit = -524288; // -8.0: the render list's near limit for particles
    // The largest pool a page may ask for ("num"): 65,536 records (7 MB)
    // hold far more particles than a frame can draw.
    static constexpr int kMaxPool = 65536;

    ZQX3DEnv* lpEnv;
    ZQX3DLayerHost* lpLayer;
    ZQX3DRenderList* lpRenderList;
    ZQXTArray<ZQX3DSpriteType*> iTypes; // owned
    int iFar = kDefaultFar;
    int iGravity = 0;
    int iRandSeed = 1977;
    ZQXFXVECTOR iWind = {0, 0, 0};
    int iPoolSize = 0;
    ZQX3DParticle* lpPool = nullptr;
    ZQX3DParticle* lpFree = nullptr;
    ZQX3DParticle* lpLive = nullptr;
    ZQXFXMATRIX iTM = ZQX3DMath::IdentityMatrix();
    int iLiveNum = 0;
    ZQXJSRoot iJSObj;

    ZQX3DParticleSys(ZQX3DEnv* env, ZQX3DLayerHost* layer);
    ZQX3DParticleSys(const ZQX3DParticleSys&) = delete;
    ZQX3DParticleSys& operator=(const ZQX3DParticleSys&) = delete;
    virtual ~ZQX3DParticleSys();

    // Reset, then a pool of num records (none below 1, at most kMaxPool),
    // all free. -1 (no pool, logged) when the memory limit refuses it.
    int Init(int num, int far);
    // "num", "far", "gvforce", "wind", then Init, then "types". 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject obj);
    // The new type's number; -1 (logged) beyond kZQX3DMaxTypes types.
    int AddType(JSContext* cx, JS::HandleObject obj);
    // The type number of the first type added.
    int AddTypes(JSContext* cx, JS::HandleObject array);
    int GetType(const ZQXString& name);
    int GetTypeForSpark(const ZQXString& name) override { return GetType(name); }

    // Null for an invalid type or a full pool.
    ZQX3DParticle* AddParticle(int type, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& speed, int size,
                               uint32_t flags);
    // Flags 0; a non-zero rate scales the animation and the fade.
    void AddParticle_JS(int type, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& speed, int size, int rate);
    int AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int size, int rate) override;
    // Nothing when the pool is full.
    ZQX3DParticle* AddLineSeg(uint32_t colour, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& dir, int damping,
                              int length, uint32_t flags, int frames);

    // One step of every live record (the argument is not used).
    int Update(int);
    // Queues every live record on the layer's render list.
    int Render();
    static void RenderCallback(ZQXFXVECTOR& viewPos, void* particle, void*);

    void ClearTypes();
    void Reset();
    int Reset_JS(JSContext* cx, JS::HandleObject obj);

    // ---- Script object ("ZQX3DParticleSys") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The layer that owns the system (held for a call on it), or null.
    static ZQXObject* LayerObjectOf(ZQX3DParticleSys* sys);

private:
    // The system behind obj when it is a "ZQX3DParticleSys" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DParticleSys* ParticleSysOf(JSObject* obj);

    ZQX3DParticle* TakeFree();
    void FreeRecord(ZQX3DParticle* p);
    void FreeLive();
    void DeleteTypes();
    void DrawFlat(ZQX3DParticle* p, ZQX3DSpriteType* t, const ZQXFXVECTOR& viewPos);
    void DrawShaped(ZQX3DParticle* p, ZQX3DSpriteType* t, const ZQXFXVECTOR& viewPos);
    void DrawLine(ZQX3DParticle* p);
};
// The system is the layer's part: the layer is held for the call.
ZQXJS_TRAITS(ZQX3DParticleSys,
             ZQXJSOfTraits<ZQX3DParticleSys, &ZQX3DParticleSys::ParticleSysOf,
                           ZQXJSOwnerHold<ZQX3DParticleSys, ZQXObject, &ZQX3DParticleSys::LayerObjectOf>>);
