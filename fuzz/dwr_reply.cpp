// Fuzzes the remote-call client's replies as servers send them: the text
// of a direct answer, a proxy's binary answer (status, lengths, text that
// may be packed) and a data-channel reply packet, each to an open batch of
// two calls. The reply script runs for real (its calls back into the client
// with any arguments included); nothing may crash, and every batch is
// closed once its reply was handled. The first byte picks the form.
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/FuzzEngine.h"
#include "ZQXDWRServiceFactory.h"
#include "ZQXGenDWREngine.h"
#include "ZQXStream.h"

namespace {

// The network library's services without a network: a fuzzer must not
// reach other machines, and nothing here needs to.
class OfflineFactory : public ZQXDWRServiceFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine*, int) override { return nullptr; }
};

struct Client {
    OfflineFactory factory;
    FuzzEngine base{"dwr"};
    ZQXHeadlessEngine* engine = nullptr;
    JSContext* cx = nullptr;
    ZQXGenDWREngine* dwr = nullptr;

    Client() {
        base.Start(&factory);
        engine = base.engine;
        if (engine->InitJSEngine(4194304) != 0) abort();
        cx = engine->GetJSCX();
        dwr = static_cast<ZQXGenDWREngine*>(engine->GetDWREngine());
        if (!cx || !dwr) abort();
        Run("var got = [], errs = [];"
            "function opts() { return {callback: function (d) { got.push(d); },"
            "  exceptionHandler: function (t, d) { errs.push([t, d]); }}; }");
    }

    void Run(const char* text) {
        JS::CompileOptions options(cx);
        options.setFileAndLine("fuzz.js", 1);
        JS::SourceText<mozilla::Utf8Unit> source;
        JS::RootedValue v(cx);
        if (!source.init(cx, text, strlen(text), JS::SourceOwnership::Borrowed) ||
            !JS::Evaluate(cx, options, source, &v))
            zqxJSReportPending(cx);
    }

    // A batch of two calls with handlers, as batch 0 (replies name it so).
    ZQXGenDWREngine::Batch* Open() {
        dwr->iNextBatchId = 0;
        ZQXGenDWREngine::Batch* batch = dwr->BeginBatch();
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        JS::RootedValue options(cx);
        for (int i = 0; i < 2; ++i) {
            if (!JS_CallFunctionName(cx, global, "opts", JS::HandleValueArray::empty(), &options))
                zqxJSReportPending(cx);
            batch->NewCall(cx, options);
        }
        return batch;
    }

    int OpenBatches() { return dwr->lpBatchTable->iItemNum; }

    // What a reply script may have queued (calls of its own) goes unsent.
    void Drop() {
        ZQXVector open;
        if (ZQXHashEnum* e = dwr->lpBatchTable->StartEnum()) {
            for (; e->Key(); e->Next())
                open.AddItem(e->Object());
            e->Close();
        }
        for (int i = 0; i < open.Num(); ++i)
            dwr->CleanUp(static_cast<ZQXGenDWREngine::Batch*>(open[i]));
        dwr->iFrameTable.Clear();
        dwr->iFrameBatches.RemoveAllItems(0);
        Run("got = []; errs = [];");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client* client = new Client; // one engine for the process
    if (size < 1) return 0;
    const int form = data[0] % 3;
    ++data;
    --size;
    ZQXGenDWREngine::Batch* batch = client->Open();
    ++batch->iRefCount;
    ZQXDataBuf bytes;
    if (form == 0) {
        // A direct answer's text, as the HTTP client decoded it.
        ZQXString text;
        text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
        client->dwr->OnHttpResponse(batch, 200, text);
    } else if (form == 1) {
        // A proxy's answer, unpacked as the HTTP worker does, then read as
        // the batch reads its body.
        bytes.PackData(data, static_cast<int>(size));
        ZQXPeerHold hold;
        hold.Set(bytes.iBufMax);
        ZQXGenDWREngine::UnpackProxyAnswer(bytes, hold);
        client->dwr->OnProxyAnswer(batch, bytes, hold);
    } else {
        // A data-channel reply to the batch: [0][batch id][status][text].
        bytes.PackInt(0);
        bytes.PackInt(batch->iBatchId);
        bytes.PackData(data, static_cast<int>(size));
        bytes.Rewind();
        if (client->dwr->ReceiveData(bytes) != 1) __builtin_trap(); // a reply is always taken
    }
    // Whatever the reply held, its batch is done.
    if (!batch->iCompleted) __builtin_trap();
    batch->Release();
    client->Drop();
    if (client->OpenBatches() != 0) __builtin_trap();
    JS_MaybeGC(client->cx);
    return 0;
}
