#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "ZQXDataChannel.h"
#include "ZQXEngine.h"
#include "ZQXFailureRun.h"
#include "ZQXHttpHub.h"
#include "ZQXMutex.h"
#include "ZQXPageReach.h"
#include "ZQXThread.h"

class PlatformAddresses;
class PlatformSocket;

// The channel of this platform: a connecting thread (lookup and a
// non-blocking connect, both given up the moment the channel closes), then
// a sending and a receiving thread per connection. The threads only move
// bytes; observers hear everything from Update on the engine thread.
//
// A thread with a connection event sets the state and a ticket and waits
// (10 ms sleeps) until Update has delivered that ticket or the channel has
// closed, so nothing moves before the observers know of the change.
//
// Close never waits on the network: it marks the channel closed, shuts the
// socket down and joins every thread, which all poll the state.
class ZQXDataChanneliPhone : public ZQXGenDataChannel, public ZQXUpdateable {
public:
    enum {
        STATE_NEW = 0,
        STATE_REQUESTED = 1,
        STATE_RESOLVING = 2,
        STATE_OPENING = 3,
        STATE_CONNECTED = 4,
        STATE_CLOSED = 5,
        STATE_FAILED = 6
    };
    static const int kReadSize = 64 * 1024;

    ZQXEngine* lpEngine;

    bool bUpdated = false; // in the engine's list of updateables (from the first Connect)
    ZQXThread* lpConnectThread = nullptr;
    ZQXThread* lpSendThread = nullptr;
    ZQXThread* lpRecvThread = nullptr;
    ZQXMutex* lpLock;    // the state, the socket and the thread fields between threads
    ZQXDataBuf iRecvBuf; // received bytes not yet cut into frames; receiving thread only
    ZQXPeerHold iRecvBufHold; // iRecvBuf's block in the peers' budget; receiving thread only
    // Packed messages are inflated as they are cut (on the receiving
    // thread), never on the engine thread; the frame fuzz target cuts
    // frames alone.
    bool iUnpackOnReceive = false;
    // The peer's failed connections, and its refused frames on one
    // connection, each logged as a run (ZQXFailureRun).
    ZQXFailureRun iConnectionFailures;
    ZQXFailureRun iFrameFailures;
    std::atomic<int> iState{STATE_NEW};
    std::atomic<int> iEventPending{0};   // ticket of the event waiting for Update, 0 for none
    std::atomic<int> iEventDelivered{0}; // ticket Update delivered last
    int iEventTicket = 0;                // under the lock
    ZQXString sHostName;
    int iPort = 80;
    ZQXPageTicket iReach; // what the page that connects may reach; set by Connect
    PlatformSocket* lpSocket = nullptr;
    std::atomic<int> iSendFlooded{0}; // the peer was dropped for reading too little

    explicit ZQXDataChanneliPhone(ZQXEngine* engine);

    int Connect(const ZQXString& address) override;
    int Close() override;
    int IsConnected() override { return iState.load() == STATE_CONNECTED; }
    int Update() override; // engine thread: the pending event, then the received packets

    void Free() override; // closes (joining the threads) and leaves the engine's updates
    void Releasei() override { delete this; }

    // Receiving thread (and the frame fuzz target): cuts every whole frame
    // off iRecvBuf into the receive queue, each costing the same however
    // many the buffer holds; -1 for a malformed length, -2 when the queue
    // passed its bound, -3 when the peers' budget had no room (the queue is
    // emptied then).
    int CutFrames();
    // Receiving thread: appends n received bytes to iRecvBuf, its block
    // counted in the peers' budget first (a frame's block ends with it, not
    // at the next power of two); false when the budget has no room.
    bool Keep(const unsigned char* bytes, int n);
    // "host:port" of the peer, for log lines.
    std::string PeerName() const;

protected:
    ZQXString GetGreetingToken() override;
    // Connected, the peer that reads too little is disconnected; otherwise
    // frames are dropped, logged once until one is queued again.
    void SendQueueFull(bool overBudget) override;

private:
    static void* ConnectProc(void* self);
    static void* SendProc(void* self);
    static void* RecvProc(void* self);
    void ConnectThread();
    void SendThread();
    void RecvThread();
    PlatformSocket* OpenSocket(const PlatformAddresses& addrs);
    int WriteFrame(PlatformSocket* socket, ZQXDataBuf* frame);
    // One whole frame body into the receive queue (inflated first when
    // packed and iUnpackOnReceive); 0, or CutFrames' -2 or -3.
    int QueueBody(const unsigned char* body, int length);
    // The refusal of CutFrames' code, logged as a run of its kind.
    void LogRefusal(int code);

    // Moves to state unless the channel was closed; false when it was.
    bool Advance(int state);
    // Sets state (connected or failed) and waits until Update has told the
    // observers or the channel has closed. A failure is reported once: not
    // after a close, nor over an earlier failure.
    void Report(int state);
    // Report's two halves: the state set, with the ticket of the event
    // (0: nothing set, the channel had closed or already failed), and the
    // wait for Update to deliver that ticket. say, when given, is called
    // first under the lock, only when the state is set: the line saying
    // why is logged before anyone can see the failure, and only by the
    // side that caused it.
    int Mark(int state, const std::function<void()>& say = nullptr);
    void WaitDelivered(int ticket);
    bool Closed() const { return iState.load() == STATE_CLOSED; }
    static void Join(ZQXThread*& thread);
};
