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
    // Copies of one message, which its packer held to a packet's size: the
    // buffers' own growth may still end the process when the allocator fails.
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
    const bool overBudget = !full && !iSendHold.Add(cost);
    if (!full && !overBudget) {
        iSendQueue.AddItem(frame);
        iSendQueued += cost;
        iSendDropLogged = 0;
    }
    frame->Release();
    iSendQueue.Unlock();
    if (full || overBudget) SendQueueFull(overBudget);
}

void ZQXGenDataChannel::SendQueueFull(bool overBudget) {
    if (iSendDropLogged) return;
    iSendDropLogged = 1;
    if (overBudget)
        ZQX_DPF(4, "DataChannel: packets waiting to be sent are dropped: %s",
                ZQXPeerBudget::Refusal().c_str());
    else
        ZQX_DPF(4, "DataChannel: more than %d MiB wait to be sent: packets are dropped",
                ZQXDATACHANNEL_MAX_QUEUED >> 20);
}

ZQXGenDataChannel::~ZQXGenDataChannel() {
    DropDelivering();
}

void ZQXGenDataChannel::DropDelivering() {
    for (ZQXDataBuf* packet : iDelivering)
        packet->Release();
    iDelivering.clear();
}

void ZQXGenDataChannel::DeliverQueued() {
    // Every packet waiting is taken out of the queue at once, with the
    // queue's references, and delivered from iDelivering outside the lock:
    // an observer may close the channel (joining the receiving thread,
    // which needs that lock) without a deadlock, and no other thread counts
    // references on a packet once it has left the queue (the counts are not
    // atomic). They count against the queue's bound until they are
    // delivered. When the receiving thread emptied the queue for a flood
    // meanwhile, the packets taken earlier went with its count: they go too.
    iRecvQueue.Lock();
    if (iDeliveringClears != iRecvClears) {
        DropDelivering();
        iDeliveringClears = iRecvClears;
    }
    for (int i = 0; i < iRecvQueue.Num(); ++i)
        iDelivering.push_back(static_cast<ZQXDataBuf*>(iRecvQueue.iList[i]));
    iRecvQueue.iList.iArrayNum = 0; // the references moved to iDelivering
    iRecvQueue.Unlock();
    const auto start = std::chrono::steady_clock::now();
    int delivered = 0;
    while (!iDelivering.empty() && delivered < ZQXDATACHANNEL_MAX_DELIVERED) {
        ZQXDataBuf* packet = iDelivering.front();
        iDelivering.pop_front();
        ++delivered;
        const int64_t cost = QueuedCost(*packet);
        NotifyData(*packet);
        packet->Release();
        iRecvQueue.Lock();
        if (iDeliveringClears == iRecvClears) {
            iRecvQueued -= cost;
            iRecvHold.Add(-cost);
        }
        iRecvQueue.Unlock();
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ZQXDATACHANNEL_DELIVERY_MS)) break;
    }
}
