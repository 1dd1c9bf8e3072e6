/*
 * Gives script its timer functions and keeps the timers they make. InitTimeouts defines the
 * functions on a target object and writes this set's address into reserved slot 0 of each;
 * SetNative and ClearNative read it back and act on that set, so the set must outlive its
 * functions. The Set methods hand their kind and the current pass count to iList, and Update
 * advances that count before iList fires what is due.
 */
#include <jsfriendapi.h>

#include "ZQXDate.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSTimeouts.h"

namespace {

// The set a timer function belongs to travels in the function's own
// reserved slot, so no native ever guesses it from `this`.
ZQXJSTimeouts* SetOf(JSObject* callee) {
    const JS::Value& v = js::GetFunctionNativeReserved(callee, 0);
    return v.isUndefined() ? nullptr : static_cast<ZQXJSTimeouts*>(v.toPrivate());
}

// (count, callback[, thisObject]): the count rounds to the nearest integer
// (NaN gives 0, huge values clamp); the third argument counts only when it
// is an object.
template <int (ZQXJSTimeouts::*Make)(JSContext*, int, JS::HandleValue, JS::HandleObject)>
bool SetNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSObject* callee;
    JS::CallArgs args = zqxJSCalleeArgs(argc, vp, callee);
    ZQXJSTimeouts* set = SetOf(callee);
    // Without a set or a current global no timer is made and no id is returned.
    if (!set || !JS::CurrentGlobalOrNull(cx)) return true;
    const int count = zqxJSArgIntOr(cx, args, 0, 0);
    JS::RootedObject thisObj(cx, zqxJSArgObject(args, 2));
    args.rval().setInt32((set->*Make)(cx, count, zqxJSArgValue(args, 1), thisObj));
    return true;
}

bool ClearNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSObject* callee;
    JS::CallArgs args = zqxJSCalleeArgs(argc, vp, callee);
    ZQXJSTimeouts* set = SetOf(callee);
    int id = 0;
    // Ids of all kinds come from one counter in the list, so clearTimeout and clearInterval can
    // share this native.
    if (set && zqxJSArgIntIf(cx, args, 0, id)) set->ClearTimeout(id);
    return true;
}

const unsigned kTimeoutsAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

} // namespace

ZQXJSTimeouts::ZQXJSTimeouts(ZQXEngine* engine) : iList(8), lpEngine(engine) {}

ZQXJSTimeouts::~ZQXJSTimeouts() {
    Clear();
}

int ZQXJSTimeouts::InitTimeouts(JSContext* cx, JSObject* obj) {
    iPassCount = 0;
    JS::RootedObject target(cx, obj);
    const struct {
        const char* name;
        JSNative native;
        unsigned nargs;
    } functions[] = {
        {"setTimeout", SetNative<&ZQXJSTimeouts::SetTimeout>, 2},
        {"setInterval", SetNative<&ZQXJSTimeouts::SetInterval>, 2},
        {"clearTimeout", ClearNative, 1},
        {"clearInterval", ClearNative, 1},
        {"setFrameout", SetNative<&ZQXJSTimeouts::SetFrameout>, 2},
    };
    for (const auto& f : functions) {
        JSFunction* fun =
            js::DefineFunctionWithReserved(cx, target, f.name, f.native, f.nargs, kTimeoutsAttrs);
        if (!fun) {
            zqxJSReportPending(cx);
            return -1;
        }
        js::SetFunctionNativeReserved(JS_GetFunctionObject(fun), 0, JS::PrivateValue(this));
    }
    return 0;
}

int ZQXJSTimeouts::SetTimeout(JSContext* cx, int delayMs, JS::HandleValue callback,
                              JS::HandleObject thisObj) {
    return iList.Add(cx, ZQXTIMER_TIMEOUT, delayMs, iPassCount, callback, thisObj);
}

int ZQXJSTimeouts::SetInterval(JSContext* cx, int periodMs, JS::HandleValue callback,
                               JS::HandleObject thisObj) {
    // The list re-arms from the pass's clock reading: with period 100, a timer due at 1100 but
    // fired at 1130 is next due at 1230, so a late pass causes no burst.
    return iList.Add(cx, ZQXTIMER_INTERVAL, periodMs, iPassCount, callback, thisObj);
}

int ZQXJSTimeouts::SetFrameout(JSContext* cx, int passes, JS::HandleValue callback,
                               JS::HandleObject thisObj) {
    // A timer fires once its mark is below the count: one pass asked for at count 5 gives mark 6,
    // so it fires when Update makes the count 7.
    return iList.Add(cx, ZQXTIMER_FRAMEOUT, passes, iPassCount, callback, thisObj);
}

int ZQXJSTimeouts::Update(JSContext* cx, JSObject*) {
    // Unsigned addition lets the count wrap from INT32_MAX to INT32_MIN; signed overflow would be
    // undefined.
    iPassCount = static_cast<int32_t>(static_cast<uint32_t>(iPassCount) + 1u);
    iList.Pass(cx, iPassCount, ZQXDate::NowTime());
    return 0;
}

int ZQXJSTimeouts::Clear() {
    iList.Clear();
    return 0;
}
