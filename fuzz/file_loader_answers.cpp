// The file loader's readers of outside bytes: a batch answer split into the
// parts of ten requests, and the same bytes as a cache file found by a
// request. Neither may read past its bytes, and every request must get
// exactly one answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/FuzzFolder.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXOSKit.h"

namespace {

// A hub stub whose answer is the fuzz input.
class InputStub : public ZQXHttpHubStub {
public:
    const uint8_t* lpData = nullptr;
    size_t iSize = 0;
    void Free() override {}
    void Releasei() override { delete this; }
    unsigned long GetFlag() override { return 0; }
    int GetPort() override { return 0; }
    ZQXString GetHost() override { return ZQXString(); }
    int SetProxy(const ZQXString&, int) override { return 0; }
    int SetRequestMethod(const ZQXString&) override { return 0; }
    int AddRequestHeader(const ZQXString&, const ZQXString&) override { return 0; }
    int SetSendText(const ZQXString&) override { return 0; }
    int SetSendDataBuf(ZQXDataBuf&) override { return 0; }
    int SetSendStream(ZQXStream*) override { return 0; }
    int GetStatusCode() override { return 200; }
    ZQXString GetStatusText() override { return ZQXString(); }
    int GetLastModified(ZQXDate& date) override { return date.Now(), 0; }
    ZQXString GetAllResponseHeader() override { return ZQXString(); }
    int GetResponseHeader(const ZQXString&, ZQXString& value) override { return value.Empty(), -3; }
    int GetContentLength() override { return static_cast<int>(iSize); }
    int ReadAllData(ZQXDataBuf& buf) override { return buf.PackData(lpData, static_cast<int>(iSize)), 0; }
    int ReadData(ZQXDataBuf&) override { return 0; }
    int ReadAllAsText(ZQXString&) override { return 0; }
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
    Loader() {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr); // a log line per request
        loader.AppendBatchMask(ZQX_T("http://f/"), ZQX_T("http://batch/"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Loader* shared = new Loader;
    InputHub& hub = shared->hub;
    ZQXGenFileLoader& loader = shared->loader;
    Counter counter;

    // A batch answer.
    for (int i = 0; i < 10; ++i) {
        ZQXString url;
        url.Format(ZQX_T("http://f/%d"), i);
        loader.LoadFile(url, 1, 0, 0, &counter); // no cache: the answer alone decides
    }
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
    ZQXString path;
    loader.URL2Path(ZQX_T("http://f/cached"), path);
    ZQXStream* file = ZQXStream::Create(path, 1);
    file->Write(data, 1, static_cast<int>(size));
    file->Close();
    loader.LoadFile(ZQX_T("http://f/cached"), 4, 0, 0, &counter);
    loader.Update(); // served, or deleted and sent to the hub
    ZQXOSKit::DeleteFile(path);
    loader.Cancel(); // the hub never answers: nothing may wait for it
    return 0;
}
