#include "ZQXDataChannel.h"

#include <chrono>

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
    // The packets are taken with references and delivered outside the lock,
    // so an observer may close the channel (joining the receiving thread,
    // which needs that lock) without a deadlock; they leave the queue once
    // delivered.
    ZQXVector packets;
    iRecvQueue.Lock();
    for (int i = 0; i < iRecvQueue.Num() && i < ZQXDATACHANNEL_MAX_DELIVERED; ++i)
        packets.AddItem(iRecvQueue[i]);
    iRecvQueue.Unlock();
    const auto start = std::chrono::steady_clock::now();
    int delivered = 0;
    while (delivered < packets.Num()) {
        NotifyData(*static_cast<ZQXDataBuf*>(packets[delivered++]));
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ZQXDATACHANNEL_DELIVERY_MS)) break;
    }
    // The queue may have been emptied meanwhile (a flood refused): only the
    // delivered packets still at its front go.
    iRecvQueue.Lock();
    int front = 0;
    while (front < delivered && iRecvQueue[front] == packets[front]) {
        iRecvQueued -= QueuedCost(*static_cast<ZQXDataBuf*>(packets[front]));
        ++front;
    }
    // At once: one at a time would move the rest of a long queue each time.
    // The references released are the queue's; packets still holds its own.
    for (int i = 0; i < front; ++i)
        iRecvQueue.iList[i]->Release();
    iRecvQueue.iList.Remove(0, front);
    iRecvQueue.Unlock();
    packets.RemoveAllItems(0);
}
