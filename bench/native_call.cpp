// One native call through the binding helpers (class-checked native fetch,
// 1.7-style integer conversion, undefined-preset result) against a bare
// SpiderMonkey native that does the same work with no checks, in the same
// run. Each iteration runs one compiled script loop of kCalls calls, so the
// difference between the two is the helpers' cost per call.
#include <benchmark/benchmark.h>

#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/Object.h>
#include <js/SourceText.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSStaticData.h"

namespace {

const int kCalls = 1000;

struct Counter {
    int n = 0;
};
const JSClass kCounterClass = ZQXJS_CLASS("Counter");

bool BoundAdd(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    Counter* c = zqxJSThis<Counter>(cx, args, kCounterClass);
    int by = 0;
    if (c && args.length() > 0 && zqxJSToInt32(cx, args[0], by) == 0) c->n += by;
    if (c) args.rval().setInt32(c->n);
    return true;
}

bool BareAdd(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Counter* c = static_cast<Counter*>(JS::GetReservedSlot(&args.thisv().toObject(), 0).toPrivate());
    c->n += args[0].toInt32();
    args.rval().setInt32(c->n);
    return true;
}

class Runtime {
public:
    JSContext* cx;
    Counter counter;

    Runtime() {
        zqxJSProcessInit();
        cx = JS_NewContext(64 * 1024 * 1024);
        JS::InitSelfHostedCode(cx);
        JS::RealmOptions options;
        global = new JS::PersistentRootedObject(
            cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        realm = JS::EnterRealm(cx, *global);
        static const JSFunctionSpec fs[] = {JS_FN("bound", BoundAdd, 1, 0), JS_FN("bare", BareAdd, 1, 0),
                                            JS_FS_END};
        zqxJSInitClass(cx, *global, kCounterClass, nullptr, fs);
        JS::RootedObject obj(cx, zqxJSNewObject(cx, kCounterClass, &counter));
        JS::RootedValue v(cx, JS::ObjectValue(*obj));
        JS_SetProperty(cx, *global, "c", v);
        bound = Compile("for (var i = 0; i < 1000; i++) c.bound(1);");
        bare = Compile("for (var i = 0; i < 1000; i++) c.bare(1);");
    }
    ~Runtime() {
        delete bound;
        delete bare;
        JS::LeaveRealm(cx, realm);
        delete global;
        JS_DestroyContext(cx);
    }
    void Run(JS::PersistentRootedScript* script) {
        JS::RootedValue rv(cx);
        JS::RootedScript s(cx, *script);
        JS_ExecuteScript(cx, s, &rv);
    }

    JS::PersistentRootedScript* bound;
    JS::PersistentRootedScript* bare;

private:
    JS::PersistentRootedObject* global;
    JS::Realm* realm;

    JS::PersistentRootedScript* Compile(const char* text) {
        JS::CompileOptions options(cx);
        JS::SourceText<mozilla::Utf8Unit> src;
        if (!src.init(cx, text, strlen(text), JS::SourceOwnership::Borrowed)) return nullptr;
        return new JS::PersistentRootedScript(cx, JS::Compile(cx, options, src));
    }
};

Runtime& Shared() {
    static Runtime* rt = new Runtime;   // one context for the process
    return *rt;
}

void BM_BareNative(benchmark::State& state) {
    Runtime& rt = Shared();
    for (auto _ : state) rt.Run(rt.bare);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BareNative);

void BM_BindingHelperNative(benchmark::State& state) {
    Runtime& rt = Shared();
    for (auto _ : state) rt.Run(rt.bound);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BindingHelperNative);

} // namespace
