#pragma once
#include "ZQColideChecker.h"
#include "ZQXSGameUnit.h"

class ZQXGround;

// A unit that stands in the world without moving by itself: scenery,
// obstacles, pick-ups and trigger zones. On top of the game unit it keeps
// its height relative to the ground (z modes) and its upright or
// ground-following orientation (up modes), spins its model once per drawn
// frame, draws a particle when it has no model, switches the layer's
// lighting while drawn, and answers collision queries as a sphere (height
// 0) or an upright cylinder, with range damage, contact damage, normals
// and bounce terms, or as a trigger that only reports entry.
// Engine thread only. Script class "ZQXSGStaticUnit"; description type
// "static".
class ZQXSGameStaticUnit : public ZQXSGameUnit, public ZQXColideResolver {
public:
    enum { POSZ_NONE = 0, POSZ_FIXED = 1, POSZ_OVER = 2 };
    enum { DITU_NONE = 0, DITU_BYGROUND = 1, DITU_HOVERGROUND = 2 };
    enum { COLIDE_SOLID = 0, COLIDE_TRIGGER = 1 };
    // Kind bits of the query record this unit reads beyond the common ones.
    static constexpr uint32_t kTriggerSegments = 0x800; // triggers answer segments
    static constexpr int kClassHit = 2;                 // contact damage
    static constexpr int kClassRange = 3;               // range damage

    int iDrawLarge = 0;
    int iSpriteType = -1;
    int iPosZMode = 0;
    int iDitUMode = 0;
    int iZOffset = 0;    // 16.16
    int iSpriteSize = 0; // 16.16
    int iColideMode = 0;
    int iApplyLight = 0;
    ZQXFXVECTOR iRotAxis = {0, 0, 0};
    int iRotSpeed = 0; // 16.16 radians per drawn frame
    int iRotAngle = 0;

    static ZQXSGameStaticUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }

    // The game unit's keys, then "draw_large", "sprite_size", "light",
    // "updit_mode", "colidefactor", "colidemode", "posz_mode" (placing the
    // unit at its current height), "sprite_id" or "sprite". Deletes
    // "sprite", "sprite_id", "light", "draw_large", "colidefactor". 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // pos.z adjusted by the z mode, then stored with dit; the model matrix
    // set by the up mode. 0.
    int Place(ZQXFXVECTOR& pos, int dit) override;
    // The model (spin advanced, lighting switched, skipped behind the eye
    // unless drawn large) or else the sprite. 0.
    int Render(const ZQXFXVECTOR& eye) override;
    // 1 for a contact, else 0 (see the .cpp for the shape rules).
    int ColideTest(ZQColideChecker* query) override;
    JSObject* CreateJSObject(JSContext* cx) override;

    virtual int SetRotate(const ZQXFXVECTOR& axis, int speed);
    // A spin axis and a speed in [min, max) drawn from the clock. 0.
    virtual int RandomRotate(int min, int max);
    virtual int SetPosZMode(int m);
    virtual int GetPosZMode() { return iPosZMode; }
    virtual int SetDitUMode(int m);
    virtual int GetDitUMode() { return iDitUMode; }
    virtual int SetZOffset(int z);
    virtual int GetZOffset() { return iZOffset; }
    virtual int GetApplyLight() { return iApplyLight; }
    virtual int SetApplyLight(int f) { return iApplyLight = f, 0; }
    virtual int GetColideMode() { return iColideMode; }
    virtual int SetColideMode(int m) { return iColideMode = m, 0; }

    // 1 when d (relative to the unit's position) is inside the shape grown
    // by e.
    int Inside(const ZQXFXVECTOR& d, int e) const;

    // ---- Script class "ZQXSGStaticUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The game unit's constants, then the z and up mode names, on proto.
    static int InitStaticJSValues(JSContext* cx, JS::HandleObject proto);

protected:
    explicit ZQXSGameStaticUnit(ZQXS3DGame* env);
    // The world's ground; without one the flat answer (height 0, normal up).
    int GroundZ(const ZQXFXVECTOR& p);
    void GroundN(const ZQXFXVECTOR& p, ZQXFXVECTOR& n);
    // Calls the query's resolver, then damages the unit when the (re-read)
    // query class is a hit. 1.
    int Resolve(ZQColideChecker* query);
    int RangeDamage(ZQColideChecker* query);
    int TriggerAnswer(ZQColideChecker* query);
    // pos.z by the z mode (fixed above, or at least twice the offset above
    // the ground).
    void ApplyZMode(ZQXFXVECTOR& pos);
    // The contact normal of a segment starting at d1 (relative to the
    // unit): from the centre (sphere) or the axis (cylinder).
    void WriteNormal(ZQColideChecker* query, const ZQXFXVECTOR& d1) const;
    // A solid segment contact, after the normal (when asked) and before the
    // bounce terms and the resolver: nothing here.
    virtual void OnSolidSegment(ZQColideChecker*, const ZQXFXVECTOR&) {}
};
