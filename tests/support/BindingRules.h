#pragma once
// The binding rules every script class keeps, as checks any harness can run
// over a class it makes: each method called with a wrong `this`, on a freed
// native, without arguments and with arguments that are no numbers. The
// methods live on a holder (the class's prototype, or the object that
// carries them, such as WidgetUtil for file objects).
#include <gtest/gtest.h>

#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DeclaredArgCounts.h"
#include "PlatformTime.h"
#include "SweepLimits.h"
#include "ZQXJSBinding.h"
#include "ZQXLogCapture.h"

namespace bindingrules {

// Evaluates script text into v; false when it threw.
using Eval = std::function<bool(const std::string& text, JS::MutableHandleValue v)>;

// The names of the function-valued own properties of the object holder
// (script text) but "constructor".
inline std::vector<std::string> Methods(JSContext* cx, const Eval& eval, const std::string& holder) {
    JS::RootedValue v(cx);
    std::vector<std::string> names;
    EXPECT_TRUE(eval("(function (h) { return Object.getOwnPropertyNames(h).filter(function (k) {"
                     " return k != 'constructor' && typeof h[k] == 'function'; }).join(','); })(" +
                         holder + ")",
                     &v));
    if (!v.isString()) return names;
    JS::RootedString text(cx, v.toString());
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, text);
    const std::string list = chars ? chars.get() : "";
    for (size_t at = 0; at < list.size();) {
        const size_t comma = list.find(',', at);
        names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return names;
}

// How a call ended: success, or failure with the message of the error it
// raised (empty when none was pending: the script would end silently).
struct Answer {
    bool ok = false;
    bool pending = false;
    std::string message;
};

// The message property of an error value, or "".
inline std::string MessageOf(JSContext* cx, JS::HandleValue e) {
    if (!e.isObject()) return "";
    JS::RootedObject err(cx, &e.toObject());
    JS::RootedValue m(cx);
    if (!JS_GetProperty(cx, err, "message", &m) || !m.isString()) return "";
    JS::RootedString str(cx, m.toString());
    JS::UniqueChars text = JS_EncodeStringToUTF8(cx, str);
    return text ? text.get() : "";
}

// Calls method name of holder with thisv and args, the result in rval, and
// takes the pending error. A success never leaves one.
inline Answer Call(JSContext* cx, JS::HandleObject holder, const std::string& name, JS::HandleValue thisv,
                   const JS::HandleValueArray& args, JS::MutableHandleValue rval) {
    JS::RootedValue f(cx);
    EXPECT_TRUE(JS_GetProperty(cx, holder, name.c_str(), &f));
    Answer a;
    a.ok = JS::Call(cx, thisv, f, args, rval);
    a.pending = JS_IsExceptionPending(cx);
    EXPECT_FALSE(a.ok && a.pending) << name << " succeeded and left an exception";
    JS::RootedValue e(cx);
    if (a.pending && JS_GetPendingException(cx, &e)) a.message = MessageOf(cx, e);
    JS_ClearPendingException(cx);
    return a;
}

// Methods of a class that raise a script error: on a freed native (with
// the class's message), and when arguments are missing or wrong (the error
// names the method).
struct Raises {
    std::set<std::string> whenFreed;
    const char* freedWhy;
    std::set<std::string> onBadArguments;
};

// A call that raised must name the method in a message; none may fail
// without an error.
inline void ExpectRaisedNaming(const Answer& a, const std::string& m) {
    EXPECT_FALSE(a.ok) << m;
    EXPECT_TRUE(a.pending) << m << " failed without an error: the script would end silently";
    EXPECT_EQ(0u, a.message.rfind(m + ": ", 0)) << m << " raised \"" << a.message << "\"";
    EXPECT_GT(a.message.size(), m.size() + 2) << m;
}

// A call that reaches nothing: success, undefined.
inline void ExpectNothing(const Answer& a, JS::HandleValue rval, const std::string& what) {
    EXPECT_TRUE(a.ok && !a.pending) << what << " raised \"" << a.message << "\"";
    EXPECT_TRUE(rval.isUndefined()) << what << " answered something";
}

// What method m answers on a freed native: the error raises names for it,
// or the class's own answer (nothing, or an error naming the method).
inline void ExpectFreedAnswer(const Answer& a, JS::HandleValue rval, const std::string& m, const std::string& what,
                              ZQXJSFreed freed, const Raises* raises) {
    if (raises && raises->whenFreed.count(m)) {
        ExpectRaisedNaming(a, m);
        EXPECT_EQ(m + ": " + raises->freedWhy, a.message) << what;
    } else if (freed == ZQXJSFreed::kFail) {
        ExpectRaisedNaming(a, m);
    } else {
        ExpectNothing(a, rval, what);
    }
}

// A live call with arguments it cannot use succeeds, unless raises says the
// method refuses them with an error naming it.
inline void ExpectArgumentsAnswer(const Answer& a, const std::string& m, const std::string& what,
                                  const Raises* raises) {
    if (!a.ok && raises && raises->onBadArguments.count(m))
        ExpectRaisedNaming(a, m);
    else
        EXPECT_TRUE(a.ok && !a.pending) << what << " raised \"" << a.message << "\"";
}

// A `this` that is no object, a plain object, or a live object of another
// class (the first of others without a method of that name) reaches
// nothing, whatever the class answers on a freed native.
inline void WrongThisAnswersNothing(JSContext* cx, JS::HandleObject holder, const std::vector<std::string>& methods,
                                    JS::HandleObjectVector others) {
    JS::RootedObject plain(cx, JS_NewPlainObject(cx));
    JS::RootedObject other(cx);
    for (const std::string& m : methods) {
        JS::RootedValueVector wrong(cx);
        EXPECT_TRUE(wrong.append(JS::UndefinedValue()) && wrong.append(JS::Int32Value(7)) &&
                    wrong.append(JS::ObjectValue(*plain)));
        for (size_t i = 0; i < others.length(); ++i) {
            other = others[i];
            bool has = true;
            if (other && JS_HasProperty(cx, other, m.c_str(), &has) && !has) {
                EXPECT_TRUE(wrong.append(JS::ObjectValue(*other)));
                break;
            }
        }
        for (size_t i = 0; i < wrong.length(); ++i) {
            JS::RootedValue thisv(cx, wrong[i]), rval(cx);
            ExpectNothing(Call(cx, holder, m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
        }
    }
}

// An object of the class whose native was freed (its slot cleared, as the
// native's end leaves it) answers as the class's traits and the method
// say, whatever the arguments: nothing (success, undefined), or an error
// with a message that names the method; never a failure without an error.
inline void FreedNativeAnswersAsItsClassSays(JSContext* cx, JS::HandleObject holder,
                                             const std::vector<std::string>& methods, const ZQXJSBoundClass& bound,
                                             JS::HandleObject proto, const Raises* raises = nullptr) {
    JS::RootedObject freedObj(cx, JS_NewObjectWithGivenProto(cx, bound.clasp, proto));
    ASSERT_TRUE(freedObj);
    JS::RootedValue thisv(cx, JS::ObjectValue(*freedObj));
    JS::RootedValueArray<3> args(cx);
    args[0].setInt32(1);
    args[1].setObject(*JS_NewPlainObject(cx));
    args[2].setString(JS_NewStringCopyZ(cx, "x"));
    for (const std::string& m : methods) {
        JS::RootedValue rval(cx);
        ExpectFreedAnswer(Call(cx, holder, m, thisv, JS::HandleValueArray::empty(), &rval), rval, m, m, bound.freed,
                          raises);
        ExpectFreedAnswer(Call(cx, holder, m, thisv, args, &rval), rval, m, m + " with arguments", bound.freed,
                          raises);
    }
}

// Every method of a live native, called without arguments, reads each
// missing argument by its reader's stated default: it succeeds and leaves
// no exception (or, where raises says so, refuses with an error naming it).
inline void MissingArgumentsRead(JSContext* cx, JS::HandleObject holder, const std::vector<std::string>& methods,
                                 JS::HandleValue live, const Raises* raises = nullptr) {
    for (const std::string& m : methods) {
        JS::RootedValue rval(cx);
        ExpectArgumentsAnswer(Call(cx, holder, m, live, JS::HandleValueArray::empty(), &rval), m, m, raises);
    }
}

// Arguments that are no numbers (text, objects, NaN, null, undefined, a
// value whose conversion throws) are converted or refused by the readers:
// every method succeeds and leaves no exception (or, where raises says so,
// refuses with an error naming it).
inline void NonNumberArgumentsAreConvertedOrRefused(JSContext* cx, const Eval& eval, JS::HandleObject holder,
                                                    const std::vector<std::string>& methods, JS::HandleValue live,
                                                    const Raises* raises = nullptr) {
    JS::RootedValue throwing(cx);
    ASSERT_TRUE(eval("({valueOf: function () { throw new Error('no number'); },"
                     " toString: function () { throw new Error('no text'); }})",
                     &throwing));
    const std::vector<std::string> kinds = {"'x'", "{}", "NaN", "null", "undefined", "Infinity", "-0"};
    for (const std::string& m : methods)
        for (const std::string& kind : kinds) {
            JS::RootedValue v(cx);
            ASSERT_TRUE(eval("(" + kind + ")", &v));
            JS::RootedValueArray<6> args(cx);
            for (size_t i = 0; i < 6; ++i)
                args[i].set(i == 5 ? throwing : v);
            JS::RootedValue rval(cx);
            ExpectArgumentsAnswer(Call(cx, holder, m, live, args, &rval), m, m + " with " + kind, raises);
        }
}

// Every function of holder declares the argument count the script API
// states for it (DeclaredArgCounts.h), holderName being the holder's name
// there; a holder without a line fails.
inline void DeclaredCountsAsStated(JSContext* cx, JS::HandleObject holder, const std::vector<std::string>& functions,
                                   const std::string& holderName) {
    for (const std::string& f : functions) {
        const int want = DeclaredCountOf(holderName, f);
        ASSERT_GE(want, 0) << holderName << " has no line in the declared argument counts";
        JS::RootedValue fv(cx), length(cx);
        ASSERT_TRUE(JS_GetProperty(cx, holder, f.c_str(), &fv)) << holderName << "." << f;
        if (!fv.isObject()) continue;
        JS::RootedObject fn(cx, &fv.toObject());
        ASSERT_TRUE(JS_GetProperty(cx, fn, "length", &length)) << holderName << "." << f;
        EXPECT_EQ(want, length.isInt32() ? length.toInt32() : -1)
            << holderName << "." << f << " declares another argument count than the script API states";
    }
}

// All four checks, for a class whose methods sit on holder and whose live
// object is live; others are live objects of other classes.
inline void CheckAll(JSContext* cx, const Eval& eval, JS::HandleObject holder, const std::vector<std::string>& methods,
                     const ZQXJSBoundClass& bound, JS::HandleObject proto, JS::HandleValue live,
                     JS::HandleObjectVector others) {
    ASSERT_FALSE(methods.empty());
    ASSERT_TRUE(live.isObject());
    DeclaredCountsAsStated(cx, holder, methods, bound.clasp->name);
    WrongThisAnswersNothing(cx, holder, methods, others);
    FreedNativeAnswersAsItsClassSays(cx, holder, methods, bound, proto);
    MissingArgumentsRead(cx, holder, methods, live);
    NonNumberArgumentsAreConvertedOrRefused(cx, eval, holder, methods, live);
}

// Hostile values a page may pass in any argument position: the edges of
// int32 and of doubles, NaN, infinities, -0, counts past 32 bits, a text
// of a million characters, an array and an object nested 100000 deep;
// and each number as every element of an array.
struct Hostile {
    std::string name;
    std::string text;
    bool big = false; // work in proportion to its size is allowed
};

inline const std::vector<Hostile>& HostileScalars() {
    static const std::vector<Hostile> values = {
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"-1", "-1"},
        {"1e308", "1e308"},
        {"-1e308", "-1e308"},
        {"NaN", "NaN"},
        {"Infinity", "Infinity"},
        {"-0", "-0"},
        {"4294967296", "4294967296"},
        {"65536*65536*16", "65536 * 65536 * 16"},
        {"a text of 1e6 characters", "'x'.repeat(1e6)", true},
        {"an array nested 1e5 deep", "(function () { var a = []; for (var i = 0; i < 1e5; ++i) a = [a]; return a; })()", true},
        {"an object nested 1e5 deep",
         "(function () { var o = {}; for (var i = 0; i < 1e5; ++i) o = {a: o, x: 1}; return o; })()", true},
    };
    return values;
}

inline const std::vector<Hostile>& HostileValues() {
    static const std::vector<Hostile> values = [] {
        std::vector<Hostile> v = HostileScalars();
        // Each number also as every element of an array (positions, sizes,
        // spaces and lists are read from arrays).
        const size_t scalars = v.size();
        for (size_t i = 0; i < scalars; ++i) {
            if (v[i].big) continue;
            const std::string e = v[i].text, name = "an array of six " + v[i].name;
            v.push_back({name, "[" + e + ", " + e + ", " + e + ", " + e + ", " + e + ", " + e + "]"});
        }
        return v;
    }();
    return values;
}

// The process's peak resident memory in bytes (VmHWM), 0 when unknown.
inline int64_t PeakResidentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// Ends the program, naming the call, when one call runs past the limit.
class HangWatch {
public:
    explicit HangWatch(std::chrono::seconds limit) : iLimit(limit), iThread([this] { Watch(); }) {}
    ~HangWatch() {
        {
            std::lock_guard<std::mutex> lock(iMutex);
            iDone = true;
        }
        iWake.notify_all();
        iThread.join();
    }
    void Begin(const std::string& what) {
        std::lock_guard<std::mutex> lock(iMutex);
        iWhat = what;
        ++iCall;
    }

private:
    std::chrono::seconds iLimit;
    std::mutex iMutex;
    std::condition_variable iWake;
    std::string iWhat;
    uint64_t iCall = 0;
    bool iDone = false;
    std::thread iThread;
    void Watch() {
        std::unique_lock<std::mutex> lock(iMutex);
        while (!iDone) {
            const uint64_t call = iCall;
            if (!iWake.wait_for(lock, iLimit, [&] { return iDone || iCall != call; }) && iCall == call && call) {
                std::fprintf(stderr, "%s has not returned in %llds\n", iWhat.c_str(),
                             static_cast<long long>(iLimit.count()));
                std::abort();
            }
        }
    }
};

// While it lives, address space past the process's current size plus
// room is refused (outside sanitizer builds, which reserve their shadow),
// so that a native asking for a block sized by a page's count fails here
// instead of taking the machine's memory.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(int64_t room) {
#if !defined(__SANITIZE_ADDRESS__)
        iSet = getrlimit(RLIMIT_AS, &iOld) == 0 && iOld.rlim_cur == RLIM_INFINITY;
        std::ifstream in("/proc/self/statm");
        long long pages = 0;
        in >> pages;
        rlimit cap = iOld;
        cap.rlim_cur = static_cast<rlim_t>(pages * 4096 + room);
        iSet = iSet && pages > 0 && setrlimit(RLIMIT_AS, &cap) == 0;
#else
        (void)room;
#endif
    }
    ~AddressSpaceCap() {
        if (iSet) setrlimit(RLIMIT_AS, &iOld);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit iOld{};
    bool iSet = false;
};

// The methods of holder, each called on live with every hostile value in
// each argument position in turn (the others 1), return or raise a script
// error; none aborts, spins, floods the log or lets the process's memory
// grow past the limits. after (when given) runs once after each method's
// calls, e.g. a frame, so that what a call stored is used. A failure names
// what, the method, the position and the value. The sweep's log capture
// takes the place of any the harness holds.
inline void HostileValuesAreBounded(JSContext* cx, const Eval& eval, JS::HandleObject holder,
                                    const std::vector<std::string>& methods, JS::HandleValue live,
                                    const std::string& what, const std::function<void()>& after = nullptr,
                                    const SweepLimits& limits = SweepLimits()) {
    const std::vector<Hostile>& hostile = HostileValues();
    JS::RootedValueVector values(cx);
    for (const Hostile& h : hostile) {
        JS::RootedValue v(cx);
        ASSERT_TRUE(eval("(" + h.text + ")", &v)) << h.name;
        ASSERT_TRUE(values.append(v));
    }
    JS_GC(cx);
    const int64_t peakBefore = PeakResidentBytes();
    HangWatch watch(limits.hangLimit);
    const PlatformThreadCpuClock cpu;
    AddressSpaceCap cap(int64_t(4) << 30);
    LogCapture log;
    for (const std::string& m : methods) {
        JS::RootedValue f(cx);
        ASSERT_TRUE(JS_GetProperty(cx, holder, m.c_str(), &f)) << what << "." << m;
        // Every declared argument, and at least the first four.
        unsigned positions = 4;
        JS::RootedValue declared(cx);
        if (f.isObject()) {
            JS::RootedObject fn(cx, &f.toObject());
            if (JS_GetProperty(cx, fn, "length", &declared) && declared.isInt32())
                positions = std::max(positions, unsigned(std::min(std::max(declared.toInt32(), 0), 8)));
        }
        for (unsigned at = 0; at < positions; ++at)
            for (size_t k = 0; k < hostile.size(); ++k) {
                const std::string call =
                    what + "." + m + " with " + hostile[k].name + " as argument " + std::to_string(at);
                JS::RootedValueVector args(cx);
                for (unsigned i = 0; i < positions; ++i)
                    ASSERT_TRUE(args.append(i == at ? values[k] : JS::Int32Value(1)));
                watch.Begin(call);
                const size_t linesBefore = log.Size();
                // The calling thread's CPU time: a spin shows on it whatever
                // the machine's load (a wait that never ends, on the hang
                // watch's wall clock).
                const int64_t startNs = cpu.NowNs();
                JS::RootedValue rval(cx);
                Answer a = Call(cx, holder, m, live, args, &rval);
                const auto took = std::chrono::nanoseconds(cpu.NowNs() - startNs);
                EXPECT_TRUE(a.ok || a.pending) << call << " failed without an error: the script would end silently";
                EXPECT_LT(took, hostile[k].big ? limits.bigLimit : limits.callLimit) << call << " took "
                                                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                                  << " ms";
                const size_t lines = log.Size() - linesBefore;
                EXPECT_LE(lines, limits.logLimit) << call << " wrote " << lines << " log lines";
            }
        watch.Begin(what + "." + m + "'s following frame");
        if (after) after();
        JS_GC(cx);
        const int64_t grown = PeakResidentBytes() - peakBefore;
        ASSERT_LE(grown, limits.peakLimit) << what << "." << m << ": the process's peak memory grew by "
                                           << (grown >> 20) << " MiB over the sweep so far";
    }
}

// The names the script language itself puts on a global (swept no more
// than any other built-in).
inline const std::set<std::string>& LanguageGlobals() {
    static const std::set<std::string> names = {
        "undefined", "globalThis", "Boolean", "JSON", "Date", "Math", "Number", "String", "RegExp", "Error",
        "InternalError", "AggregateError", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError",
        "URIError", "ArrayBuffer", "Int8Array", "Uint8Array", "Int16Array", "Uint16Array", "Int32Array",
        "Uint32Array", "Float32Array", "Float64Array", "Uint8ClampedArray", "BigInt64Array", "BigUint64Array",
        "BigInt", "Proxy", "WeakMap", "Map", "Set", "DataView", "Symbol", "Intl", "Reflect", "WeakSet", "Promise",
        "WebAssembly", "NaN", "Infinity", "isNaN", "isFinite", "parseFloat", "parseInt", "escape", "unescape",
        "decodeURI", "encodeURI", "decodeURIComponent", "encodeURIComponent", "Function", "Object", "eval",
        "Array", "SharedArrayBuffer", "Atomics", "FinalizationRegistry", "WeakRef", "window"};
    return names;
}

// Global functions the sweep never calls, each with its reason.
struct NotSwept {
    const char* name;
    const char* why;
};

inline const std::vector<NotSwept>& GlobalsNotSwept() {
    static const std::vector<NotSwept> skipped = {
        {"exitApp", "ends the run"},
        {"appExit", "ends the run"},
        {"switchApp", "replaces the running application with another"},
        {"appBack", "leaves the application for the one before it"},
        {"shellExec", "opens a program or an address outside the engine"},
    };
    return skipped;
}

// The engine's globals as a harness's page sees them (the language's own
// and the harness's extra names left out): its global functions, swept on
// the global, and the methods of each global object (own and inherited,
// the class functions of registered classes included), swept on that
// object.
inline void EngineGlobalsAreBounded(JSContext* cx, const Eval& eval, const std::set<std::string>& harnessNames,
                                    const std::function<void()>& after = nullptr) {
    std::set<std::string> skip = LanguageGlobals();
    skip.insert(harnessNames.begin(), harnessNames.end());
    for (const NotSwept& n : GlobalsNotSwept())
        skip.insert(n.name);
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    const std::vector<std::string> names = Methods(cx, eval, "(function () { var g = this, o = {};"
                                                             " Object.getOwnPropertyNames(g).forEach(function (k) {"
                                                             " o[k] = function () {}; }); return o; })()");
    std::vector<std::string> functions;
    for (const std::string& k : names) {
        if (k.empty() || skip.count(k)) continue;
        JS::RootedValue v(cx);
        ASSERT_TRUE(JS_GetProperty(cx, global, k.c_str(), &v)) << k;
        if (!v.isObject()) continue;
        if (JS_ObjectIsFunction(&v.toObject())) {
            functions.push_back(k);
            continue;
        }
        JS::RootedObject holder(cx, &v.toObject()), proto(cx);
        ASSERT_TRUE(JS_GetPrototype(cx, holder, &proto));
        std::vector<std::string> methods;
        // A class's prototype: its methods are swept on live objects of the
        // class; here only the class's own functions.
        const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(holder));
        JS::RootedObject objectProto(cx, JS::GetRealmObjectPrototype(cx));
        if (bound && proto == objectProto) {
            for (const JSFunctionSpec* fs = bound->classFunctions; fs && fs->name; ++fs)
                methods.push_back(fs->name.string());
        } else {
            methods = Methods(cx, eval,
                              "(function (h) { var o = {};"
                              " for (var p = h; p && p !== Object.prototype; p = Object.getPrototypeOf(p))"
                              " Object.getOwnPropertyNames(p).forEach(function (k) {"
                              " var d = Object.getOwnPropertyDescriptor(p, k);"
                              " if (!(k in o) && typeof d.value == 'function') o[k] = d.value; }); return o; })(" +
                                  k + ")");
        }
        if (methods.empty()) continue;
        DeclaredCountsAsStated(cx, holder, methods, k);
        HostileValuesAreBounded(cx, eval, holder, methods, v, k, after);
        if (::testing::Test::HasFatalFailure()) return;
    }
    JS::RootedValue self(cx, JS::ObjectValue(*global));
    std::vector<std::string> all = functions;
    for (const NotSwept& n : GlobalsNotSwept())
        if (!harnessNames.count(n.name)) all.push_back(n.name);
    DeclaredCountsAsStated(cx, global, all, "global");
    HostileValuesAreBounded(cx, eval, global, functions, self, "the global", after);
}

// A class as a harness makes it: its name, script text for a live object
// of it, and script text for the object that carries its methods.
struct MadeClass {
    const char* name;
    const char* make;
    const char* holder;
};

inline std::string MadeClassName(const ::testing::TestParamInfo<MadeClass>& info) {
    return info.param.name;
}

// The object of script text, or null.
inline JSObject* ObjectOf(JSContext* cx, const Eval& eval, const std::string& text) {
    JS::RootedValue v(cx);
    return eval(text, &v) && v.isObject() ? &v.toObject() : nullptr;
}

// Makes c's object, and one of every other class of table, and runs every
// check over c (the hostile values' sweep too): its methods are the
// holder's functions, or methods when given. The class must be bound
// through the layer.
inline void CheckMade(JSContext* cx, const Eval& eval, const MadeClass& c, const std::vector<MadeClass>& table,
                      std::vector<std::string> methods = {}) {
    JS::RootedObjectVector others(cx);
    for (const MadeClass& o : table)
        if (std::string(o.name) != c.name) {
            ASSERT_TRUE(others.append(ObjectOf(cx, eval, o.make)));
        }
    JS::RootedObject liveObj(cx, ObjectOf(cx, eval, c.make));
    ASSERT_TRUE(liveObj) << c.make;
    JS::RootedObject holder(cx, ObjectOf(cx, eval, c.holder)), proto(cx);
    ASSERT_TRUE(holder) << c.holder;
    ASSERT_TRUE(JS_GetPrototype(cx, liveObj, &proto));
    const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(liveObj));
    ASSERT_NE(bound, nullptr) << c.name << " skips the binding layer";
    if (methods.empty()) methods = Methods(cx, eval, c.holder);
    JS::RootedValue live(cx, JS::ObjectValue(*liveObj));
    CheckAll(cx, eval, holder, methods, *bound, proto, live, others);
    HostileValuesAreBounded(cx, eval, holder, methods, live, c.name);
}

} // namespace bindingrules
