// The script class "UIAutoAni": a running tween. Every method does nothing
// once the tween has let go of its object.
#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXJSConvert.h"
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"

const JSClass ZQXUIAniStubItem::kClass = ZQXJS_CLASS("UIAutoAni");
ZQXJS_TRAITS(ZQXUIAniStubItem,
             ZQXJSSlotTraits<ZQXUIAniStubItem, ZQXUIAniStubItem::kClass,
                             ZQXJSOwnerHold<ZQXUIAniStubItem, ZQXUIItem, &zqxUIRecordItem<ZQXUIAniStubItem>>>);

namespace {

typedef ZQXUIAniStubItem Tween;

// Tween values are 16.16 fixed point while scripts work in pixels: a stored 98304 reads back as
// 1.5. A double holds every such quotient exactly, so reading loses nothing.
void SetFx(const JS::CallArgs& args, int32_t v) {
    args.rval().setDouble(v / 65536.0);
}

// Applies from any state. Resume accepts only a paused tween, so a stopped one cannot be restarted
// that way.
ZQXJS_METHOD(Tween, Stop) {
    self->iState = Tween::STATE_STOPPED;
}

// Only a running tween can be paused; without the test a stopped tween could be paused and then
// resumed.
ZQXJS_METHOD(Tween, Pause) {
    if (self->iState == Tween::STATE_RUNNING) self->iState = Tween::STATE_PAUSED;
}

ZQXJS_METHOD(Tween, Resume) {
    if (self->iState == Tween::STATE_PAUSED) self->iState = Tween::STATE_RUNNING;
}

ZQXJS_METHOD(Tween, InitPosMove) {
    if (!self->lpItem) return;
    const int x = zqxJSArgInt(cx, args, 0), y = zqxJSArgInt(cx, args, 1);
    // The position, duration and method go in as plain integers, whereas InitSpeedMove takes 16.16
    // values; mixing the two scales would be wrong by a factor of 65536. Arguments 4 and 5 are
    // handed on as script values, unconverted.
    const int aniLong = zqxJSArgInt(cx, args, 2), method = zqxJSArgInt(cx, args, 3);
    self->InitPosMove(x, y, aniLong, method, zqxJSArgValue(args, 4), zqxJSArgValue(args, 5));
}

ZQXJS_METHOD(Tween, InitSpeedMove) {
    if (!self->lpItem) return;
    // The first three numbers are scaled to 16.16, so a script's 2.5 arrives as 163840. The script
    // values that follow start at argument 3 here, one earlier than in InitPosMove.
    const int sx = zqxJSArgTruncFixed(cx, args, 0), sy = zqxJSArgTruncFixed(cx, args, 1);
    const int a = zqxJSArgTruncFixed(cx, args, 2);
    self->InitSpeedMove(sx, sy, a, zqxJSArgValue(args, 3), zqxJSArgValue(args, 4));
}

// Reports the tween's own position with its fraction, which can differ from the item's, since the
// setters below place the item on whole pixels.
ZQXJS_METHOD(Tween, GetX) {
    SetFx(args, self->iCurPos.x);
}
ZQXJS_METHOD(Tween, GetY) {
    SetFx(args, self->iCurPos.y);
}

// The item follows at once: the new whole part on that axis, its current
// place on the other.
ZQXJS_METHOD(Tween, SetX) {
    // A call without an argument leaves both the tween and the item as they are.
    if (!zqxJSArgGiven(args, 0)) return;
    self->iCurPos.x = zqxJSArgTruncFixed(cx, args, 0);
    if (!self->lpItem) return;
    ZQXPoint pos;
    self->lpItem->GetPos(pos);
    // The shift rounds down, not towards zero: 2.75 pixels (180224) puts the item at 2, and -0.5
    // (-32768) puts it at -1. The fraction stays in iCurPos, so getX still returns it.
    self->lpItem->SetPos(self->iCurPos.x >> 16, pos.y);
}
ZQXJS_METHOD(Tween, SetY) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iCurPos.y = zqxJSArgTruncFixed(cx, args, 0);
    if (!self->lpItem) return;
    ZQXPoint pos;
    self->lpItem->GetPos(pos);
    // X is taken from the item rather than from iCurPos, so setting Y does not pull the item to a
    // tween position it has not reached yet.
    self->lpItem->SetPos(pos.x, self->iCurPos.y >> 16);
}

// The target position is kept in whole pixels, unlike the current position, so it is returned
// without the 16.16 division.
ZQXJS_METHOD(Tween, GetTgtX) {
    args.rval().setInt32(self->iTgtPos.x);
}
ZQXJS_METHOD(Tween, GetTgtY) {
    args.rval().setInt32(self->iTgtPos.y);
}
ZQXJS_METHOD(Tween, SetTgtX) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Stored as a whole number with no 16.16 scaling, to match what getTgtX returns. The item is
    // not moved by this call.
    self->iTgtPos.x = zqxJSArgTruncInt(cx, args, 0);
}
ZQXJS_METHOD(Tween, SetTgtY) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iTgtPos.y = zqxJSArgTruncInt(cx, args, 0);
}

// The 16.16 speeds, shown in double precision and set from pixels.
ZQXJS_METHOD(Tween, GetSpeedX) {
    SetFx(args, self->iSpeed.x);
}
ZQXJS_METHOD(Tween, SetSpeedX) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iSpeed.x = zqxJSArgTruncFixed(cx, args, 0);
}
ZQXJS_METHOD(Tween, GetSpeedY) {
    SetFx(args, self->iSpeed.y);
}
ZQXJS_METHOD(Tween, SetSpeedY) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iSpeed.y = zqxJSArgTruncFixed(cx, args, 0);
}
ZQXJS_METHOD(Tween, GetASpeedX) {
    SetFx(args, self->iASpeed.x);
}
// The acceleration shares the 16.16 scale of the speed, so the two can be added without
// conversion.
ZQXJS_METHOD(Tween, SetASpeedX) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iASpeed.x = zqxJSArgTruncFixed(cx, args, 0);
}
ZQXJS_METHOD(Tween, GetASpeedY) {
    SetFx(args, self->iASpeed.y);
}
ZQXJS_METHOD(Tween, SetASpeedY) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iASpeed.y = zqxJSArgTruncFixed(cx, args, 0);
}
ZQXJS_METHOD(Tween, GetTgtSpeedX) {
    SetFx(args, self->iTgtSpeed.x);
}
// The target speed is 16.16 like the speed itself, although the target position is in whole
// pixels.
ZQXJS_METHOD(Tween, SetTgtSpeedX) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iTgtSpeed.x = zqxJSArgTruncFixed(cx, args, 0);
}
ZQXJS_METHOD(Tween, GetTgtSpeedY) {
    SetFx(args, self->iTgtSpeed.y);
}
ZQXJS_METHOD(Tween, SetTgtSpeedY) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iTgtSpeed.y = zqxJSArgTruncFixed(cx, args, 0);
}

ZQXJS_METHOD(Tween, SetColide) {
    // The mask is a sum of COLIDGROUP bits: groups 1 and 3 give 1 + 4 = 5. It is replaced as a
    // whole, so groups set by an earlier call are not kept unless they are passed again.
    self->iColideMask = zqxJSArgInt(cx, args, 0);
    self->SetColideCbk(zqxJSArgValue(args, 1), zqxJSArgValue(args, 2));
}

ZQXJS_METHOD(Tween, ClearColide) {
    self->iColideMask = 0;
    JS::RootedObject obj(cx, self->GetJSObject());
    // The callback property sits on the script object, so it is deleted there; a tween without
    // such an object only has its mask cleared. A failed delete is reported here and the method
    // still finishes.
    if (obj && !JS_DeleteProperty(cx, obj, "__CldCBK")) zqxJSReportPending(cx);
}

ZQXJS_METHOD(Tween, SetColideRect) {
    // Only the first argument is tested, yet all four fields are replaced, so a script should pass
    // x, y, width and height together.
    if (!zqxJSArgGiven(args, 0)) return;
    self->iColideRect = ZQXRect(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1), zqxJSArgInt(cx, args, 2),
                             zqxJSArgInt(cx, args, 3));
}

ZQXJS_METHOD(Tween, GetColideRect) {
    // The result goes into elements 0 to 3 of an array the script supplies, which lets it reuse
    // one array from frame to frame. Without an array nothing is written.
    JS::RootedObject arr(cx, zqxJSArgArray(cx, args, 0));
    if (!arr) return;
    const ZQXRect& r = self->iColideRect;
    const int32_t v[4] = {r.x, r.y, r.width, r.height};
    for (uint32_t i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, i, v[i])) {
            // The first failed store ends the copy, so elements before it already hold new values.
            zqxJSReportPending(cx);
            return;
        }
}

ZQXJS_METHOD(Tween, SetColideAction) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iColideAction = zqxJSArgInt(cx, args, 0);
}

// The method, time and duration have a getter but no setter in this table, so scripts can read
// them but not assign them directly.
const JSFunctionSpec kTweenFS[] = {
    ZQXJS_FN("stop", Stop),
    ZQXJS_FN("pause", Pause),
    ZQXJS_FN("resume", Resume),
    ZQXJS_FN("initPosMove", InitPosMove),
    ZQXJS_FN("initSpeedMove", InitSpeedMove),
    ZQXJS_FN("getX", GetX),
    ZQXJS_FN("setX", SetX),
    ZQXJS_FN("getY", GetY),
    ZQXJS_FN("setY", SetY),
    ZQXJS_FN("getTgtX", GetTgtX),
    ZQXJS_FN("setTgtX", SetTgtX),
    ZQXJS_FN("getTgtY", GetTgtY),
    ZQXJS_FN("setTgtY", SetTgtY),
    ZQXJS_FN("getSpeedX", GetSpeedX),
    ZQXJS_FN("setSpeedX", SetSpeedX),
    ZQXJS_FN("getSpeedY", GetSpeedY),
    ZQXJS_FN("setSpeedY", SetSpeedY),
    ZQXJS_FN("getASpeedX", GetASpeedX),
    ZQXJS_FN("setASpeedX", SetASpeedX),
    ZQXJS_FN("getASpeedY", GetASpeedY),
    ZQXJS_FN("setASpeedY", SetASpeedY),
    ZQXJS_FN("getTgtSpeedX", GetTgtSpeedX),
    ZQXJS_FN("setTgtSpeedX", SetTgtSpeedX),
    ZQXJS_FN("getTgtSpeedY", GetTgtSpeedY),
    ZQXJS_FN("setTgtSpeedY", SetTgtSpeedY),
    ZQXJS_GET("getMethod", Tween, iMethod),
    ZQXJS_GET("getTime", Tween, iTime),
    ZQXJS_GET("getAniLong", Tween, iAniLong),
    ZQXJS_FN("setColide", SetColide),
    ZQXJS_FN("clearColide", ClearColide),
    ZQXJS_FN("setColideRect", SetColideRect),
    ZQXJS_FN("getColideRect", GetColideRect),
    ZQXJS_GET("getColideAction", Tween, iColideAction),
    ZQXJS_FN("setColideAction", SetColideAction),
    JS_FS_END,
};

// Each collision group is a single bit so that groups combine in the setColide mask. A further
// group would need the next free power of two, 64.
const ZQXJSIntConstant kConstants[] = {
    {"TIMELINEAR", Tween::TIMELINEAR}, {"TIMECOS", Tween::TIMECOS},       {"TIMECOS2", Tween::TIMECOS2},
    {"FRAMELINEAR", Tween::FRAMELINEAR}, {"FRAMECOS", Tween::FRAMECOS},   {"FRAMECOS2", Tween::FRAMECOS2},
    {"COLIDGROUP1", 1},                  {"COLIDGROUP2", 2},              {"COLIDGROUP3", 4},
    {"COLIDGROUP4", 8},                  {"COLIDGROUP5", 16},             {"COLIDGROUP6", 32},
};

} // namespace

// Passes the function table to zqxJSInitDynaClass. The second set is left unused, and the
// constants are added separately in InitClass.
class ZQXJSUIAutoAni {
public:
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) { return instance.AddFS(kTweenFS); }
};

JSObject* ZQXUIAniStubItem::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXJSUIAutoAni>(cx, global, kClass));
    if (!proto) return nullptr;
    // The constants are defined on the prototype, so every tween object inherits them. If that
    // fails the whole class counts as failed and null is returned, rather than a class with some
    // names absent.
    return zqxJSDefineConstants(cx, proto, kConstants) == 0 ? proto.get() : nullptr;
}

ZQXJS_BOUND_CLASS(ZQXUIAniStubItem, ZQXUIAniStubItem::kClass);
