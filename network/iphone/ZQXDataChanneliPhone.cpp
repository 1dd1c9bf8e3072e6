#include "ZQXDataChanneliPhone.h"

#include "PlatformSocket.h"
#include "ZQXRef.h"
#include "ZQXTextKit.h"

ZQXDataChannel* ZQXDataChannel::Create(ZQXEngine* engine) {
    return new ZQXDataChanneliPhone(engine);
}

ZQXDataChanneliPhone::ZQXDataChanneliPhone(ZQXEngine* engine) : lpEngine(engine) {
    lpLock = ZQXMutex::Create();
    if (lpEngine) lpEngine->AddUpdate(this);
}

void ZQXDataChanneliPhone::Free() {
    Close();
    if (lpEngine) lpEngine->RemoveUpdate(this);
    lpEngine = nullptr;
    if (lpLock) lpLock->Close();
    lpLock = nullptr;
}

ZQXString ZQXDataChanneliPhone::GetGreetingToken() {
    if (lpEngine) {
        if (ZQXObject* token = lpEngine->GetProperty(ZQX_T(ZQXDATACHANNEL_TOKEN_PROPERTY))) {
            ZQXString text = token->ToString();
            if (text.Len() > 0) return text;
        }
    }
    return ZQXGenDataChannel::GetGreetingToken();
}

int ZQXDataChanneliPhone::Connect(const ZQXString& address) {
    Close();
    // "host:port"; a colon at the very start (or none) leaves the whole text
    // as the host and the port at 80. Only the first colon counts.
    iPort = 80;
    int colon = address.IndexOf(ZQX_T(":"));
    if (colon > 0) {
        iPort = ZQXTextKit::Atoi(address(colon + 1));
        sHostName = address.Left(colon);
    } else {
        sHostName = address;
    }
    ZQXHttpHub* hub = lpEngine ? lpEngine->GetHttpHub() : nullptr;
    iReach = ZQXPageTicket();
    if (hub) hub->IssuePageTicket(iReach);
    lpLock->Enter();
    iState.store(STATE_REQUESTED);
    lpConnectThread = ZQXThread::Create(&ZQXDataChanneliPhone::ConnectProc, this, 0);
    lpConnectThread->Resume(); // no effect on this platform: it runs already
    lpLock->Leave();
    return 0;
}

void ZQXDataChanneliPhone::Join(ZQXThread*& thread) {
    if (!thread) return;
    thread->WaitForEnd(-1);
    thread->Release();
    thread = nullptr;
}

int ZQXDataChanneliPhone::Close() {
    lpLock->Enter();
    iState.store(STATE_CLOSED);
    // Every thread polls the state; shutting the socket down also ends a
    // connection the peer is still feeding.
    if (lpSocket) lpSocket->Shutdown();
    lpLock->Leave();

    // The connecting thread starts the others, so it ends first; after it
    // the worker fields no longer change.
    Join(lpConnectThread);
    Join(lpSendThread);
    Join(lpRecvThread);
    delete lpSocket;
    lpSocket = nullptr;
    iRecvBuf.Reset();
    iEventPending.store(0); // a closed channel reports nothing
    sHostName.Empty();
    return 0;
}

bool ZQXDataChanneliPhone::Advance(int state) {
    lpLock->Enter();
    bool open = !Closed();
    if (open) iState.store(state);
    lpLock->Leave();
    return open;
}

void ZQXDataChanneliPhone::Report(int state) {
    lpLock->Enter();
    int now = iState.load();
    if (now == STATE_CLOSED || (state == STATE_FAILED && now == STATE_FAILED)) {
        lpLock->Leave();
        return;
    }
    iState.store(state);
    int ticket = ++iEventTicket;
    if (ticket <= 0) ticket = iEventTicket = 1;
    iEventPending.store(ticket);
    lpLock->Leave();
    while (iEventDelivered.load() != ticket && !Closed())
        ZQXThread::After(10);
}

int ZQXDataChanneliPhone::Update() {
    ZQXRef<ZQXDataChanneliPhone> hold = zqxProtect(this); // an observer may drop the last reference
    if (int ticket = iEventPending.exchange(0)) {
        int state = iState.load();
        if (state == STATE_CONNECTED)
            NotifyEvent(1);
        else if (state == STATE_FAILED)
            NotifyEvent(-1);
        iEventDelivered.store(ticket);
    }

    // The queue is taken out under its lock and delivered without it, so an
    // observer may close the channel (joining the receiving thread, which
    // needs that lock) without a deadlock.
    ZQXVector packets;
    iRecvQueue.Lock();
    for (int i = 0; i < iRecvQueue.Num(); ++i)
        packets.AddItem(iRecvQueue[i]);
    iRecvQueue.RemoveAllItems(1);
    iRecvQueue.Unlock();
    for (int i = 0; i < packets.Num(); ++i)
        NotifyData(*static_cast<ZQXDataBuf*>(packets[i]));
    packets.RemoveAllItems(0);
    return 0;
}
