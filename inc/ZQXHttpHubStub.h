#pragma once
#include <cstdint>
#include <memory>

#include "ZQXDate.h"
#include "ZQXHttpHub.h"
#include "ZQXObject.h"
#include "ZQXPeerBudget.h"
#include "ZQXStream.h"
#include "ZQXString.h"

class ZQXHttpHubStub;
class ZQXTextBuilder;
struct ZQXAnswerText;

// How a client takes part in a request. Every call comes on the engine
// thread; exactly one of OnHttpDone, OnHttpError and OnHttpCancel ends a
// request, and nothing follows it.
class ZQXHttpHubListener {
public:
    virtual int OnHttpOpen(ZQXHttpHubStub* stub) = 0;      // set method, headers, body here
    virtual int OnHttpDownload(ZQXHttpHubStub*) { return 0; } // a piece of the body arrived
    virtual int OnHttpError(ZQXHttpHubStub* stub) = 0;     // the transfer failed (state -1)
    virtual int OnHttpDone(ZQXHttpHubStub* stub) = 0;      // the whole answer is in, any status
    virtual int OnHttpCancel(ZQXHttpHubStub* stub) = 0;    // cancelled before it ended
    virtual ~ZQXHttpHubListener() = default;
};

// One HTTP exchange as a listener sees it.
class ZQXHttpHubStub : public ZQXObject {
public:
    virtual unsigned long GetFlag() = 0;
    virtual int GetPort() = 0;
    virtual ZQXString GetHost() = 0;
    virtual int SetProxy(const ZQXString& host, int port) = 0;
    virtual int SetRequestMethod(const ZQXString& method) = 0;
    // -1, and the request will fail, for a name that is no HTTP token or a
    // name or value holding CR, LF or NUL: such text would forge header lines.
    virtual int AddRequestHeader(const ZQXString& name, const ZQXString& value) = 0;
    virtual int SetSendText(const ZQXString& text) = 0;
    virtual int SetSendDataBuf(ZQXDataBuf& buf) = 0;
    virtual int SetSendStream(ZQXStream* stream) = 0; // not owned; kept open until the end
    virtual int GetStatusCode() = 0;
    virtual ZQXString GetStatusText() = 0;
    virtual int GetLastModified(ZQXDate& date) = 0;
    virtual ZQXString GetAllResponseHeader() = 0;
    virtual int GetResponseHeader(const ZQXString& name, ZQXString& value) = 0; // 0, or -3 when absent
    virtual int GetContentLength() = 0;
    virtual int ReadAllData(ZQXDataBuf& buf) = 0;
    virtual int ReadData(ZQXDataBuf& buf) = 0;
    virtual int ReadAllAsText(ZQXString& text) = 0;
    // Once done: the body moves into body (what it held goes) and its count
    // in the peers' budget into hold; the stub keeps none of it.
    virtual void TakeBody(ZQXDataBuf& body, ZQXPeerHold& hold) {
        (void)hold;
        body.Reset();
        ReadAllData(body);
    }
    // Engine thread, before the answer comes: the client reads the body as
    // text, so it is decoded off the engine thread where the worker allows.
    virtual void ReadAsText() {}
    // Once done, the text ReadAsText had made (taken out of the stub: a
    // later call answers an empty text); null when it was not made, then
    // ReadAllAsText.
    virtual std::shared_ptr<ZQXAnswerText> TakeBodyText() { return nullptr; }
    // Engine thread, before the answer comes: unpack reshapes the whole
    // body, its coding undone, where it would inflate (the worker's thread
    // where the worker allows), so a client's own packing is undone off
    // the engine thread. hold counts the body's block throughout; unpack
    // answers 0, or -4 when the peers' budget has no room (the request
    // fails naming the bound). A body it cannot read it leaves as it is.
    using BodyUnpack = int (*)(ZQXDataBuf& body, ZQXPeerHold& hold);
    virtual void UnpackBody(BodyUnpack) {}
    virtual int Cancel() = 0; // -1 when the request had already ended
};

class ZQXHttpUtils {
public:
    // Percent-encodes text unit by unit for URL query text: units above 0x7F
    // as their UTF-8 bytes, the delimiters space # & ; / ? : @ = % , + $ and
    // the controls 1 to 31 as "%xx" (lower-case hex); everything else as is.
    static ZQXString HttpEncodeString(const ZQXString& text);
    // The same, appended to a text being built (a request's body).
    static void HttpEncodeInto(ZQXTextBuilder& out, const ZQXString& text);
    // The URL for a log line: the query and the values of session keys
    // (jsessionid, mid, httpSessionId) replaced by "…", since page URLs
    // carry session and cookie text.
    static ZQXString LogSafeURL(const ZQXString& url);
    // The first most units of text, as a log line keeps them, with the value
    // after each session key (jsessionid=, mid=, httpSessionId=) replaced
    // by "…", all keys in one pass; a value ends before a unit of ends,
    // and an empty one is replaced too when emptyToo. A longer text is
    // followed by its length.
    static ZQXString HideSessionValues(const ZQXString& text, int most, const char* ends, bool emptyToo);
};
