#pragma once
// A headless engine over fresh temporary folders (res, save, cache, temp),
// for targets that reach readers through the engine's services: a quiet log,
// and script runs cut after half a second, so a script that loops for ever
// ends well before the fuzzer's time-out. Aborts when it cannot start.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Flags these targets take unless the command line gives them:
// - detect_leaks=0: the engine lives for the whole run and keeps caches,
//   history and script objects from one input to the next, so libFuzzer's
//   per-input leak check (a second run and a scan of the whole heap whenever
//   an input allocated more than it freed) finds only that growth, and took
//   four fifths of the run's time. The sanitizer's leak check at exit still
//   runs.
// - entropic_feature_frequency_threshold=16: a page load or a world step
//   reaches some ten thousand features; with the default of 255 nearly all
//   of them stay rare through a short run, and libFuzzer searched its list of
//   rare features for every feature of every input (a quarter of the run's
//   time). Features seen 16 times leave the list; the schedule still favours
//   inputs that reach rare ones.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char detectLeaks[] = "-detect_leaks=0";
    static char rareBelow[] = "-entropic_feature_frequency_threshold=16";
    static std::vector<char*> args(*argv, *argv + *argc);
    for (char* flag : {detectLeaks, rareBelow}) {
        const size_t name = std::strchr(flag, '=') - flag + 1;
        bool given = false;
        for (char* a : args)
            given = given || std::strncmp(a, flag, name) == 0;
        if (!given) args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    }
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
