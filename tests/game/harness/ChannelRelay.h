#pragma once
// The test relay at the far end of the data channel: listens on 127.0.0.1
// (an ephemeral port) and serves several connections at once, speaking the
// channel's framing (an int32 length and a body; bodies it sends start with
// the compression marker 0). The first frame of a connection is its
// greeting. Every frame is logged as one line; game messages a device sends
// (6, 0x100000nn, ...) go on to the other connections as 6, 0x200000nn,
// ...; scripted messages go to every connection when a given number of
// greetings has arrived, or at once through Inject. A stone move
// (0x10000002: position, move direction, speed, heading) of a unit the
// other devices hold as an AI unit goes on in the AI layout (position and
// speed vector), as the AI unit reads the same identifier. Runs on its own
// thread; the program zqx-relay runs one on its own.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PlatformListener;
class PlatformSocket;

class ChannelRelay {
public:
    struct Scripted {
        int greetings;            // sent when this many greetings have arrived
        std::vector<int> message; // the message's integers (without the marker 0)
    };

    explicit ChannelRelay(std::vector<Scripted> script = {});
    ~ChannelRelay();
    ChannelRelay(const ChannelRelay&) = delete;
    ChannelRelay& operator=(const ChannelRelay&) = delete;

    int Port() const;
    // "conn N greeting" / "conn N: v v v" (values from 0x10000 on in hex) /
    // "conn N forwarded to M" / "sent to N: ..." / "conn N ended", in order.
    std::vector<std::string> Log();
    // The log once it holds want lines, or as it stands after a minute.
    std::vector<std::string> WaitLog(size_t want);
    // Sends message to every connection open now.
    void Inject(const std::vector<int>& message);
    // The unit ids whose moves go on in the AI layout.
    void SetAIUnits(const std::vector<int>& ids);
    // A forwarded 0x20000002 message (6, id, unit, x, y, z, a, v, h) in the
    // AI layout: (6, id, unit, x, y, z, v cos a, v sin a, 0).
    static std::vector<int> AILayout(const std::vector<int>& stoneMove);
    // Reads a script: one message a line, "G: v v v" (v decimal or 0x hex);
    // false (what stands is kept) on a malformed line.
    static bool ParseScript(const std::string& text, std::vector<Scripted>& out);
    static std::string Describe(const std::vector<int>& values);

private:
    struct Conn;
    std::unique_ptr<PlatformListener> iListener;
    std::vector<std::unique_ptr<Conn>> iConns;
    std::vector<Scripted> iScript;
    std::vector<std::vector<int>> iInjected;
    std::vector<int> iAIUnits;
    std::vector<std::string> iLog;
    std::mutex iMutex;
    std::atomic<bool> iStop{false};
    int iGreetings = 0;
    int iNextId = 1;
    std::thread iThread;

    void Run();
    void Serve(Conn& conn);
    void Frame(Conn& conn, const std::string& body);
    void Send(Conn& conn, const std::vector<int>& message);
    void Note(const std::string& line);
    bool IsAIUnit(int id);
};
