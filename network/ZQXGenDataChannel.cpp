#include "ZQXDataChannel.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "ZQXDebug.h"

void ZQXGenDataChannel::AddObserver(ZQXDataChannelObserver* o) {
    iObservers.AddItem(o);
}

// While a notification runs, a removed observer's entries are blanked at
// once (and dropped when the notification ends): an observer may be
// destroyed right after it removes itself, so it must not be called again.
void ZQXGenDataChannel::RemoveObserver(ZQXDataChannelObserver* o) {
    if (!o) return;
    for (int i = iObservers.Num() - 1; i >= 0; --i) {
        if (iObservers[i] != o) continue;
        if (iNotifying) {
            iObservers[i] = nullptr;
            iRemovalsPending = 1;
        } else {
            iObservers.Remove(i, 1);
        }
    }
}

void ZQXGenDataChannel::Compact() {
    if (!iRemovalsPending) return;
    iRemovalsPending = 0;
    for (int i = iObservers.Num() - 1; i >= 0; --i)
        if (!iObservers[i]) iObservers.Remove(i, 1);
}

void ZQXGenDataChannel::PackData(const void* bytes, int count) {
    if (bytes && count > 0) iPackBuf.PackData(bytes, count);
}

void ZQXGenDataChannel::PackFixed(int value) {
    iPackBuf.PackInt(value);
}

void ZQXGenDataChannel::PackInt(int value) {
    iPackBuf.PackInt(value);
}

void ZQXGenDataChannel::PackStr(const ZQXString& text) {
    iPackBuf.PackStr(text);
}

void ZQXGenDataChannel::Send() {
    const int size = iPackBuf.iBufSize;
    if (size <= 0) return;
    ZQXDataBuf* frame = ZQXDataBuf::Create();
    frame->ReallocTo(size + 4);
    frame->PackInt(size);
    frame->PackData(iPackBuf.lpBuf, size);
    QueueFrame(frame);
    iPackBuf.Reset();
}

void ZQXGenDataChannel::QueueFrame(ZQXDataBuf* frame) {
    const int64_t cost = QueuedCost(*frame);
    // References change under the lock only: the sending thread may take
    // the frame the moment it is queued.
    iSendQueue.Lock();
    const bool full = iSendQueued.load() + cost > ZQXDATACHANNEL_MAX_QUEUED;
    if (!full) {
        iSendQueue.AddItem(frame);
        iSendQueued += cost;
        iSendDropLogged = 0;
    }
    frame->Release();
    iSendQueue.Unlock();
    if (full) SendQueueFull();
}

void ZQXGenDataChannel::SendQueueFull() {
    if (iSendDropLogged) return;
    iSendDropLogged = 1;
    ZQX_DPF(4, "DataChannel: more than %d MiB wait to be sent: packets are dropped", ZQXDATACHANNEL_MAX_QUEUED >> 20);
}

void ZQXGenDataChannel::DeliverQueued() {
    // The packets are taken out of the queue, with the queue's references,
    // and delivered outside the lock: an observer may close the channel
    // (joining the receiving thread, which needs that lock) without a
    // deadlock, and no other thread counts references on a packet once it
    // has left the queue (the counts are not atomic). They count against the
    // queue's bound until they are delivered.
    std::vector<ZQXDataBuf*> packets;
    iRecvQueue.Lock();
    const int taken = std::min(iRecvQueue.Num(), int(ZQXDATACHANNEL_MAX_DELIVERED));
    for (int i = 0; i < taken; ++i)
        packets.push_back(static_cast<ZQXDataBuf*>(iRecvQueue.iList[i]));
    iRecvQueue.iList.Remove(0, taken);
    const uint32_t clears = iRecvClears;
    iRecvQueue.Unlock();
    const auto start = std::chrono::steady_clock::now();
    size_t delivered = 0;
    int64_t deliveredCost = 0;
    while (delivered < packets.size()) {
        ZQXDataBuf* packet = packets[delivered++];
        deliveredCost += QueuedCost(*packet);
        NotifyData(*packet);
        packet->Release();
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ZQXDATACHANNEL_DELIVERY_MS)) break;
    }
    // The rest go back to the front for the next frame, unless the flood
    // that emptied the queue meanwhile took them with the connection (and
    // its count with them).
    iRecvQueue.Lock();
    const bool keep = clears == iRecvClears;
    if (keep) iRecvQueued -= deliveredCost;
    for (size_t i = packets.size(); keep && i-- > delivered;)
        iRecvQueue.iList.InsertItem(0, packets[i]);
    iRecvQueue.Unlock();
    if (!keep)
        for (size_t i = delivered; i < packets.size(); ++i)
            packets[i]->Release();
}
