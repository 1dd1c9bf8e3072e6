/*
 * Turns a stub's method, URL, extra headers and body into the bytes of an HTTP/1.1 request.
 * BuildHeader comes first: it splits the URL, settles host, port and TLS, rewinds the body and
 * packs the head into iHeadData; the two readers then hand out head and body piece by piece. It
 * marks the stub failed on entry and ready only at its end, so an early return needs no clean-up
 * of the state.
 */
#include "ZQXGenHttpHub.h"
#include "ZQXHttpText.h"

int ZQXGenHttpHubStub::BuildHeader() {
    SetState(STATE_FAILED);
    iPort = 0;
    iStatusCode = 0;
    iHeaderLines.Free();
    sTarget.Empty();
    iContentLength = 0;
    iHeadData.Reset();

    // Text that would break the request line or forge header lines never
    // reaches the wire: the request fails instead.
    if (iBadRequestText || !ZQXHttpText::IsToken(sMethod) || ZQXHttpText::HasControl(sURL)) return -1;

    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(sURL, parts);
    iTls = parts.tls;
    const ZQXString& host = parts.host;
    // A target such as "?a=1" goes out as "/?a=1", and an empty one as "/".
    if (parts.target.Len() == 0 || (*parts.target)[0] != '/') sTarget = ZQX_T("/");
    sTarget += parts.target;
    if (parts.Machine().Len() == 0) return -1;
    if (sProxyHost.Len() > 0 && iProxyPort != 0) {
        if (iTls) return -1; // no tunnel through a proxy: never send https in the clear
        // A proxy gets the whole URL as the target, since it has to learn the host from it.
        sTarget = sURL;
    }

    const int namedPort = parts.hasPort;
    if (namedPort) {
        int port = 0;
        if (ZQXHttpText::ParseDecimal(parts.port, 65535, port) != 0 || port < 1) return -1;
        iPort = port;
    } else {
        iPort = iTls ? 443 : 80;
    }
    sHost = parts.Machine();

    int bodyLength;
    if (lpSendStream) {
        // The stream's length is its position at the end; it must then go back to the start, or
        // ReadRequestContent would send nothing.
        lpSendStream->Seek(0, 2);
        bodyLength = lpSendStream->Tell();
        lpSendStream->Seek(0, 0);
    } else {
        bodyLength = iSendData.iBufSize;
        iSendData.Rewind();
    }

    ZQXString head = sMethod;
    head += ZQX_T(" ");
    head += sTarget;
    head += ZQX_T(" HTTP/1.1\r\nHost: ");
    head += host;
    if (namedPort) {
        head += ZQX_T(":");
        head += ZQXString(iPort, 1);
    }
    head += ZQX_T("\r\n");
    if (bodyLength > 0) {
        head += ZQX_T("Content-Length: ");
        head += ZQXString(bodyLength, 1);
        head += ZQX_T("\r\n");
    }
    head += ZQX_T("Accept-Encoding: gzip,deflate\r\n");
    head += sRequestHeader;
    head += ZQX_T("\r\n");
    ZQXHttpText::PackUTF8(iHeadData, head);
    iHeadData.Rewind();
    SetState(STATE_READY);
    return 0;
}

int ZQXGenHttpHubStub::ReadRequestHeader(void* buf, int max) {
    return iHeadData.ReadData(buf, max);
}

int ZQXGenHttpHubStub::ReadRequestContent(void* buf, int max) {
    if (lpSendStream) {
        // A read error looks the same as the end of the body: both give 0.
        int n = lpSendStream->Read(buf, 1, max);
        return n > 0 ? n : 0;
    }
    return iSendData.ReadData(buf, max);
}
