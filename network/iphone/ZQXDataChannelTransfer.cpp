#include <algorithm>
#include <string>
#include <vector>

#include "PlatformSocket.h"
#include "ZQXBufferBlock.h"
#include "ZQXDataChanneliPhone.h"
#include "ZQXDebug.h"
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
        ZQXDataBuf* frame = static_cast<ZQXDataBuf*>(batch[next]);
        const int written = WriteFrame(socket, frame);
        ++next;
        iSendQueue.Lock();
        iSendHold.Add(-QueuedCost(*frame));
        iSendQueue.Unlock();
        if (!written) break;
    }
    if (next == batch.Num()) return;
    iSendQueue.Lock();
    if (iSendFlooded.load()) {
        for (int i = next; i < batch.Num(); ++i)
            iSendHold.Add(-QueuedCost(*static_cast<ZQXDataBuf*>(batch[i])));
        iSendQueue.Unlock();
        return;
    }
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
    std::vector<unsigned char> buf(kReadSize);
    const std::string peer = PeerName(); // the host does not change while this thread lives
    bool framed = false;                 // the connection brought a whole frame
    for (;;) {
        int state = iState.load();
        if (state == STATE_CLOSED || state == STATE_FAILED) break;
        if (!socket->WaitReadable(10) || Closed()) continue;
        const int n = socket->Read(buf.data(), kReadSize);
        if (n == -2) continue;
        if (n < 1) {
            state = iState.load();
            if (state != STATE_CLOSED && state != STATE_FAILED) {
                // A peer that accepts and closes at once, again and again,
                // costs a line when it starts and a count when it ends.
                iConnectionFailures.Failed("DataChannel: " + peer + " ended the connection",
                                           "DataChannel: " + peer + " ended the connection (" +
                                               (n == 0 ? "at the stream's end" : "after a read error") + ")");
                Report(STATE_FAILED);
            }
            break;
        }
        const int held = iRecvBuf.iBufSize;
        const int cut = Keep(buf.data(), n) ? CutFrames() : -3;
        if (cut != 0) {
            // Whichever side ends the connection first says why: the sending
            // side may have dropped it meanwhile (its peer reads too little).
            if (const int ticket = Mark(STATE_FAILED, [this, cut] { LogRefusal(cut); }))
                WaitDelivered(ticket);
            break;
        }
        // A connection that brings a frame ends the run of failed ones.
        if (!framed && iRecvBuf.iBufSize < held + n) {
            framed = true;
            iConnectionFailures.End();
        }
        // A long frame's block goes once the frame is cut.
        if (iRecvBuf.iBufMax > 2 * kReadSize && iRecvBuf.iBufSize <= kReadSize) {
            zqxShrinkBlock(iRecvBuf, kReadSize);
            iRecvBufHold.Set(iRecvBuf.iBufMax);
        }
    }
    // What a dropped peer left of a frame goes with the connection.
    iFrameFailures.End();
    iRecvBuf.Reset();
    zqxShrinkBlock(iRecvBuf, 0);
    iRecvBufHold.Set(0);
}

bool ZQXDataChanneliPhone::Keep(const unsigned char* bytes, int n) {
    const int64_t need = int64_t(iRecvBuf.iBufSize) + n;
    if (need > iRecvBuf.iBufMax) {
        int64_t room = std::max<int64_t>(need, int64_t(iRecvBuf.iBufMax) * 2);
        if (iRecvBuf.iBufSize >= 4) {
            const unsigned char* p = iRecvBuf.lpBuf;
            const int64_t frameEnd =
                4 + int64_t(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
            room = std::max(need, std::min(room, frameEnd + kReadSize));
        }
        // The old block lives until the new one holds its bytes.
        if (!iRecvBufHold.Set(room + iRecvBuf.iBufMax)) return false;
        if (!zqxGrowPushedBlock(iRecvBuf, room)) {
            iRecvBufHold.Set(iRecvBuf.iBufMax);
            return false;
        }
        iRecvBufHold.Set(room);
    }
    iRecvBuf.PackData(bytes, n);
    return true;
}

// Cuts every whole frame off the front of the reassembly buffer into the
// receive queue (zero-length frames are dropped), moving what is left to
// the front once; an incomplete frame waits for more bytes. A length below
// 0 or above the cap is malformed: -1.
int ZQXDataChanneliPhone::CutFrames() {
    int at = 0, result = 0;
    while (iRecvBuf.iBufSize - at >= 4) {
        const unsigned char* p = iRecvBuf.lpBuf + at;
        const int length =
            static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        if (length < 0 || length > ZQXDATACHANNEL_MAX_PACKET) {
            result = -1;
            break;
        }
        if (iRecvBuf.iBufSize - at - 4 < length) break;
        if (length > 0 && (result = QueueBody(p + 4, length)) != 0) break;
        at += length + 4;
    }
    iRecvBuf.PopPacked(at);
    return result;
}

int ZQXDataChanneliPhone::QueueBody(const unsigned char* bytes, int length) {
    ZQXPeerHold hold; // the body's bytes until the queue counts them
    if (!hold.Set(int64_t(length) + ZQXDATACHANNEL_PACKET_COST)) return -3;
    ZQXDataBuf* body = ZQXDataBuf::Create();
    if (!zqxGrowPushedBlock(*body, length)) {
        body->Release();
        return -3;
    }
    body->PackData(bytes, length);
    body->Rewind();
    if (iUnpackOnReceive && body->ReadInt() != 0) {
        std::string error;
        ZQXDataBuf* message = Unpack(*body, hold, error);
        body->Release();
        hold.Add(-(int64_t(length) + ZQXDATACHANNEL_PACKET_COST));
        if (!message) {
            // A damaged packet is dropped; the connection goes on.
            iFrameFailures.Failed("DataChannel: " + PeerName() + " sends packets that do not inflate",
                                  "DataChannel: " + PeerName() + ": " + error);
            return 0;
        }
        body = message;
    }
    iRecvQueue.Lock();
    const int64_t cost = QueuedCost(*body);
    const bool full = iRecvQueued.load() + cost > ZQXDATACHANNEL_MAX_QUEUED;
    if (full) {
        // What the flood left waiting goes with the connection.
        iRecvQueue.RemoveAllItems(1);
        iRecvQueued.store(0);
        iRecvHold.Set(0);
        ++iRecvClears;
    } else {
        iRecvQueue.AddItem(body);
        iRecvQueued += cost;
        hold.Set(cost);
        iRecvHold.Merge(hold);
    }
    body->Release(); // the queue holds it now, if it took it
    iRecvQueue.Unlock();
    return full ? -2 : 0;
}

void ZQXDataChanneliPhone::LogRefusal(int code) {
    const std::string peer = "DataChannel: " + PeerName();
    if (code == -1)
        iConnectionFailures.Failed(peer + " sends a frame length out of range",
                                   peer + " sends a frame length out of range: disconnected");
    else if (code == -2)
        iConnectionFailures.Failed(peer + " sends faster than the engine takes",
                                   peer + " sends faster than the engine takes: more than " +
                                       std::to_string(ZQXDATACHANNEL_MAX_QUEUED >> 20) +
                                       " MiB wait, disconnected");
    else
        iConnectionFailures.Failed(peer + " would pass the peers' budget",
                                   peer + " disconnected: " + ZQXPeerBudget::Refusal());
}
