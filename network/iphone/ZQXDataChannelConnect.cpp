#include <string>

#include "PlatformSocket.h"
#include "ZQXDataChanneliPhone.h"
#include "ZQXTextKit.h"

void* ZQXDataChanneliPhone::ConnectProc(void* self) {
    static_cast<ZQXDataChanneliPhone*>(self)->ConnectThread();
    return nullptr;
}

void ZQXDataChanneliPhone::ConnectThread() {
    if (!Advance(STATE_RESOLVING)) return;

    // The host text does not change while this thread lives: Connect and
    // Close join it before they touch it.
    int bytes = ZQXTextKit::GetUnicode2UTF8Num(*sHostName, sHostName.Len());
    char* host = static_cast<char*>(ZQXMem::Alloc(bytes + 1));
    if (!host) return Report(STATE_FAILED);
    host[sHostName.ToText8(host, 1) - 1] = 0;
    const std::string hostText = host;

    // A name lookup cannot be interrupted, so it runs on a thread of its own
    // that is left behind when the channel closes meanwhile.
    PlatformAddresses addrs;
    PlatformResolution* lookup = PlatformResolution::Start(host);
    ZQXMem::Free(host);
    int resolved = lookup ? 0 : -1;
    while (resolved == 0 && !Closed()) {
        resolved = lookup->Poll(addrs);
        if (resolved == 0) ZQXThread::After(10);
    }
    if (lookup) lookup->Abandon();
    if (Closed()) return;
    if (resolved < 0) return Report(STATE_FAILED);
    if (iReach.Filter(addrs, hostText, iPort, "data channel " + hostText + ":" + std::to_string(iPort),
                      [this] { return !Closed(); }))
        return Report(STATE_FAILED);
    if (Closed()) return;

    if (!Advance(STATE_OPENING)) return;
    PlatformSocket* socket = OpenSocket(addrs);
    if (!socket) return Report(STATE_FAILED);

    lpLock->Enter();
    if (Closed()) {
        lpLock->Leave();
        delete socket;
        return;
    }
    lpSocket = socket;
    lpLock->Leave();

    // Observers hear of the connection (and the greeting is queued) before
    // the sending thread starts.
    Report(STATE_CONNECTED);
    lpLock->Enter();
    if (iState.load() == STATE_CONNECTED) {
        lpSendThread = ZQXThread::Create(&ZQXDataChanneliPhone::SendProc, this, 0);
        lpSendThread->Resume();
        lpRecvThread = ZQXThread::Create(&ZQXDataChanneliPhone::RecvProc, this, 0);
        lpRecvThread->Resume();
    }
    lpLock->Leave();
}

// Every address in turn, IPv6 and IPv4 alike. The connection is made
// without blocking, so a close is noticed within one 10 ms wait instead of
// after the kernel's connect time-out.
PlatformSocket* ZQXDataChanneliPhone::OpenSocket(const PlatformAddresses& addrs) {
    for (int i = 0; i < addrs.Count(); ++i) {
        PlatformSocket* socket = PlatformSocket::Open(addrs, i, iPort);
        if (!socket) continue;
        for (;;) {
            int ready = socket->CanAcceptBytes();
            if (ready > 0) return socket;
            if (ready < 0 || Closed()) break;
            ZQXThread::After(10);
        }
        delete socket;
        if (Closed()) return nullptr;
    }
    return nullptr;
}
