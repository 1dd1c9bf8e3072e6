// Hit-point records: configuration, recovery, damage by type and marks.
#include "ZQXSGameUnitHP.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnit.h"
#include "ZQXUIEnv.h"

// Keeps one pool of hit points, in 16.16, for an owning unit. ApplyFrom fills it from a script
// description; recovery, direct changes and damage then all go through SetHP, which clamps the
// value and reports the marks it crosses. Damage is split over the damage types, and what they
// leave goes back to the caller. Events travel through the record's script object, so a record
// without one stays silent.
ZQXSGameUnitHP::ZQXSGameUnitHP() {
    ResetTypes();
}

ZQXSGameUnitHP::~ZQXSGameUnitHP() {
    // A script still holding the record's object reaches nothing; the
    // value source's destructor unbinds the HUD items.
    iJSObj.Reset();
}

void ZQXSGameUnitHP::ResetTypes() {
    for (int i = 0; i < kTypes; ++i)
        iWeight[i] = iFactor[i] = kOne;
}

JSContext* ZQXSGameUnitHP::GetJSCX() const {
    return lpUIEnv ? lpUIEnv->GetJSCX() : nullptr;
}

void ZQXSGameUnitHP::CallHandler(const char* name, const int* values, int count) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return;
    // The record's handler may drop its owner's last reference.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(lpOwner);
    JS::RootedObject obj(cx, raw);
    JS::RootedValueArray<3> argv(cx);
    for (int i = 0; i < count && i < 3; ++i)
        argv[i].setInt32(values[i]);
    zqx3DCallHandler(cx, obj, name, JS::HandleValueArray::subarray(argv, 0, size_t(count)));
}

// Kind 1 reports a mark, with its index and 1 for rising or 0 for falling; kind 0 reports damage,
// with the type flags and the change in whole points.
int ZQXSGameUnitHP::JSCallback(int kind, int a, int b) {
    const int values[3] = {kind, a, b};
    CallHandler("onHPEvent", values, 3);
    return 0;
}

int ZQXSGameUnitHP::ApplyFrom(ZQXSGameUnit* owner, ZQXUIEnv* uiEnv, JSContext* cx, JS::HandleObject desc) {
    lpOwner = owner;
    lpUIEnv = uiEnv;
    if (!cx || !desc) return 0;
    // Read before cur, so a description with only full starts at full; cur is stored unclamped
    // until the next SetHP.
    if (zqxGetFixedProperty(cx, desc, ZQXString("full"), iFullHP) == 0) iHP = iFullHP;
    zqxGetFixedProperty(cx, desc, ZQXString("cur"), iHP);
    zqxGetFixedProperty(cx, desc, ZQXString("recv"), iRcvSpeed);
    zqxGetInt32Property(cx, desc, ZQXString("callback"), iCallback);
    zqxGetInt32Property(cx, desc, ZQXString("life"), iLife);
    zqxGetInt32Property(cx, desc, ZQXString("tag"), iTag);
    zqxGetInt32Property(cx, desc, ZQXString("type"), iType);
    JS::RootedValue damages(cx);
    if (!JS_GetProperty(cx, desc, "damages", &damages)) zqxJSReportPending(cx);
    if (damages.isObject()) {
        ResetTypes();
        JS::RootedObject array(cx, &damages.toObject());
        zqx3DForEachObject(cx, array, [&](JS::HandleObject element) {
            int type = -1;
            zqxGetInt32Property(cx, element, ZQXString("type"), type);
            if (!zqxGameInRange(type, kTypes)) return;
            zqxGetFixedProperty(cx, element, ZQXString("factor"), iFactor[type]);
            zqxGetFixedProperty(cx, element, ZQXString("weight"), iWeight[type]);
        });
    }
    for (const char* key : {"full", "cur", "recv", "callback", "life", "tag", "type", "damages"})
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

int ZQXSGameUnitHP::Update() {
    return SetHP(zqxGameSaturate(int64_t(iHP) + iRcvSpeed));
}

int ZQXSGameUnitHP::AddHP(int delta) {
    return SetHP(zqxGameSaturate(int64_t(iHP) + delta));
}

int ZQXSGameUnitHP::SetHP(int v) {
    const int old = iHP;
    const int now = v > 0 ? (v < iFullHP ? v : iFullHP) : 0;
    iHP = now;
    if (now == old) return 0;
    for (int i = 0; i < kMarks; ++i) {
        if (!iMarks[i].enabled) continue;
        const int64_t m = iMarks[i].value;
        // A mark splits the range into above and not above: with a mark at 50, going from 60 to 50
        // fires, from 50 to 40 does not.
        if ((old - m > 0) != (now - m > 0)) JSCallback(1, i, now > old ? 1 : 0);
    }
    return 0;
}

// Each flagged type, lowest bit first, takes its weight's share of the damage still left and loses
// that share times its factor. With 100 points, damage 40, weights 0.5 and 1, factors 2 and 1:
// type 0 takes 20 and costs 40, type 1 takes 20 and costs 20, leaving 40 points and returning 0.
int ZQXSGameUnitHP::TakeDamage(int flags, int damage) {
    const int hp0 = iHP;
    int64_t cur = hp0;
    int64_t d = damage;
    int fired = 0;
    for (int i = 0; i < kTypes; ++i) {
        if (!(flags & (1 << i))) continue;
        // Once the record is empty no later type takes anything.
        if (cur <= 0) break;
        const int64_t part = (d * iWeight[i]) >> 16;
        cur -= (part * iFactor[i]) >> 16;
        if (d > 0 && iCallback) fired = 1;
        d -= part;
        // Keeps the 64-bit products of the next type in range.
        d = zqxGameSaturate(d);
        cur = zqxGameSaturate(cur);
    }
    SetHP(int(cur));
    // cur is unclamped, so overkill counts: 10 points hit by 30 at weight and factor 1 report -30.
    // The shift rounds down: half a point lost reports -1.
    if (fired) JSCallback(0, flags, zqxGameSaturate((cur - hp0) >> 16));
    // iHP is read again because a handler called above may have changed it; the test of hp0 keeps
    // an already empty record from reporting again.
    if (iHP == 0 && hp0 > 0 && iJSObj.Get()) {
        const int zero = 0;
        CallHandler("onHPDown", &zero, 1);
    }
    return int(d);
}

int ZQXSGameUnitHP::GetFactor(int type) {
    return zqxGameInRange(type, kTypes) ? iFactor[type] : 0;
}

int ZQXSGameUnitHP::SetFactor(int type, int v) {
    if (zqxGameInRange(type, kTypes)) iFactor[type] = v;
    return 0;
}

int ZQXSGameUnitHP::GetWeight(int type) {
    return zqxGameInRange(type, kTypes) ? iWeight[type] : 0;
}

int ZQXSGameUnitHP::SetWeight(int type, int v) {
    if (zqxGameInRange(type, kTypes)) iWeight[type] = v;
    return 0;
}

// Setting a mark fires nothing by itself; only later changes of the value are compared with it.
int ZQXSGameUnitHP::SetMark(int index, int value) {
    if (!zqxGameInRange(index, kMarks)) return 0;
    iMarks[index].value = value;
    iMarks[index].enabled = 1;
    return 0;
}

int ZQXSGameUnitHP::RemoveMark(int index) {
    if (zqxGameInRange(index, kMarks)) iMarks[index].enabled = 0;
    return 0;
}
