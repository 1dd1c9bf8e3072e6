#include <js/GlobalObject.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "ZQXAnswerText.h"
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
    if (status == 200) {
        ZQXDataBuf body;
        ZQXPeerHold hold;
        stub->TakeBody(body, hold);
        if (CompileApart(batch, body, hold)) return;
        text.FromText8(reinterpret_cast<const char*>(body.lpBuf), body.iBufSize);
    }
    CheckAndRun(batch, status, text, kLogText | kMinusOneIsNetwork);
}

// A long ASCII reply (as a remote-call server writes them) is compiled as
// it came, its bytes never decoded on the engine thread; the line that
// would stop the reply is blanked in place. False: the usual way.
bool ZQXGenDWREngine::CompileApart(Batch* batch, const ZQXDataBuf& body, ZQXPeerHold& hold) {
    const char* bytes = reinterpret_cast<const char*>(body.lpBuf);
    const size_t n = static_cast<size_t>(body.iBufSize);
    static const std::string marker = "//#DWR", noRemoting = "throw 'allowScriptTagRemoting is false.';";
    if (batch->iCompleted || n < size_t(ZQXJSOffThreadScript::kShortestUnits) ||
        !ZQXAnswerText::Ascii(bytes, static_cast<int>(n)) || std::string_view(bytes, n).find(marker) == std::string::npos)
        return false;
    std::string script(bytes, n);
    for (size_t at = script.find(noRemoting); at != std::string::npos; at = script.find(noRemoting, at))
        script.replace(at, noRemoting.size(), noRemoting.size(), ' ');
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    Reply reply;
    reply.batch = zqxProtect(batch);
    if (!reply.batch) return false;
    reply.script = ZQXJSOffThreadScript::Start(cx, true, std::move(script), "DWRCode", 1);
    if (!reply.script) return false;
    ZQXString head; // the log keeps no more
    head.FromText8(bytes, static_cast<int>(std::min<size_t>(n, kDWRLoggedUnits)));
    ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(head));
    reply.hold.Merge(hold); // the script's copy stands for the body
    iReplies.push_back(std::move(reply));
    return true;
}

void ZQXGenDWREngine::OnHttpResponse(Batch* batch, int status, const ZQXString& text) {
    ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(text));
    CheckAndRun(batch, status, text, kMinusOneIsNetwork);
}

// Replies run only for a batch still open, in the order they came; every
// failure goes through HandleError, so exception handlers run and the
// batch is cleaned up. A long reply compiles on the script library's
// helper threads and runs at a later frame (RunWaitingReplies): the frame
// loop spends no frame parsing it. Replies after it wait their turn.
void ZQXGenDWREngine::CheckAndRun(Batch* batch, int status, ZQXString text, int flags) {
    Reply reply;
    reply.batch = zqxProtect(batch);
    if (!reply.batch) return;
    CheckReply(status, text, flags, reply);
    if (reply.detail.Len() == 0 && !batch->iCompleted && (flags & kLogText))
        ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(text));
    text = ZQXString(); // a long text is held once, by the reply
    // A reply may wait frames: its text counts among what peers hold.
    if (!reply.hold.Set(int64_t(reply.text.Len()) * 2)) {
        ZQX_DPF(4, "DWR: the reply for batch %d is refused: %s", batch->iBatchId, ZQXPeerBudget::Refusal().c_str());
        reply.text = ZQXString();
        reply.detail = AppString(9);
    }
    if (reply.detail.Len() == 0 && !batch->iCompleted) {
        JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
        reply.script = ZQXJSOffThreadScript::Start(cx, true, reply.text, "DWRCode", 1);
        if (reply.script) reply.text = ZQXString(); // the script keeps its own
    }
    if (iReplies.empty() && !reply.script) {
        RunReply(reply);
        return;
    }
    iReplies.push_back(std::move(reply));
}

// Whether its batch is still open is asked at its turn (RunReply).
void ZQXGenDWREngine::CheckReply(int status, const ZQXString& text, int flags, Reply& reply) {
    if (status == -1 && (flags & kMinusOneIsNetwork)) {
        reply.detail = AppString(9);
    } else if (status != 200) {
        reply.detail.Format(*AppString(14), status);
    } else if (text.Len() == 0) {
        reply.detail = AppString(15);
    } else if (text.IndexOf(kMarker) < 0) {
        reply.detail = AppString(16);
    } else {
        reply.text = text.Replace(ZQXString(kNoRemoting), ZQXString());
    }
}

void ZQXGenDWREngine::RunReply(Reply& reply) {
    Batch* batch = reply.batch.Get();
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    const ZQXString detail = batch->iCompleted ? AppString(13) : reply.detail;
    if (detail.Len() > 0) {
        if (reply.script && cx) reply.script->Cancel(cx);
        HandleError(batch, AppString(9), detail);
        return;
    }
    if (reply.script || reply.text.Len() > 0) Eval(reply.text, reply.script.get());
    CleanUp(batch);
}

void ZQXGenDWREngine::RunWaitingReplies() {
    while (!iReplies.empty() && (!iReplies.front().script || iReplies.front().script->Done())) {
        // Taken out first: its handlers may make calls whose replies queue.
        Reply reply = std::move(iReplies.front());
        iReplies.pop_front();
        RunReply(reply);
    }
}

void ZQXGenDWREngine::DropWaitingReplies() {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    std::deque<Reply> dropped;
    dropped.swap(iReplies);
    for (Reply& reply : dropped)
        if (reply.script && cx) reply.script->Cancel(cx);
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

void ZQXGenDWREngine::Eval(const ZQXString& text, ZQXJSOffThreadScript* script) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    JS::RootedObject global(cx, cx ? JS::CurrentGlobalOrNull(cx) : nullptr);
    if (!global) {
        if (script && cx) script->Cancel(cx);
        return;
    }
    JS::RootedObject scope(cx, JS_NewObjectWithGivenProto(cx, &kScopeClass, global));
    if (!scope) {
        zqxJSReportPending(cx);
        if (script) script->Cancel(cx);
        return;
    }
    JS::RootedValue result(cx);
    // Errors are reported there.
    if (script)
        script->Run(cx, scope, &result);
    else
        zqxJSEvaluate(cx, scope, text, "DWRCode", 1, &result);
}
