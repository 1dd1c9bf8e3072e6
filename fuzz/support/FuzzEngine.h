#pragma once
// A headless engine over fresh temporary folders (res, save, cache, temp),
// for targets that reach readers through the engine's services: a quiet log
// (unless ZQX_FUZZ_LOG is set),
// and script runs cut after half a second, so a script that loops for ever
// ends well before the fuzzer's time-out. Aborts when it cannot start.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "FuzzFlags.h"
#include "FuzzFolder.h"
#include "ZQXDebug.h"
#include "ZQXHeadlessApp.h"
#include "ZQXLimits.h"

struct FuzzEngine {
    ZQXHeadlessApp app;
    ZQXHeadlessEngine* engine = nullptr;
    std::string root; // the folders' parent

    // Makes the folders; name tells them apart. Pages write their session
    // files and drop cache entries on every load: FuzzFolder keeps them in
    // memory where it can.
    explicit FuzzEngine(const char* name) : root(FuzzFolder(name)) {
        // ZQX_FUZZ_LOG set: the engine's log goes to stderr, to see what a
        // seed's page or script did.
        if (!std::getenv("ZQX_FUZZ_LOG"))
            ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr);
        for (const char* sub : {"/res", "/save", "/cache", "/temp"})
            mkdir((root + sub).c_str(), 0700);
    }
    std::string Res() const { return root + "/res/"; }

    // Makes and starts the engine with the factory's services.
    void Start(ZQXServiceFactory* factory) {
        engine = new ZQXHeadlessEngine(factory, &app);
        ZQXString* limit = new ZQXString("0.5");
        engine->SetProperty(ZQXString(ZQXLimits::kScriptTimeProperty), limit);
        limit->Release();
        if (engine->InitEngine(ZQXString(root.c_str()), ZQXString(Res().c_str()),
                               ZQXString((root + "/save").c_str()), ZQXString((root + "/cache").c_str()),
                               ZQXString((root + "/temp").c_str()), ZQXString()) != 0)
            abort();
    }
};
