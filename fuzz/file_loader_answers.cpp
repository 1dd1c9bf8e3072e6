// The file loader's readers of outside bytes: a batch answer split into the
// parts of ten requests, and the same bytes as a cache file found by a
// request. Neither may read past its bytes, and every request must get
// exactly one answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/FuzzFlags.h"
#include "support/FuzzFolder.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXOSKit.h"
#include "ZQXUtf8Path.h"

namespace {

// A hub stub whose answer is the fuzz input.
class InputStub : public ZQXHttpAnswerStub {
public:
    const uint8_t* lpData = nullptr;
    size_t iSize = 0;
    void Releasei() override { delete this; }
    int GetStatusCode() override { return 200; }
    int GetLastModified(ZQXDate& date) override { return date.Now(), 0; }
    int GetResponseHeader(const ZQXString&, ZQXString& value) override { return value.Empty(), -3; }
    int GetContentLength() override { return static_cast<int>(iSize); }
    int ReadAllData(ZQXDataBuf& buf) override { return buf.PackData(lpData, static_cast<int>(iSize)), 0; }
    int Cancel() override { return -1; }
};

class InputHub : public ZQXHttpHub {
public:
    InputStub* lpLast = nullptr;
    int Cancel() override { return 0; }
    int Update() override { return 0; }
    int IsBusy() override { return 0; }
    ZQXHttpHubStub* Request(const ZQXString&, ZQXHttpHubListener*, int, unsigned long, int,
                            unsigned long) override {
        if (lpLast) lpLast->Release();
        return lpLast = new InputStub();
    }
    ~InputHub() override {
        if (lpLast) lpLast->Release();
    }
};

class Counter : public ZQXFileListener {
public:
    int iAnswers = 0;
    int OnFileLoad(ZQXFileLoaderStub*, ZQXStream* s) override {
        char buf[256];
        while (s->Read(buf, 1, sizeof buf) > 0) {
        }
        return ++iAnswers, 0;
    }
    int OnFileError(ZQXFileLoaderStub*) override { return ++iAnswers, 0; }
};

// The loader's folders for the whole run: every input writes a cache file.
ZQXString Root() {
    static const std::string folder = FuzzFolder("loader");
    return ZQXString(folder.c_str());
}

// One loader for the run: making one builds its 32 cache folders, which
// took most of an input's time. Each input ends by abandoning whatever it
// left running, so the next starts from an idle loader.
struct Loader {
    InputHub hub;
    ZQXGenFileLoader loader{&hub, Root() * ZQX_T("cache"), Root() * ZQX_T("res"), ZQXString(),
                            Root() * ZQX_T("res/uwp")};
    ZQXString sURLs[10];   // the batch's requests
    ZQXString sCached;     // the cache file of the cached request's URL
    std::string sCached8;
    Loader() {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr); // a log line per request
        loader.AppendBatchMask(ZQX_T("http://f/"), ZQX_T("http://batch/"));
        for (int i = 0; i < 10; ++i)
            sURLs[i].Format(ZQX_T("http://f/%d"), i);
        loader.URL2Path(ZQX_T("http://f/cached"), sCached);
        sCached8 = ZQXUtf8Path(sCached);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Loader* shared = new Loader;
    InputHub& hub = shared->hub;
    ZQXGenFileLoader& loader = shared->loader;
    Counter counter;

    // A batch answer.
    for (const ZQXString& url : shared->sURLs)
        loader.LoadFile(url, 1, 0, 0, &counter); // no cache: the answer alone decides
    loader.Update();
    InputStub* stub = hub.lpLast;
    stub->lpData = data;
    stub->iSize = size;
    if (loader.iRunningBatches.Num() != 1) std::abort();
    auto* batch = static_cast<ZQXGenBatchStub*>(loader.iRunningBatches[0]);
    batch->OnHttpOpen(stub);
    batch->OnHttpDone(stub);
    if (counter.iAnswers != 10) std::abort();

    // The same bytes as a cache file.
    FuzzWrite(shared->sCached8, data, size);
    loader.LoadFile(ZQX_T("http://f/cached"), 4, 0, 0, &counter);
    loader.Update(); // served, or deleted and sent to the hub
    ZQXOSKit::DeleteFile(shared->sCached);
    loader.Cancel(); // the hub never answers: nothing may wait for it
    return 0;
}
