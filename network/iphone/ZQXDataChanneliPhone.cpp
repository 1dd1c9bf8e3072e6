#include "ZQXDataChanneliPhone.h"

#include "PlatformSocket.h"
#include "ZQXRef.h"
#include "ZQXDebug.h"
#include "ZQXShellText.h"
#include "ZQXTextKit.h"

ZQXDataChannel* ZQXDataChannel::Create(ZQXEngine* engine) {
    return new ZQXDataChanneliPhone(engine);
}

ZQXDataChanneliPhone::ZQXDataChanneliPhone(ZQXEngine* engine) : lpEngine(engine) {
    lpLock = ZQXMutex::Create();
}

void ZQXDataChanneliPhone::Free() {
    Close();
    if (lpEngine && bUpdated) lpEngine->RemoveUpdate(this);
    bUpdated = false;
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
    // Only a channel that connected has anything to deliver: the engine
    // steps it from its first connection on. A page's hundred thousand
    // channels that never connect are not in the engine's list, whose every
    // removal searches and moves it (their collection held the engine 8 s).
    if (lpEngine && !bUpdated) lpEngine->AddUpdate(this);
    bUpdated = lpEngine != nullptr;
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
    iUnpackOnReceive = true;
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
    iSendFlooded.store(0);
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
    if (const int ticket = Mark(state)) WaitDelivered(ticket);
}

int ZQXDataChanneliPhone::Mark(int state, const std::function<void()>& say) {
    lpLock->Enter();
    int now = iState.load();
    if (now == STATE_CLOSED || (state == STATE_FAILED && now == STATE_FAILED)) {
        lpLock->Leave();
        return 0;
    }
    if (say) say();
    iState.store(state);
    int ticket = ++iEventTicket;
    if (ticket <= 0) ticket = iEventTicket = 1;
    iEventPending.store(ticket);
    lpLock->Leave();
    return ticket;
}

void ZQXDataChanneliPhone::WaitDelivered(int ticket) {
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

    DeliverQueued();
    return 0;
}

std::string ZQXDataChanneliPhone::PeerName() const {
    return ZQXToUtf8(sHostName) + ":" + std::to_string(iPort);
}

void ZQXDataChanneliPhone::SendQueueFull(bool overBudget) {
    lpLock->Enter();
    const bool connected = iState.load() == STATE_CONNECTED;
    if (connected) {
        // The peer reads too little of what it is sent: it is dropped here,
        // as a failure its observers hear of in the next update. The line
        // comes first, under the lock: the receiving thread, which may meet
        // a bound of its own meanwhile, then sees the failure and says
        // nothing more, and nobody sees the failure before its line.
        const std::string peer = PeerName();
        if (overBudget)
            iConnectionFailures.Failed("DataChannel: " + peer + " would pass the peers' budget",
                                       "DataChannel: " + peer + " disconnected: " + ZQXPeerBudget::Refusal());
        else
            iConnectionFailures.Failed("DataChannel: " + peer + " reads too little",
                                       "DataChannel: " + peer + " reads too little: more than " +
                                           std::to_string(ZQXDATACHANNEL_MAX_QUEUED >> 20) +
                                           " MiB wait to be sent, disconnected");
        iSendFlooded.store(1); // before the state: the sending thread reads it once it sees the failure
        iState.store(STATE_FAILED);
        if (lpSocket) lpSocket->Shutdown();
        int ticket = ++iEventTicket;
        if (ticket <= 0) ticket = iEventTicket = 1;
        iEventPending.store(ticket);
    }
    lpLock->Leave();
    if (connected) {
        // The frames the sending thread took are its to count off.
        iSendQueue.Lock();
        iSendQueue.RemoveAllItems(1);
        iSendHold.Add(-iSendQueued.load());
        iSendQueued.store(0);
        iSendQueue.Unlock();
    } else {
        ZQXGenDataChannel::SendQueueFull(overBudget);
    }
}
