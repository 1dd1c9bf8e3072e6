#pragma once
#include <jsapi.h>

#include "ZQXGameValueSource.h"
#include "ZQXJSBinding.h"

class ZQXJSDynaPSandFS;
class ZQXSGameUnit;
class ZQXUIEnv;

// One hit-point record of a game unit (armour, shield, hull ...): full and
// current value, recovery per update, a weight and a factor per damage type
// (bits 0 to 15 of a damage flag word), a life counter (0: the unit deletes
// the record at its next update) and ten marks whose crossing is reported
// to scripts ("onHPEvent" kind 1). Damage is reported as "onHPEvent" kind 0
// when "callback" is set, and "onHPDown" when it empties the record. A HUD
// item bound to it (BindToHud) shows the HP against the full HP; the
// record unbinds its items when it is deleted. Owned by its unit; engine
// thread only. Script class "ZQXSGameHP".
class ZQXSGameUnitHP : public ZQXGameValueSource {
public:
    static constexpr int kOne = 65536;
    static constexpr int kTypes = 16;
    static constexpr int kMarks = 10;

    struct Mark {
        int value = 0; // 16.16
        int enabled = 0;
    };

    ZQXSGameUnit* lpOwner = nullptr; // not held
    ZQXUIEnv* lpUIEnv = nullptr;     // gives the script context
    int iFullHP = 100 * kOne;
    int iHP = 100 * kOne;
    int iWeight[kTypes];
    int iFactor[kTypes];
    int iRcvSpeed = 0;
    int iTag = 0;
    int iType = 0;
    int iLife = -1;
    int iCallback = 0;
    Mark iMarks[kMarks];
    ZQXJSRoot iJSObj; // rooted while it exists

    ZQXSGameUnitHP();
    // The script object loses its native and its root; bound HUD items are
    // unbound.
    ~ZQXSGameUnitHP() override;

    // ---- Game value: the HP against the full HP, whatever the index ----
    int GetGameValue(int) override { return iHP; }
    int GetGameFullValue(int) override { return iFullHP; }

    // "onHPEvent"(kind, a, b) when the script object has it. 0.
    virtual int JSCallback(int kind, int a, int b);
    // Owner, UI environment and the keys "full", "cur", "recv", "callback",
    // "life", "tag", "type" and "damages" of desc (each deleted). 0.
    virtual int ApplyFrom(ZQXSGameUnit* owner, ZQXUIEnv* uiEnv, JSContext* cx, JS::HandleObject desc);
    // Recovery: SetHP(HP + recovery speed). 0.
    virtual int Update();
    // Damage given as flags (types) and a 16.16 amount; the amount left
    // over after the set types took their weights' shares.
    virtual int TakeDamage(int flags, int damage);
    virtual int Renew() { return SetHP(iFullHP); }
    virtual ZQXSGameUnit* GetOwner() { return lpOwner; }
    virtual int GetTag() { return iTag; }
    virtual int SetTag(int v) { return iTag = v, 0; }
    virtual int GetType() { return iType; }
    virtual int SetType(int v) { return iType = v, 0; }
    virtual int GetLife() { return iLife; }
    virtual int SetLife(int v) { return iLife = v, 0; }
    // 0 for a type outside 0 .. 15; setters ignore it.
    virtual int GetFactor(int type);
    virtual int SetFactor(int type, int v);
    virtual int GetWeight(int type);
    virtual int SetWeight(int type, int v);
    virtual int GetFullHP() { return iFullHP; }
    // Not clamped until the next SetHP.
    virtual int SetFullHP(int v) { return iFullHP = v, 0; }
    virtual int GetHP() { return iHP; }
    // Clamps to 0 .. full HP and reports each enabled mark crossed, in mark
    // order. 0.
    virtual int SetHP(int v);
    virtual int AddHP(int delta);
    virtual int GetRcvSpeed() { return iRcvSpeed; }
    virtual int SetRcvSpeed(int v) { return iRcvSpeed = v, 0; }
    // Marks 0 .. 9; other indices do nothing.
    virtual int SetMark(int index, int value);
    virtual int RemoveMark(int index);
    // The script object; made and rooted when create is non-zero.
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    JSContext* GetJSCX() const;

    // ---- Script class "ZQXSGameHP" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    void ResetTypes();
    void CallHandler(const char* name, const int* args, int count);
};
