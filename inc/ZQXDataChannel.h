#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXPeerBudget.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXVector.h"

class ZQXEngine;

// A listener of a data channel. Every call comes on the engine thread, from
// the channel's per-frame update.
class ZQXDataChannelObserver {
public:
    // 1 connected; -1 the connection was not made, or was lost. Closing the
    // channel gives no event. The result is ignored.
    virtual int Event(int code) = 0;
    // A received packet, its cursor just after the compression marker (the
    // first integer read is the message type). Non-zero consumes the packet:
    // observers registered later do not see it.
    virtual int ReceiveData(ZQXDataBuf& packet) = 0;

protected:
    ~ZQXDataChannelObserver() = default; // observers are never deleted through this base
};

// The largest frame body, and the largest inflated message, accepted from
// the network. A longer frame closes the channel as failed.
const int ZQXDATACHANNEL_MAX_PACKET = 16 * 1024 * 1024;
// Deflate never expands data more than 1032 times: a packed size beyond
// that many times the packed bytes is malformed and is refused before the
// room for it is allocated.
const int ZQXDATACHANNEL_MAX_INFLATE_RATIO = 1032;

// Bytes each queue of a channel may hold, a queued packet counting its
// bytes and ZQXDATACHANNEL_PACKET_COST more (what keeping it costs): a peer
// that sends faster than the engine takes, or reads slower than the engine
// sends, is disconnected when a queue would pass it. What the queues and a
// frame still being received hold counts in the peers' budget as well
// (ZQXPeerBudget), which no peer passes either.
const int ZQXDATACHANNEL_MAX_QUEUED = 32 * 1024 * 1024;
const int ZQXDATACHANNEL_PACKET_COST = 128;
// One update hands observers at most this many packets and stops starting
// new ones after this many milliseconds; the rest wait for the next frame.
const int ZQXDATACHANNEL_MAX_DELIVERED = 4096;
const int ZQXDATACHANNEL_DELIVERY_MS = 8;

// The engine property that replaces the greeting token (the default below)
// when it is set and not empty.
#define ZQXDATACHANNEL_TOKEN_PROPERTY "DataChannelToken"
#define ZQXDATACHANNEL_DEFAULT_TOKEN "b7e04c19"

// A persistent TCP connection carrying length-prefixed packets (all integers
// 32-bit little-endian):
//   frame:             int32 L, then L bytes of body
//   client to server:  the bytes packed since the last Send (type, data)
//   server to client:  int32 Z; Z == 0: the message follows; otherwise a zlib
//                      stream that inflates to the Z-byte message
// Message types of the channel itself: 1 the greeting (sent once per channel
// object, on its first connection), 3 a ping (answered with the same number,
// never shown to observers).
class ZQXDataChannel : public ZQXObject {
public:
    // The platform channel, one reference; it steps itself as one of the
    // engine's updateables.
    static ZQXDataChannel* Create(ZQXEngine* engine);

    // Observers are not owned: one must remove itself before it goes.
    virtual void AddObserver(ZQXDataChannelObserver* o) = 0;
    virtual void RemoveObserver(ZQXDataChannelObserver* o) = 0;
    // "host:port" (port 80 without one). Closes any earlier connection and
    // connects in the background; the outcome comes as an event. 0.
    virtual int Connect(const ZQXString& address) = 0;
    // Ends the connection at once, without an event. 0.
    virtual int Close() = 0;
    virtual void PackData(const void* bytes, int count) = 0;
    virtual void PackFixed(int value) = 0; // a 16.16 value, as its bit pattern
    virtual void PackInt(int value) = 0;
    virtual void PackStr(const ZQXString& text) = 0; // UTF-8 byte count, bytes
    // Frames what was packed and queues it for sending; nothing when nothing
    // was packed. Frames wait in the queue while the channel is not connected.
    virtual void Send() = 0;
    virtual int IsConnected() = 0;
};

// The platform-independent half: packing, the send and receive queues,
// inflation, the ping answer, the greeting and the observers.
class ZQXGenDataChannel : public ZQXDataChannel {
public:
    ZQXTArray<ZQXDataChannelObserver*> iObservers; // registration order; null marks a removed entry
    int iRemovalsPending = 0;                      // entries were removed while a notification ran
    int iNotifying = 0;                            // depth of running notifications
    int iGreetingPending = 1;                      // until the first connected event
    ZQXDataBuf iPackBuf;                           // the message being packed
    ZQXVector iSendQueue;                          // framed packets, ZQXDataBuf; under its own lock
    ZQXVector iRecvQueue;                          // received frame bodies, ZQXDataBuf; under its own lock
    // Packets taken out of iRecvQueue, oldest first, not yet delivered
    // (each with the queue's reference); engine thread.
    std::deque<ZQXDataBuf*> iDelivering;
    // What each queue holds by the bound's count (ZQXDATACHANNEL_MAX_QUEUED),
    // changed under that queue's lock.
    std::atomic<int64_t> iSendQueued{0};
    std::atomic<int64_t> iRecvQueued{0};
    // The same, with the frames being sent and iDelivering, in the peers'
    // budget; under each queue's lock.
    ZQXPeerHold iSendHold;
    ZQXPeerHold iRecvHold;
    uint32_t iRecvClears = 0;       // times the receiving thread emptied iRecvQueue; under its lock
    uint32_t iDeliveringClears = 0; // iRecvClears when iDelivering was filled; engine thread
    int iSendDropLogged = 0; // a full queue's dropped frames were logged; engine thread

    void AddObserver(ZQXDataChannelObserver* o) override;
    void RemoveObserver(ZQXDataChannelObserver* o) override;
    void PackData(const void* bytes, int count) override;
    void PackFixed(int value) override;
    void PackInt(int value) override;
    void PackStr(const ZQXString& text) override;
    void Send() override;

    // A packed frame body's message (a frame body whose packed size is 0,
    // counting ZQXDATACHANNEL_PACKET_COST in hold before it is made), or
    // null with the reason in error: the size is out of range, the data is
    // damaged, or the message would pass the peers' budget. Any thread.
    static ZQXDataBuf* Unpack(ZQXDataBuf& packet, ZQXPeerHold& hold, std::string& error);

    // Engine thread. One frame body: inflated when packed, pings answered,
    // anything else offered to the observers in turn. A malformed packed
    // message is dropped with a log line.
    void NotifyData(ZQXDataBuf& packet);
    // Engine thread. The greeting goes out ahead of the first connected
    // event, then every observer hears the code.
    void NotifyEvent(int code);
    // Engine thread. Takes the received packets out of the receive queue
    // and hands the oldest to NotifyData, within one update's bounds
    // (ZQXDATACHANNEL_MAX_DELIVERED, ZQXDATACHANNEL_DELIVERY_MS); the rest
    // wait in iDelivering, in order. Each packet costs the same however
    // many wait.
    void DeliverQueued();
    // Queues a framed packet for sending, taking the caller's reference;
    // when the send queue would pass its bound (or the peers' budget) the
    // frame is dropped and SendQueueFull says what that means.
    void QueueFrame(ZQXDataBuf* frame);

    ~ZQXGenDataChannel() override; // releases the packets still waiting

protected:
    // The send queue is full (or the peers' budget, overBudget): the peer
    // reads too little (or, not connected, nothing goes out). Logs and
    // drops the frame.
    virtual void SendQueueFull(bool overBudget);
    // What a packet costs in a queue.
    static int64_t QueuedCost(const ZQXDataBuf& packet) { return packet.iBufSize + ZQXDATACHANNEL_PACKET_COST; }
    // The greeting's token: the built-in default unless configured.
    virtual ZQXString GetGreetingToken();

private:
    void Deliver(ZQXDataBuf& packet);
    void Compact();
    // Releases what iDelivering holds (the count went with the queue's).
    void DropDelivering();
};
