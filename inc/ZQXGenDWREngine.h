#pragma once
#include <jsapi.h>

#include <deque>
#include <functional>
#include <memory>

#include "ZQXAppContext.h"
#include "ZQXArrays.h"
#include "ZQXDWREngine.h"
#include "ZQXDataChannel.h"
#include "ZQXHttpHubStub.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXPeerBudget.h"
#include "ZQXRef.h"
#include "ZQXTextBuilder.h"
#include "ZQXVector.h"

class ZQXDomain;
class ZQXEngine;
class ZQXUIPage;

// The engine's client for DWR 2 "plaincall" remote calls. A script names a
// remote script object, a method, parameters and a callback; calls gather
// into batches, each sent as one text request: an HTTP POST through the
// HTTP hub (directly, or as a binary body to a proxy) or one packet over a
// connected data channel. The answer is script that calls back into the
// client ("_remoteHandleCallback" ...), evaluated in a scope of its own and
// only while its batch is open. Engine thread only.
//
// Script values are never held as raw pointers: each batch roots one plain
// holder object, which keeps each call's object ("__Call" + index) with its
// "callback" and "onException" functions; the client's own objects live in
// ZQXJSRoots, all dropped by Reset before the runtime goes.
class ZQXGenDWREngine : public ZQXDWREngine, public ZQXDataChannelObserver {
public:
    class Batch;

    // One call of a batch, kept by value; its functions stay on its call
    // object inside the batch's holder.
    class Call : public ZQXObject {
    public:
        int iFreed = 0; // cancelled or reset: the callback never runs
        int iHeard = 0; // a reply ran its callback or told it of its exception
        void Free() override { iFreed = 1; }
        void Releasei() override {}
    };

    // The key of the batch table: a batch id.
    class HashCodeObj : public ZQXObject {
    public:
        explicit HashCodeObj(int id) : iId(id) {}
        int iId;
        uint32_t HashCode() const override { return static_cast<uint32_t>(iId); }
        int Equals(const ZQXObject& other) const override { return other.HashCode() == HashCode(); }
        void Free() override {}
        void Releasei() override { delete this; }
    };

    class Batch : public ZQXObject, public ZQXHttpHubListener {
    public:
        ZQXString sPage; // sent as "page"; always empty
        ZQXString sURL;
        ZQXString sPath;
        ZQXString sScriptName; // of the batch's first call: a one-call URL names it
        ZQXString sMethodName;
        ZQXTextBuilder iLines; // the call lines gather here, within a native's text bound
        ZQXString sBody;       // the whole request, made as it is sent
        ZQXString sHttpSessionId;
        ZQXString sProxy; // the application's proxy when the batch was sent; empty: directly
        int iRefSeq = 0; // member names of arrays and objects, per batch
        int iBatchId = -1;
        int iCompleted = 0; // 1 once cleaned up
        ZQXTCArray<Call> iCalls;
        ZQXJSRoot iHolder;
        ZQXGenDWREngine* lpDWR;
        ZQXHttpHubStub* lpStub = nullptr; // referenced; null over the data channel
        ZQXUIPage* lpPage = nullptr;

        explicit Batch(ZQXGenDWREngine* dwr) : iLines("callRemote", kZQXJSMostTextUnits), lpDWR(dwr) {}
        // Cancels and releases the HTTP request and un-roots the holder.
        void Free() override;
        void Releasei() override { delete this; }

        // Adds a call: its record, its call object on the holder, and its
        // functions from the options value. The new call's index.
        int NewCall(JSContext* cx, JS::HandleValue options);
        // The call's function stored as name ("callback", "onException") on
        // its call object; undefined when there is none.
        JS::Value CallFunction(JSContext* cx, int index, const char* name);
        int AllFreed() const;
        void FreeCalls();
        void Send();

        int OnHttpOpen(ZQXHttpHubStub* stub) override;
        int OnHttpError(ZQXHttpHubStub* stub) override;
        int OnHttpDone(ZQXHttpHubStub* stub) override;
        int OnHttpCancel(ZQXHttpHubStub* stub) override;
    };

    // How the client reaches UI pages, whose class belongs to the UI toolkit:
    // it installs both functions (until then "setPage" finds no page). The
    // page of a script object is reached only inside use, while the toolkit
    // holds it (nothing for another object).
    struct PageAccess {
        void (*lpWithPage)(JSObject* obj, const std::function<void(ZQXUIPage*)>& use);
        ZQXDomain* (*lpDomainFor)(ZQXUIPage* page); // the page's cookie jar, or null
    };
    static void SetPageAccess(const PageAccess& access);
    static const PageAccess& GetPageAccess();

    ZQXEngine* lpEngine;
    ZQXJSRoot iErrorHandler;   // "setErrorHandler": hears failures of calls without a handler
    ZQXJSRoot iWarningHandler; // "setWarningHandler": hears warnings likewise
    ZQXJSRoot iJSObject;       // "dwr.engine"
    ZQXUIPage* lpPage = nullptr;             // identity only: the page may go first
    ZQXDomain* lpPageDomain = nullptr;       // the page's cookie jar when set; referenced
    Batch* lpCurBatch = nullptr;             // the batch "_execute" is filling
    ZQXHashTable* lpBatchTable;              // id -> open batch
    ZQXDataChannel* lpDataChannel = nullptr; // the application's channel this client observes; referenced
    ZQXHashTable iFrameTable;                // path -> batch opened by "executeCall" this frame
    ZQXVector iFrameBatches;                 // the same batches, in the order they were opened
    int iNextBatchId = 0; // only grows, across Reset too

    static ZQXGenDWREngine* Create(ZQXEngine* engine);
    explicit ZQXGenDWREngine(ZQXEngine* engine);

    // ZQXObject
    void Free() override;
    void Releasei() override { delete this; }

    // ZQXDWREngine
    int Update() override; // sends this frame's batches
    int Reset() override;  // drops every batch and every script value

    // ZQXDataChannelObserver: replies (type 0) are consumed; events ignored.
    int Event(int) override { return 0; }
    int ReceiveData(ZQXDataBuf& packet) override;

    // The page whose cookie jar's session the next batches carry; its jar is
    // taken now and held, so a page freed meanwhile leaves nothing dangling.
    void SetPage(ZQXUIPage* page);
    // The path, proxy, data channel and script session id are the running
    // application's (ZQXAppContext): they end with it.
    void SetPath(const ZQXString& path) { Settings().SetRemotePath(path); }
    void SetProxy(const ZQXString& proxy) { Settings().SetRemoteProxy(proxy); }
    void SetJSObject(JSContext* cx, JSObject* obj);
    void SetDataChannel(ZQXDataChannel* channel);
    ZQXAppContext& Settings();
    // A function, or null to clear; also defined on "dwr.engine" as
    // "__errorHandler" / "__warningHandler".
    void SetErrorHandler(JSContext* cx, JSObject* fn);
    void SetWarningHandler(JSContext* cx, JSObject* fn);

    Batch* BeginBatch();
    // Both report the batch id and the call id (left alone when fewer than
    // three arguments make no call).
    void CallEx(JSContext* cx, const JS::CallArgs& args, int& batchId, int& callId);
    void ExecuteCall(JSContext* cx, const JS::CallArgs& args, int& batchId, int& callId);

    // False when the request would pass the text bound (logged).
    bool ConstructRequest(Batch* batch);
    void SendData(Batch* batch);

    // Replies.
    // The text of a proxy's answer after its int32 status: int32 length,
    // int32 packed size, then the text (packed with zlib when the packed
    // size is not 0). 0, or -1 for a malformed answer.
    static int ProxyText(ZQXDataBuf& data, ZQXString& text);
    // The receiving worker's part (ZQXHttpHubStub::UnpackBody): a packed
    // text inflated into a plain answer.
    static int UnpackProxyAnswer(ZQXDataBuf& body, ZQXPeerHold& hold);
    void OnHttpResponse(Batch* batch, ZQXHttpHubStub* stub);
    // A proxy's whole answer (the worker's UnpackProxyAnswer done), its
    // count in the peers' budget with it.
    void OnProxyAnswer(Batch* batch, ZQXDataBuf& data, ZQXPeerHold& hold);
    // A long reply compiled apart (true), or left for the usual way: n
    // bytes of UTF-8 whose count in the peers' budget (hold) goes with the
    // copy when it is taken, or a text the receiving worker made.
    bool CompileApart(Batch* batch, const char* bytes, size_t n, ZQXPeerHold& hold);
    bool CompileApart(Batch* batch, const std::shared_ptr<ZQXAnswerText>& text);
    // A reply's text in a data-channel packet, at its cursor.
    bool CompileApart(Batch* batch, ZQXDataBuf& packet);
    void OnHttpResponse(Batch* batch, int status, const ZQXString& text);
    // Runs a reply's text, or its script compiled apart, in a scope of its
    // own: 0, or -1 when it did not compile or threw (reported).
    int Eval(const ZQXString& text, ZQXJSOffThreadScript* script = nullptr);
    void RemoteHandleCallback(JSContext* cx, const JS::CallArgs& args);
    void RemoteHandleException(JSContext* cx, const JS::CallArgs& args);
    void RemoteHandleBatchException(JSContext* cx, const JS::CallArgs& args);
    void RemoteHandleComet() {}
    // Fails the batch: each call's exception handler hears title and detail
    // (with unheard, only the calls its reply told nothing), and the error
    // handler hears them once when one of those calls has none; then the
    // batch is cleaned up. Without a batch: logged only.
    void HandleError(Batch* batch, const ZQXString& title, const ZQXString& detail, bool unheard = false);
    // Without a batch (a reply naming a call its batch does not have), only
    // the warning handler hears it.
    void HandleWarning(Batch* batch, const ZQXString& title, const ZQXString& detail);
    void CleanUp(Batch* batch);
    void Cancel(JSContext* cx, const JS::CallArgs& args);

    // The application's text of that number (empty without an application).
    ZQXString AppString(unsigned long id);

private:
    // Observes the application's data channel (and no other): replies come
    // over the channel its calls went over.
    void FollowChannel();
    void Observe(ZQXDataChannel* channel);
    Batch* FindBatch(int id);
    // Calls the error or warning handler, when set, with two texts.
    void CallHandler(const ZQXJSRoot& handler, const ZQXString* texts);
    void SetHandler(JSContext* cx, ZQXJSRoot& root, const char* name, JSObject* fn);
    void OpenCall(JSContext* cx, const JS::CallArgs& args, Batch* batch, int& callId);
    void Serialize(JSContext* cx, Batch* batch, int call, JS::HandleValue value, const ZQXString& name,
                   JS::MutableHandle<JS::StackGCVector<JSObject*>> path);
    void SerializeArray(JSContext* cx, Batch* batch, int call, JS::HandleObject array, const ZQXString& name,
                        JS::MutableHandle<JS::StackGCVector<JSObject*>> path);
    void SerializeObject(JSContext* cx, Batch* batch, int call, JS::HandleObject obj, const ZQXString& name,
                         JS::MutableHandle<JS::StackGCVector<JSObject*>> path);
    // flags: kLogText logs the text once it passed the checks; with
    // kMinusOneIsNetwork a status of -1 reads as a network error.
    enum { kLogText = 1, kMinusOneIsNetwork = 2 };
    void CheckAndRun(Batch* batch, int status, ZQXString text, int flags);

    // A reply waiting for its turn: replies run in the order they came, a
    // long one once the script library's helper threads compiled it.
    struct Reply {
        ZQXRef<Batch> batch;
        ZQXString detail; // why it fails its checks; empty: its text runs
        ZQXString text;   // the script, once checked
        std::unique_ptr<ZQXJSOffThreadScript> script; // null: evaluated at its turn
        ZQXPeerHold hold; // its text's bytes in the peers' budget while it waits
        // A long reply only the engine's decoder reads: its bytes, decoded
        // a slice a frame into units (room for one a byte) until raw is
        // empty.
        std::string raw;
        int rawAt = 0;
        std::shared_ptr<char16_t[]> units;
        int unitCount = 0;
    };
    // Bytes of such a reply decoded in a frame: a few milliseconds' work.
    static constexpr int kDecodeSliceBytes = 1 << 20;
    // Queues the reply to be decoded in slices (failing at its turn when
    // the peers' budget has no room for its units); false when its batch
    // is going.
    bool DecodeApart(Batch* batch, const char* bytes, size_t n, ZQXPeerHold& hold);
    void Refuse(Reply& reply);
    // Decodes the next slice; once the whole text is in, checks it and
    // starts its compile. True when the reply is decoded.
    bool DecodeSlice(Reply& reply);
    // The reply's script, or the detail of its failure.
    void CheckReply(int status, const ZQXString& text, int flags, Reply& reply);
    void RunReply(Reply& reply);
    // Queues a reply compiling apart; false (the compile dropped) when it
    // did not start or its batch is going.
    bool QueueApart(Batch* batch, std::unique_ptr<ZQXJSOffThreadScript> script, const ZQXString& head,
                    ZQXPeerHold& hold);
    // Runs the replies whose turn came, stopping at one still compiling.
    void RunWaitingReplies();
    void DropWaitingReplies();
    std::deque<Reply> iReplies;

    std::unique_ptr<ZQXAppContext> lpOwnSettings; // an engine without applications' contexts
};

// Log text with session values ("jsessionid=", "mid=", "httpSessionId=")
// replaced by "…": request bodies and replies may carry them. Only the
// text's first units are kept (and copied), then its length.
ZQXString zqxDWRLogSafe(const ZQXString& text);
// The units of a request or reply a log line keeps.
constexpr int kDWRLoggedUnits = 4096;
