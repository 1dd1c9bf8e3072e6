#include "ZQXBufferBlock.h"
#include "ZQXDebug.h"
#include "ZQXGenHttpHub.h"
#include "ZQXHttpInflate.h"
#include "ZQXHttpText.h"
#include "ZQXMemBudget.h"
#include "ZQXTextKit.h"

namespace {

// Index of the first CR LF CR LF at or after from, or -1.
int FindBlankLine(const unsigned char* p, int n, int from) {
    for (int i = from < 0 ? 0 : from; i + 3 < n; ++i)
        if (p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') return i;
    return -1;
}

int FindLineEnd(const unsigned char* p, int n) {
    for (int i = 0; i + 1 < n; ++i)
        if (p[i] == '\r' && p[i + 1] == '\n') return i;
    return -1;
}

// The value of the first header line whose name is exactly one of the two
// spellings, trimmed; 0 when found.
int FindExact(const ZQXStrings& lines, const unsigned short* a, const unsigned short* b, ZQXString& value) {
    for (const unsigned short* name : {a, b}) {
        for (int i = 0; i < lines.Num(); ++i) {
            int colon = lines[i].IndexOf(ZQX_T(":"));
            if (colon < 0 || !(lines[i].Left(colon) == name)) continue;
            value = lines[i].Mid(colon + 1, 0x40000000).Trim();
            return 0;
        }
    }
    return -1;
}

// Two length lines (in any spelling) that disagree make the body's end
// ambiguous: such an answer is refused.
bool LengthsDisagree(const ZQXStrings& lines) {
    ZQXString first;
    bool seen = false;
    for (int i = 0; i < lines.Num(); ++i) {
        int colon = lines[i].IndexOf(ZQX_T(":"));
        if (colon < 0 || !(lines[i].Left(colon).ToLowerCase() == ZQX_T("content-length"))) continue;
        ZQXString value = lines[i].Mid(colon + 1, 0x40000000).Trim();
        if (seen && !(value == first)) return true;
        first = value;
        seen = true;
    }
    return false;
}

// Digits only, more of them than an int holds.
bool IsLongNumber(const ZQXString& value) {
    for (int i = 0; i < value.Len(); ++i)
        if (!ZQXTextKit::IsDigit((*value)[i])) return false;
    return value.Len() > 9;
}

} // namespace

// "HTTP/d.d ddd" then the end or a space and the reason text; anything else
// is no HTTP answer.
int ZQXGenHttpHubStub::ParseStatusLine(const ZQXString& status) {
    const unsigned short* p = *status;
    const int n = status.Len();
    if (n < 12 || !(status.Left(5) == ZQX_T("HTTP/")) || !ZQXTextKit::IsDigit(p[5]) || p[6] != '.' ||
        !ZQXTextKit::IsDigit(p[7]) || p[8] != ' ' || !ZQXTextKit::IsDigit(p[9]) ||
        !ZQXTextKit::IsDigit(p[10]) || !ZQXTextKit::IsDigit(p[11]) || (n > 12 && p[12] != ' '))
        return -1;
    iStatusCode = (p[9] - '0') * 100 + (p[10] - '0') * 10 + (p[11] - '0');
    sStatusText = n > 13 ? status.Mid(13, 0x40000000) : ZQXString();
    return 0;
}

int ZQXGenHttpHubStub::ParseHeadText(const ZQXString& head) {
    int eol = head.IndexOf(ZQX_T("\r\n"));
    if (ParseStatusLine(head.Left(eol)) != 0) return -1;

    // Header lines; a line starting with a blank continues the one before.
    iHeaderLines.Free();
    ZQXString line;
    int pos = eol + 2, n = head.Len();
    while (pos < n) {
        int end = head.IndexOf(ZQX_T("\r\n"), pos);
        if (end < 0) end = n;
        ZQXString piece = head.Mid(pos, end - pos);
        pos = end + 2;
        if (piece.Len() > 0 && ((*piece)[0] == ' ' || (*piece)[0] == '\t') && line.Len() > 0) {
            line += ZQX_T(" ");
            line += piece;
            continue;
        }
        if (line.Len() > 0) iHeaderLines.AddItem(line.TrimRight());
        line = piece;
        if (piece.Len() == 0) break;
    }
    if (line.Len() > 0) iHeaderLines.AddItem(line.TrimRight());
    if (LengthsDisagree(iHeaderLines)) return -1;

    // Length and type come only from lines named exactly so; a lower-case
    // "content-length" is not one of them, and that answer runs to the close.
    ZQXString value;
    iContentLength = 0;
    iHasLength = 0;
    if (FindExact(iHeaderLines, ZQX_T("Content-Length"), ZQX_T("Content-length"), value) == 0) {
        if (ZQXHttpText::ParseDecimal(value, iMaxBody, iContentLength) != 0)
            return ZQXHttpText::ParseDecimal(value, 0x7FFFFFFF, iContentLength) == 0 || IsLongNumber(value) ? -2 : -1;
        iHasLength = 1;
    }
    ZQX_DPF(4, "HttpRequest: ConnetentLength on \"%S\" is: %d", ZQXHttpUtils::LogSafeURL(sURL),
            iContentLength);
    if (FindExact(iHeaderLines, ZQX_T("Content-Type"), ZQX_T("Content-type"), sContentType) != 0)
        sContentType.Empty();

    // A chunked body ends with its last chunk, whatever length is given.
    iChunked = 0;
    if (GetResponseHeader(ZQX_T("Transfer-Encoding"), value) == 0 &&
        value.ToLowerCase() == ZQX_T("chunked")) {
        iChunked = 1;
        iContentLength = 0;
        iHasLength = 0;
    }
    // Answers that carry no body end with their head; so does an explicit
    // length of 0.
    iNoBody = (iStatusCode >= 100 && iStatusCode < 200) || iStatusCode == 204 || iStatusCode == 304 ||
              sMethod == ZQX_T("HEAD") || (!iChunked && iHasLength && iContentLength == 0);
    return 0;
}

int ZQXGenHttpHubStub::ParseResponseHead(const void* data, int n) {
    SetState(STATE_RECEIVING_HEAD);
    if (n <= 0) return Fail("the connection ended inside the answer's head");
    int searchFrom = iRecvHead.iBufSize - 3;
    iRecvHead.PackData(data, n);
    int headLength;
    for (;;) {
        int at = FindBlankLine(iRecvHead.lpBuf, iRecvHead.iBufSize, searchFrom);
        if (at < 0) return iRecvHead.iBufSize > kMaxHead ? Fail("the answer's head is too long") : 0;
        headLength = at + 4;
        if (headLength > kMaxHead) return Fail("the answer's head is too long");

        // A NUL would cut the head short in the text below: refused.
        for (int i = 0; i < headLength; ++i)
            if (iRecvHead.lpBuf[i] == 0) return Fail("the answer's head holds a zero byte");
        ZQXString head;
        head.FromText8(reinterpret_cast<const char*>(iRecvHead.lpBuf), headLength);
        const int parsed = ParseHeadText(head);
        if (parsed == -2) return FailOverBound("the announced Content-Length passes the body's bound");
        if (parsed != 0) return Fail("the answer's status line or headers are malformed");
        // An interim answer (100 Continue, 102, 103) comes before the real
        // one: skipped. 101 would switch protocols, which is never asked.
        if (iStatusCode >= 200 || iStatusCode == 101) break;
        iRecvHead.PopPacked(headLength);
        searchFrom = 0;
    }
    if (SetState(STATE_RECEIVING_BODY) != STATE_RECEIVING_BODY) return -1;
    if (iNoBody) return Complete();
    // A body of known length (at most iMaxBody, or the head was refused)
    // comes into one block of that length; bytes beyond it are dropped.
    if (iHasLength && RoomForBody(iContentLength) != 0) return -1;
    int rest = iRecvHead.iBufSize - headLength;
    if (rest > 0) return ParseResponseContent(iRecvHead.lpBuf + headLength, rest);
    return 0;
}

int ZQXGenHttpHubStub::ParseResponseContent(const void* data, int n) {
    if (iChunked) {
        if (n <= 0) return Fail("the connection ended before the last chunk");
        const int64_t need = int64_t(iChunkData.iBufSize) + n, doubled = 2 * int64_t(iChunkData.iBufMax);
        if (!iChunkHold.Set(need)) return FailOverPeersBound();
        if (need > iChunkData.iBufMax && !zqxGrowPeerBlock(iChunkData, int(need > doubled ? need : doubled)))
            return FailForMemory();
        iChunkData.PackData(data, n);
        return ParseChunks();
    }
    if (n <= 0) {
        if (!iHasLength || iContent.iBufSize == iContentLength) return Complete();
        return Fail("the connection ended before the announced Content-Length");
    }
    int take = n;
    if (iHasLength && iContent.iBufSize + take > iContentLength) take = iContentLength - iContent.iBufSize;
    if (iContent.iBufSize + take > iMaxBody) return FailOverBound("the body passes its bound");
    if (RoomForBody(take) != 0) return -1;
    iContent.PackData(data, take);
    // Bytes beyond the announced length are dropped: the answer is complete.
    if (iHasLength && iContent.iBufSize == iContentLength) return Complete();
    return 0;
}

int ZQXGenHttpHubStub::ParseChunks() {
    for (;;) {
        const unsigned char* p = iChunkData.lpBuf;
        int avail = iChunkData.iBufSize;
        int eol = FindLineEnd(p, avail < kMaxChunkLine + 2 ? avail : kMaxChunkLine + 2);
        if (eol < 0) return avail > kMaxChunkLine ? Fail("a chunk size line is malformed") : 0;
        // The size: hex digits, at most 0x7FFFFFFF; extensions after them
        // are ignored.
        if (eol == 0 || ZQXTextKit::HexValue(p[0]) < 0) return Fail("a chunk size line is malformed");
        long long size = 0;
        for (int i = 0; i < eol && ZQXTextKit::HexValue(p[i]) >= 0; ++i) {
            size = size * 16 + ZQXTextKit::HexValue(p[i]);
            if (size > 0x7FFFFFFF) return Fail("a chunk size line is malformed");
        }
        if (size == 0) return Complete(); // trailers and anything after are ignored
        if (iContent.iBufSize + size > iMaxBody) return FailOverBound("the body passes its bound");
        long long need = eol + 2 + size + 2;
        if (avail < need) return 0;
        if (RoomForBody(size) != 0) return -1;
        iContent.PackData(p + eol + 2, static_cast<int>(size));
        iChunkData.PopPacked(static_cast<int>(need));
    }
}

int ZQXGenHttpHubStub::RoomForBody(int64_t more) {
    const int64_t need = iContent.iBufSize + more;
    if (need <= iContent.iBufMax) return 0;
    // A known length comes into one block of that length; otherwise the
    // block doubles as it grows, within the body's bound.
    const int64_t doubled = 2 * int64_t(iContent.iBufMax);
    int64_t target = iHasLength && iContentLength >= need ? iContentLength : need > doubled ? need : doubled;
    if (target > iMaxBody) target = need > iMaxBody ? need : iMaxBody;
    if (!iBodyHold.Set(target)) return FailOverPeersBound();
    // Had here, not where the bytes are packed: a block a peer sizes is
    // refused when memory is scarce, never the end of the process.
    return zqxGrowPeerBlock(iContent, static_cast<int>(target)) ? 0 : FailForMemory();
}

int ZQXGenHttpHubStub::FailForMemory() {
    return FailOverBound("the answer cannot be held for want of memory: it does not fit the memory limit",
                         ZQXMemBudget::Limit(), "ScriptMemoryLimit");
}

int ZQXGenHttpHubStub::FailOverPeersBound() {
    return FailOverBound("what peers hold would pass their bound", ZQXPeerBudget::Bound(),
                         ZQXPeerBudget::BoundName());
}

int ZQXGenHttpHubStub::Complete() {
    StartInflate();
    if (!lpInflate) return SetState(STATE_DONE) == STATE_DONE ? 0 : -1;
    if (iInflateElsewhere) return SetState(STATE_INFLATING) == STATE_INFLATING ? 0 : -1;
    lpInflate->Run();
    return FinishInflate();
}
