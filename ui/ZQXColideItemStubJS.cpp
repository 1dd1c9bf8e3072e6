// The script class "UIColide": a collision participant. "addColide" and
// "checkColide" are functions of the class object; every other method does
// nothing once the participant has let go of its object.
#include <js/PropertyAndElement.h>

#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIAni.h"
#include "ZQXUIItem.h"
#include "ZQXJSEnding.h"

const JSClass ZQXColideItemStub::kClass = ZQXJS_CLASS("UIColide");
ZQXJS_TRAITS(ZQXColideItemStub,
             ZQXJSSlotTraits<ZQXColideItemStub, ZQXColideItemStub::kClass,
                             ZQXJSOwnerHold<ZQXColideItemStub, ZQXUIItem, &zqxUIRecordItem<ZQXColideItemStub>>>);

namespace {

typedef ZQXColideItemStub Stub;

// Script calls this with the item, group, event and flags. The participant is made by the ZQXUIAni
// of the calling context, and its script object is the result.
bool AddColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        // Asked before any argument is read, so a refused call makes no participant and reports no
        // missing item.
        if (ZQXJSEnding::Refused("UIColide.addColide")) return true;
        auto item = zqxJSNativeArg<ZQXUIItem>(args, 0);
        if (!item) {
            zqxJSReportError(cx, ZQXString("No UIItem for addColide"));
            return true;
        }
        ZQXUIAni* ani = ZQXGenUIEnv::AniOf(cx);
        if (!ani) return true;
        const int group = zqxJSArgInt(cx, args, 1), event = zqxJSArgInt(cx, args, 2),
                  flags = zqxJSArgInt(cx, args, 3);
        Stub* s = ani->AddColide(item, group, event, flags);
        // Script gets null both when no participant was made and when the one made has no script
        // object.
        JSObject* obj = s ? s->GetJSObject() : nullptr;
        if (obj)
            args.rval().setObject(*obj);
        else
            args.rval().setNull();
        return true;
    });
}

// Takes an item and a mask, optionally followed by four numbers for the rectangle to test. The
// integer from the ZQXUIAni goes back to the script unchanged.
bool CheckColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        auto item = zqxJSNativeArg<ZQXUIItem>(args, 0);
        if (!item) {
            zqxJSReportError(cx, ZQXString("No UIItem for checkColide"));
            return true;
        }
        ZQXUIAni* ani = ZQXGenUIEnv::AniOf(cx);
        if (!ani) return true;
        const int mask = zqxJSArgInt(cx, args, 1);
        ZQXRect r;
        // The rectangle counts only when all four numbers are there, which makes six arguments.
        // With three to five, the extra ones are ignored and the item's own size at 0,0 is used,
        // just as with two.
        if (args.length() >= 6) {
            r = ZQXRect(zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3), zqxJSArgInt(cx, args, 4),
                        zqxJSArgInt(cx, args, 5));
        } else {
            ZQXPoint size;
            item->GetSize(size);
            r = ZQXRect(0, 0, size.w, size.h);
        }
        args.rval().setInt32(ani->CheckColide(item, r, mask));
        return true;
    });
}

ZQXJS_METHOD(Stub, UIColideClearColide) {
    self->ClearColide();
}

// Null stands for both an unset lpItem and an item that gives no script object.
ZQXJS_METHOD(Stub, GetItem) {
    JSObject* obj = self->lpItem ? self->lpItem->GetJSObject(1) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

// Leaves lpItem as it is. The entry in kColideFS keeps the name callable, so a script using it
// does not meet a missing function.
ZQXJS_METHOD(Stub, SetItem) {}

ZQXJS_METHOD(Stub, SetEvent) {
    // A call without a value keeps the old event instead of storing whatever a missing argument
    // converts to. The other setters below test their first argument for the same reason.
    if (!zqxJSArgGiven(args, 0)) return;
    self->iEvent = zqxJSArgInt(cx, args, 0);
}
ZQXJS_METHOD(Stub, GetFlags) {
    // Script integers are signed, so flags with the top bit set read as negative: 0x80000000 comes
    // out as -2147483648. SetFlags casts back to the same bits, so a value read here can be stored
    // again unchanged.
    args.rval().setInt32(static_cast<int32_t>(self->dwFlags));
}
ZQXJS_METHOD(Stub, SetFlags) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->dwFlags = static_cast<uint32_t>(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(Stub, SetSideFlags) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iSideFlags = zqxJSArgInt(cx, args, 0);
}

// Takes x, y, width and height, the first two being stored as iBoxOffset. Only the first argument
// is tested, and then all four fields are overwritten.
ZQXJS_METHOD(Stub, UIColideSetColideRect) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->iBoxOffset = ZQXPoint(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1));
    self->iBoxSize = ZQXPoint(zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3));
    // Called after both fields are stored, so that the box is placed from the new offset and size
    // together.
    self->PlaceBox();
}

// Fills the array the script passes in, elements 0 to 3, in the order UIColideSetColideRect takes
// them. Later elements are left alone, and without an array nothing happens.
ZQXJS_METHOD(Stub, UIColideGetColideRect) {
    JS::RootedObject arr(cx, zqxJSArgArray(cx, args, 0));
    if (!arr) return;
    const int32_t v[4] = {self->iBoxOffset.x, self->iBoxOffset.y, self->iBoxSize.w, self->iBoxSize.h};
    for (uint32_t i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, i, v[i])) {
            // Stops at the first element that cannot be set; those written before it keep their
            // new values.
            zqxJSReportPending(cx);
            return;
        }
}

// Functions of the class object, not of a participant.
const JSFunctionSpec kColideClassFS[] = {
    ZQXJS_FN("addColide", AddColide),
    ZQXJS_FN("checkColide", CheckColide),
    JS_FS_END,
};

// getEvent and getSideFlags read their fields directly, while getFlags needs a method of its own
// for the cast from unsigned.
const JSFunctionSpec kColideFS[] = {
    ZQXJS_FN("clearColide", UIColideClearColide),
    ZQXJS_FN("getItem", GetItem),
    ZQXJS_FN("setItem", SetItem),
    ZQXJS_GET("getEvent", Stub, iEvent),
    ZQXJS_FN("setEvent", SetEvent),
    ZQXJS_FN("getFlags", GetFlags),
    ZQXJS_FN("setFlags", SetFlags),
    ZQXJS_GET("getSideFlags", Stub, iSideFlags),
    ZQXJS_FN("setSideFlags", SetSideFlags),
    ZQXJS_FN("setColideRect", UIColideSetColideRect),
    ZQXJS_FN("getColideRect", UIColideGetColideRect),
    JS_FS_END,
};

const ZQXJSIntConstant kUIColideConstants[] = {
    {"STATIC", Stub::STATIC},     {"INSIDE", Stub::INSIDE},   {"COLIDEOFF", Stub::COLIDEOFF},
    {"STOPMOVE", Stub::STOPMOVE}, {"DEADOUT", Stub::DEADOUT}, {"RESOLVE", Stub::RESOLVE},
    {"MAPCELL", Stub::MAPCELL},   {"BOUNCE", Stub::BOUNCE},   {"LEFT", Stub::SIDE_LEFT},
    {"RIGHT", Stub::SIDE_RIGHT},  {"TOP", Stub::SIDE_TOP},    {"BOTTOM", Stub::SIDE_BOTTOM},
};

// The class object's functions and a participant's methods on one prototype.
struct ColideFunctions {
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
        // A nonzero result means failure and is passed on at once, without trying the second
        // table.
        const int r = instance.AddFS(kColideClassFS);
        return r != 0 ? r : instance.AddFS(kColideFS);
    }
};

} // namespace

// The prototype has to exist first because the constants are defined on it. A failure in either
// step gives null.
JSObject* ZQXColideItemStub::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ColideFunctions>(cx, global, kClass));
    if (!proto) return nullptr;
    return zqxJSDefineConstants(cx, proto, kUIColideConstants) == 0 ? proto.get() : nullptr;
}

ZQXJS_BOUND_CLASS(ZQXColideItemStub, ZQXColideItemStub::kClass, kColideClassFS);
