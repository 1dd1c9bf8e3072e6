/*
 * Holds one request from its setup to its answer: what to send, the state it has reached, the
 * headers and body received, and why it failed. The state is atomic and moves through SetState,
 * where a cancel is final, so a worker still busy with the stub cannot bring it back. Failures go
 * through Fail, which keeps the first detail and the state the request was in, and the failure
 * texts are made from these later. Only Reset makes a cancelled stub ready again.
 */
#include "ZQXGenHttpHub.h"
#include "ZQXBufferBlock.h"
#include "ZQXHttpInflate.h"
#include "ZQXHttpText.h"
#include "ZQXRef.h"

ZQXGenHttpHubStub::ZQXGenHttpHubStub() : sMethod(ZQX_T("GET")) {}

ZQXGenHttpHubStub* ZQXGenHttpHubStub::Create() {
    return new ZQXGenHttpHubStub();
}

// Lets go of the listener and the worker without telling either; stopping a running request is
// Cancel's work.
void ZQXGenHttpHubStub::Free() {
    lpListener = nullptr;
    lpRequest = nullptr;
}

// Returns the state that holds afterwards, so a caller that gets STATE_CANCELLED knows to stop. A
// failed exchange loads the current state into old, so a cancel that slips in between ends the
// loop instead of being overwritten.
int ZQXGenHttpHubStub::SetState(int s) {
    int old = iState.load();
    while (old != STATE_CANCELLED && !iState.compare_exchange_weak(old, s)) {
    }
    // Keeps the state the failure came in: RESOLVING followed by FAILED stores RESOLVING. A second
    // failure changes nothing, so the first cause stays.
    if (s == STATE_FAILED && old != STATE_CANCELLED && old != STATE_FAILED) iFailedIn.store(old);
    return old == STATE_CANCELLED ? STATE_CANCELLED : s;
}

// The detail is stored before the state, so whoever sees STATE_FAILED finds it there. Only the
// pointer is kept: the text must outlive the stub, as a literal does.
int ZQXGenHttpHubStub::Fail(const char* detail) {
    if (iState.load() != STATE_CANCELLED && iState.load() != STATE_FAILED) iFailDetail.store(detail);
    return SetState(STATE_FAILED);
}

int ZQXGenHttpHubStub::FailOverBound(const char* detail) {
    return FailOverBound(detail, iMaxBody, sBodyBound);
}

// The bound and its name are written before the flag that says they count, and all of them before
// Fail, after which the check here would no longer pass.
int ZQXGenHttpHubStub::FailOverBound(const char* detail, int64_t bound, const char* name) {
    if (iState.load() != STATE_CANCELLED && iState.load() != STATE_FAILED) {
        iRefusedBound = bound;
        sRefusedName = name;
        iOverBound.store(1);
    }
    return Fail(detail);
}

std::string ZQXGenHttpHubStub::BoundRefusal() const {
    return ZQXHttpText::BoundRefusal(FailureDetail(), iRefusedBound, sRefusedName);
}

const char* ZQXGenHttpHubStub::FailureDetail() const {
    const char* detail = iFailDetail.load();
    return detail ? detail : "";
}

// Turns the state kept by SetState into words. A refused answer is asked for first, because the
// state alone would make it look like a broken connection.
const char* ZQXGenHttpHubStub::FailureReason() const {
    if (iOverBound.load()) return "the answer was refused";
    switch (iFailedIn.load()) {
    case STATE_READY:
        return "bad URL or request refused before sending";
    case STATE_RESOLVING:
        return "the host name could not be resolved";
    case STATE_RESOLVED:
    case STATE_OPENING:
        return "the connection was refused or the host is unreachable";
    case STATE_CONNECTED:
        return "the secure connection failed (untrusted certificate, wrong host name or protocol error)";
    case STATE_RECEIVING_HEAD:
    case STATE_RECEIVING_BODY:
    case STATE_INFLATING:
        return "the connection broke or the answer was malformed";
    default:
        return "the connection broke while sending the request";
    }
}

int ZQXGenHttpHubStub::SetProxy(const ZQXString& host, int port) {
    sProxyHost = host;
    iProxyPort = port;
    return 0;
}

int ZQXGenHttpHubStub::GetProxy(ZQXString& host, int& port) {
    host = sProxyHost;
    port = iProxyPort;
    return 0;
}

int ZQXGenHttpHubStub::SetRequestMethod(const ZQXString& method) {
    sMethod = method;
    return 0;
}

// A name that is no token, or a value with a line break, would spoil the header block, so nothing
// is added. iBadRequestText remembers the refusal until Reset, even if the caller ignores the -1.
int ZQXGenHttpHubStub::AddRequestHeader(const ZQXString& name, const ZQXString& value) {
    ZQXString n = name.Trim(), v = value.Trim();
    if (!ZQXHttpText::IsToken(n) || ZQXHttpText::HasLineBreak(v)) {
        iBadRequestText = 1;
        return -1;
    }
    sRequestHeader += n;
    sRequestHeader += ZQX_T(": ");
    sRequestHeader += v;
    sRequestHeader += ZQX_T("\r\n");
    return 0;
}

int ZQXGenHttpHubStub::SetSendText(const ZQXString& text) {
    iSendData.Reset();
    ZQXHttpText::PackUTF8(iSendData, text);
    // Packing leaves the position at the end; sending has to start at the first byte.
    iSendData.Rewind();
    return 0;
}

int ZQXGenHttpHubStub::SetSendDataBuf(ZQXDataBuf& buf) {
    iSendData = buf;
    iSendData.Rewind();
    return 0;
}

int ZQXGenHttpHubStub::SetSendStream(ZQXStream* stream) {
    lpSendStream = stream;
    return 0;
}

// Gives the present time when the header is absent or cannot be read as a date. The result is 0 in
// those cases too, so the caller cannot tell them apart from a real date.
int ZQXGenHttpHubStub::GetLastModified(ZQXDate& date) {
    date.Now();
    ZQXString text;
    if (GetResponseHeader(ZQX_T("Last-Modified"), text) != 0) return 0;
    ZQXCalendar cal;
    if (cal.FromString(text) == 0) date = cal;
    return 0;
}

// Ends with an empty line, as a header block does on the wire; without any header lines that is
// all it returns.
ZQXString ZQXGenHttpHubStub::GetAllResponseHeader() {
    ZQXString all;
    for (int i = 0; i < iHeaderLines.Num(); ++i) {
        all += iHeaderLines[i];
        all += ZQX_T("\r\n");
    }
    all += ZQX_T("\r\n");
    return all;
}

// Compares names without regard to case and takes the first match: asked for "location", the line
// "Location: /a" gives "/a". Lines without a colon, such as a status line, are passed over. When
// nothing matches, value is emptied and the result is -3.
int ZQXGenHttpHubStub::GetResponseHeader(const ZQXString& name, ZQXString& value) {
    ZQXString want = name.ToLowerCase();
    for (int i = 0; i < iHeaderLines.Num(); ++i) {
        const ZQXString& line = iHeaderLines[i];
        int colon = line.IndexOf(ZQX_T(":"));
        if (colon < 0 || !(line.Left(colon).ToLowerCase() == want)) continue;
        value = line.Mid(colon + 1, 0x40000000).Trim();
        return 0;
    }
    value.Empty();
    return -3;
}

// The body stays in the stub, so it can be read again, unlike after TakeBody.
int ZQXGenHttpHubStub::ReadAllData(ZQXDataBuf& buf) {
    buf.PackData(iContent.lpBuf, iContent.iBufSize);
    return 0;
}

// Moves the body out instead of copying it, together with the memory count held for it. hold is
// cleared first, so that it then stands for this body alone.
void ZQXGenHttpHubStub::TakeBody(ZQXDataBuf& body, ZQXPeerHold& hold) {
    body.MoveFrom(iContent);
    hold.Set(0);
    hold.Merge(iBodyHold);
}

int ZQXGenHttpHubStub::ReadAllAsText(ZQXString& text) {
    text.FromText8(reinterpret_cast<const char*>(iContent.lpBuf), iContent.iBufSize);
    return 0;
}

// Stops a request that is still waiting or running and tells its listener once. On a finished stub
// it only drops the listener and returns -1.
int ZQXGenHttpHubStub::Cancel() {
    int s = iState.load();
    if (s == STATE_FAILED || s == STATE_DONE || s == STATE_CANCELLED) {
        // Nothing to stop, but the listener goes away: the finished stub
        // must not report to it on the next update.
        lpListener = nullptr;
        return -1;
    }
    // Set before the listener is told: a Cancel from inside OnHttpCancel then returns at the check
    // above, and SetState can no longer move the stub on.
    iState.store(STATE_CANCELLED);
    if (lpInflate) lpInflate->Stop(); // a worker may be inflating its body
    if (lpListener) lpListener->OnHttpCancel(this);
    lpListener = nullptr;
    // The worker may hold the last reference and drop it in CancelRequest.
    ZQXRef<ZQXGenHttpHubStub> hold = zqxProtect(this);
    if (ZQXHttpRequest* request = lpRequest) {
        lpRequest = nullptr;
        request->CancelRequest();
    }
    return 0;
}

// Makes the stub ready for another run. URL, method, listener and body bound stay; headers added
// for the request, the data to send and the received body go.
void ZQXGenHttpHubStub::Reset() {
    iState.store(STATE_READY);
    iFailDetail.store(nullptr);
    iOverBound.store(0);
    sRequestHeader.Empty();
    sTarget.Empty();
    sStatusText.Empty();
    iSendData.Reset();
    iHeadData.Reset();
    iRecvHead.Reset();
    iChunkData.Reset();
    iChunkHold.Set(0);
    iContent.Reset();
    // The block is given back before its count is cleared, so memory is not in use uncounted.
    zqxShrinkBlock(iContent, 0);
    iBodyHold.Set(0);
    lpInflate.reset();
    lpText.reset();
    lpSendStream = nullptr;
    iStatusCode = 0;
    iChunked = 0;
    iBadRequestText = 0;
    iNoBody = 0;
    iHasLength = 0;
}
