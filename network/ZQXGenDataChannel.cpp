#include "ZQXDataChannel.h"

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
    // References change under the lock only: the sending thread may take
    // the frame the moment it is queued.
    iSendQueue.Lock();
    iSendQueue.AddItem(frame);
    frame->Release();
    iSendQueue.Unlock();
    iPackBuf.Reset();
}
