#pragma once
#include <jsapi.h>

#include "ZQX3DMath.h"
#include "ZQXColideResultObj.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXRef.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQXDataBuf;
class ZQXJSDynaPSandFS;
class ZQXUI3DLayer;
struct ZQColideChecker;

// The base of every unit a game world holds: identity ("unit_id", "name"),
// side and group, size, height and mass, position and centre offset, the
// dead and crashed flags, the links the unit map threads units into its
// cell and linear lists with, and the script object with its life-cycle
// callbacks ("onDead", "onAboutFree", "onFree"). Abstract: Releasei stays
// with the unit kinds. The reference count starts at 1 (the creator's).
// Engine thread only.
class ZQX3DGameUnit : public ZQXObject, public ZQXColideResultObj {
public:
    ZQXUI3DLayer* lpLayer;   // not owned; null once the unit's world ended
    ZQX3DEnv* lp3DEnv;       // the layer's; its UI environment gives the script context
    int iUnitID = 0;         // "unit_id"
    int iState = 0;          // 4 once signed as dead
    ZQXString sName;         // "name"
    ZQXFXVECTOR iPos = {0, 0, 0};
    ZQXFXVECTOR iCntOffset = {0, 0, 0}; // "center_pos"
    int iSize = 0;           // 16.16
    int iHeight = 0;         // 16.16
    int iMess = 65536;       // "mess", 16.16
    int iDead = 0;
    int iCrashed = 0;
    int iRender = 1;         // "render", 16.16 (raw 1 until set)
    int iSide = 0;
    int iGroup = 0;          // 0 to 9
    int iFocused = 0;
    int iWait = 0;           // the world waits for this unit's model
    int iLoadAwaited = 0;    // counted in the world's pending loads, its model not yet arrived
    int iCallHolds = 0;      // references script calls hold for their duration (ZQXGameUnitHold)
    int iLoadAnswered = 0;   // its model has arrived or failed
    int iGridCell = -1;
    ZQX3DGameUnit* lpGridNext = nullptr;
    ZQX3DGameUnit* lpGridPrev = nullptr;
    ZQX3DGameUnit* lpLnrNext = nullptr;
    ZQX3DGameUnit* lpLnrPrev = nullptr;
    ZQXJSRoot iJSObj;        // rooted while it exists

    explicit ZQX3DGameUnit(ZQXUI3DLayer* layer);
    ZQX3DGameUnit(const ZQX3DGameUnit&) = delete;
    ZQX3DGameUnit& operator=(const ZQX3DGameUnit&) = delete;
    ~ZQX3DGameUnit() override;

    // "onFree", then the script object loses its native and its root. Runs
    // once (the destructor runs it for a unit freed without Release).
    void Free() override;

    // The unit keys of desc (after its style classes); deletes "unit_id",
    // "name", "mess", "size", "render", "side", "group" and "wait". 0.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // State 4, dead 1, then "onDead". 0.
    virtual int SignAsDead();
    virtual int IsDead() { return iDead; }
    virtual int AboutFree(); // "onAboutFree", once in the unit's life
    virtual int SetFocused(int f) { return iFocused = f, 0; }
    virtual int IsFocused() { return iFocused; }
    virtual int Update() { return 0; }
    virtual int Render(const ZQXFXVECTOR&) { return 0; }
    virtual int RenderHud() { return 0; }
    virtual int RenderUI() { return 0; }
    // The render-list callback of units drawn with "render" 0: draws nothing.
    static void RenderUnit(ZQXFXVECTOR&, void*, void*) {}
    // No hit here.
    virtual int ColideTest(ZQColideChecker*) { return 0; }
    virtual int UpdateNetwork() { return 0; }
    virtual int HandleNetworkMsg(int, ZQXDataBuf&) { return 0; }
    virtual int GetPos(ZQXFXVECTOR& out) { return out = iPos, 0; }
    virtual int GetCntOffset(ZQXFXVECTOR& out) { return out = iCntOffset, 0; }
    virtual int SetCntOffset(const ZQXFXVECTOR& v) { return iCntOffset = v, 0; }
    virtual int GetUnitID() { return iUnitID; }
    virtual int SetUnitID(int id) { return iUnitID = id, 0; }
    virtual int GetUnitState() { return iState; }
    virtual int GetSize() { return iSize; }
    virtual int SetSize(int v) { return iSize = v, 0; }
    virtual int GetHeight() { return iHeight; }
    virtual int SetHeight(int v) { return iHeight = v, 0; }
    virtual int GetUnitSide() { return iSide; }
    virtual int SetUnitSide(int v) { return iSide = v, 0; }
    virtual int GetUnitGroup() { return iGroup; }
    virtual int SetUnitGroup(int v) { return iGroup = v, 0; }
    virtual int IsCrashed() { return iCrashed || iDead ? 1 : 0; }
    virtual int SetCrashed(int v) { return iCrashed = v, 0; }
    JSObject* GetColideResultJSObj() override { return GetJSObject(1); }
    // The script object; made with CreateJSObject and rooted when create is
    // non-zero and none exists.
    virtual JSObject* GetJSObject(int create);
    // An object of class "ZQX3DGameUnit" for this unit.
    virtual JSObject* CreateJSObject(JSContext* cx);

    // Cell and linear list links of the unit map: u goes right after this
    // unit; Remove unlinks this unit and clears its links. List heads are
    // the map's business.
    void GridAddNext(ZQX3DGameUnit* u);
    void GridRemove();
    void LnrAddNext(ZQX3DGameUnit* u);
    void LnrRemove();

    // The script context of the unit's render environment, or null.
    JSContext* GetJSCX() const;
    // Calls the script object's function-valued property name (no
    // arguments, result ignored) when both exist.
    void CallBack(const char* name);

    // ---- The script class family ----
    // Script class "ZQX3DGameUnit"; the unit kinds' classes extend its
    // method table and join the family with RegisterClass, so that script
    // arguments of any unit class are recognised (UnitOf) and no other
    // object's native is ever taken for a unit.
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static void RegisterClass(const JSClass* clasp);

private:
    // The unit behind obj when obj is of a unit class, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DGameUnit* UnitOf(JSObject* obj);

public:
    // InitClass of unit class clasp: the record joins the family, init
    // registers it and statics (when given) defines its constants on the
    // prototype (0 on success). The prototype, or null.
    static JSObject* InitUnitClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                                   JSObject* (*init)(JSContext*, JS::HandleObject, const JSClass&),
                                   int (*statics)(JSContext*, JS::HandleObject));

    // Whether a reference may still be taken: not once freeing has begun.
    virtual bool MayBeHeld() const { return !iFreed && iRefCount > 0; }
    // The counted world the unit stands in, held with it for a script call
    // (a value the call reads may end the world); null when it has none or
    // its world is gone.
    virtual ZQXObject* HeldWorld() { return nullptr; }

private:
    int iFreed = 0;
    int iAboutFreed = 0; // "onAboutFree" has run
};

inline bool zqxRefAlive(const ZQX3DGameUnit* unit) { return unit->MayBeHeld(); }

// What the natives of the unit classes hold while they run: the unit (or
// the unit that owns the native), since a call may run script callbacks
// ("onDead", "onDammage", a chaser's lost target, a weapon's or hit
// point's event) that drop its last reference. A unit being freed takes no
// reference, yet its natives still run: only its own callbacks inside Free
// reach it then, while it is whole (its object loses the native at the end
// of Free).
class ZQXGameUnitHold {
public:
    static ZQXGameUnitHold Protect(ZQX3DGameUnit* unit) {
        ZQXGameUnitHold hold;
        hold.iWorld = zqxProtect(unit ? unit->HeldWorld() : nullptr);
        hold.iRef = zqxProtect(unit);
        if (hold.iRef) ++unit->iCallHolds;
        return hold;
    }
    ZQXGameUnitHold() = default;
    ZQXGameUnitHold(ZQXGameUnitHold&&) = default;
    ~ZQXGameUnitHold() {
        if (iRef) --iRef->iCallHolds;
    }
    explicit operator bool() const { return true; }

private:
    // Given back after the unit: the world's end may release the unit.
    ZQXRef<ZQXObject> iWorld;
    ZQXRef<ZQX3DGameUnit> iRef;
};

// The hold of a native a unit owns (its hit points, its arms): the owner,
// as Owner finds it (null: none).
template <class T, ZQX3DGameUnit* (*Owner)(T*)> struct ZQXGameOwnedHold {
    static ZQXGameUnitHold Protect(T* native) { return ZQXGameUnitHold::Protect(native ? Owner(native) : nullptr); }
};

// Every unit script class finds its unit through UnitOf (the family's
// records); derived classes narrow it (ZQXJSDerivedTraits).
ZQXJS_TRAITS(ZQX3DGameUnit, ZQXJSOfTraits<ZQX3DGameUnit, &ZQX3DGameUnit::UnitOf, ZQXGameUnitHold>);

// The class functions of unit script class T (record T::kClass, methods
// from T::SetupDynaPSandFS, constants from statics or none for nullptr):
// InitClass through InitUnitClass, and CreateJSObject storing the unit as
// the ZQX3DGameUnit that UnitOf reads.
#define ZQX_GAME_UNIT_CLASS_FUNCTIONS(T, statics)                                                            \
    JSObject* T::InitClass(JSContext* cx, JS::HandleObject global) {                                         \
        return InitUnitClass(cx, global, kClass, &zqxJSInitDynaClass<T>, statics);                           \
    }                                                                                                        \
    JSObject* T::CreateJSObject(JSContext* cx) {                                                             \
        return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &T::InitClass);            \
    }
