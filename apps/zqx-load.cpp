// zqx-load: files by URL through the engine's file loader.
//
//   zqx-load [--root DIR] [--home DIR] [--flags N] [--version N] [--save PATH]
//            [--batch MASK=URL] [--max-frames N] URL...
//
// Starts an engine with the network services and the file loader. res://
// and dod:// files are read from DIR/res of --root (default: the home
// folder); the save, cache and temp folders are made in --home, so the
// download cache lasts from one run to the next and hits, revalidation and
// clearing can be watched, or in a fresh temporary folder that is removed
// afterwards. Nothing is written into the --root folder unless a --save
// target or a uwp:// widget asks for it. All URLs are requested at once
// (batches form when a mask matches) and frames run (1 ms apart) until each
// has its answer. Each file's bytes go to standard output, one line per URL
// to standard error ("url: N bytes, type T" or "url: failed: reason"), the
// debug log also to standard error.
//
// Exit status: 0 when every file loaded, 1 otherwise, 2 for a usage error.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformInfo.h"
#include "ZQXGenFileLoader.h"
#include "ZQXHeadlessApp.h"
#include "ZQXLoaderFactory.h"
#include "ZQXOSKit.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

namespace {

const char kUsage[] =
    "usage: zqx-load [--root DIR] [--home DIR] [--flags N] [--version N] [--save PATH]\n"
    "                [--batch MASK=URL] [--max-frames N] URL...\n"
    "Loads each URL (file://, res://, dod://, http://, uwp://) through the engine's\n"
    "file loader and writes its bytes to standard output.\n"
    "  --root DIR        read res:// and dod:// files from DIR/res (never written to)\n"
    "  --home DIR        keep save/, cache/ and temp/ in DIR, so the download cache\n"
    "                    lasts from run to run (default: a temporary folder)\n"
    "  --flags N         request flags: 1 no cache, 2 no store, 4 any age\n"
    "  --version N       the least cache version a stored copy must have\n"
    "  --save PATH       also save each file at PATH (res:// maps into DIR/res)\n"
    "  --batch MASK=URL  URLs starting with MASK go to URL as one batch request\n"
    "  --max-frames N    give up after N frames (1 ms apart; default 600000)\n"
    "One line per URL on standard error: \"url: N bytes, type T\" or \"url: failed:\n"
    "reason\". Exit status: 0 when every file loaded, 1 otherwise, 2 for a usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

class Printer : public ZQXFileListener {
public:
    int iAnswered = 0;
    int iFailed = 0;

    int OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) override {
        auto* item = static_cast<ZQXGenFileStubItem*>(stub);
        long total = 0;
        char buf[65536];
        for (int n; (n = stream->Read(buf, 1, sizeof buf)) > 0; total += n)
            std::fwrite(buf, 1, static_cast<size_t>(n), stdout);
        std::fprintf(stderr, "%s: %ld bytes, type %s\n", ZQXToUtf8(item->sURL).c_str(), total,
                     ZQXToUtf8(item->sType).c_str());
        ++iAnswered;
        return 0;
    }
    int OnFileError(ZQXFileLoaderStub* stub) override {
        auto* item = static_cast<ZQXGenFileStubItem*>(stub);
        std::fprintf(stderr, "%s: failed: %s\n", ZQXToUtf8(item->sURL).c_str(),
                     item->sFailure.Len() ? ZQXToUtf8(item->sFailure).c_str() : "no reason given");
        ++iAnswered;
        ++iFailed;
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::string rootDir, homeDir, save, mask, batchURL;
    unsigned long flags = 0;
    int version = 0;
    long maxFrames = 600000;
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        bool valued = a == "--root" || a == "--home" || a == "--flags" || a == "--version" || a == "--save" ||
                      a == "--batch" || a == "--max-frames";
        if (valued && i + 1 >= argc) return Usage();
        if (a == "--root") {
            rootDir = argv[++i];
        } else if (a == "--home") {
            homeDir = argv[++i];
        } else if (a == "--flags") {
            flags = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--version") {
            version = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--save") {
            save = argv[++i];
        } else if (a == "--batch") {
            std::string m = argv[++i];
            size_t eq = m.find('=');
            if (eq == std::string::npos) return Usage();
            mask = m.substr(0, eq);
            batchURL = m.substr(eq + 1);
        } else if (a == "--max-frames") {
            maxFrames = std::strtol(argv[++i], nullptr, 10);
        } else if (!a.empty() && a[0] != '-') {
            urls.push_back(a);
        } else {
            return Usage();
        }
    }
    if (urls.empty()) return Usage();

    const bool temporary = homeDir.empty();
    if (temporary) {
        const char* tmp = getenv("TMPDIR");
        homeDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqx-load-XXXXXX";
        if (!mkdtemp(&homeDir[0])) {
            std::perror("zqx-load: temporary folder");
            return 1;
        }
    }
    ZQXString home(homeDir.c_str());
    ZQXString root(rootDir.empty() ? homeDir.c_str() : rootDir.c_str());
    // The engine makes its widget folder inside res/ at start; a folder it
    // made only for that is taken away again at the end.
    const ZQXString widgets = root * ZQX_T("res") * ZQX_T("uwp");
    const bool hadWidgets = PlatformInfo::IsFolder(ZQXToUtf8(widgets));

    ZQXLoaderFactory factory;
    ZQXHeadlessApp app;
    Printer printer;
    {
        ZQXHeadlessEngine engine(&factory, &app);
        engine.InitEngine(root, root * ZQX_T("res"), home * ZQX_T("save"), home * ZQX_T("cache"),
                          home * ZQX_T("temp"), ZQXString());
        ZQXFileLoader* loader = engine.GetFileLoader();
        if (!mask.empty()) loader->AppendBatchMask(ZQXString(mask.c_str()), ZQXString(batchURL.c_str()));
        for (const std::string& url : urls) {
            if (save.empty())
                loader->LoadFile(ZQXString(url.c_str()), flags, version, 0, &printer);
            else
                loader->SaveFile(ZQXString(url.c_str()), ZQXString(save.c_str()), flags, 0, &printer);
        }
        const int wanted = static_cast<int>(urls.size());
        for (long f = 0; f < maxFrames && printer.iAnswered < wanted; ++f) {
            engine.Update();
            ZQXThread::After(1);
        }
        if (printer.iAnswered < wanted)
            std::fprintf(stderr, "zqx-load: no answer within %ld frames\n", maxFrames);
        printer.iFailed += wanted - printer.iAnswered;
        engine.FreeEngine();
    }
    if (!hadWidgets) rmdir(ZQXToUtf8(widgets).c_str()); // only while still empty
    if (temporary) ZQXOSKit::DeleteFile(home);
    return printer.iFailed == 0 ? 0 : 1;
}
