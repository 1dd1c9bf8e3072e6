#pragma once
#include "ZQX3DMath.h"
#include "ZQX3DUpdateList.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"

class ZQX3DEnv;
class ZQXJSDynaPSandFS;

// One extra matrix that an owner (a scene node, a HUD item) multiplies in
// front of its transform. Owners keep adjusters in a doubly linked chain
// whose links are the adjusters themselves, holding one reference each.
class ZQX3DTMAdjusterBase : public ZQXObject {
public:
    ZQX3DEnv* lpEnv;                                // its UI environment gives the script context
    ZQXFXMATRIX iTM = ZQX3DMath::IdentityMatrix();
    ZQXJSRoot iJSObj;                               // the cached script object
    int iVersion = 0;     // raised when the matrix changes outside the owner's transform pass
    int iSeenVersion = 0; // written by the owner once it has taken iVersion into account

    explicit ZQX3DTMAdjusterBase(ZQX3DEnv* env) : lpEnv(env) {}
    ZQX3DTMAdjusterBase(const ZQX3DTMAdjusterBase&) = delete;
    ZQX3DTMAdjusterBase& operator=(const ZQX3DTMAdjusterBase&) = delete;

    // Called once per adjuster at the start of the owner's transform
    // recomputation; non-zero when the matrix changed.
    virtual int Render() { return 0; }
    virtual int Reset();
    // The cached script object; this base never makes one.
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
};

class ZQX3DTMAdjuster : public ZQXTLink<ZQX3DTMAdjusterBase> {
public:
    static ZQX3DTMAdjuster* Create(ZQX3DEnv* env);

    virtual void SetTM(const ZQXFXMATRIX& m); // the version is not raised
    virtual ZQX3DTMAdjuster* GetPre() { return static_cast<ZQX3DTMAdjuster*>(lpPre); }
    virtual ZQX3DTMAdjuster* GetNext() { return static_cast<ZQX3DTMAdjuster*>(lpNext); }

    // Makes the script object on demand with the environment's context.
    JSObject* GetJSObject(int create) override;
    JSObject* CreateJSObject(JSContext* cx) override; // a "ZQXTMAdjuster" object

    void Free() override {}
    void Releasei() override { delete this; }
    ~ZQX3DTMAdjuster() override; // unroots the script object and clears its native

    // Script class "ZQXTMAdjuster".
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    // The adjuster behind obj when its class is one of the adjuster script
    // classes ("ZQXTMAdjuster", "ZQXTMMover"); any other object gives null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DTMAdjuster* AdjusterOf(JSObject* obj);

protected:
    explicit ZQX3DTMAdjuster(ZQX3DEnv* env) : ZQXTLink<ZQX3DTMAdjusterBase>(env) {}
    // The script context of the environment's UI environment, or null.
    JSContext* JSCX() const;
};
// An adjuster given by a page is held for the call (zqxJSNativeArg).
ZQXJS_TRAITS(ZQX3DTMAdjuster,
             ZQXJSOfTraits<ZQX3DTMAdjuster, &ZQX3DTMAdjuster::AdjusterOf, ZQXRef<ZQX3DTMAdjuster>>);

// The adjuster chain of an owner (a scene node, a HUD item), over the
// owner's own four links: head, tail, and the next adjuster of a
// front-to-back and of a back-to-front walk in progress. The chain keeps
// the creation reference of every adjuster linked into it.
class ZQX3DAdTMChain {
public:
    ZQX3DAdTMChain(ZQX3DTMAdjuster*& first, ZQX3DTMAdjuster*& last, ZQX3DTMAdjuster*& next,
                   ZQX3DTMAdjuster*& pre)
        : lpFirst(first), lpLast(last), lpNext(next), lpPre(pre) {}

    // A new adjuster of kind "tm", "move", "rotate" or "scale" (any case), or null.
    static ZQX3DTMAdjuster* New(ZQX3DEnv* env, const ZQXString& kind);
    // Links adj in front of before (null: at the tail); the cursors stay.
    void Link(ZQX3DTMAdjuster* adj, ZQX3DTMAdjuster* before);
    int Has(ZQX3DTMAdjuster* adj) const; // 1 when adj is in this chain
    // Unlinks and releases adj, moving a cursor that stands on it; -1 (and
    // nothing changes) when adj is not in this chain.
    int Remove(ZQX3DTMAdjuster* adj);

private:
    ZQX3DTMAdjuster*& lpFirst;
    ZQX3DTMAdjuster*& lpLast;
    ZQX3DTMAdjuster*& lpNext;
    ZQX3DTMAdjuster*& lpPre;
};

// An adjuster whose matrix is built from an animated three-component value:
// a translation (kind 0), rotation angles (kind 1) or scale factors (kind 2).
// It steps once per layer step while registered with a 3D layer, otherwise
// at most once per UI frame from its owner's transform pass.
class ZQX3DTMMover : public ZQX3DTMAdjuster, public ZQX3DLayerUpdateable {
public:
    enum { kMove = 0, kRotate = 1, kScale = 2 };
    enum { kFactorNum = 8 };

    ZQXFXVECTOR iCurValue = {0, 0, 0};
    ZQXFXVECTOR iTgtValue = {0, 0, 0}; // in mode 2 the per-step increment
    ZQXFXVECTOR iStartValue = {0, 0, 0};
    ZQXFXVECTOR iMaxLimit = {0, 0, 0};
    ZQXFXVECTOR iMinLimit = {0, 0, 0};
    int iFactors[kFactorNum] = {16384, 8192, 655, 6553600, 0, 0, 0, 0};
    int iLastUIFrame = 0;
    int iMode = 0;      // 0 stopped, 1 to 6 running
    int iStepNum = 0;   // n of StartAni
    int iStepCount = 0; // k: steps taken (modes 2 to 4), phase (modes 5, 6)
    int iRandSeed = 0;  // taken from the clock on the first shake or return
    int iKind;
    int iFilter = 0; // 1: sine mapping into [minimum, maximum]
    ZQX3DUpdateHost* lpLayer = nullptr;
    ZQX3DUpdateLink* lpUpdateLink = nullptr;
    int iUpdate = 0;
    int iMaxLimitFlag = 0;
    int iMinLimitFlag = 0;

    static ZQX3DTMMover* Create(ZQX3DEnv* env, int kind);

    virtual int UpdateValue();
    virtual int UpdateTM();
    virtual int CheckJSCallback(); // "onAniDone"(1) on the script object
    // One layer step: when registered and running, UpdateValue and version + 1.
    int Update() override;
    virtual int StartAni(int mode, const ZQXFXVECTOR& target, int n);
    virtual int Stop();
    virtual int GetMode() { return iMode; }
    virtual int GetCurValue(ZQXFXVECTOR& v);
    virtual int SetCurValue(const ZQXFXVECTOR& v);
    virtual int GetUpdate() { return iUpdate; }
    virtual int SetUpdate(int flag, ZQX3DUpdateHost* layer);
    virtual int GetMaxLimit(ZQXFXVECTOR& v);
    virtual int SetMaxLimit(int flag, const ZQXFXVECTOR& v);
    virtual int GetMinLimit(ZQXFXVECTOR& v);
    virtual int SetMinLimit(int flag, const ZQXFXVECTOR& v);
    virtual int GetFactor(int i);
    virtual int SetFactor(int i, int v);
    virtual int GetFilter() { return iFilter; }
    virtual int SetFilter(int filter);
    virtual int GetTgtValue(ZQXFXVECTOR& v);

    // From the owner's transform pass: steps when not registered, running
    // and not yet stepped in this UI frame.
    int Render() override;
    int Reset() override;
    JSObject* CreateJSObject(JSContext* cx) override; // a "ZQXTMMover" object
    void OnLayerDetached(ZQX3DUpdateHost* layer) override;

    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DTMMover() override;

    // Script class "ZQXTMMover": the adjuster's methods, then the mover's.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    ZQX3DTMMover(ZQX3DEnv* env, int kind);

private:
    int Arrive();
    int UIFrame() const;
};
