// The bundle's descriptions as an application start reads them: the input,
// cut at NUL bytes, is "config.xml", "configex.xml" and "Info.xml". Each
// input starts the application anew on a first start (its version mark
// unseen): the mark names the marker file, the properties fill the engine,
// the first cookies fill their jars and Info.xml gives the bundle's
// identifier and version; then every limit is read as the services read
// theirs. Besides not crashing: a limit read is a positive finite number,
// and no file is written outside the home folder.
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/FuzzFolder.h"
#include "ZQXAppiPhone.h"
#include "ZQXBundleInfo.h"
#include "ZQXDebug.h"
#include "ZQXDomain.h"
#include "ZQXEngineiPhone.h"
#include "ZQXLimits.h"
#include "ZQXServiceFactory.h"

namespace {

// Cookie jars besides the system service and the plug-in catalogue: no
// network, pages or scripts, so a start costs little.
class JarFactory : public ZQXServiceFactory {
public:
    ZQXDomain* CreateDomain() override { return ZQXDomain::Create(); }
};

const char* const kFiles[] = {"config.xml", "configex.xml", "Info.xml"};

struct Limit {
    const char* name;
    double fallback;
};

const Limit kLimits[] = {
    {ZQXLimits::kScriptTimeProperty, ZQXLimits::kScriptTimeSeconds},
    {ZQXLimits::kScriptMemoryProperty, ZQXLimits::kScriptMemoryMiB},
    {ZQXLimits::kHttpIdleProperty, ZQXLimits::kHttpIdleSeconds},
    {ZQXLimits::kHttpDeadlineProperty, ZQXLimits::kHttpDeadlineSeconds},
    {ZQXLimits::kHttpMinRateProperty, ZQXLimits::kHttpMinRateBytes},
    {ZQXLimits::kHttpRateWindowProperty, ZQXLimits::kHttpRateWindowSeconds},
    {ZQXLimits::kHttpSlowProperty, ZQXLimits::kHttpSlowSeconds},
    {ZQXLimits::kHttpBodyProperty, ZQXLimits::kHttpBodyMiB},
    {ZQXLimits::kUnpackProperty, ZQXLimits::kUnpackMiB},
};

struct Run {
    JarFactory factory;
    std::string root = FuzzFolder("bundle");
    std::string bundle = root + "/bundle", home = root + "/home";
    ZQXAppiPhone app;
    Run() {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr);
        for (const std::string& folder : {bundle, home, home + "/Documents"})
            mkdir(folder.c_str(), 0700);
        ZQXAppiPhone::SetServiceFactory(&factory);
        ZQXBundleInfo::SetFolders(ZQXString(bundle.c_str()), ZQXString(home.c_str()));
    }
    // Version markers go: the next input is a first start again.
    void ForgetMarkers() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(home + "/Documents", ignored))
            if (entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
    // Everything the start wrote lies in the home folder.
    bool BundleHoldsOnlyInputs() {
        std::error_code ignored;
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(bundle, ignored)) {
            (void)entry;
            ++entries;
        }
        std::filesystem::directory_iterator top(root, ignored), end;
        int beside = 0;
        for (; top != end; top.increment(ignored))
            ++beside;
        return entries <= 3 && beside == 2;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    if (size > 1 << 16) return 0;
    size_t start = 0;
    for (const char* name : kFiles) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        const std::string path = run.bundle + "/" + name;
        if (start <= size)
            FuzzWrite(path, data + start, end - start);
        else
            unlink(path.c_str());
        start = end + 1;
    }

    run.ForgetMarkers();
    run.app.RunZML(ZQXString(ZQXAppiPhone::kEntryURL), 320, 480);
    ZQXEngineiPhone* engine = run.app.Engine();
    if (!engine) __builtin_trap();
    for (const Limit& limit : kLimits) {
        const double n = ZQXLimits::Number(engine, limit.name, limit.fallback);
        if (!(n > 0) || !std::isfinite(n)) __builtin_trap();
        if (ZQXLimits::Bytes(engine, limit.name, limit.fallback) < 0) __builtin_trap();
    }
    engine->ClearDomains();
    if (!run.BundleHoldsOnlyInputs()) __builtin_trap();
    return 0;
}
