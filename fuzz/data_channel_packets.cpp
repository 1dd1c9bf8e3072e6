// Received frame bodies of the data channel: packed or plain, any length
// fields, read by an observer the way scripts and the game read messages.
// Nothing may crash, read outside the packet or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "ZQXDataChannel.h"

namespace {

class Reader : public ZQXDataChannelObserver {
public:
    int Event(int) override { return 0; }
    int ReceiveData(ZQXDataBuf& packet) override {
        // Type, then alternating integers and strings to the end.
        ZQXString text;
        for (int i = 0; i < 64 && packet.iCursor < packet.iBufSize; ++i) {
            if (i % 2)
                packet.ReadStr(text);
            else
                packet.ReadInt();
        }
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZQXGenDataChannel* channel = static_cast<ZQXGenDataChannel*>(ZQXDataChannel::Create(nullptr));
    static Reader reader;
    static bool hooked = (channel->AddObserver(&reader), true);
    (void)hooked;
    ZQXDataBuf* packet = ZQXDataBuf::Create();
    packet->PackData(data, static_cast<int>(size));
    channel->NotifyData(*packet);
    packet->Release();
    // Ping answers pile up in the send queue: empty it.
    channel->iSendQueue.Lock();
    channel->iSendQueue.RemoveAllItems(1);
    channel->iSendQueued.store(0);
    channel->iSendQueue.Unlock();
    return 0;
}
