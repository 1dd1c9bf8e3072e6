/*
 * Stands in for the far side of a channel: one thread accepts connections, cuts their bytes into
 * length-prefixed frames, logs what arrives and passes certain messages on to the other
 * connections. Run hands each open connection to Serve, which gives whole frames to Frame; that
 * either counts a greeting and sends the scripted messages due at that count, or forwards. The
 * connections and the greeting count belong to this thread alone. iMutex guards the log, the
 * injected messages and the AI unit ids, which callers reach from their own threads.
 */
#include "ChannelRelay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "../../network/ChannelPeer.h"
#include "PlatformSocket.h"
#include "ZQXMath.h"

struct ChannelRelay::Conn {
    // A closed connection stays in iConns with open false: Frame and Send may close one while Run
    // is looping over the list, so nothing is erased there.
    int id;
    std::unique_ptr<PlatformSocket> socket;
    std::string pending; // bytes of frames not yet complete
    bool greeted = false;
    bool open = true;
};

ChannelRelay::ChannelRelay(std::vector<Scripted> script)
    : iListener(PlatformListener::Open(0)), iScript(std::move(script)) {
    // The thread starts in the body, once the listener and the script it reads are in place.
    iThread = std::thread([this] { Run(); });
}

ChannelRelay::~ChannelRelay() {
    iStop = true;
    // Run uses the members, so the thread has to end before they are destroyed.
    iThread.join();
}

int ChannelRelay::Port() const {
    return iListener ? iListener->Port() : 0;
}

std::vector<std::string> ChannelRelay::Log() {
    std::lock_guard<std::mutex> lock(iMutex);
    return iLog;
}

// Polls for a minute or somewhat longer, then answers whatever there is, so the result can be
// shorter than want.
std::vector<std::string> ChannelRelay::WaitLog(size_t want) {
    for (int i = 0; i < 60000 && Log().size() < want; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Log();
}

// Only queues the message; the relay thread sends it to every open connection, greeted or not.
void ChannelRelay::Inject(const std::vector<int>& message) {
    std::lock_guard<std::mutex> lock(iMutex);
    iInjected.push_back(message);
}

std::string ChannelRelay::Describe(const std::vector<int>& values) {
    std::string out;
    char text[16];
    for (int v : values) {
        // Large values read better in hex, and negative ones stay decimal: 6, 0x10000002 and -1
        // give "6 0x10000002 -1".
        if (v >= 0x10000)
            snprintf(text, sizeof text, "0x%x", unsigned(v));
        else
            snprintf(text, sizeof text, "%d", v);
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

// Each line is a greeting count, a colon and the message's integers: "2: 6 0x20000001" is sent at
// the second greeting. Blank lines are skipped, and out is left alone unless the whole text
// parses.
bool ChannelRelay::ParseScript(const std::string& text, std::vector<Scripted>& out) {
    std::vector<Scripted> parsed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        Scripted s;
        char* end = nullptr;
        s.greetings = int(strtol(line.c_str(), &end, 10));
        if (end != line.c_str() + colon && line.find_first_not_of(" \t", size_t(end - line.c_str())) != colon)
            return false;
        std::istringstream values(line.substr(colon + 1));
        for (std::string word; values >> word;) {
            const long long v = strtoll(word.c_str(), &end, 0);
            // The range reaches UINT32_MAX so that words with the top bit set can be written in
            // hex; the cast below wraps them to negative ints.
            if (*end || v < INT32_MIN || v > UINT32_MAX) return false;
            s.message.push_back(int(uint32_t(v)));
        }
        if (s.greetings < 0 || s.message.empty()) return false;
        parsed.push_back(std::move(s));
    }
    out = std::move(parsed);
    return true;
}

void ChannelRelay::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(iMutex);
    iLog.push_back(line);
}

void ChannelRelay::Send(Conn& conn, const std::vector<int>& message) {
    std::string body;
    for (int v : message)
        body += ChannelWire::Int(v);
    const std::string frame = ChannelWire::Plain(body);
    for (size_t sent = 0; sent < frame.size() && conn.open;) {
        const int put = conn.socket->Write(frame.data() + sent, int(frame.size() - sent));
        if (put < 0) conn.open = false;
        // A write may take only part of the frame, so the loop goes on from there; 0 means no room
        // yet, and a negative answer closes the connection.
        if (put > 0) sent += size_t(put);
        if (put == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ChannelRelay::Frame(Conn& conn, const std::string& body) {
    const std::string who = "conn " + std::to_string(conn.id);
    // The first frame of a connection counts as its greeting whatever it holds.
    if (!conn.greeted) {
        conn.greeted = true;
        ++iGreetings;
        Note(who + " greeting");
        for (const Scripted& s : iScript)
            if (s.greetings == iGreetings)
                for (auto& other : iConns)
                    if (other->open) {
                        Note("sent to " + std::to_string(other->id) + ": " + Describe(s.message));
                        Send(*other, s.message);
                    }
        return;
    }
    std::vector<int> values;
    for (size_t at = 0; at + 4 <= body.size(); at += 4)
        values.push_back(ChannelWire::ReadInt(body, at));
    Note(who + ": " + Describe(values));
    // Only messages that start with 6 and a word 0x100000xx are forwarded. The low byte is kept
    // and the rest replaced, so 0x10000002 goes out as 0x20000002.
    if (values.size() < 2 || values[0] != 6 || (uint32_t(values[1]) & 0xFFFFFF00u) != 0x10000000u) return;
    values[1] = int((uint32_t(values[1]) & 0xFFu) | 0x20000000u);
    if (values[1] == 0x20000002 && values.size() >= 9 && IsAIUnit(values[2])) values = AILayout(values);
    for (auto& other : iConns)
        if (other.get() != &conn && other->open && other->greeted) {
            Note(who + " forwarded to " + std::to_string(other->id));
            Send(*other, values);
        }
}

void ChannelRelay::SetAIUnits(const std::vector<int>& ids) {
    std::lock_guard<std::mutex> lock(iMutex);
    iAIUnits = ids;
}

bool ChannelRelay::IsAIUnit(int id) {
    std::lock_guard<std::mutex> lock(iMutex);
    return std::find(iAIUnits.begin(), iAIUnits.end(), id) != iAIUnits.end();
}

std::vector<int> ChannelRelay::AILayout(const std::vector<int>& m) {
    // 64 bits are needed: a speed of 2.0 times a cosine of 1.0 is 131072 * 65536 = 2^33, which the
    // shift brings back to 131072. The angle in m[6] and the length in m[7] become two components.
    const int64_t v = m[7];
    return {m[0], m[1], m[2], m[3], m[4], m[5], int((v * ZQXMath::CosA(m[6])) >> 16),
            int((v * ZQXMath::SinA(m[6])) >> 16), 0};
}

void ChannelRelay::Serve(Conn& conn) {
    char buf[4096];
    while (conn.open && conn.socket->HasBytesAvailable()) {
        const int n = conn.socket->Read(buf, sizeof buf);
        // -2 means nothing to read for now; any other answer below 1 ends the connection.
        if (n == -2) break;
        if (n <= 0) {
            conn.open = false;
            Note("conn " + std::to_string(conn.id) + " ended");
            return;
        }
        conn.pending.append(buf, size_t(n));
    }
    while (conn.pending.size() >= 4) {
        const int32_t length = ChannelWire::ReadInt(conn.pending, 0);
        // A length no frame can have ends the connection.
        if (length < 0 || length > (1 << 20)) {
            conn.open = false;
            Note("conn " + std::to_string(conn.id) + " bad frame length " + std::to_string(length));
            return;
        }
        // An incomplete frame stays in pending until a later call brings the rest.
        if (conn.pending.size() < 4 + size_t(length)) break;
        const std::string body = conn.pending.substr(4, size_t(length));
        conn.pending.erase(0, 4 + size_t(length));
        Frame(conn, body);
    }
}

void ChannelRelay::Run() {
    while (!iStop) {
        if (PlatformSocket* s = iListener ? iListener->Accept(2) : nullptr) {
            auto conn = std::make_unique<Conn>();
            conn->id = iNextId++;
            conn->socket.reset(s);
            iConns.push_back(std::move(conn));
        }
        std::vector<std::vector<int>> injected;
        {
            std::lock_guard<std::mutex> lock(iMutex);
            // Taken out under the lock and sent after it: Note locks the same mutex, which is not
            // recursive, so holding it across the loop would deadlock.
            injected.swap(iInjected);
        }
        for (const std::vector<int>& m : injected)
            for (auto& conn : iConns)
                if (conn->open) {
                    Note("sent to " + std::to_string(conn->id) + ": " + Describe(m));
                    Send(*conn, m);
                }
        for (auto& conn : iConns)
            if (conn->open) Serve(*conn);
        if (iConns.empty() || !iListener) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
