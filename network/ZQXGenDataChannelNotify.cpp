#include <string>

#include "ZQXBufferBlock.h"
#include "ZQXDataChannel.h"
#include "ZQXDebug.h"
#include "ZQXRef.h"
#include "ZQXZip.h"

ZQXString ZQXGenDataChannel::GetGreetingToken() {
    return ZQXString(ZQXDATACHANNEL_DEFAULT_TOKEN);
}

ZQXDataBuf* ZQXGenDataChannel::Unpack(ZQXDataBuf& packet, ZQXPeerHold& hold, std::string& error) {
    packet.Rewind();
    const int z = packet.ReadInt();
    // The packed size comes from the network, so it is bounded before
    // anything is allocated, and a failed inflation drops the packet rather
    // than handing observers undefined bytes.
    const int packedBytes = packet.iBufSize > 4 ? packet.iBufSize - 4 : 0;
    if (z <= 0 || z > ZQXDATACHANNEL_MAX_PACKET ||
        static_cast<int64_t>(z) > static_cast<int64_t>(packedBytes) * ZQXDATACHANNEL_MAX_INFLATE_RATIO) {
        error = "packed size " + std::to_string(z) + " out of range, packet dropped";
        return nullptr;
    }
    const int64_t cost = int64_t(z) + 4 + ZQXDATACHANNEL_PACKET_COST;
    ZQXDataBuf* message = nullptr;
    if (hold.Add(cost)) {
        message = ZQXDataBuf::Create();
        if (!zqxGrowPushedBlock(*message, int64_t(z) + 4)) {
            message->Release();
            message = nullptr;
            hold.Add(-cost);
        }
    }
    if (!message) {
        error = "a packed packet of " + std::to_string(z) + " bytes dropped: " + ZQXPeerBudget::Refusal();
        return nullptr;
    }
    message->PackInt(0);
    message->PackSkip(z);
    unsigned long produced = static_cast<unsigned long>(z);
    const int rc = ZQXZip::UnzipData(message->lpBuf + 4, &produced, packet.lpBuf + 4,
                                     static_cast<unsigned long>(packedBytes));
    if (rc != 0) {
        error = "inflating a packed packet failed (" + std::to_string(rc) + "), packet dropped";
        message->Release();
        hold.Add(-cost);
        return nullptr;
    }
    message->iBufSize = 4 + static_cast<int>(produced);
    hold.Add(-cost + QueuedCost(*message)); // what the message keeps as it is queued
    return message;
}

void ZQXGenDataChannel::NotifyData(ZQXDataBuf& packet) {
    packet.Rewind();
    if (packet.ReadInt() == 0) {
        Deliver(packet);
        return;
    }
    ZQXPeerHold hold; // the message's bytes, while it is delivered
    std::string error;
    ZQXDataBuf* message = Unpack(packet, hold, error);
    if (!message) {
        ZQX_DPF(4, "DataChannel: %s", error.c_str());
        return;
    }
    Deliver(*message);
    message->Release();
}

void ZQXGenDataChannel::Deliver(ZQXDataBuf& packet) {
    // An observer may drop the last reference on the channel or the packet.
    ZQXRef<ZQXGenDataChannel> hold = zqxProtect(this);
    ZQXRef<ZQXDataBuf> packetHold = zqxProtect(&packet);
    ++iNotifying;
    packet.Rewind();
    packet.ReadInt();
    const int type = packet.ReadInt();
    if (type == 3) {
        // The ping answer is framed on its own, so that bytes a script has
        // packed but not yet sent never travel inside it.
        const int n = packet.ReadInt();
        ZQXDataBuf* pong = ZQXDataBuf::Create();
        pong->PackInt(8);
        pong->PackInt(3);
        pong->PackInt(n);
        QueueFrame(pong);
    } else {
        // The count is read afresh: an observer added meanwhile is reached.
        for (int i = 0; i < iObservers.Num(); ++i) {
            ZQXDataChannelObserver* o = iObservers[i];
            if (!o) continue;
            packet.Rewind();
            packet.ReadInt();
            if (o->ReceiveData(packet)) break;
        }
    }
    if (--iNotifying == 0) Compact();
}

void ZQXGenDataChannel::NotifyEvent(int code) {
    ZQXRef<ZQXGenDataChannel> hold = zqxProtect(this); // an observer's event may drop the last reference
    // The server hears the greeting before any observer hears of the
    // connection, once in the channel object's life.
    if (code == 1 && iGreetingPending) {
        iGreetingPending = 0;
        PackInt(1);
        PackStr(GetGreetingToken());
        Send();
    }
    ++iNotifying;
    for (int i = 0; i < iObservers.Num(); ++i)
        if (ZQXDataChannelObserver* o = iObservers[i]) o->Event(code);
    if (--iNotifying == 0) Compact();
}
