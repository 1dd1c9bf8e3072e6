// zqx-js: runs script files in a headless engine.
//
//   zqx-js [--root DIR] [--home DIR] [--max-ms N] file.js...
//
// Starts an engine with the services zqx runs pages with -- cookie jars,
// HTTP, file loader, remote calls, resource library, the script services
// ("System", "Security", "Dialogs", "WidgetUtil"), sound (no output) -- and
// the engine properties zqx sets, but no UI environment. res:// and dod://
// files come from DIR/res of --root, which is only read; the save, cache and
// temp folders and the device identifier live in --home (default: a
// temporary folder removed at the end). Evaluates each file in order, prints
// each file's completion value in the engine's literal form on standard
// output, then runs engine frames (every 16 ms of the engine clock: timers,
// HTTP answers, loads) until no timer is pending and no request is under
// way, the script calls exitApp(), or N milliseconds have passed. The debug
// log (script errors, DBOut) goes to standard error.
//
// Exit status: 0 when every file ran, 1 when one failed or the engine could
// not start, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZQXAppiPhone.h"
#include "ZQXBundleInfo.h"
#include "ZQXDate.h"
#include "ZQXHttpHub.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSHelper.h"
#include "ZQXJSStaticData.h"
#include "ZQXJSTimeouts.h"
#include "ZQXOSKit.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

namespace {

// zqx's services without pages.
class RunnerFactory : public ZQXShellServiceFactory {
public:
    ZQXUIEnv* CreateUIEnv(ZQXEngine*) override { return nullptr; }
};

const char kUsage[] = "usage: zqx-js [--root DIR] [--home DIR] [--max-ms N] file.js...\n"
                      "Runs script files in a headless engine with the script services and prints\n"
                      "each file's value; timers and requests then run until none is pending, the\n"
                      "script calls exitApp(), or N milliseconds (default 10000) have passed.\n"
                      "  --root DIR   read res:// and dod:// files from DIR/res (never written to)\n"
                      "  --home DIR   keep save/, cache/, temp/ and the device identifier in DIR\n"
                      "               (default: a temporary folder removed at the end)\n"
                      "Exit status: 0 when every file ran, 1 when one failed, 2 for a usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Evaluates one file; prints its completion value. false when it failed.
bool RunFile(JSContext* cx, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zqx-js: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    ZQXString source;
    source.FromText8(bytes.data(), static_cast<int>(bytes.size()));
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue result(cx);
    if (zqxJSEvaluate(cx, global, source, path.c_str(), 1, &result) != 0) {
        std::printf("%s: error\n", path.c_str());
        return false;
    }
    ZQXString out;
    if (result.isUndefined())
        out = ZQX_T("undefined");
    else
        zqxToJASON(cx, result, out);
    std::printf("%s: %s\n", path.c_str(), ZQXToUtf8(out).c_str());
    return true;
}

std::string MakeTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqx-js-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    std::string root, home;
    long maxMs = 10000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
            root = argv[++i];
        else if (!std::strcmp(argv[i], "--home") && i + 1 < argc)
            home = argv[++i];
        else if (!std::strcmp(argv[i], "--max-ms") && i + 1 < argc)
            maxMs = std::strtol(argv[++i], nullptr, 10);
        else if (argv[i][0] == '-')
            return Usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) return Usage();
    // Nothing is written where the scripts are read from.
    const bool ownHome = home.empty();
    if (ownHome) home = MakeTemporaryFolder();
    if (home.empty()) {
        std::perror("zqx-js: temporary folder");
        return 1;
    }
    ZQXOSKit::MkDir(ZQXString(home.c_str()));
    if (root.empty()) root = home;

    JS_InitStaticData();
    int status = 0;
    {
        RunnerFactory factory;
        ZQXHeadlessApp app;
        ZQXHeadlessEngine engine(&factory, &app);
        ZQXString r(root.c_str()), h(home.c_str());
        ZQXBundleInfo::SetFolders(r, h);
        for (const unsigned short* sub : {ZQX_T("save"), ZQX_T("cache"), ZQX_T("temp")})
            ZQXOSKit::MkDir(h * sub);
        engine.InitEngine(r, r * ZQX_T("res"), h * ZQX_T("save"), h * ZQX_T("cache"), h * ZQX_T("temp"),
                          ZQXString());
        ZQXAppiPhone::SetEngineProperties(&engine, ZQXBundleInfo::DeviceId(), ZQXString(files[0].c_str()));
        engine.InitJSEngine(4194304);
        JSContext* cx = engine.GetJSCX();
        ZQXJSTimeouts timers(&engine);
        if (!cx) {
            std::fprintf(stderr, "zqx-js: the script runtime did not start\n");
            status = 1;
        } else {
            JS::RootedObject global(cx, engine.GetJSGlobalObj());
            JS::RootedValue zqxEngine(cx);
            timers.InitTimeouts(cx, global);
            if (JS_GetProperty(cx, global, "zqxEngine", &zqxEngine) && zqxEngine.isObject())
                timers.InitTimeouts(cx, &zqxEngine.toObject());
            for (const std::string& f : files)
                if (!RunFile(cx, f)) status = 1;
            // The engine's frame moves HTTP answers and loads along: without
            // it a request would never be sent.
            ZQXHttpHub* hub = engine.GetHttpHub();
            int64_t start = ZQXDate::NowTime();
            while ((timers.Pending() > 0 || (hub && hub->IsBusy())) && !app.iExitRequested &&
                   ZQXDate::NowTime() - start < maxMs) {
                ZQXThread::After(16);
                engine.Update();
                timers.Update(cx, global);
            }
            timers.Clear();
        }
        engine.FreeEngine();
        engine.FreeJSEngine();
    }
    JS_DestoryStaticData();
    if (ownHome) ZQXOSKit::DeleteFile(ZQXString(home.c_str()));
    return status;
}
