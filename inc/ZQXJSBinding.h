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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "ZQXJSMemoryWatch.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXString.h"

class ZQXEngine;

// How a native class is bound to script. Every script class of the engine
// follows these rules; copy the example below.
//
//  1. The class record has exactly one reserved slot, ZQXJS_NATIVE_SLOT, that
//     holds the native pointer as a JS::PrivateValue. The script object never
//     owns its native: no finalizer frees it (ZQXJS_CLASS_FLAGS). The one
//     exception, an owning class whose object keeps a reference on its
//     native, is written with ZQXJSOwned.h and nothing else.
//  2. Natives take JS::CallArgs from zqxJSArgs, which sets the result to
//     undefined (SpiderMonkey otherwise hands the callee back as the result
//     of a native that sets nothing). They reach their native through
//     zqxJSWith (rule 7), which checks the class of `this`: a `this` of
//     another class, or one whose native was cleared, gives none, and the
//     native then does nothing and returns true (never reinterpret another
//     class's pointer). A class
//     whose calls on a freed native must fail raises a script error with a
//     message there instead (ZQXJSFreed::kFail, chosen per class with a
//     per-method override); a foreign `this` still does nothing.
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
//  7. Every class's natives are written with the layer at the end of this
//     file: ZQXJSTraits<T> says how `this` gives the native, what is held
//     during the call and what a call on a freed native answers;
//     ZQXJS_METHOD / zqxJSWith run a body with the native; zqxJSGetter /
//     zqxJSSetter bind a member straight into a JS_FN row; the ZQXJS_DEFINE_*
//     macros write the class functions. Arguments are read with the zqxJSArg*
//     readers of ZQXJSConvert.h only (no native indexes its arguments);
//     rows declare their argument count with ZQXJS_FN.
//
// Example: a counter whose script object exposes "get" and "add".
//
//   class Counter { public: int n = 0; ZQXJSRoot iJSObj; int Get() const { return n; } };
//   static const JSClass kCounterClass = ZQXJS_CLASS("Counter");
//   ZQXJS_TRAITS(Counter, ZQXJSSlotTraits<Counter, kCounterClass,
//                ZQXJS_NO_HOLD(Counter, "a counter outlives every script that sees it")>);
//   namespace {
//   ZQXJS_METHOD(Counter, add) { self->n += zqxJSArgInt(cx, args, 0); }
//   const JSFunctionSpec kCounterFS[] = {
//       ZQXJS_FN("add", add), ZQXJS_GET("get", Counter, Get), JS_FS_END};
//   }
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

enum class ZQXJSFreed;
template <class L> class ZQXJSLookup;
template <class T, const JSClass& Clasp, class H, ZQXJSFreed F> struct ZQXJSSlotTraits;
template <class T, const JSClass& Clasp> struct ZQXJSOwnedHooks;

// The raw read of an object's native: no hold, and nothing says the native
// still lives once any script has run. Private to the binding layer: its
// slot traits (ZQXJSSlotTraits), a class's own lookup (ZQXJSLookup),
// an owning class's collector hooks (ZQXJSOwned.h) and the global's engine
// (js/). Binding code that reads a native from a page's value, or from
// `this`, goes through the holding reader (zqxJSWith, zqxJSNativeArg,
// zqxJSNativeOf): a raw read anywhere else does not compile
// (tests/script/raw-forms).
class ZQXJSRawNative {
    template <class> friend class ZQXJSLookup;
    template <class T, const JSClass& Clasp, class H, ZQXJSFreed F> friend struct ZQXJSSlotTraits;
    template <class T, const JSClass& Clasp> friend struct ZQXJSOwnedHooks;
    friend ZQXEngine* zqxJSEngine(JSContext* cx);
    friend ZQXEngine* zqxJSThisEngine(JSContext* cx, const JS::CallArgs& args);

    // The native of obj when obj is of class clasp, else null. Inline:
    // every method call of a bound class runs this check.
    static void* Get(JSObject& obj, const JSClass& clasp) {
        if (JS::GetClass(&obj) != &clasp || JSCLASS_RESERVED_SLOTS(&clasp) == 0) return nullptr;
        const JS::Value& v = zqxJSNativeSlot(obj);
        return v.isUndefined() ? nullptr : v.toPrivate();
    }
    template <class T> static T* Of(JSObject* obj, const JSClass& clasp) {
        return obj ? static_cast<T*>(Get(*obj, clasp)) : nullptr;
    }
};

// The raw read for the lookup of class L (`static T* …Of(JSObject*)`,
// private to L, L's traits its only friend; ZQXJS_DEFINE_OF writes it):
// only L's own code reaches it. That L's other code does not
// call it is what scripts/check-native-reads.py looks for.
template <class L> class ZQXJSLookup {
    friend L;
    template <class T> static T* Of(JSObject* obj, const JSClass& clasp) { return ZQXJSRawNative::Of<T>(obj, clasp); }
};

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

// What zqxJSRunEnded reads first, so that a call in a run that goes on pays
// one load and no call: 0 while no run of any watchdog is ended, no
// watchdog was told to stop every run and no quit signal is pending;
// otherwise the watchdog of the thread is asked. ZQXJSWatchdog counts its
// ended runs and stops in kStep units; the quit signal's handler sets
// kQuitBit (PlatformSignals::RaiseOnQuit).
namespace ZQXJSRunEnd {
inline std::atomic<int> gMaybe{0};
constexpr int kQuitBit = 1;
constexpr int kStep = 2;
} // namespace ZQXJSRunEnd
// zqxJSRunEnded asked of the watchdog itself.
bool zqxJSRunEndedNow(JSContext* cx);
// Whether the current script run was ended by a limit (ZQXJSWatchdog):
// a native then called does nothing and ends its caller's script too.
inline bool zqxJSRunEnded(JSContext* cx) {
    return ZQXJSRunEnd::gMaybe.load(std::memory_order_relaxed) != 0 && zqxJSRunEndedNow(cx);
}
// Whether a native call must ask the watchdog on its way in (the
// run-ended word is up) ...
inline bool zqxJSCallAsked() {
    return ZQXJSRunEnd::gMaybe.load(std::memory_order_relaxed) != 0;
}
// ... and on its way out (that word, or the memory look, ZQXJSMemoryWatch.h).
inline bool zqxJSCallEndAsked() {
    return ZQXJSRunEnd::gMaybe.load(std::memory_order_relaxed) != 0 ||
           ZQXMemBudget::gLookDue.load(std::memory_order_relaxed);
}
// A native call's answer when zqxJSCallEndAsked: false when its run was
// ended meanwhile, else ok; the memory is looked at as it returns. Out of
// line, so that the call's usual way keeps nothing live across it.
[[gnu::cold]] bool zqxJSCallEnd(JSContext* cx, bool ok);
// Whether a native reading a page's values gives up: the script run it
// serves was ended (zqxJSRunEnded), a pending request to end it taken first
// (a native walking plain data runs no script that would take it). The
// stop is the run's, whether or not a read (ZQXNesting::Read) is open:
// every property, element and conversion read asks before it reads, so
// once the run is stopped nothing more is read and no more script runs,
// and the native ends its caller's script (zqxJSWith). A handler entry
// (ZQXJSRun) keeps its own stop: the run it was called from goes on.
bool zqxJSReadStopped(JSContext* cx);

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

// What a script line reports, which its prefix says: a script error (the
// interpreter's reports, a native's error), a value that is only ignored
// (its default kept), or a call refused that throws nothing.
enum class ZQXJSLine { kError, kWarning, kRefusal };
// "Javascript error: ", "Javascript warning: " or "Javascript refusal: ".
const char* zqxJSLinePrefix(ZQXJSLine kind);

// Logs one line in the engine's script-error form for a message with no
// exception behind it: "Javascript error: <message> in <file> line 0: <no data>";
// without a file, the script line that called the native is named instead.
// While a page is built and no script runs, the line names the text being
// built (ZQXJSBuildScope) at the line the key being read stands on.
void zqxJSReportError(JSContext* cx, const ZQXString& message, const char* file = "");
// The same line for a warning or a refusal, placed as zqxJSReportError
// without a file places it.
void zqxJSReportLine(JSContext* cx, ZQXJSLine kind, const ZQXString& message);
// A warning for a value that cannot serve its key: shown is the value's text
// as the message quotes it; where the key stands on several lines of a page
// being built, the line that also shows the value is named.
void zqxJSReportValueError(JSContext* cx, const ZQXString& message, const ZQXString& shown);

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

// ---- The binding layer ----

// What a call answers when `this` has no live native of the class (an
// object of another class, one whose native was freed, or a native being
// freed that the hold refuses). No call ends a script silently: a call
// either succeeds or raises a script error with a message.
enum class ZQXJSFreed {
    kNothing, // success, result undefined
    // On an object of the class whose native went away (Traits::FreedWhy
    // gives a message): the script error "<method>: <message>", which
    // try/catch sees and which, uncaught, ends the script with its error
    // line. Any other `this` (another class's object, the prototype)
    // still answers nothing.
    kFail,
};

// What a call holds keeps the native of `this` alive until the call
// returns, whatever script the call runs (a getter of a description, an
// argument's valueOf, a handler) removes or frees: a counted native is held
// with ZQXRef<T>; a native owned by a counted container (a layer's lights
// and systems, a world's parts) holds its owner (ZQXJSOwnerHold), so a
// removal during the call frees nothing before the call returns.

// The hold of a native owned by the counted object OwnerOf names (null:
// none, nothing held). An owner being freed (count 0) is not revived: its
// parts live until its Free returns, and the call still answers.
template <class T, class O, O* (*OwnerOf)(T*)> struct ZQXJSOwnerHold {
    ZQXRef<O> owner;
    static ZQXJSOwnerHold Protect(T* part) { return {zqxProtect(part ? OwnerOf(part) : nullptr)}; }
    explicit operator bool() const { return true; }
};

// The hold of a class whose natives no call can free. Spelled only as
// ZQXJS_NO_HOLD(T, why), which names why in a sentence (a short or missing
// reason does not compile).
template <class T> struct ZQXJSNoHold {
    static ZQXJSNoHold Protect(T*) { return {}; }
    explicit operator bool() const { return true; }
};
template <class T, size_t N>
std::enable_if_t<(N > 24), ZQXJSNoHold<T>> zqxJSNoHoldBecause(const char (&why)[N]);
#define ZQXJS_NO_HOLD(T, why) decltype(zqxJSNoHoldBecause<T>(why))

// Per-class binding traits, specialised once per script class (in its
// binding file) with ZQXJS_TRAITS:
//   static T* From(JSObject& obj)  the native behind obj, or null; raw, so
//                                  protected: the holding reader alone
//                                  calls it (a traits that defines its own
//                                  keeps it protected and names
//                                  ::ZQXJSTraitsFrom its friend);
//   using Hold = ...;              Hold::Protect(T*) is kept for the call
//                                  (ZQXRef<T>, ZQXJSOwnerHold, or
//                                  ZQXJS_NO_HOLD with its reason); every
//                                  traits names one; an empty hold counts
//                                  as a freed native;
//   static constexpr ZQXJSFreed kFreed;  the answer of the class's
//                                  methods (ZQXJS_METHOD_FREED overrides it
//                                  for one method);
//   static const char* FreedWhy(JSContext*, JSObject& obj)  only for a
//                                  class with kFail methods: for obj, which
//                                  has no live native, the message when obj
//                                  is one of the class's objects whose native
//                                  went away (zqxJSIsFreedObject), else null.
template <class T> struct ZQXJSTraits;

#define ZQXJS_TRAITS(T, ...)                                                                                 \
    template <> struct ZQXJSTraits<T> : __VA_ARGS__ {}

template <class T> class ZQXJSArgNative;
template <class T, ZQXJSFreed F = ZQXJSTraits<T>::kFreed, class Body>
bool zqxJSWith(JSContext* cx, unsigned argc, JS::Value* vp, Body&& body);
template <class T, ZQXJSFreed F, class Body>
bool zqxJSWithOpen(JSContext* cx, unsigned argc, JS::Value* vp, Body& body);
template <class T, ZQXJSFreed F, class Body>
bool zqxJSWithAsked(JSContext* cx, unsigned argc, JS::Value* vp, Body& body);
template <class T> ZQXJSArgNative<T> zqxJSNativeOf(const JS::Value& v);
template <class T> ZQXJSArgNative<T> zqxJSNativeOf(JSObject* obj);
template <class T, class Base, ZQXJSFreed F> struct ZQXJSDerivedTraits;

// The holding reader's way to a class's traits lookup (From): the holding
// reader (zqxJSWith's zqxJSWithOpen, zqxJSNativeOf) and a derived class's
// traits are its only friends.
class ZQXJSTraitsFrom {
    template <class T, ZQXJSFreed F, class Body>
    friend bool zqxJSWithOpen(JSContext* cx, unsigned argc, JS::Value* vp, Body& body);
    template <class T> friend ZQXJSArgNative<T> zqxJSNativeOf(const JS::Value& v);
    template <class T> friend ZQXJSArgNative<T> zqxJSNativeOf(JSObject* obj);
    template <class T, class Base, ZQXJSFreed F> friend struct ZQXJSDerivedTraits;

    template <class T> static T* From(JSObject& obj) { return ZQXJSTraits<T>::From(obj); }
    // The native of the call's `this` under T's traits, or null.
    template <class T> static T* This(const JS::CallArgs& args) {
        return args.thisv().isObject() ? From<T>(args.thisv().toObject()) : nullptr;
    }
};

// Traits of a class whose objects carry their native in the slot of the one
// record clasp.
template <class T, const JSClass& Clasp, class H, ZQXJSFreed F = ZQXJSFreed::kNothing>
struct ZQXJSSlotTraits {
    using Hold = H;
    static constexpr ZQXJSFreed kFreed = F;

protected:
    friend class ZQXJSTraitsFrom;
    static T* From(JSObject& obj) { return static_cast<T*>(ZQXJSRawNative::Get(obj, Clasp)); }
};

// Traits of a class whose `…Of` function finds its native (a family of
// records, or a native stored as one of its bases).
template <class T, T* (*Of)(JSObject*), class H, ZQXJSFreed F = ZQXJSFreed::kNothing>
struct ZQXJSOfTraits {
    using Hold = H;
    static constexpr ZQXJSFreed kFreed = F;

protected:
    friend class ZQXJSTraitsFrom;
    static T* From(JSObject& obj) { return Of(&obj); }
};

// Traits of a derived class whose objects are found through its base's
// traits (one lookup for a family of records); other kinds give null. Its
// methods answer a freed native as the base's do unless F says otherwise.
template <class T, class Base, ZQXJSFreed F = ZQXJSTraits<Base>::kFreed> struct ZQXJSDerivedTraits {
    using Hold = typename ZQXJSTraits<Base>::Hold;
    static constexpr ZQXJSFreed kFreed = F;
    static const char* FreedWhy(JSContext* cx, JSObject& obj) { return ZQXJSTraits<Base>::FreedWhy(cx, obj); }

protected:
    friend class ZQXJSTraitsFrom;
    static T* From(JSObject& obj) { return dynamic_cast<T*>(ZQXJSTraitsFrom::From<Base>(obj)); }
};

// Whether obj, an object without a live native, is one of clasp's objects
// whose native went away: of that class and not its prototype (which never
// had one).
bool zqxJSIsFreedObject(JSContext* cx, JSObject& obj, const JSClass& clasp);

// Raises "<method>: <why>", the method named by the call's callee (read
// before the result slot is written). Returns false.
bool zqxJSFailFreed(JSContext* cx, const JS::CallArgs& args, const char* why);

// The answer F of a call on T without a live native.
template <class T, ZQXJSFreed F> bool zqxJSNoNative(JSContext* cx, const JS::CallArgs& args) {
    if constexpr (F == ZQXJSFreed::kFail) {
        if (args.thisv().isObject())
            if (const char* why = ZQXJSTraits<T>::FreedWhy(cx, args.thisv().toObject()))
                return zqxJSFailFreed(cx, args, why);
    }
    args.rval().setUndefined();
    return true;
}

// A native a page gives (an argument, a property, a callback's result),
// held as T's traits hold `this` for as long as this value lives: the
// conversion of a later argument, or any script run meanwhile, may free it.
// Stands for a T* (null: none, also for a native whose free has begun); a
// statement's temporary keeps it to the statement's end, a local (auto) to
// the body's. The one way binding code reads a native from a page value:
// the raw reads (ZQXJSRawNative, the classes' `…Of` lookups, the traits'
// From) are private to the binding layer.
template <class T> class ZQXJSArgNative {
public:
    explicit ZQXJSArgNative(T* native) : lpNative(native), iHold(ZQXJSTraits<T>::Hold::Protect(native)) {
        if (!iHold) lpNative = nullptr;
    }
    operator T*() const { return lpNative; }
    T* operator->() const { return lpNative; }
    T* get() const { return lpNative; }

private:
    T* lpNative;
    typename ZQXJSTraits<T>::Hold iHold;
};

// The native of a page's value under T's traits, held (null: none).
template <class T> ZQXJSArgNative<T> zqxJSNativeOf(const JS::Value& v) {
    return ZQXJSArgNative<T>(v.isObject() ? ZQXJSTraitsFrom::From<T>(v.toObject()) : nullptr);
}
template <class T> ZQXJSArgNative<T> zqxJSNativeOf(JSObject* obj) {
    return ZQXJSArgNative<T>(obj ? ZQXJSTraitsFrom::From<T>(*obj) : nullptr);
}

// The native of argument i under T's traits, held (null: none).
template <class T> ZQXJSArgNative<T> zqxJSNativeArg(const JS::CallArgs& args, unsigned i) {
    return zqxJSNativeOf<T>(args.get(i));
}

// Runs body(cx, args, native) for the native of `this`, held as T's traits
// say, with the result preset to undefined; without one, answers F (the
// traits' kFreed unless the method says otherwise). Every native of a
// script class goes through here. A body that answers bool refuses its
// arguments with false and a script error pending (zqxJSFail, ZQXJSFail.h).
//
// A run that was stopped ends here, also when it was stopped inside the
// body (script that a description's getter ran): false without an
// exception ends the caller as the interrupt does. What the call builds
// counts against one total (ZQXNesting::Read), and each kind of refusal it
// meets logs one line, whatever the number of items refused; the memory
// limit is looked at as the call returns. A call while no run is ended and
// no look is due pays a load of each word on the way in and out: the
// watchdog is asked out of line (zqxJSWithAsked, zqxJSCallEnd), so the
// usual call saves no registers for a call it does not make.
template <class T, ZQXJSFreed F, class Body>
bool zqxJSWith(JSContext* cx, unsigned argc, JS::Value* vp, Body&& body) {
    if (zqxJSCallAsked()) return zqxJSWithAsked<T, F>(cx, argc, vp, body);
    return zqxJSWithOpen<T, F>(cx, argc, vp, body);
}

// zqxJSWith once the call's run is known not to be ended.
template <class T, ZQXJSFreed F, class Body>
inline bool zqxJSWithOpen(JSContext* cx, unsigned argc, JS::Value* vp, Body& body) {
    bool ok;
    {
        ZQXNesting::Read read;
        // The result slot still holds the callee here: a failing answer names it.
        const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        T* self = ZQXJSTraitsFrom::This<T>(args);
        auto hold = ZQXJSTraits<T>::Hold::Protect(self);
        if (!self || !hold) {
            ok = zqxJSNoNative<T, F>(cx, args);
        } else {
            args.rval().setUndefined();
            if constexpr (std::is_same_v<decltype(body(cx, args, self)), bool>) {
                ok = body(cx, args, self);
            } else {
                body(cx, args, self);
                ok = true;
            }
        }
    }
    return zqxJSCallEndAsked() ? zqxJSCallEnd(cx, ok) : ok;
}

// zqxJSWith while the run-ended word is up: the watchdog says whether this
// call's run is the one ended.
template <class T, ZQXJSFreed F, class Body>
[[gnu::noinline, gnu::cold]] bool zqxJSWithAsked(JSContext* cx, unsigned argc, JS::Value* vp, Body& body) {
    return !zqxJSRunEndedNow(cx) && zqxJSWithOpen<T, F>(cx, argc, vp, body);
}

// The same wrapper for a native with no native `this` (a class's function
// such as a factory, a constructor, a global function): body(cx, args)
// runs with the result preset to undefined, under the call's one total and
// once-a-call refusal lines, and a stopped run ends the caller. Every
// native that is no method of a bound native goes through here.
template <class Body> inline bool zqxJSCallOpen(JSContext* cx, unsigned argc, JS::Value* vp, Body& body) {
    bool ok;
    {
        ZQXNesting::Read read;
        const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        args.rval().setUndefined();
        if constexpr (std::is_same_v<decltype(body(cx, args)), bool>) {
            ok = body(cx, args);
        } else {
            body(cx, args);
            ok = true;
        }
    }
    return zqxJSCallEndAsked() ? zqxJSCallEnd(cx, ok) : ok;
}
template <class Body>
[[gnu::noinline, gnu::cold]] bool zqxJSCallWithAsked(JSContext* cx, unsigned argc, JS::Value* vp,
                                                     Body& body) {
    return !zqxJSRunEndedNow(cx) && zqxJSCallOpen(cx, argc, vp, body);
}
template <class Body> bool zqxJSCallWith(JSContext* cx, unsigned argc, JS::Value* vp, Body&& body) {
    if (zqxJSCallAsked()) return zqxJSCallWithAsked(cx, argc, vp, body);
    return zqxJSCallOpen(cx, argc, vp, body);
}
// A named native of class T answering freed on a freed native: the braces
// that follow are its body, run with cx, args and self (never null). The
// body is inline: zqxJSWithAsked calls it too, and the usual path keeps
// it inlined all the same.
#define ZQXJS_METHOD_FREED(T, name, freed)                                                                   \
    inline void name##Body(JSContext* cx, const JS::CallArgs& args, T* self);                                \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        return zqxJSWith<T, freed>(cx, argc, vp, name##Body);                                                \
    }                                                                                                        \
    inline void name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,        \
                           [[maybe_unused]] T* self)
// The same answering as T's traits say.
#define ZQXJS_METHOD(T, name) ZQXJS_METHOD_FREED(T, name, ZQXJSTraits<T>::kFreed)

// How a getter's result or a setter's argument i crosses to script: Put
// sets the result, Read reads the argument (missing-argument behaviour as
// the named reader of ZQXJSConvert.h says). Declared here, defined there.
struct ZQXJSInt;      // integers (converting rule)
struct ZQXJSFixed;    // 16.16 read through single precision, shown in double
struct ZQXJSHudFixed; // 16.16 shown in single precision (the HUD's numbers)
struct ZQXJSObject;   // objects as results (null for none)

// Getter over a member function or field: result Kind::Put(native.*Get).
template <class T, auto Get, class Kind = ZQXJSInt>
bool zqxJSGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, T* self) {
        Kind::Put(args, std::invoke(Get, self));
    });
}

// Whether argument i was given: a setter given nothing (or undefined)
// changes nothing.
inline bool zqxJSArgGiven(const JS::CallArgs& args, unsigned i) {
    return !args.get(i).isUndefined();
}

// Setter over a member function or field, from argument 0 read as Kind;
// without argument 0 nothing changes. A function's result is dropped: the
// script sees undefined.
template <class T, auto Set, class Kind = ZQXJSInt>
bool zqxJSSetter(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, T* self) {
        if (!zqxJSArgGiven(args, 0)) return;
        if constexpr (std::is_member_object_pointer_v<decltype(Set)>)
            self->*Set = Kind::Read(cx, args, 0);
        else
            std::invoke(Set, self, Kind::Read(cx, args, 0));
    });
}

// Setter over a member function from argument 0 read by an optional reader
// (zqxJSArgIntIf, zqxJSArgFixedIf): without a readable value nothing
// changes. The function's result is dropped.
template <class T, auto Set, bool (*Read)(JSContext*, const JS::CallArgs&, unsigned, int&)>
bool zqxJSSetterIf(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, T* self) {
        int v;
        if (Read(cx, args, 0, v)) std::invoke(Set, self, v);
    });
}

// A method whose arguments 0 .. n-1 are all read as Kind, answering its
// result as Kind (undefined for a void method).
template <class Kind, class T, class C, class R, class... A, size_t... I>
void zqxJSCallRead(JSContext* cx, const JS::CallArgs& args, T* self, R (C::*f)(A...),
                   std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>)
        (self->*f)(Kind::Read(cx, args, I)...);
    else
        Kind::Put(args, (self->*f)(Kind::Read(cx, args, I)...));
}
template <class Kind, class T, class C, class R, class... A>
void zqxJSCallArgs(JSContext* cx, const JS::CallArgs& args, T* self, R (C::*f)(A...)) {
    zqxJSCallRead<Kind>(cx, args, self, f, std::index_sequence_for<A...>());
}
template <class T, auto F, class Kind = ZQXJSInt>
bool zqxJSCall(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, T* self) {
        zqxJSCallArgs<Kind>(cx, args, self, F);
    });
}

// zqxJSCall for a setter: given nothing (argument 0 missing or undefined)
// it changes nothing and answers undefined.
template <class T, auto F, class Kind = ZQXJSInt>
bool zqxJSCallGiven(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<T>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, T* self) {
        if (zqxJSArgGiven(args, 0)) zqxJSCallArgs<Kind>(cx, args, self, F);
    });
}

// The argument count a function row declares (its `length`) unless its
// API states another: none. Rows of every class take it from here.
constexpr uint16_t kZQXJSDeclaredArgs = 0;
// A function row: name, native, the declared count kZQXJSDeclaredArgs; the
// second form with attribute flags. Only a function whose API states an
// argument count writes JS_FN with it.
#define ZQXJS_FN(name, call) JS_FN(name, call, kZQXJSDeclaredArgs, 0)
#define ZQXJS_FN_ATTRS(name, call, attrs) JS_FN(name, call, kZQXJSDeclaredArgs, attrs)

// Rows of a getter and a setter of member m of T (Kind optional).
#define ZQXJS_GET(name, T, m, ...) ZQXJS_FN(name, (zqxJSGetter<T, &T::m, ##__VA_ARGS__>))
#define ZQXJS_SET(name, T, m, ...) ZQXJS_FN(name, (zqxJSSetter<T, &T::m, ##__VA_ARGS__>))
// The row of zqxJSSetterIf over method m of T with reader Read.
#define ZQXJS_SET_IF(name, T, m, Read) ZQXJS_FN(name, (zqxJSSetterIf<T, &T::m, Read>))
// The row of zqxJSCall over method m of T.
#define ZQXJS_CALL(name, T, m, ...) ZQXJS_FN(name, (zqxJSCall<T, &T::m, ##__VA_ARGS__>))
// The row of zqxJSCallGiven over setter m of T.
#define ZQXJS_CALL_SET(name, T, m, ...) ZQXJS_FN(name, (zqxJSCallGiven<T, &T::m, ##__VA_ARGS__>))

// A new object of clasp for native, registering the class with initClass in
// the current global on first use.
JSObject* zqxJSNewClassObject(JSContext* cx, const JSClass& clasp, void* native,
                              JSObject* (*initClass)(JSContext*, JS::HandleObject));

// The object kept in root; when there is none and cx is given, make(cx),
// kept (and rooted) in root.
template <class Make> JSObject* zqxJSCachedObject(ZQXJSRoot& root, JSContext* cx, Make make) {
    if (JSObject* obj = root.Get()) return obj;
    if (!cx) return nullptr;
    JSObject* obj = make(cx);
    if (obj) root.Set(cx, obj);
    return obj;
}

// ---- Class functions ----
// Each bound class defines its class functions with these, in its binding
// file, after its record and method table. ZQXJS_BOUND_CLASS also records
// the class in the list the binding-rule tests walk.

// JSObject* T::InitClass(cx, global): clasp with the methods of table fs.
#define ZQXJS_DEFINE_INIT_CLASS(T, clasp, fs)                                                                \
    JSObject* T::InitClass(JSContext* cx, JS::HandleObject global) {                                         \
        return zqxJSInitClass(cx, global, clasp, nullptr, fs);                                               \
    }
// JSObject* T::InitClass(cx, global): clasp with the methods
// T::SetupDynaPSandFS collects (zqxJSInitDynaClass, ZQXJSHelper.h); the
// statements given after clasp run first.
#define ZQXJS_DEFINE_DYNA_INIT_CLASS(T, clasp, ...)                                                          \
    JSObject* T::InitClass(JSContext* cx, JS::HandleObject global) {                                         \
        __VA_ARGS__;                                                                                         \
        return zqxJSInitDynaClass<T>(cx, global, clasp);                                                     \
    }
// T* T::of(JSObject*): the native of an object of clasp, else null.
#define ZQXJS_DEFINE_OF(T, of, clasp)                                                                        \
    T* T::of(JSObject* obj) {                                                                                \
        return ZQXJSLookup<T>::template Of<T>(obj, clasp);                                                   \
    }
// JSObject* T::CreateJSObject(cx): a new object of clasp for this native.
#define ZQXJS_DEFINE_CREATE(T, clasp)                                                                        \
    JSObject* T::CreateJSObject(JSContext* cx) {                                                             \
        return zqxJSNewClassObject(cx, clasp, this, &T::InitClass);                                          \
    }
// JSObject* T::GetJSObject(create): the kept object (iJSObj); made with the
// context cxExpr when there is none and create is set.
#define ZQXJS_DEFINE_GET(T, cxExpr)                                                                          \
    JSObject* T::GetJSObject(int create) {                                                                   \
        return zqxJSCachedObject(iJSObj, create ? (cxExpr) : nullptr,                                        \
                                 [this](JSContext* cx) { return CreateJSObject(cx); });                      \
    }

// One registered script class, as the binding-rule tests see it.
struct ZQXJSBoundClass {
    const JSClass* clasp;
    JSObject* (*initClass)(JSContext*, JS::HandleObject);
    // What the class's own methods answer on a freed native (one method
    // may answer otherwise: ZQXJS_METHOD_FREED).
    ZQXJSFreed freed;
    // Functions of the class itself (not of its natives) set on the
    // prototype, such as constructors by URL; null when there are none.
    const JSFunctionSpec* classFunctions;
};
// Adds a class to the list (at start-up, from ZQXJS_BOUND_CLASS).
int zqxJSAddBoundClass(const JSClass* clasp, JSObject* (*initClass)(JSContext*, JS::HandleObject),
                       ZQXJSFreed freed, const JSFunctionSpec* classFunctions = nullptr);
// Every class bound through the layer in this program, by record.
const ZQXJSBoundClass* zqxJSFindBoundClass(const JSClass* clasp);
int zqxJSBoundClassCount();
const ZQXJSBoundClass& zqxJSBoundClassAt(int i);

// The row of a class in that list: record clasp, registered by init, its
// methods answering a freed native as T's traits say; a fifth argument names
// its class-function table. id names the row (unique in its file). Every
// script class has exactly one row, written with this macro or the three
// below; the rule tests fail a registered class without one.
#define ZQXJS_BOUND_ROW(id, T, clasp, init, ...)                                                             \
    [[maybe_unused]] static const int zqxJSBound_##id =                                                      \
        zqxJSAddBoundClass(&(clasp), init, ZQXJSTraits<T>::kFreed, ##__VA_ARGS__)
// Records T (record clasp, registered by T::InitClass) as bound; a third
// argument names its class-function table.
#define ZQXJS_BOUND_CLASS(T, clasp, ...) ZQXJS_BOUND_ROW(T, T, clasp, &T::InitClass, ##__VA_ARGS__)
// The same for a class whose class functions live in a binding class B
// apart from its native type T.
#define ZQXJS_BOUND_CLASS_OF(B, T, clasp, ...) ZQXJS_BOUND_ROW(B, T, clasp, &B::InitClass, ##__VA_ARGS__)
// The row of a record whose objects are made one at a time by the engine
// and never registered as a class (a singleton such as "System", a scope or
// a result object): no class set-up, and no methods that need a native.
#define ZQXJS_BOUND_SINGLETON(id, clasp)                                                                     \
    [[maybe_unused]] static const int zqxJSBound_##id =                                                      \
        zqxJSAddBoundClass(&(clasp), nullptr, ZQXJSFreed::kNothing)

// Registers a class scripts construct with `new`: the constructor (declaring
// no arguments) under the class name on global, the methods fs on its
// prototype and staticFs on the constructor. Returns the prototype, or null
// (the error reported and cleared).
JSObject* zqxJSInitConstructedClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                                    JSNative construct, const JSFunctionSpec* fs,
                                    const JSFunctionSpec* staticFs = nullptr);

// Defines the singleton object of clasp on global under the class name
// (attributes attrs), carrying native and the functions fs. Returns the
// object, or null (the error reported and cleared).
JSObject* zqxJSDefineSingleton(JSContext* cx, JS::HandleObject global, const JSClass& clasp, void* native,
                               const JSFunctionSpec* fs, unsigned attrs = 0);
