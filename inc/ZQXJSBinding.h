#pragma once
// SpiderMonkey is included as a system header (pkg-config gives -isystem).
#include <jsapi.h>
#include <js/CallArgs.h>
#include <js/Class.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <js/RootingAPI.h>
#include <js/shadow/Object.h>

#include "ZQXString.h"

class ZQXEngine;

// How a native class is bound to script. Every script class of the engine
// follows these rules; copy the example below.
//
//  1. The class record has exactly one reserved slot, ZQXJS_NATIVE_SLOT, that
//     holds the native pointer as a JS::PrivateValue. The script object never
//     owns its native: no finalizer frees it (ZQXJS_CLASS_FLAGS).
//  2. Natives take JS::CallArgs from zqxJSArgs, which sets the result to
//     undefined (SpiderMonkey otherwise hands the callee back as the result
//     of a native that sets nothing). They fetch their native with zqxJSThis<T>,
//     which checks the class of `this`: a `this` of another class, or one
//     whose native was cleared, gives null, and the native then does nothing
//     and returns true (never reinterpret another class's pointer).
//  3. Natives never leave an exception pending: a failed call into script
//     goes through zqxJSReportPending (the engine's error line, then clear).
//  4. Script values a native keeps beyond one call live in a ZQXJSRoot (or a
//     record traced by an extra-roots tracer) and are read back through it:
//     the collector moves objects, so a raw JSObject* kept across calls is a
//     bug.
//  5. Numbers go through the one conversion of each kind (ZQXJSConvert.h):
//     zqxJSToInt32 (round half up; NaN, infinities and out-of-range fail and
//     are logged), zqxJSToFixed (16.16 through float, saturating).
//  6. Classes are registered per runtime with zqxJSInitClass; objects are made
//     with zqxJSNewObject, which finds the class's prototype again later.
//
// Example: a counter whose script object exposes "get" and "add".
//
//   class Counter { public: int n = 0; ZQXJSRoot iJSObj; };
//   static const JSClass kCounterClass = ZQXJS_CLASS("Counter");
//   static bool CounterAdd(JSContext* cx, unsigned argc, JS::Value* vp) {
//       JS::CallArgs args = zqxJSArgs(argc, vp);
//       Counter* c = zqxJSThis<Counter>(cx, args, kCounterClass);
//       int by = 0;
//       if (c && args.length() > 0 && zqxJSToInt32(cx, args[0], by) == 0) c->n += by;
//       return true;                     // natives always succeed
//   }
//   static const JSFunctionSpec kCounterFS[] = {
//       JS_FN("add", CounterAdd, 1, 0), JS_FS_END};
//   // once per runtime:
//   zqxJSInitClass(cx, global, kCounterClass, nullptr, kCounterFS);
//   // per native, lazily:
//   JSObject* o = zqxJSNewObject(cx, kCounterClass, &counter);
//   counter.iJSObj.Set(cx, o);           // rooted while the native lives
//   // when the native goes away, before the runtime does:
//   counter.iJSObj.Reset();              // clears the slot, drops the root

enum { ZQXJS_NATIVE_SLOT = 0 };

// The call's arguments with the result preset to undefined. The result
// slot is also the callee slot: a native that needs args.callee() reads it
// before (ZQXJSCalleeArgs).
inline JS::CallArgs zqxJSArgs(unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    return args;
}

// zqxJSArgs for natives that keep data on their function object: callee
// receives the function before the result slot is cleared.
inline JS::CallArgs zqxJSCalleeArgs(unsigned argc, JS::Value* vp, JSObject*& callee) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    callee = &args.callee();
    args.rval().setUndefined();
    return args;
}

// Flags of a bound class record: the native slot only.
#define ZQXJS_CLASS_FLAGS JSCLASS_HAS_RESERVED_SLOTS(1)
// A bound class record: the name, the native slot, no hooks (nothing to
// finalize: the script object never owns its native).
#define ZQXJS_CLASS(name)                                                                                    \
    { name, ZQXJS_CLASS_FLAGS, nullptr, nullptr, nullptr, nullptr }

// The global object's class "Global": slot 0 holds the engine, slot 1 the
// table of class prototypes made by zqxJSInitClass.
extern const JSClass zqxJSGlobalClass;
enum { ZQXJS_GLOBAL_PROTOS_SLOT = 1 };

// Stores (or with null clears) the native of obj; obj must have a native slot.
void zqxJSSetNative(JSObject* obj, void* native);

// The native slot of an object whose class has reserved slots. SpiderMonkey
// makes every object of such a class with fixed slots for them (up to 16),
// so slot 0 is always the first fixed slot: read there, without asking the
// shape how many fixed slots the object has (ScriptBinding tests check this
// for every way a bound object is made).
inline const JS::Value& zqxJSNativeSlot(JSObject& obj) {
    return reinterpret_cast<const JS::shadow::Object*>(&obj)->fixedSlots()[ZQXJS_NATIVE_SLOT];
}

// The native of obj when obj is of class clasp, else null. Inline: every
// method call of a bound class runs this check.
inline void* zqxJSGetNative(JSObject& obj, const JSClass& clasp) {
    if (JS::GetClass(&obj) != &clasp || JSCLASS_RESERVED_SLOTS(&clasp) == 0) return nullptr;
    const JS::Value& v = zqxJSNativeSlot(obj);
    return v.isUndefined() ? nullptr : v.toPrivate();
}
inline void* zqxJSGetNative(JSObject* obj, const JSClass& clasp) {
    return obj ? zqxJSGetNative(*obj, clasp) : nullptr;
}

template <class T> T* zqxJSNative(JSObject* obj, const JSClass& clasp) {
    return static_cast<T*>(zqxJSGetNative(obj, clasp));
}

// The native of the call's `this` when it is an object of class clasp.
template <class T> T* zqxJSThis(JSContext*, const JS::CallArgs& args, const JSClass& clasp) {
    if (!args.thisv().isObject()) return nullptr;
    return static_cast<T*>(zqxJSGetNative(args.thisv().toObject(), clasp));
}

// The engine held by the current global object (null outside a realm).
ZQXEngine* zqxJSEngine(JSContext* cx);

// The engine of the call's `this` when it is a global object, else the
// current global's engine: a foreign `this` never stands for the engine.
ZQXEngine* zqxJSThisEngine(JSContext* cx, const JS::CallArgs& args);

// Registers a class without a constructor: its prototype (with fs as
// methods) is defined on global under the class name, and remembered in the
// global's prototype table so zqxJSNewObject finds it. Returns the prototype
// or null (the error is reported and cleared).
JSObject* zqxJSInitClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                         JS::HandleObject parentProto, const JSFunctionSpec* fs,
                         const JSFunctionSpec* staticFs = nullptr);

// The prototype zqxJSInitClass registered for clasp in the current global.
JSObject* zqxJSGetProto(JSContext* cx, const JSClass& clasp);

// A new object of class clasp with its registered prototype and the given
// native (not owned); null (reported) when the class is not registered.
JSObject* zqxJSNewObject(JSContext* cx, const JSClass& clasp, void* native);

// A script object kept by a native across calls. Rooted while set; the
// collector may move the object, so always read it back through Get().
// Reset before the runtime is destroyed.
class ZQXJSRoot {
public:
    ZQXJSRoot() = default;
    ~ZQXJSRoot() { Reset(); }
    ZQXJSRoot(const ZQXJSRoot&) = delete;
    ZQXJSRoot& operator=(const ZQXJSRoot&) = delete;

    void Set(JSContext* cx, JSObject* obj);
    JSObject* Get() const { return iRoot.initialized() ? iRoot.get() : nullptr; }
    // Clears the object's native slot (when it has one) and drops the root.
    void Reset();

private:
    JS::PersistentRootedObject iRoot;
};

// Reports the pending exception (if any) in the engine's error line and
// clears it. Returns 1 when one was pending.
int zqxJSReportPending(JSContext* cx);
// The same; an error that names no script line of its own is reported at
// file and line (the script that set up what failed).
int zqxJSReportPendingAt(JSContext* cx, const char* file, int line);

// A named integer constant of a script class.
struct ZQXJSIntConstant {
    const char* name;
    int value;
};

// Defines each constant on obj as an enumerable, read-only, permanent
// property. 0, or -1 (reported) when a definition fails.
int zqxJSDefineConstants(JSContext* cx, JS::HandleObject obj, const ZQXJSIntConstant* constants,
                         size_t count);
template <size_t N>
int zqxJSDefineConstants(JSContext* cx, JS::HandleObject obj, const ZQXJSIntConstant (&constants)[N]) {
    return zqxJSDefineConstants(cx, obj, constants, N);
}

// Logs one line in the engine's script-error form for a message with no
// exception behind it: "Javascript error: <message> in <file> line 0: <no data>";
// without a file, the script line that called the native is named instead.
void zqxJSReportError(JSContext* cx, const ZQXString& message, const char* file = "");

// Installs the warning reporter that writes warnings in the same line, and
// the context's error record (ZQXJSErrorLog.h: zqxJSEndErrorLog frees it).
void zqxJSInstallWarningReporter(JSContext* cx);

// Writes one line on the script channel (6) of the debug log.
void zqxJSLogLine(const ZQXString& text);

// Evaluates script text (UTF-16) with file name and first line for error
// lines. A non-null thisObj other than the global object puts its properties
// in scope and receives the script's top-level names. A failure is reported
// and cleared. 0 with rval set, or -1 (rval undefined).
int zqxJSEvaluate(JSContext* cx, JS::HandleObject thisObj, const ZQXString& text, const char* file, int line,
                  JS::MutableHandleValue rval);

// Calls fval on thisObj with args; a failure is reported and cleared.
// Returns 0 on success, -1 on failure (rval undefined).
int zqxJSCall(JSContext* cx, JS::HandleObject thisObj, JS::HandleValue fval, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval);
