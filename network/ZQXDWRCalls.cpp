#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXGenDWREngine.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"

ZQXGenDWREngine::Batch* ZQXGenDWREngine::BeginBatch() {
    Batch* batch = new Batch(this);
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (cx) {
        if (JSObject* holder = JS_NewPlainObject(cx))
            batch->iHolder.Set(cx, holder);
        else
            zqxJSReportPending(cx);
    }
    batch->iBatchId = iNextBatchId;
    HashCodeObj* key = new HashCodeObj(batch->iBatchId);
    lpBatchTable->Set(key, batch); // the table holds both from here on
    key->Release();
    batch->Release();
    batch->lpPage = lpPage;
    if (lpPageDomain) batch->sHttpSessionId = lpPageDomain->sSession;
    ++iNextBatchId;
    return batch;
}

// The call lines of one call and of its parameters (every argument between
// the method name and the options, which are always the last argument).
void ZQXGenDWREngine::OpenCall(JSContext* cx, const JS::CallArgs& args, Batch* batch, int& callId) {
    const int n = static_cast<int>(args.length());
    JS::RootedValue options(cx);
    if (n > 3) options = zqxJSArgValue(args, n - 1);
    const int call = batch->NewCall(cx, options);
    const ZQXString script = zqxJSArgText(cx, args, 1), method = zqxJSArgText(cx, args, 2);
    const ZQXString prefix = ZQXString(ZQX_T("c")) + ZQXString(call, 1) + ZQX_T("-");
    const ZQXString crlf(ZQX_T("\r\n"));
    batch->iLines.AddAll(prefix, ZQX_T("scriptName="), script, crlf, prefix, ZQX_T("methodName="), method,
                         crlf, prefix, ZQX_T("scriptName="), script, crlf, prefix, ZQX_T("id="),
                         ZQXString(call, 1), crlf);
    JS::RootedVector<JSObject*> path(cx);
    // A body past the text bound was refused: nothing more is read.
    for (int j = 3; j < n - 1 && !zqxJSReadStopped(cx) && !batch->iLines.Refused(); ++j)
        Serialize(cx, batch, call, zqxJSArgValue(args, j), prefix + ZQX_T("param") + ZQXString(j - 3, 1),
                  &path);
    callId = call;
}

void ZQXGenDWREngine::CallEx(JSContext* cx, const JS::CallArgs& args, int& batchId, int& callId) {
    if (args.length() < 3 || !lpBatchTable) return;
    ZQXString path = zqxJSArgText(cx, args, 0);
    if (path.Len() == 0) path = Settings().GetRemotePath();
    Batch* batch = static_cast<Batch*>(iFrameTable.Get(path));
    if (!batch) {
        const ZQXString script = zqxJSArgText(cx, args, 1), method = zqxJSArgText(cx, args, 2);
        batch = BeginBatch();
        batch->sPath = path;
        batch->sScriptName = script;
        batch->sMethodName = method;
        iFrameTable.Set(path, batch);
        iFrameBatches.AddItem(batch);
    }
    // A call whose parameters a stopped run cut short, or whose lines
    // passed the text bound, is not the page's: it leaves the frame's batch
    // as if never made.
    const int body = batch->iLines.Len();
    OpenCall(cx, args, batch, callId);
    if (zqxJSRunEnded(cx) || batch->iLines.Refused()) {
        batch->iLines.Cut(body);
        batch->iCalls.Remove(callId, batch->iCalls.Num() - callId); // and those its getters made
        callId = -1;
        return;
    }
    batchId = batch->iBatchId;
}

void ZQXGenDWREngine::ExecuteCall(JSContext* cx, const JS::CallArgs& args, int& batchId, int& callId) {
    if (args.length() < 3 || !lpBatchTable) return;
    Batch* batch = BeginBatch();
    // Converting the parameters runs script, which may cancel this batch.
    ZQXRef<Batch> hold = zqxProtect(batch);
    lpCurBatch = batch;
    batch->sPath = zqxJSArgText(cx, args, 0);
    if (batch->sPath.Len() == 0) batch->sPath = Settings().GetRemotePath();
    batch->sScriptName = zqxJSArgText(cx, args, 1);
    batch->sMethodName = zqxJSArgText(cx, args, 2);
    OpenCall(cx, args, batch, callId);
    batchId = batch->iBatchId;
    lpCurBatch = nullptr;
    if (batch->iCompleted) {
        // cancelled while it was being built: nothing to send
    } else if (zqxJSRunEnded(cx) || batch->iLines.Refused()) {
        // A stopped run's call is not sent (its parameters were cut short),
        // nor one past the text bound (refused as its lines grew).
        CleanUp(batch);
        callId = -1;
    } else if (batch->iCalls.Num() > 0) {
        SendData(batch);
    } else {
        CleanUp(batch);
    }
}

int ZQXGenDWREngine::Update() {
    FollowChannel(); // the channel's replies reach the application that set it only
    RunWaitingReplies();
    // The frame's batches are taken first: script that runs while they go
    // (exception handlers of a failed send) queues its calls for the next frame.
    ZQXVector batches;
    for (int i = 0; i < iFrameBatches.Num(); ++i)
        batches.AddItem(iFrameBatches[i]);
    iFrameBatches.RemoveAllItems(0);
    iFrameTable.Clear();
    for (int i = 0; i < batches.Num(); ++i) {
        Batch* batch = static_cast<Batch*>(batches[i]);
        if (batch->iCalls.Num() > 0)
            SendData(batch);
        else
            CleanUp(batch);
    }
    return 0;
}

bool ZQXGenDWREngine::ConstructRequest(Batch* batch) {
    const int n = batch->iCalls.Num();
    const ZQXString crlf(ZQX_T("\r\n"));
    batch->sURL = batch->sPath + ZQX_T("/call/plaincall/");
    if (n == 1)
        batch->sURL += batch->sScriptName + ZQX_T(".") + batch->sMethodName + ZQX_T(".dwr");
    else
        batch->sURL += ZQXString(ZQX_T("Multiple.")) + ZQXString(n, 1) + ZQX_T(".dwr");
    batch->sURL +=
        ZQXString(ZQX_T(";jsessionid=")) + batch->sHttpSessionId + ZQX_T(";mid=") + batch->sHttpSessionId;

    ZQXTextBuilder body("callRemote", kZQXJSMostTextUnits);
    body.AddAll(ZQX_T("callCount="), ZQXString(n, 1), crlf, ZQX_T("page="), batch->sPage, crlf,
                ZQX_T("httpSessionId="), batch->sHttpSessionId, crlf, ZQX_T("scriptSessionId="),
                Settings().GetScriptSessionId(), crlf);
    body.Add(batch->iLines.Units(), batch->iLines.Len());
    body.AddAll(ZQX_T("batchId="), ZQXString(batch->iBatchId, 1), crlf);
    batch->iLines.Take(); // its storage goes
    if (body.Refused()) return false;
    batch->sBody = body.Take();
    return true;
}

void ZQXGenDWREngine::SendData(Batch* batch) {
    if (!ConstructRequest(batch)) {
        // Fails as a request that could not be made.
        HandleError(batch, AppString(9), AppString(9));
        return;
    }
    batch->iCompleted = 0;
    FollowChannel();
    if (lpDataChannel && lpDataChannel->IsConnected()) {
        // [int32 0][int32 batch id][URL][body]; the reply comes back as a packet.
        lpDataChannel->PackInt(0);
        lpDataChannel->PackInt(batch->iBatchId);
        lpDataChannel->PackStr(batch->sURL);
        lpDataChannel->PackStr(batch->sBody);
        lpDataChannel->Send();
    } else {
        batch->sProxy = Settings().GetRemoteProxy();
        batch->Send();
    }
}
