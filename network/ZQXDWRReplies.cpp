#include <js/GlobalObject.h>

#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenDWREngine.h"
#include "ZQXRef.h"
#include "ZQXZip.h"

namespace {

const unsigned short* const kMarker = ZQX_T("//#DWR");
const unsigned short* const kNoRemoting = ZQX_T("throw 'allowScriptTagRemoting is false.';");

} // namespace

// Lengths come from the network: bounded by the bytes that remain and by
// the cap before anything is allocated.
int ZQXGenDWREngine::ProxyText(ZQXDataBuf& data, ZQXString& text) {
    const int length = data.ReadInt();
    const int packed = data.ReadInt();
    const int remaining = data.iBufSize > 12 ? data.iBufSize - 12 : 0;
    const unsigned char* bytes = data.lpBuf + 12;
    if (length < 0 || length > ZQXDATACHANNEL_MAX_PACKET || packed < 0 || packed > remaining ||
        (packed > 0 &&
         static_cast<int64_t>(length) > static_cast<int64_t>(packed) * ZQXDATACHANNEL_MAX_INFLATE_RATIO))
        return -1;
    if (packed == 0) {
        if (length > remaining) return -1;
        text.FromText8(reinterpret_cast<const char*>(bytes), length);
        return 0;
    }
    unsigned char* plain = static_cast<unsigned char*>(ZQXMem::Alloc(length > 0 ? length : 1));
    if (!plain) return -1;
    unsigned long produced = static_cast<unsigned long>(length);
    int rc = ZQXZip::UnzipData(plain, &produced, bytes, static_cast<unsigned long>(packed));
    if (rc == 0) text.FromText8(reinterpret_cast<const char*>(plain), static_cast<int>(produced));
    ZQXMem::Free(plain);
    return rc == 0 ? 0 : -1;
}

int ZQXGenDWREngine::Batch::OnHttpDone(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    ZQXRef<Batch> hold = zqxProtect(this); // a reply cleans the batch up: it stays until this call returns
    if (sProxy.Len() == 0) {
        lpDWR->OnHttpResponse(this, stub);
    } else if (stub->GetStatusCode() != 200) {
        lpDWR->HandleError(this, lpDWR->AppString(9), lpDWR->AppString(9));
    } else {
        ZQXDataBuf data;
        stub->ReadAllData(data);
        data.Rewind();
        const int status = data.ReadInt();
        ZQXString text;
        if (status == 200 && ProxyText(data, text) != 0) {
            ZQX_DPF(4, "DWR: malformed proxy answer for batch %d", iBatchId);
            lpDWR->HandleError(this, lpDWR->AppString(9), lpDWR->AppString(9));
        } else {
            lpDWR->OnHttpResponse(this, status, text);
        }
    }
    return 0;
}

void ZQXGenDWREngine::OnHttpResponse(Batch* batch, ZQXHttpHubStub* stub) {
    const int status = stub->GetStatusCode();
    ZQXString text;
    if (status == 200) stub->ReadAllAsText(text);
    CheckAndRun(batch, status, text, kLogText | kMinusOneIsNetwork);
}

void ZQXGenDWREngine::OnHttpResponse(Batch* batch, int status, const ZQXString& text) {
    ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(text));
    CheckAndRun(batch, status, text, kMinusOneIsNetwork);
}

// Replies run only for a batch still open; every failure goes through
// HandleError, so exception handlers run and the batch is cleaned up.
void ZQXGenDWREngine::CheckAndRun(Batch* batch, int status, ZQXString text, int flags) {
    ZQXString detail;
    if (batch->iCompleted) {
        detail = AppString(13);
    } else if (status == -1 && (flags & kMinusOneIsNetwork)) {
        detail = AppString(9);
    } else if (status != 200) {
        detail.Format(*AppString(14), status);
    } else if (text.Len() == 0) {
        detail = AppString(15);
    } else if (text.IndexOf(kMarker) < 0) {
        detail = AppString(16);
    } else {
        if (flags & kLogText) ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(text));
        text = text.Replace(ZQXString(kNoRemoting), ZQXString());
        if (text.Len() > 0) Eval(text);
        CleanUp(batch);
        return;
    }
    HandleError(batch, AppString(9), detail);
}

int ZQXGenDWREngine::ReceiveData(ZQXDataBuf& packet) {
    if (packet.ReadInt() != 0) return 0; // not a reply: the next observer's
    Batch* batch = FindBatch(packet.ReadInt());
    if (!batch) {
        HandleError(nullptr, AppString(9), AppString(12));
        return 1;
    }
    ZQXRef<Batch> batchHold = zqxProtect(batch); // its reply handlers may cancel or clean the batch up
    if (batch->iCompleted) {
        HandleError(batch, AppString(9), AppString(13));
    } else {
        const int status = packet.ReadInt();
        ZQXString text;
        if (status == 200) packet.ReadStr(text); // a count past the packet's end reads as ""
        CheckAndRun(batch, status, text, kLogText);
    }
    return 1;
}

// The reply runs with a scope object of its own in front of the global
// one: names it declares land there, not on the global object, while every
// global name (dwr ...) is found through the scope's prototype.
static const JSClass kScopeClass = ZQXJS_CLASS("DWRGlobal");
ZQXJS_BOUND_SINGLETON(DWRGlobal, kScopeClass);

void ZQXGenDWREngine::Eval(const ZQXString& text) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    JS::RootedObject global(cx, cx ? JS::CurrentGlobalOrNull(cx) : nullptr);
    if (!global) return;
    JS::RootedObject scope(cx, JS_NewObjectWithGivenProto(cx, &kScopeClass, global));
    if (!scope) {
        zqxJSReportPending(cx);
        return;
    }
    JS::RootedValue result(cx);
    zqxJSEvaluate(cx, scope, text, "DWRCode", 1, &result); // errors are reported there
}
