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

#include "ZQXDebug.h"
#include "ZQXHeadlessApp.h"
#include "ZQXLimits.h"

struct FuzzEngine {
    ZQXHeadlessApp app;
    ZQXHeadlessEngine* engine = nullptr;
    std::string root; // the folders' parent

    // Makes the folders; name tells them apart in /tmp.
    explicit FuzzEngine(const char* name) {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr);
        // A memory file system where there is one: pages write their
        // session files and drop cache entries on every load, which a disk
        // file system may flush each time.
        std::string pattern = std::string("/dev/shm/zqx-fuzz-") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            pattern = std::string("/tmp/zqx-fuzz-") + name + "-XXXXXX";
            if (!mkdtemp(pattern.data())) abort();
        }
        root = pattern;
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

// The engine lives for the whole run and keeps caches, history and script
// objects from one input to the next, so libFuzzer's per-input leak check (a
// second run and a scan of the whole heap whenever an input allocated more
// than it freed) finds only that growth, and took four fifths of the run's
// time. It is off unless the command line asks for it; the sanitizer's leak
// check at exit still runs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    for (char* a : args)
        if (std::strncmp(a, "-detect_leaks=", 14) == 0) return 0;
    static char flag[] = "-detect_leaks=0";
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
