// The script class "UIAutoAni": a running tween. Every method does nothing
// once the tween has let go of its object.
#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "ZQXJSHelper.h"
#include "ZQXJSUIAniNative.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"

const JSClass ZQXUIAniStubItem::kClass = ZQXJS_CLASS("UIAutoAni");

namespace {

typedef ZQXUIAniStubItem Tween;
typedef void (*TweenBody)(JSContext* cx, JS::CallArgs& args, Tween* t);

template <TweenBody body> bool TweenNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Tween* t = zqxJSThis<Tween>(cx, args, Tween::kClass)) body(cx, args, t);
    return true;
}

void SetFx(JS::CallArgs& args, int32_t v) {
    args.rval().setDouble(v / 65536.0);
}

void Stop(JSContext*, JS::CallArgs&, Tween* t) {
    t->iState = Tween::STATE_STOPPED;
}

void Pause(JSContext*, JS::CallArgs&, Tween* t) {
    if (t->iState == Tween::STATE_RUNNING) t->iState = Tween::STATE_PAUSED;
}

void Resume(JSContext*, JS::CallArgs&, Tween* t) {
    if (t->iState == Tween::STATE_PAUSED) t->iState = Tween::STATE_RUNNING;
}

void InitPosMove(JSContext* cx, JS::CallArgs& args, Tween* t) {
    if (!t->lpItem) return;
    const int x = zqxArgInt(cx, args, 0), y = zqxArgInt(cx, args, 1);
    const int aniLong = zqxArgInt(cx, args, 2), method = zqxArgInt(cx, args, 3);
    t->InitPosMove(x, y, aniLong, method, args.get(4), args.get(5));
}

void InitSpeedMove(JSContext* cx, JS::CallArgs& args, Tween* t) {
    if (!t->lpItem) return;
    const int sx = zqxPixelsArgFx(cx, args, 0), sy = zqxPixelsArgFx(cx, args, 1);
    const int a = zqxPixelsArgFx(cx, args, 2);
    t->InitSpeedMove(sx, sy, a, args.get(3), args.get(4));
}

void GetX(JSContext*, JS::CallArgs& args, Tween* t) {
    SetFx(args, t->iCurPos.x);
}
void GetY(JSContext*, JS::CallArgs& args, Tween* t) {
    SetFx(args, t->iCurPos.y);
}

// The item follows at once: the new whole part on that axis, its current
// place on the other.
void SetX(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iCurPos.x = zqxPixelsArgFx(cx, args, 0);
    if (!t->lpItem) return;
    ZQXPoint pos;
    t->lpItem->GetPos(pos);
    t->lpItem->SetPos(t->iCurPos.x >> 16, pos.y);
}
void SetY(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iCurPos.y = zqxPixelsArgFx(cx, args, 0);
    if (!t->lpItem) return;
    ZQXPoint pos;
    t->lpItem->GetPos(pos);
    t->lpItem->SetPos(pos.x, t->iCurPos.y >> 16);
}

void GetTgtX(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iTgtPos.x);
}
void GetTgtY(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iTgtPos.y);
}
void SetTgtX(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iTgtPos.x = zqxPixelsArg(cx, args, 0);
}
void SetTgtY(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iTgtPos.y = zqxPixelsArg(cx, args, 0);
}

// Getter and setter of one 16.16 field.
#define ZQX_FX_FIELD(get, set, field)                                                                        \
    void get(JSContext*, JS::CallArgs& args, Tween* t) { SetFx(args, t->field); }                          \
    void set(JSContext* cx, JS::CallArgs& args, Tween* t) { t->field = zqxPixelsArgFx(cx, args, 0); }
ZQX_FX_FIELD(GetSpeedX, SetSpeedX, iSpeed.x)
ZQX_FX_FIELD(GetSpeedY, SetSpeedY, iSpeed.y)
ZQX_FX_FIELD(GetASpeedX, SetASpeedX, iASpeed.x)
ZQX_FX_FIELD(GetASpeedY, SetASpeedY, iASpeed.y)
ZQX_FX_FIELD(GetTgtSpeedX, SetTgtSpeedX, iTgtSpeed.x)
ZQX_FX_FIELD(GetTgtSpeedY, SetTgtSpeedY, iTgtSpeed.y)
#undef ZQX_FX_FIELD

void GetMethod(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iMethod);
}
void GetTime(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iTime);
}
void GetAniLong(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iAniLong);
}

void SetColide(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iColideMask = zqxArgInt(cx, args, 0);
    t->SetColideCbk(args.get(1), args.get(2));
}

void ClearColide(JSContext* cx, JS::CallArgs&, Tween* t) {
    t->iColideMask = 0;
    JS::RootedObject obj(cx, t->GetJSObject());
    if (obj && !JS_DeleteProperty(cx, obj, "__CldCBK")) zqxJSReportPending(cx);
}

void SetColideRect(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iColideRect = ZQXRect(zqxArgInt(cx, args, 0), zqxArgInt(cx, args, 1), zqxArgInt(cx, args, 2),
                             zqxArgInt(cx, args, 3));
}

void GetColideRect(JSContext* cx, JS::CallArgs& args, Tween* t) {
    JS::RootedObject arr(cx);
    if (!zqxIsArray(cx, args.get(0), &arr)) return;
    const ZQXRect& r = t->iColideRect;
    const int32_t v[4] = {r.x, r.y, r.width, r.height};
    for (uint32_t i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, i, v[i])) {
            zqxJSReportPending(cx);
            return;
        }
}

void GetColideAction(JSContext*, JS::CallArgs& args, Tween* t) {
    args.rval().setInt32(t->iColideAction);
}
void SetColideAction(JSContext* cx, JS::CallArgs& args, Tween* t) {
    t->iColideAction = zqxArgInt(cx, args, 0);
}

#define ZQX_TWEEN_METHODS(X)                                                                                 \
    X(stop, Stop) X(pause, Pause) X(resume, Resume) X(initPosMove, InitPosMove)                              \
    X(initSpeedMove, InitSpeedMove) X(getX, GetX) X(setX, SetX) X(getY, GetY) X(setY, SetY)                   \
    X(getTgtX, GetTgtX) X(setTgtX, SetTgtX) X(getTgtY, GetTgtY) X(setTgtY, SetTgtY) X(getSpeedX, GetSpeedX)  \
    X(setSpeedX, SetSpeedX) X(getSpeedY, GetSpeedY) X(setSpeedY, SetSpeedY) X(getASpeedX, GetASpeedX)        \
    X(setASpeedX, SetASpeedX) X(getASpeedY, GetASpeedY) X(setASpeedY, SetASpeedY)                            \
    X(getTgtSpeedX, GetTgtSpeedX) X(setTgtSpeedX, SetTgtSpeedX) X(getTgtSpeedY, GetTgtSpeedY)                \
    X(setTgtSpeedY, SetTgtSpeedY) X(getMethod, GetMethod) X(getTime, GetTime) X(getAniLong, GetAniLong)      \
    X(setColide, SetColide) X(clearColide, ClearColide) X(setColideRect, SetColideRect)                      \
    X(getColideRect, GetColideRect) X(getColideAction, GetColideAction) X(setColideAction, SetColideAction)

const ZQXJSIntConstant kConstants[] = {
    {"TIMELINEAR", Tween::TIMELINEAR}, {"TIMECOS", Tween::TIMECOS},       {"TIMECOS2", Tween::TIMECOS2},
    {"FRAMELINEAR", Tween::FRAMELINEAR}, {"FRAMECOS", Tween::FRAMECOS},   {"FRAMECOS2", Tween::FRAMECOS2},
    {"COLIDGROUP1", 1},                  {"COLIDGROUP2", 2},              {"COLIDGROUP3", 4},
    {"COLIDGROUP4", 8},                  {"COLIDGROUP5", 16},             {"COLIDGROUP6", 32},
};

} // namespace

class ZQXJSUIAutoAni {
public:
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
        static const JSFunctionSpec kFS[] = {
#define ZQX_TWEEN_FS(name, body) JS_FN(#name, TweenNative<body>, 0, 0),
            ZQX_TWEEN_METHODS(ZQX_TWEEN_FS)
#undef ZQX_TWEEN_FS
                JS_FS_END,
        };
        return instance.AddFS(kFS);
    }
};

JSObject* ZQXUIAniStubItem::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXJSUIAutoAni>(cx, global, kClass));
    if (!proto) return nullptr;
    return zqxJSDefineConstants(cx, proto, kConstants) == 0 ? proto.get() : nullptr;
}
