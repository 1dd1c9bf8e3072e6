#pragma once
#include "ZQXHttpHubStub.h"

// An exchange whose answer is already at hand (a part of a batch answer, a
// stored reply): nothing is sent, so every request-side call is accepted and
// has no effect. Subclasses give the status, headers and body.
class ZQXHttpAnswerStub : public ZQXHttpHubStub {
public:
    void Free() override {}
    unsigned long GetFlag() override { return 0; }
    int GetPort() override { return 0; }
    ZQXString GetHost() override { return ZQXString(); }
    int SetProxy(const ZQXString&, int) override { return 0; }
    int SetRequestMethod(const ZQXString&) override { return 0; }
    int AddRequestHeader(const ZQXString&, const ZQXString&) override { return 0; }
    int SetSendText(const ZQXString&) override { return 0; }
    int SetSendDataBuf(ZQXDataBuf&) override { return 0; }
    int SetSendStream(ZQXStream*) override { return 0; }
    ZQXString GetStatusText() override { return ZQXString(); }
    ZQXString GetAllResponseHeader() override { return ZQXString(); }
    int ReadData(ZQXDataBuf&) override { return 0; }
    int ReadAllAsText(ZQXString&) override { return 0; }
};
