#pragma once
#include "ZQX3DMath.h"
#include "ZQX3DUpdateList.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DLayerHost;
class ZQX3DNode;
class ZQX3DSparkSys;
class ZQXResLib;

// What a spark is fired from: a node, a bullet, the game world.
class ZQX3DSparkOwner {
public:
    // Adds the owner's position to pos (the caller passes a zero vector).
    virtual int GetSparkPos(ZQXFXVECTOR& pos) = 0;
    // A unit direction for one spark from the angle ranges (turn units, 512
    // a turn), drawing ZQXMath::Rand on seed in the owner's own way.
    virtual int GetSparkDit(int xStart, int xEnd, int zStart, int zEnd, ZQXFXVECTOR& dir, int& seed) = 0;
    // The owner's velocity times factor (16.16) into speed; an owner with
    // none leaves speed as passed (zero).
    virtual int ApplySparkSpeed(ZQXFXVECTOR& speed, int factor) = 0;

protected:
    ~ZQX3DSparkOwner() = default;
};

// What turns sparks into particles of its own: the particle system, the
// game's bullet system.
class ZQX3DSparkLauncher {
public:
    // The launcher's type number for name, -1 when it has none.
    virtual int GetTypeForSpark(const ZQXString& name) = 0;
    // One particle of type at pos with speed and size; rate (16.16) is the
    // reciprocal of the spark's life and scales its animation. An invalid
    // type is ignored.
    virtual int AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int size, int rate) = 0;

protected:
    ~ZQX3DSparkLauncher() = default;
};

// A spark type: how many sparks one firing throws, where, how fast, how big,
// how long they live, which launcher makes them, and an optional sound.
// Values are stored as ApplyFrom converts them (ranges as max - min, lives
// as 16.16 reciprocals, density times 256).
class ZQX3DSparkType : public ZQXResListener {
public:
    ZQXString sName;
    int iLauncher = -1;
    int iType = -1;   // the launcher's type number
    int iDensity = 0; // sparks per firing times 256
    int iRMin = 0;
    int iRRange = 0;
    int iAngxStart = 0;
    int iAngxEnd = 0;
    int iAngzStart = 0;
    int iAngzEnd = 512;
    int iAngzEven = 0; // the step of an even spread, 0 for none
    int iSpdMin = 0;
    int iSpdRange = 0;
    int iSpdFactor = 0;
    int iSpdFeeble = 65536; // kept for the game's use
    int iSizeMin = 65536;
    int iSizeRange = 0;
    int iLifeRate = 65536;
    int iLifeRange = 0;
    ZQX3DEnv* lpEnv = nullptr;
    int iAudioDensity = 65536;
    int iVolume = 256;
    ZQXResStub* lpAudioStub = nullptr; // one reference, locked in the engine's library

    ZQX3DSparkType() = default;
    ZQX3DSparkType(const ZQX3DSparkType&) = delete;
    ZQX3DSparkType& operator=(const ZQX3DSparkType&) = delete;
    virtual ~ZQX3DSparkType(); // lets the sound go

    int OnResLoad(ZQXResStub*, unsigned long) override { return 0; }
    // The sound failed: let it go.
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQX3DSparkSys* sys);

    // The loaded sound item, or null (not loaded, failed, or the stub holds
    // something other than a sound).
    class ZQXAudioItem* Sound() const;
    void DropSound();
};

// A running burst bound to a node: fired at every update step of the layer
// while it is on the layer's update list.
class ZQX3DSparkStubCore : public ZQX3DLayerUpdateable {
public:
    ZQX3DNode* lpNode = nullptr; // not held
    ZQX3DSparkSys* lpSys = nullptr;
    int iType = 0; // spark type number
    int iRunning = 0;
    ZQXFXVECTOR iLastPos = {0, 0, 0}; // the node's spark position after the last firing
    ZQX3DUpdateLink* lpUpdateLink = nullptr;
    ZQX3DUpdateHost* lpUpdateHost = nullptr; // null once the layer has gone

    ZQX3DSparkStubCore() = default;
    ZQX3DSparkStubCore(const ZQX3DSparkStubCore&) = delete;
    ZQX3DSparkStubCore& operator=(const ZQX3DSparkStubCore&) = delete;
    ~ZQX3DSparkStubCore() override; // leaves the update list when running

    // Off the update list (when running).
    void Stop();
    // Onto the update list (when not running and the layer is there), the
    // node's position recorded.
    void Resume();
    // One firing, then the node's position recorded.
    int Update() override;
    // The layer's list is going: forget the link, never hand it back.
    void OnLayerDetached(ZQX3DUpdateHost* layer) override;
};

class ZQX3DSparkStub : public ZQXTLink<ZQX3DSparkStubCore> {};

// The spark system of one 3D layer: launchers (not owned, launcher 0 is the
// layer's particle system), spark types, running stubs, a seed and the audio
// group its sounds play in. Draws nothing itself. Engine thread only.
class ZQX3DSparkSys {
public:
    ZQX3DLayerHost* lpLayer;
    ZQX3DEnv* lpEnv;
    ZQXTArray<ZQX3DSparkLauncher*> iLaunchers;
    ZQXTArray<ZQX3DSparkType*> iTypes; // owned
    int iRandSeed = 1983;
    ZQXTLinkList<ZQX3DSparkStub> iStubs; // owned
    int iAudioGroup = 0;
    ZQXJSRoot iJSObj;

    explicit ZQX3DSparkSys(ZQX3DLayerHost* layer);
    ZQX3DSparkSys(const ZQX3DSparkSys&) = delete;
    ZQX3DSparkSys& operator=(const ZQX3DSparkSys&) = delete;
    virtual ~ZQX3DSparkSys();

    // The launcher's number.
    int AddLauncher(ZQX3DSparkLauncher* launcher);
    // Every occurrence out; later launchers move down one number.
    void RemoveLauncher(ZQX3DSparkLauncher* launcher);
    // The launcher with that number, or null.
    ZQX3DSparkLauncher* GetLauncher(int n);

    // "types" (array) then "audio_group"; nothing without "types". 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject obj);
    int AddType(JSContext* cx, JS::HandleObject obj);
    int AddTypes(JSContext* cx, JS::HandleObject array); // 0
    int GetType(const ZQXString& name);
    // Every type deleted (sounds let go).
    void ClearTypes();
    // ClearTypes, then ApplyFrom. 0.
    int Reset_JS(JSContext* cx, JS::HandleObject obj);

    // One burst of type from owner: -1 for an invalid type, else 0.
    int ExecuteSpark(int type, ZQX3DSparkOwner* owner);

    // A new running stub for node, appended to the list.
    ZQX3DSparkStub* BindSpark(ZQX3DNode* node, int type);
    // Ignored for a stub of another system; else the node forgets it, and
    // it is unlinked and deleted.
    void UnbindSpark(ZQX3DSparkStub* stub);
    // Every stub off the update list (the layer's teardown, before it frees
    // its links).
    void StopAll();

    // ---- Script object ("ZQXSparks") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    // The system behind obj when it is a "ZQXSparks" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DSparkSys* SparksOf(JSObject* obj);

public:
    // The layer that owns the system (held for a call on it), or null.
    static ZQXObject* LayerObjectOf(ZQX3DSparkSys* sys);

    // The engine's resource library, reached through the environment.
    ZQXResLib* EngineResLib() const;

private:
    void PlaySound(ZQX3DSparkType* type, const ZQXFXVECTOR& origin);
};
ZQXJS_TRAITS(ZQX3DSparkSys,
             ZQXJSOfTraits<ZQX3DSparkSys, &ZQX3DSparkSys::SparksOf,
                           ZQXJSOwnerHold<ZQX3DSparkSys, ZQXObject, &ZQX3DSparkSys::LayerObjectOf>>);
