// zqx-fetch: one HTTP request through the engine's own HTTP hub.
//
//   zqx-fetch [-X METHOD] [-H 'Name: value']... [-d BODY] [--max-frames N] URL
//
// Starts an engine with its network services over a fresh temporary folder,
// queues the request on the pool lane and runs engine frames (1 ms apart)
// until it ends or N frames have passed (default 600000). Prints the status
// line, the response header lines, an empty line and the decoded body on
// standard output; the debug log goes to standard error.
//
// Exit status: 0 when the answer arrived (any status code), 1 when the
// request failed or ran out of frames, 2 for a usage error.
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZQXGenHttpHub.h"
#include "ZQXHeadlessApp.h"
#include "ZQXNetworkFactory.h"
#include "ZQXOSKit.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

namespace {

const char kUsage[] =
    "usage: zqx-fetch [-X METHOD] [-H 'Name: value']... [-d BODY] [--max-frames N] URL\n"
    "Fetches one http:// URL through the engine's HTTP client and prints the status\n"
    "line, the response headers, an empty line and the body on standard output.\n"
    "Exit status: 0 when an answer arrived (any status code), 1 when the request\n"
    "failed (the reason is printed) or no answer came within N frames, 2 for a\n"
    "usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

class Fetch : public ZQXHttpHubListener {
public:
    ZQXString sMethod = ZQXString("GET");
    std::vector<std::pair<ZQXString, ZQXString>> iHeaders;
    ZQXString sBody;
    int iEnded = 0; // 1 done, -1 failed

    int OnHttpOpen(ZQXHttpHubStub* stub) override {
        stub->SetRequestMethod(sMethod);
        for (const auto& h : iHeaders)
            if (stub->AddRequestHeader(h.first, h.second) != 0)
                std::fprintf(stderr, "zqx-fetch: header refused: %s\n", ZQXToUtf8(h.first).c_str());
        if (sBody.Len() > 0) stub->SetSendText(sBody);
        return 0;
    }
    int OnHttpDone(ZQXHttpHubStub* stub) override {
        std::string head = "HTTP " + std::to_string(stub->GetStatusCode()) + " " +
                           ZQXToUtf8(stub->GetStatusText()) + "\r\n" +
                           ZQXToUtf8(stub->GetAllResponseHeader());
        std::fwrite(head.data(), 1, head.size(), stdout);
        ZQXDataBuf body;
        stub->ReadAllData(body);
        std::fwrite(body.lpBuf, 1, static_cast<size_t>(body.iBufSize), stdout);
        iEnded = 1;
        return 0;
    }
    int OnHttpError(ZQXHttpHubStub* stub) override {
        auto* gen = dynamic_cast<ZQXGenHttpHubStub*>(stub);
        std::fprintf(stderr, "zqx-fetch: the request failed: %s\n",
                     gen ? gen->FailureReason() : "the transfer failed");
        iEnded = -1;
        return 0;
    }
    int OnHttpCancel(ZQXHttpHubStub*) override {
        iEnded = -1;
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    Fetch fetch;
    long maxFrames = 600000;
    const char* url = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((a == "-X" || a == "-H" || a == "-d" || a == "--max-frames") && i + 1 >= argc) return Usage();
        if (a == "-X") {
            fetch.sMethod = ZQXString(argv[++i]);
        } else if (a == "-H") {
            std::string h = argv[++i];
            size_t colon = h.find(':');
            if (colon == std::string::npos) return Usage();
            fetch.iHeaders.emplace_back(ZQXString(h.substr(0, colon).c_str()), ZQXString(h.substr(colon + 1).c_str()));
        } else if (a == "-d") {
            fetch.sBody = ZQXString(argv[++i]);
        } else if (a == "--max-frames") {
            maxFrames = std::strtol(argv[++i], nullptr, 10);
        } else if (!url && !a.empty() && a[0] != '-') {
            url = argv[i];
        } else {
            return Usage();
        }
    }
    if (!url) return Usage();

    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqx-fetch-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror("zqx-fetch: temporary folder");
        return 1;
    }
    ZQXString root(pattern.c_str());

    ZQXNetworkFactory factory;
    ZQXHeadlessApp app;
    int result = 1;
    {
        ZQXHeadlessEngine engine(&factory, &app);
        engine.InitEngine(root, root * ZQX_T("res"), root * ZQX_T("save"), root * ZQX_T("cache"),
                          root * ZQX_T("temp"), ZQXString());
        ZQXHttpHub* hub = engine.GetHttpHub();
        if (strncasecmp(url, "http://", 7) != 0) {
            std::fprintf(stderr, "zqx-fetch: bad URL (only http:// URLs are fetched): %s\n", url);
        } else if (hub && hub->Request(ZQXString(url), &fetch, 0, 0, 1, 0)) {
            for (long f = 0; f < maxFrames && !fetch.iEnded; ++f) {
                engine.Update();
                ZQXThread::After(1);
            }
            if (!fetch.iEnded) std::fprintf(stderr, "zqx-fetch: no answer within %ld frames\n", maxFrames);
            result = fetch.iEnded == 1 ? 0 : 1;
        }
        engine.FreeEngine();
    }
    ZQXOSKit::DeleteFile(root);
    return result;
}
