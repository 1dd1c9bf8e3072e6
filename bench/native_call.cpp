// Script calls into natives: each real engine native (and the binding
// helpers on their own) against a bare SpiderMonkey twin that does the same
// work without the helpers, in the same run. Every iteration calls a script
// function whose loop makes kCalls calls, so the JIT treats the loop as it
// treats a page's own functions; the difference between a pair is the
// helpers' cost per call.
//
//   integer:  ZQXRandom.setSeed(i)      and the layer's call (zqxJSWith) + zqxJSToInt32
//   number:   the layer's call + zqxJSToNumber
//   string:   getSHACode(text)
//   object:   toJSON(object)
#include <benchmark/benchmark.h>

#include "BenchInterleavedMain.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/Object.h>
#include <js/SourceText.h>

#include <string>
#include <vector>

#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXJSRandom.h"
#include "ZQXJSStaticData.h"
#include "ZQXSHACode.h"

namespace {

const int kCalls = 1000;
const int kWarmCalls = 50;

struct Counter {
    int n = 0;
    double sum = 0;
};
const JSClass kCounterClass = ZQXJS_CLASS("Counter");

} // namespace

ZQXJS_TRAITS(Counter, ZQXJSSlotTraits<Counter, kCounterClass,
                                     ZQXJS_NO_HOLD(Counter, "the bench's counter outlives its runtime")>);

namespace {

bool BoundAdd(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Counter>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Counter* c) {
        int by = 0;
        if (args.length() > 0 && zqxJSToInt32(cx, args[0], by) == 0) c->n += by;
        args.rval().setInt32(c->n);
    });
}

bool BareAdd(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Counter* c = static_cast<Counter*>(JS::GetReservedSlot(&args.thisv().toObject(), 0).toPrivate());
    c->n += args[0].toInt32();
    args.rval().setInt32(c->n);
    return true;
}

bool BoundAddNumber(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Counter>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Counter* c) {
        double by = 0;
        if (args.length() > 0 && zqxJSToNumber(cx, args[0], by) == 0) c->sum += by;
    });
}

bool BareAddNumber(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Counter* c = static_cast<Counter*>(JS::GetReservedSlot(&args.thisv().toObject(), 0).toPrivate());
    c->sum += args[0].toNumber();
    args.rval().setUndefined();
    return true;
}

// What ZQXRandom.setSeed stores, written straight into the object's slot;
// installed beside setSeed on ZQXRandom's prototype, so both run on the
// same object.
bool BareSetSeed(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::SetReservedSlot(&args.thisv().toObject(), 0, JS::Int32Value(args[0].toInt32()));
    args.rval().setUndefined();
    return true;
}

// getSHACode's work: the string's units, their digest, the first word.
bool BareSHACode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSString* str = args[0].toString();
    const size_t n = JS_GetStringLength(str);
    std::vector<unsigned short> units(n + 1, 0);
    JS_CopyStringChars(cx, mozilla::Range<char16_t>(reinterpret_cast<char16_t*>(units.data()), n), str);
    args.rval().setNumber(static_cast<double>(ZQXSHACode::SHA(units.data(), static_cast<long>(n))));
    return true;
}

// toJSON's work: the literal text of the object as a new string.
bool BareToJSON(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    ZQXString text;
    zqxToJASON(cx, args[0], text);
    JSString* s = JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t*>(*text), text.Len());
    args.rval().setString(s);
    return true;
}

const char kScript[] = R"(
var rnd = new ZQXRandom(1);
ZQXRandom.prototype.bareSetSeed = bareSetSeed;
var text = 'The quick brown fox';
var obj = {a: 1, b: 'two', c: [3, 4]};
function intBound()    { for (var i = 0; i < 1000; i++) c.bound(1); }
function intBare()     { for (var i = 0; i < 1000; i++) c.bare(1); }
function numBound()    { for (var i = 0; i < 1000; i++) c.boundNumber(i + 0.5); }
function numBare()     { for (var i = 0; i < 1000; i++) c.bareNumber(i + 0.5); }
function seedEngine()  { for (var i = 0; i < 1000; i++) rnd.setSeed(i); }
function seedBare()    { for (var i = 0; i < 1000; i++) rnd.bareSetSeed(i); }
function shaEngine()   { for (var i = 0; i < 1000; i++) getSHACode(text); }
function shaBare()     { for (var i = 0; i < 1000; i++) bareSHACode(text); }
function jsonEngine()  { for (var i = 0; i < 1000; i++) toJSON(obj); }
function jsonBare()    { for (var i = 0; i < 1000; i++) bareToJSON(obj); }
)";

class Runtime {
public:
    JSContext* cx;
    Counter counter;

    Runtime() {
        zqxJSProcessInit();
        cx = JS_NewContext(64 * 1024 * 1024);
        JS::InitSelfHostedCode(cx);
        // Compiled on this thread: each function reaches the optimising JIT
        // within its warm-up calls, in the same way from run to run.
        JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_OFFTHREAD_COMPILATION_ENABLE, 0);
        JS::RealmOptions options;
        global = new JS::PersistentRootedObject(
            cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        realm = JS::EnterRealm(cx, *global);
        static const JSFunctionSpec fs[] = {JS_FN("bound", BoundAdd, 1, 0), JS_FN("bare", BareAdd, 1, 0),
                                            JS_FN("boundNumber", BoundAddNumber, 1, 0),
                                            JS_FN("bareNumber", BareAddNumber, 1, 0), JS_FS_END};
        zqxJSInitClass(cx, *global, kCounterClass, nullptr, fs);
        InitJSRandom(cx);
        static const JSFunctionSpec globals[] = {
            JS_FN("getSHACode", zqxJSGetSHACode, 1, 0), JS_FN("toJSON", zqxJSToJSON, 1, 0),
            JS_FN("bareSHACode", BareSHACode, 1, 0),    JS_FN("bareToJSON", BareToJSON, 1, 0),
            JS_FN("bareSetSeed", BareSetSeed, 0, 0),    JS_FS_END};
        JS_DefineFunctions(cx, *global, globals);
        JS::RootedObject obj(cx, zqxJSNewObject(cx, kCounterClass, &counter));
        JS::RootedValue v(cx, JS::ObjectValue(*obj));
        JS_SetProperty(cx, *global, "c", v);
        JS::CompileOptions opts(cx);
        JS::SourceText<mozilla::Utf8Unit> src;
        JS::RootedValue rv(cx);
        if (!src.init(cx, kScript, sizeof kScript - 1, JS::SourceOwnership::Borrowed) ||
            !JS::Evaluate(cx, opts, src, &rv))
            ok = false;
    }
    ~Runtime() {
        JS::LeaveRealm(cx, realm);
        delete global;
        JS_DestroyContext(cx);
    }
    bool Call(const char* name) {
        JS::RootedValue rv(cx);
        return JS_CallFunctionName(cx, *global, name, JS::HandleValueArray::empty(), &rv);
    }

    bool ok = true;

private:
    JS::PersistentRootedObject* global;
    JS::Realm* realm;
};

Runtime& Shared() {
    static Runtime* rt = new Runtime; // one context for the process
    return *rt;
}

void Run(benchmark::State& state, const char* function) {
    Runtime& rt = Shared();
    // Warmed until the loop runs in the optimising JIT, so neither side of a
    // pair pays for tiering up (the engine's benches run first and took it).
    for (int i = 0; i < kWarmCalls; ++i)
        if (!rt.ok || !rt.Call(function)) return state.SkipWithError("script failed");
    for (auto _ : state)
        rt.Call(function);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_HelpersInt(benchmark::State& s) {
    Run(s, "intBound");
}
void BM_BareInt(benchmark::State& s) {
    Run(s, "intBare");
}
void BM_HelpersNumber(benchmark::State& s) {
    Run(s, "numBound");
}
void BM_BareNumber(benchmark::State& s) {
    Run(s, "numBare");
}
void BM_EngineSetSeed(benchmark::State& s) {
    Run(s, "seedEngine");
}
void BM_BareSetSeed(benchmark::State& s) {
    Run(s, "seedBare");
}
void BM_EngineGetSHACode(benchmark::State& s) {
    Run(s, "shaEngine");
}
void BM_BareGetSHACode(benchmark::State& s) {
    Run(s, "shaBare");
}
void BM_EngineToJSON(benchmark::State& s) {
    Run(s, "jsonEngine");
}
void BM_BareToJSON(benchmark::State& s) {
    Run(s, "jsonBare");
}

BENCHMARK(BM_HelpersInt);
BENCHMARK(BM_BareInt);
BENCHMARK(BM_HelpersNumber);
BENCHMARK(BM_BareNumber);
BENCHMARK(BM_EngineSetSeed);
BENCHMARK(BM_BareSetSeed);
BENCHMARK(BM_EngineGetSHACode);
BENCHMARK(BM_BareGetSHACode);
BENCHMARK(BM_EngineToJSON);
BENCHMARK(BM_BareToJSON);

} // namespace
