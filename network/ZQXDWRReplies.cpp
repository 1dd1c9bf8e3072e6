#include <js/GlobalObject.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "ZQXAnswerText.h"
#include "ZQXBufferBlock.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenDWREngine.h"
#include "ZQXRef.h"
#include "ZQXTextKit.h"
#include "ZQXZip.h"

namespace {

// A proxy's answer: int32 status, int32 length, int32 packed size, then the
// text. Lengths come from the network: bounded by the bytes that remain
// and by the cap before anything is sized by them.
struct ProxyHead {
    int length = 0;
    int packed = 0;
    const unsigned char* bytes = nullptr;
};

// The int32 at offset at (little-endian), or 0 past the end, as ReadInt.
int IntAt(const ZQXDataBuf& data, int at) {
    if (data.iBufSize < at + 4) return 0;
    const unsigned char* p = data.lpBuf + at;
    return static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool ReadProxyHead(const ZQXDataBuf& data, ProxyHead& head) {
    head.length = IntAt(data, 4);
    head.packed = IntAt(data, 8);
    const int remaining = data.iBufSize > 12 ? data.iBufSize - 12 : 0;
    head.bytes = data.lpBuf ? data.lpBuf + 12 : nullptr; // read only when the checks below pass
    if (head.length < 0 || head.length > ZQXDATACHANNEL_MAX_PACKET || head.packed < 0 || head.packed > remaining)
        return false;
    if (head.packed == 0) return head.length <= remaining;
    return static_cast<int64_t>(head.length) <= static_cast<int64_t>(head.packed) * ZQXDATACHANNEL_MAX_INFLATE_RATIO;
}

void PutInt(unsigned char* p, int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Whether n units at p hold the ASCII text what, and every place it does
// blanked with spaces.
template <class Unit> bool Holds(const Unit* p, size_t n, std::string_view what) {
    const std::basic_string<Unit> pattern(what.begin(), what.end());
    return std::basic_string_view<Unit>(p, n).find(pattern) != std::basic_string_view<Unit>::npos;
}

template <class Unit> void Blank(Unit* p, size_t n, std::string_view what) {
    const std::basic_string<Unit> pattern(what.begin(), what.end());
    const std::basic_string_view<Unit> text(p, n);
    for (size_t at = text.find(pattern); at != text.npos; at = text.find(pattern, at + pattern.size()))
        std::fill(p + at, p + at + pattern.size(), Unit(' '));
}

const std::string_view kMarker8 = "//#DWR";
const std::string_view kNoRemoting8 = "throw 'allowScriptTagRemoting is false.';";

} // namespace

int ZQXGenDWREngine::ProxyText(ZQXDataBuf& data, ZQXString& text) {
    ProxyHead head;
    if (!ReadProxyHead(data, head)) return -1;
    if (head.packed == 0) {
        text.FromText8(reinterpret_cast<const char*>(head.bytes), head.length);
        return 0;
    }
    unsigned char* plain = static_cast<unsigned char*>(ZQXMem::Alloc(head.length > 0 ? head.length : 1));
    if (!plain) return -1;
    unsigned long produced = static_cast<unsigned long>(head.length);
    int rc = ZQXZip::UnzipData(plain, &produced, head.bytes, static_cast<unsigned long>(head.packed));
    if (rc == 0) text.FromText8(reinterpret_cast<const char*>(plain), static_cast<int>(produced));
    ZQXMem::Free(plain);
    return rc == 0 ? 0 : -1;
}

// On the thread that received the answer: a packed text is inflated into
// a plain answer of the same form (packed size 0), which the engine thread
// then compiles as it lies. One that does not inflate is marked malformed
// (packed size -1), so that it is refused without inflating it again.
int ZQXGenDWREngine::UnpackProxyAnswer(ZQXDataBuf& body, ZQXPeerHold& hold) {
    ProxyHead head;
    if (body.iBufSize < 12 || !ReadProxyHead(body, head) || head.packed == 0) return 0;
    const int64_t before = hold.Held();
    const int size = 12 + head.length;
    if (!hold.Set(before + size)) return -4; // both blocks, until the old one goes
    ZQXDataBuf plain;
    // Its size is the answer's word: past the memory limit the answer is
    // refused for want of memory, as an inflated body is.
    if (!zqxGrowPeerBlock(plain, size)) {
        hold.Set(before);
        return -5;
    }
    unsigned long produced = static_cast<unsigned long>(head.length);
    if (ZQXZip::UnzipData(plain.lpBuf + 12, &produced, head.bytes, static_cast<unsigned long>(head.packed)) != 0) {
        hold.Set(before);
        PutInt(body.lpBuf + 8, -1);
        return 0;
    }
    std::memcpy(plain.lpBuf, body.lpBuf, 4); // the status
    PutInt(plain.lpBuf + 4, static_cast<int>(produced));
    PutInt(plain.lpBuf + 8, 0);
    plain.iBufSize = 12 + static_cast<int>(produced);
    body.MoveFrom(plain);
    hold.Set(size);
    return 0;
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
        ZQXPeerHold bodyHold;
        stub->TakeBody(data, bodyHold);
        lpDWR->OnProxyAnswer(this, data, bodyHold);
    }
    return 0;
}

void ZQXGenDWREngine::OnProxyAnswer(Batch* batch, ZQXDataBuf& data, ZQXPeerHold& hold) {
    data.Rewind();
    const int status = data.ReadInt();
    ProxyHead head;
    // A plain text (the receiving worker unpacked a packed one) compiles as
    // it lies.
    if (status == 200 && ReadProxyHead(data, head) && head.packed == 0 &&
        CompileApart(batch, reinterpret_cast<const char*>(head.bytes), size_t(head.length), hold))
        return;
    ZQXString text;
    if (status == 200 && ProxyText(data, text) != 0) {
        ZQX_DPF(4, "DWR: malformed proxy answer for batch %d", batch->iBatchId);
        HandleError(batch, AppString(9), AppString(9));
    } else {
        OnHttpResponse(batch, status, text);
    }
}

void ZQXGenDWREngine::OnHttpResponse(Batch* batch, ZQXHttpHubStub* stub) {
    const int status = stub->GetStatusCode();
    ZQXString text;
    if (status != 200) {
        // no text is read
    } else if (std::shared_ptr<ZQXAnswerText> made = stub->TakeBodyText()) {
        // Made text by the worker that received it (ReadAsText).
        if (CompileApart(batch, made)) return;
        if (made->latin1)
            text.FromText8(reinterpret_cast<const char*>(made->latin1.get()), static_cast<int>(made->count));
        else if (made->units)
            text.FromText16(reinterpret_cast<const unsigned short*>(made->units.get()), static_cast<int>(made->count));
    } else {
        ZQXDataBuf body;
        ZQXPeerHold hold;
        stub->TakeBody(body, hold);
        if (CompileApart(batch, reinterpret_cast<const char*>(body.lpBuf), size_t(body.iBufSize), hold)) return;
        text.FromText8(reinterpret_cast<const char*>(body.lpBuf), body.iBufSize);
    }
    CheckAndRun(batch, status, text, kLogText | kMinusOneIsNetwork);
}

// A long reply (as a remote-call server writes them) compiles as it lies,
// never decoded on the engine thread at once: UTF-8 every decoder reads
// alike (copied: the body goes), or a text the receiving worker made;
// other bytes are decoded a slice a frame first (DecodeApart). The line
// that would stop the reply is blanked in place. False: the usual way.
bool ZQXGenDWREngine::CompileApart(Batch* batch, const char* bytes, size_t n, ZQXPeerHold& hold) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || batch->iCompleted || n < size_t(ZQXJSOffThreadScript::kShortestUnits) || n > size_t(INT32_MAX))
        return false;
    // The marker of text the engine's decoder alone reads is looked for in
    // what it decodes to.
    if (!ZQXTextKit::IsStrictUTF8(bytes, static_cast<int>(n))) return DecodeApart(batch, bytes, n, hold);
    if (!Holds(bytes, n, kMarker8)) return false;
    auto script = std::make_shared<std::string>(bytes, n);
    Blank(&(*script)[0], n, kNoRemoting8);
    const char* start = script->data();
    ZQXString head;
    head.FromText8(bytes, static_cast<int>(std::min<size_t>(n, kDWRLoggedUnits)));
    return QueueApart(batch, ZQXJSOffThreadScript::Start(cx, true, start, n, std::move(script), "DWRCode", 1), head,
                      hold);
}

bool ZQXGenDWREngine::CompileApart(Batch* batch, const std::shared_ptr<ZQXAnswerText>& text) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    const size_t n = text->count;
    if (!cx || batch->iCompleted || n < size_t(ZQXJSOffThreadScript::kShortestUnits) || n > size_t(INT32_MAX) ||
        !text->Ready())
        return false;
    const int logged = static_cast<int>(std::min<size_t>(n, kDWRLoggedUnits));
    ZQXString head;
    ZQXPeerHold none; // the text counts its own bytes while the job holds it
    if (text->latin1) {
        char* ascii = reinterpret_cast<char*>(text->latin1.get());
        if (!Holds(ascii, n, kMarker8)) return false;
        Blank(ascii, n, kNoRemoting8);
        head.FromText8(ascii, logged);
        return QueueApart(batch, ZQXJSOffThreadScript::Start(cx, true, ascii, n, text, "DWRCode", 1), head, none);
    }
    char16_t* units = text->units.get();
    if (!Holds(units, n, kMarker8)) return false;
    Blank(units, n, kNoRemoting8);
    head.FromText16(reinterpret_cast<const unsigned short*>(units), logged);
    return QueueApart(batch, ZQXJSOffThreadScript::Start(cx, true, units, n, text, "DWRCode", 1), head, none);
}

// A reply the budget has no room for fails as a network error, with one
// line naming the bound.
void ZQXGenDWREngine::Refuse(Reply& reply) {
    ZQX_DPF(4, "DWR: the reply for batch %d is refused: %s", reply.batch->iBatchId, ZQXPeerBudget::Refusal().c_str());
    reply.text = ZQXString();
    reply.detail = AppString(9);
}

bool ZQXGenDWREngine::DecodeApart(Batch* batch, const char* bytes, size_t n, ZQXPeerHold& hold) {
    Reply reply;
    reply.batch = zqxProtect(batch);
    if (!reply.batch) return false;
    // The bytes' copy stands for what hold counts; the units are counted
    // here. Refused, the reply fails at its turn, never decoded.
    if (reply.hold.Set(int64_t(n) * 2)) {
        reply.raw.assign(bytes, n);
        reply.units.reset(new char16_t[n]);
        reply.hold.Merge(hold);
        ZQXString head; // the log keeps no more
        head.FromText8(bytes, static_cast<int>(std::min<size_t>(n, kDWRLoggedUnits)));
        ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(head));
    } else {
        Refuse(reply);
    }
    iReplies.push_back(std::move(reply));
    return true;
}

bool ZQXGenDWREngine::DecodeSlice(Reply& reply) {
    const int n = static_cast<int>(reply.raw.size());
    const int stop = reply.rawAt + std::min(kDecodeSliceBytes, n - reply.rawAt);
    reply.unitCount +=
        ZQXTextKit::UTF82Char16Part(reply.raw.data(), n, reply.rawAt, stop, reply.units.get() + reply.unitCount);
    if (reply.rawAt < n) return false;
    reply.raw = std::string();
    reply.hold.Set(int64_t(n) * 2); // the bytes went
    char16_t* units = reply.units.get();
    const size_t count = size_t(reply.unitCount);
    if (count == 0) {
        reply.detail = AppString(15);
    } else if (!Holds(units, count, kMarker8)) {
        reply.detail = AppString(16);
    } else {
        Blank(units, count, kNoRemoting8);
        JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
        reply.script = ZQXJSOffThreadScript::Start(cx, true, units, count, reply.units, "DWRCode", 1);
        // Too short now to be worth it, or refused: evaluated at its turn.
        if (!reply.script) reply.text.FromText16(reinterpret_cast<const unsigned short*>(units), reply.unitCount);
    }
    if (!reply.script) reply.units.reset();
    return true;
}

bool ZQXGenDWREngine::QueueApart(Batch* batch, std::unique_ptr<ZQXJSOffThreadScript> script, const ZQXString& head,
                                 ZQXPeerHold& hold) {
    if (!script) return false;
    Reply reply;
    reply.batch = zqxProtect(batch);
    if (!reply.batch) {
        script->Cancel(lpEngine->GetJSCX());
        return false;
    }
    reply.script = std::move(script);
    ZQX_DPF(4, "DWR response: \n%S", zqxDWRLogSafe(head)); // the log keeps no more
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
    if (!reply.hold.Set(int64_t(reply.text.Len()) * 2)) Refuse(reply);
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
    } else if (!Holds(reinterpret_cast<const char16_t*>(*text), size_t(text.Len()), kMarker8)) {
        reply.detail = AppString(16);
    } else {
        // Blanked in place over the whole text, as a long reply is: a 0
        // unit in it ends nothing.
        reply.text = text;
        Blank(reinterpret_cast<char16_t*>(reply.text(0)), size_t(reply.text.Len()), kNoRemoting8);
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
    // A reply that does not compile or throws fails its batch: the calls it
    // told nothing hear it, unless a handler of its own ended the batch.
    const bool failed = (reply.script || reply.text.Len() > 0) && Eval(reply.text, reply.script.get()) != 0;
    if (failed && !batch->iCompleted)
        HandleError(batch, AppString(9), AppString(16), true);
    else
        CleanUp(batch);
}

void ZQXGenDWREngine::RunWaitingReplies() {
    while (!iReplies.empty()) {
        Reply& front = iReplies.front();
        if (!front.raw.empty() && !front.batch->iCompleted && !DecodeSlice(front)) break;
        if (front.script && !front.script->Done()) break;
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
        if (status == 200 && CompileApart(batch, packet)) return 1;
        ZQXString text;
        if (status == 200) packet.ReadStr(text); // a count past the packet's end reads as ""
        CheckAndRun(batch, status, text, kLogText);
    }
    return 1;
}

// The packet is the channel's: the copy a long reply compiles from is
// counted here. The packet is left as it was when the reply goes the
// usual way.
bool ZQXGenDWREngine::CompileApart(Batch* batch, ZQXDataBuf& packet) {
    const int at = packet.Tell();
    const int n = packet.ReadInt();
    const int from = packet.Tell();
    ZQXPeerHold hold;
    if (n >= ZQXJSOffThreadScript::kShortestUnits && n <= packet.iBufSize - from && hold.Set(n) &&
        CompileApart(batch, reinterpret_cast<const char*>(packet.lpBuf + from), size_t(n), hold)) {
        packet.SeekTo(from + n);
        return true;
    }
    packet.SeekTo(at);
    return false;
}

// The reply runs with a scope object of its own in front of the global
// one: names it declares land there, not on the global object, while every
// global name (dwr ...) is found through the scope's prototype.
static const JSClass kScopeClass = ZQXJS_CLASS("DWRGlobal");
ZQXJS_BOUND_SINGLETON(DWRGlobal, kScopeClass);

int ZQXGenDWREngine::Eval(const ZQXString& text, ZQXJSOffThreadScript* script) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    JS::RootedObject global(cx, cx ? JS::CurrentGlobalOrNull(cx) : nullptr);
    if (!global) {
        if (script && cx) script->Cancel(cx);
        return -1;
    }
    JS::RootedObject scope(cx, JS_NewObjectWithGivenProto(cx, &kScopeClass, global));
    if (!scope) {
        zqxJSReportPending(cx);
        if (script) script->Cancel(cx);
        return -1;
    }
    JS::RootedValue result(cx);
    // Errors are reported there.
    if (script) return script->Run(cx, scope, &result);
    return zqxJSEvaluate(cx, scope, text, "DWRCode", 1, &result);
}
