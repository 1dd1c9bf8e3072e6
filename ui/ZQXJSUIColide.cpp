// The script class "UIColide": a collision participant. "addColide" and
// "checkColide" are functions of the class object; every other method does
// nothing once the participant has let go of its object.
#include <js/PropertyAndElement.h>

#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"

const JSClass ZQXColideItemStub::kClass = ZQXJS_CLASS("UIColide");

namespace {

typedef ZQXColideItemStub Stub;
typedef void (*StubBody)(JSContext* cx, JS::CallArgs& args, Stub* s);

// Adapts a body that works on a participant to the native signature. The body runs only when
// `this` resolves to a participant, so it may use its pointer without a test. True is returned in
// both cases, so a wrong `this` does not end the script.
template <StubBody body> bool StubNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Stub* s = zqxJSThis<Stub>(cx, args, Stub::kClass)) body(cx, args, s);
    return true;
}

// Reaches the animation object through the context's engine and its UI environment. A null on the
// way gives null, which both callers take as nothing to do. The cast relies on the engine's UI
// environment being a ZQXGenUIEnv.
ZQXUIAni* AniOf(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXGenUIEnv* env = engine ? static_cast<ZQXGenUIEnv*>(engine->GetUIEnv()) : nullptr;
    return env ? env->GetAni() : nullptr;
}

bool AddColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIItem* item = ZQXJSUIItem::ItemOf(args.get(0));
    if (!item) {
        zqxJSReportError(cx, ZQXString("No UIItem for startAni"));
        return true;
    }
    ZQXUIAni* ani = AniOf(cx);
    if (!ani) return true;
    const int group = zqxArgInt(cx, args, 1), event = zqxArgInt(cx, args, 2), flags = zqxArgInt(cx, args, 3);
    Stub* s = ani->AddColide(item, group, event, flags);
    // A missing participant and one without a script object look the same to the script: both give
    // null.
    JSObject* obj = s ? s->GetJSObject() : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
    return true;
}

bool CheckColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIItem* item = ZQXJSUIItem::ItemOf(args.get(0));
    if (!item) {
        zqxJSReportError(cx, ZQXString("No UIItem for check"));
        return true;
    }
    ZQXUIAni* ani = AniOf(cx);
    if (!ani) return true;
    const int mask = zqxArgInt(cx, args, 1);
    ZQXRect r;
    // The rectangle counts only when all four of its numbers are present, which makes six
    // arguments with the item and the mask. With five or fewer the whole item is used: one of 40
    // by 30 is tested as 0, 0, 40, 30, starting at 0, 0 and not at the item's position.
    if (args.length() >= 6) {
        r = ZQXRect(zqxArgInt(cx, args, 2), zqxArgInt(cx, args, 3), zqxArgInt(cx, args, 4), zqxArgInt(cx, args, 5));
    } else {
        ZQXPoint size;
        item->GetSize(size);
        r = ZQXRect(0, 0, size.w, size.h);
    }
    args.rval().setInt32(ani->CheckColide(item, r, mask));
    return true;
}

void ClearColide(JSContext*, JS::CallArgs&, Stub* s) {
    s->ClearColide();
}

void GetItem(JSContext*, JS::CallArgs& args, Stub* s) {
    // Once the participant has let go of its item the pointer is null, and the script gets null.
    JSObject* obj = s->lpItem ? s->lpItem->GetJSObject(1) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

void SetItem(JSContext*, JS::CallArgs&, Stub*) {}

void GetEvent(JSContext*, JS::CallArgs& args, Stub* s) {
    args.rval().setInt32(s->iEvent);
}
void SetEvent(JSContext* cx, JS::CallArgs& args, Stub* s) {
    s->iEvent = zqxArgInt(cx, args, 0);
}
void GetFlags(JSContext*, JS::CallArgs& args, Stub* s) {
    // The flags are unsigned here but signed in scripts: with the top bit set they read back as a
    // negative number, and passing that number to setFlags restores the same bits.
    args.rval().setInt32(static_cast<int32_t>(s->dwFlags));
}
void SetFlags(JSContext* cx, JS::CallArgs& args, Stub* s) {
    s->dwFlags = static_cast<uint32_t>(zqxArgInt(cx, args, 0));
}
void GetSideFlags(JSContext*, JS::CallArgs& args, Stub* s) {
    args.rval().setInt32(s->iSideFlags);
}
void SetSideFlags(JSContext* cx, JS::CallArgs& args, Stub* s) {
    s->iSideFlags = zqxArgInt(cx, args, 0);
}

void SetColideRect(JSContext* cx, JS::CallArgs& args, Stub* s) {
    s->iBoxOffset = ZQXPoint(zqxArgInt(cx, args, 0), zqxArgInt(cx, args, 1));
    s->iBoxSize = ZQXPoint(zqxArgInt(cx, args, 2), zqxArgInt(cx, args, 3));
    // Comes after both assignments, so the box is placed from the new offset and size together.
    s->PlaceBox();
}

void GetColideRect(JSContext* cx, JS::CallArgs& args, Stub* s) {
    JS::RootedObject arr(cx);
    // Anything other than an array leaves the call without effect.
    if (!zqxIsArray(cx, args.get(0), &arr)) return;
    // Gives the stored offset and size, in the order setColideRect takes them, so the values can
    // be passed straight back.
    const int32_t v[4] = {s->iBoxOffset.x, s->iBoxOffset.y, s->iBoxSize.w, s->iBoxSize.h};
    for (uint32_t i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, i, v[i])) {
            zqxJSReportPending(cx);
            return;
        }
}

// Pairs each script name with its body. The table below expands the list through StubNative, so a
// method added here gets the check of `this` as well. addColide and checkColide stay out because
// they take an item as an argument and need no participant.
#define ZQX_COLIDE_METHODS(X)                                                                                \
    X(clearColide, ClearColide) X(getItem, GetItem) X(setItem, SetItem) X(getEvent, GetEvent)                \
    X(setEvent, SetEvent) X(getFlags, GetFlags) X(setFlags, SetFlags) X(getSideFlags, GetSideFlags)          \
    X(setSideFlags, SetSideFlags) X(setColideRect, SetColideRect) X(getColideRect, GetColideRect)

// The values come from the participant's own enumerators, so scripts and native code cannot drift
// apart.
const ZQXJSIntConstant kConstants[] = {
    {"STATIC", Stub::STATIC},       {"INSIDE", Stub::INSIDE},         {"COLIDEOFF", Stub::COLIDEOFF},
    {"STOPMOVE", Stub::STOPMOVE},   {"DEADOUT", Stub::DEADOUT},       {"RESOLVE", Stub::RESOLVE},
    {"MAPCELL", Stub::MAPCELL},     {"BOUNCE", Stub::BOUNCE},         {"LEFT", Stub::SIDE_LEFT},
    {"RIGHT", Stub::SIDE_RIGHT},    {"TOP", Stub::SIDE_TOP},          {"BOTTOM", Stub::SIDE_BOTTOM},
};

} // namespace

class ZQXJSUIColide {
public:
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
        // Static, so the pointer handed to AddFS stays valid after this function returns.
        static const JSFunctionSpec kFS[] = {
            JS_FN("addColide", AddColide, 0, 0),
            JS_FN("checkColide", CheckColide, 0, 0),
#define ZQX_COLIDE_FS(name, body) JS_FN(#name, StubNative<body>, 0, 0),
            ZQX_COLIDE_METHODS(ZQX_COLIDE_FS)
#undef ZQX_COLIDE_FS
                JS_FS_END,
        };
        return instance.AddFS(kFS);
    }
};

JSObject* ZQXColideItemStub::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXJSUIColide>(cx, global, kClass));
    if (!proto) return nullptr;
    // A failure to define the constants fails the class as a whole, with null as the result.
    return zqxJSDefineConstants(cx, proto, kConstants) == 0 ? proto.get() : nullptr;
}
