#include "PlatformSocket.h"
#include "ZQXDataChanneliPhone.h"
#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"

void* ZQXDataChanneliPhone::SendProc(void* self) {
    static_cast<ZQXDataChanneliPhone*>(self)->SendThread();
    return nullptr;
}

void* ZQXDataChanneliPhone::RecvProc(void* self) {
    static_cast<ZQXDataChanneliPhone*>(self)->RecvThread();
    return nullptr;
}

// The socket stays until Close has joined this thread. The frames are
// taken out of the queue all at once (one at a time would move the rest of
// a long queue each time); those not yet begun when the connection ends go
// back to its front, unless the peer was dropped for reading too little.
void ZQXDataChanneliPhone::SendThread() {
    PlatformSocket* socket = lpSocket;
    ZQXVector batch;
    int next = 0;
    for (;;) {
        int state = iState.load();
        if (state == STATE_CLOSED || state == STATE_FAILED) break;
        if (next == batch.Num()) {
            batch.RemoveAllItems(1);
            next = 0;
            // References change under the queue's lock only until a frame is
            // out of the queue; from then on this thread alone holds it.
            iSendQueue.Lock();
            for (int i = 0; i < iSendQueue.Num(); ++i)
                batch.AddItem(iSendQueue[i]);
            iSendQueue.RemoveAllItems(1);
            iSendQueued.store(0);
            iSendQueue.Unlock();
            if (batch.Num() == 0) {
                ZQXThread::After(5);
                continue;
            }
        }
        // A frame cut off by the end of the connection goes with it.
        const int written = WriteFrame(socket, static_cast<ZQXDataBuf*>(batch[next]));
        ++next;
        if (!written) break;
    }
    if (next == batch.Num() || iSendFlooded.load()) return;
    iSendQueue.Lock();
    ZQXVector rest;
    for (int i = next; i < batch.Num(); ++i) {
        rest.AddItem(batch[i]);
        iSendQueued += QueuedCost(*static_cast<ZQXDataBuf*>(batch[i]));
    }
    for (int i = 0; i < iSendQueue.Num(); ++i)
        rest.AddItem(iSendQueue[i]);
    iSendQueue.RemoveAllItems(1);
    for (int i = 0; i < rest.Num(); ++i)
        iSendQueue.AddItem(rest[i]);
    iSendQueue.Unlock();
    rest.RemoveAllItems(0);
}

// 1 when the whole frame went out; 0 when the channel closed or the write
// failed (then reported).
int ZQXDataChanneliPhone::WriteFrame(PlatformSocket* socket, ZQXDataBuf* frame) {
    const int size = frame->iBufSize;
    int sent = 0;
    while (sent < size) {
        if (Closed() || iState.load() == STATE_FAILED) return 0;
        int ready = socket->CanAcceptBytes();
        int put = ready > 0 ? socket->Write(frame->lpBuf + sent, size - sent) : (ready < 0 ? -1 : 0);
        if (put < 0) {
            Report(STATE_FAILED);
            return 0;
        }
        sent += put;
        if (sent < size) ZQXThread::After(10);
    }
    return 1;
}

void ZQXDataChanneliPhone::RecvThread() {
    PlatformSocket* socket = lpSocket;
    unsigned char buf[kReadSize];
    for (;;) {
        int state = iState.load();
        if (state == STATE_CLOSED || state == STATE_FAILED) return;
        if (!socket->WaitReadable(10) || Closed()) continue;
        int n = socket->Read(buf, kReadSize);
        if (n == -2) continue;
        if (n < 1) {
            ZQX_DPF(4, "Strange Len: %d, state: %d", n, iState.load());
            // The stream's status as the log has always shown it: 5 at its
            // end, 7 after an error.
            ZQX_DPF(4, "Read stream state:: %d", n == 0 ? 5 : 7);
            state = iState.load();
            if (state != STATE_CLOSED && state != STATE_FAILED) {
                ZQX_DPF(4, "Will Close");
                Report(STATE_FAILED);
            }
            return;
        }
        iRecvBuf.PackData(buf, n);
        const int cut = CutFrames();
        if (cut == -2)
            ZQX_DPF(4, "DataChannel: %s sends faster than the engine takes: more than %d MiB wait, disconnected",
                    PeerName().c_str(), ZQXDATACHANNEL_MAX_QUEUED >> 20);
        if (cut == -3)
            ZQX_DPF(4, "DataChannel: %s sends more than the engine's memory limit of %lld MiB (ScriptMemoryLimit) "
                    "leaves room for: disconnected",
                    PeerName().c_str(), static_cast<long long>(ZQXMemBudget::Limit() >> 20));
        if (cut != 0) {
            Report(STATE_FAILED);
            return;
        }
    }
}

// Cuts every whole frame off the front of the reassembly buffer into the
// receive queue (zero-length frames are dropped); an incomplete frame waits
// for more bytes. A length below 0 or above the cap is malformed: -1.
int ZQXDataChanneliPhone::CutFrames() {
    while (iRecvBuf.iBufSize >= 4) {
        const unsigned char* p = iRecvBuf.lpBuf;
        const int length =
            static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        if (length < 0 || length > ZQXDATACHANNEL_MAX_PACKET) {
            ZQX_DPF(4, "DataChannel: frame length %d out of range, closing", length);
            return -1;
        }
        if (iRecvBuf.iBufSize - 4 < length) return 0;
        if (length > 0) {
            ZQXDataBuf* body = ZQXDataBuf::Create();
            body->ReallocTo(length);
            body->PackData(p + 4, length);
            iRecvQueue.Lock();
            const int64_t queued = iRecvQueued.load(), cost = QueuedCost(*body);
            // Each further MiB queued is also held to the engine's memory
            // limit: many channels, each within its bound, could pass it.
            const bool overMemory = (queued >> 20) != ((queued + cost) >> 20) &&
                                    ZQXMemBudget::ResidentBytes() + (int64_t(1) << 20) > ZQXMemBudget::Limit();
            const bool full = overMemory || queued + cost > ZQXDATACHANNEL_MAX_QUEUED;
            if (full) {
                // What the flood left waiting goes with the connection.
                iRecvQueue.RemoveAllItems(1);
                iRecvQueued.store(0);
                ++iRecvClears;
            } else {
                iRecvQueue.AddItem(body);
                iRecvQueued += cost;
            }
            body->Release(); // the queue holds it now, if it took it
            iRecvQueue.Unlock();
            if (full) return overMemory ? -3 : -2;
        }
        iRecvBuf.PopPacked(length + 4);
    }
    return 0;
}
