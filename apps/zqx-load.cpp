// zqx-load: files by URL through the engine's file loader.
//
//   zqx-load [--root DIR] [--flags N] [--version N] [--save PATH]
//            [--batch MASK=URL] [--max-frames N] URL...
//
// Starts an engine with the network services and the file loader over DIR
// (its folders res, save, cache, temp), or over a fresh temporary folder that
// is removed afterwards. With --root the download cache lasts from one run
// to the next, so hits, revalidation and clearing can be watched. All URLs
// are requested at once (batches form when a mask matches) and frames run
// (1 ms apart) until each has its answer. Each file's bytes go to standard
// output, one line per URL to standard error ("url: N bytes, type T" or
// "url: error"), the debug log also to standard error.
//
// Exit status: 0 when every file loaded, 1 otherwise, 2 for a usage error.
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZQXGenFileLoader.h"
#include "ZQXHeadlessApp.h"
#include "ZQXLoaderFactory.h"
#include "ZQXOSKit.h"
#include "ZQXThread.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zqx-load [--root DIR] [--flags N] [--version N] [--save PATH] "
                         "[--batch MASK=URL] [--max-frames N] URL...\n");
    return 2;
}

std::string Utf8(const ZQXString& s) {
    std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
    int n = s.ToText8(buf.data(), 0);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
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
        std::fprintf(stderr, "%s: %ld bytes, type %s\n", Utf8(item->sURL).c_str(), total,
                     Utf8(item->sType).c_str());
        ++iAnswered;
        return 0;
    }
    int OnFileError(ZQXFileLoaderStub* stub) override {
        std::fprintf(stderr, "%s: error\n", Utf8(static_cast<ZQXGenFileStubItem*>(stub)->sURL).c_str());
        ++iAnswered;
        ++iFailed;
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::string rootDir, save, mask, batchURL;
    unsigned long flags = 0;
    int version = 0;
    long maxFrames = 600000;
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool valued = a == "--root" || a == "--flags" || a == "--version" || a == "--save" ||
                      a == "--batch" || a == "--max-frames";
        if (valued && i + 1 >= argc) return Usage();
        if (a == "--root") {
            rootDir = argv[++i];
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

    const bool temporary = rootDir.empty();
    if (temporary) {
        const char* tmp = getenv("TMPDIR");
        rootDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqx-load-XXXXXX";
        if (!mkdtemp(&rootDir[0])) {
            std::perror("zqx-load: temporary folder");
            return 1;
        }
    }
    ZQXString root(rootDir.c_str());

    ZQXLoaderFactory factory;
    ZQXHeadlessApp app;
    Printer printer;
    {
        ZQXHeadlessEngine engine(&factory, &app);
        engine.InitEngine(root, root * ZQX_T("res"), root * ZQX_T("save"), root * ZQX_T("cache"),
                          root * ZQX_T("temp"), ZQXString());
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
    if (temporary) ZQXOSKit::DeleteFile(root);
    return printer.iFailed == 0 ? 0 : 1;
}
