#pragma once
// The product's page services (the shell's service factory, without a
// network) on a headless engine, with an application page holding one 3D
// layer (the script global "layer", 64 x 64, one world step per frame). A
// target hands each input, a JSON description, to the page as the global
// "desc" and runs its script on it: the description goes through the real
// script classes into the real layer and world. Then the engine and the
// layer's resource library run a few frames and the layer paints into the
// GL recorder.
//
// Everything is made once for the process: a new engine and script runtime
// per input would leave the fuzzer a few inputs a second. The scripts put
// the layer back as they found it (freeGame, removeHudItem, ...).
#include <js/CompilationAndEvaluation.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <jsapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "FuzzEngine.h"
#include "FuzzOfflineShell.h"
#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXJSUIItem.h"
#include "ZQXUI3DLayer.h"

class FuzzLayer {
public:
    // A file the scripts may name as res://name: a copy of a seed of
    // another target (a picture, a model, a height map), from, under
    // fuzz/corpus, without its first skip bytes (a seed's selector byte).
    struct File {
        const char* name;
        const char* from;
        size_t skip = 0;
    };

    FuzzLayer(const char* name, std::initializer_list<File> files) : base(name) {
        for (const File& f : files)
            Write(base.Res() + f.name, FuzzRead(std::string(ZQX_FUZZ_CORPUS "/") + f.from).substr(f.skip));
        Write(base.Res() + "main.zml", "var pageRan = 1;\n");
        base.Start(&factory);
        env = static_cast<ZQXGenUIEnv*>(base.engine->GetUIEnv());
        if (!env) abort();
        env->SetScreenPos(ZQXPoint(0, 0));
        env->SetScreenSize(ZQXPoint(64, 64));
        env->LoadApp(ZQXString("res://main.zml"), 0, 0, 1);
        for (int i = 0; i < 16; ++i)
            base.engine->Update();
        JS::RootedValue v(cx());
        if (!Eval("var layer = createItemByType('3dlayer'); layer.setW(64); layer.setH(64);"
                  "layer.applyCSS({frame_update: 1}); UIBody.appendChild(layer); layer",
                  &v) ||
            !v.isObject())
            abort();
        if (!Layer()) abort();
    }

    JSContext* cx() { return base.engine->GetJSCX(); }

    // The input as a JSON object bound to "desc", the script run on it, then
    // frames; inputs that are not a JSON object are skipped. Counts and
    // sizes are left as they come: the readers bound them themselves.
    void Run(const uint8_t* data, size_t size, const char* script, int frames = 3) {
        JSContext* c = cx();
        ZQXString text;
        text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (!text.Len()) return;
        JS::RootedValue desc(c);
        if (!JS_ParseJSON(c, reinterpret_cast<const char16_t*>(text.iText.Data()), uint32_t(text.Len()),
                          &desc) ||
            !desc.isObject()) {
            JS_ClearPendingException(c);
            return;
        }
        JS::RootedObject global(c, JS::CurrentGlobalOrNull(c));
        if (!JS_SetProperty(c, global, "desc", desc)) abort();
        JS::RootedValue ignored(c);
        Eval(script, &ignored);
        Frames(frames);
        Eval("desc = undefined;", &ignored);
    }

    // Script text in the page's global; false (the error line written, the
    // exception cleared) when it threw.
    bool Eval(const char* script, JS::MutableHandleValue out) {
        JSContext* c = cx();
        JS::CompileOptions options(c);
        options.setFileAndLine("fuzz.js", 1);
        JS::SourceText<mozilla::Utf8Unit> source;
        if (!source.init(c, script, strlen(script), JS::SourceOwnership::Borrowed)) return false;
        if (JS::Evaluate(c, options, source, out)) return true;
        zqxJSReportPending(c);
        return false;
    }

    // The layer the global "layer" names now (a script may make another).
    ZQXUI3DLayer* Layer() {
        JSContext* c = cx();
        JS::RootedObject global(c, JS::CurrentGlobalOrNull(c));
        JS::RootedValue v(c);
        if (!JS_GetProperty(c, global, "layer", &v)) JS_ClearPendingException(c);
        return v.isObject() ? dynamic_cast<ZQXUI3DLayer*>(zqxJSNativeOf<ZQXUIItem>(&v.toObject()).get()) : nullptr;
    }

    // Engine updates (the layer steps once each), the layer's resource
    // library, and a paint into the GL recorder.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            base.engine->Update();
            ZQXUI3DLayer* layer = Layer();
            if (!layer) continue;
            if (ZQX3DEnv* e = layer->Get3DEnv())
                if (e->lpResLib) e->lpResLib->Update();
            ZQXGLRecorder recorder;
            ZQXPoint origin(0, 0);
            layer->Paint(nullptr, origin);
        }
        JS_MaybeGC(cx());
    }

private:
    static void Write(const std::string& path, const std::string& bytes) {
        FuzzWrite(path, bytes.data(), bytes.size());
    }

    FuzzOfflineShell factory;
    FuzzEngine base;
    ZQXGenUIEnv* env = nullptr;
};
