#pragma once
// A game server for the data-channel tests: a thread on 127.0.0.1 (an
// ephemeral port) that accepts one connection at a time, records every byte
// it receives and writes what the test hands it, piece by piece.
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PlatformSocket.h"

namespace ChannelWire {

inline std::string Int(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

inline std::string Str(const std::string& utf8) {
    return Int(static_cast<int32_t>(utf8.size())) + utf8;
}

inline std::string Frame(const std::string& body) {
    return Int(static_cast<int32_t>(body.size())) + body;
}

// A server frame carrying message unpacked (Z = 0).
inline std::string Plain(const std::string& message) {
    return Frame(Int(0) + message);
}

// A server frame carrying message packed with zlib's compress.
inline std::string Packed(const std::string& message) {
    uLongf size = compressBound(message.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(message.data()),
             message.size());
    out.resize(size);
    return Frame(Int(static_cast<int32_t>(message.size())) + out);
}

inline int32_t ReadInt(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return static_cast<int32_t>(v);
}

} // namespace ChannelWire

class ChannelPeer {
public:
    ChannelPeer() : iListener(PlatformListener::Open(0)) {
        iThread = std::thread([this] { Run(); });
    }
    ~ChannelPeer() {
        iStop = true;
        iThread.join();
    }

    int Port() const { return iListener ? iListener->Port() : 0; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }

    int Accepted() const { return iAccepted.load(); }
    // Connections that the client ended (the peer saw their end).
    int Ended() const { return iEnded.load(); }
    std::string Received() {
        std::lock_guard<std::mutex> lock(iMutex);
        return iReceived;
    }
    void ClearReceived() {
        std::lock_guard<std::mutex> lock(iMutex);
        iReceived.clear();
    }
    // Queues bytes for the current connection; each call is written on its
    // own (a separate write, so the client reads it in its own piece unless
    // it lags behind).
    void Write(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(iMutex);
        iOutgoing.push_back(bytes);
    }
    // Writes the bytes one at a time, with a pause after each.
    void Trickle(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(iMutex);
        for (char c : bytes)
            iOutgoing.push_back(std::string(1, c));
    }
    // Closes the current connection once everything queued was written.
    void Hangup() {
        std::lock_guard<std::mutex> lock(iMutex);
        iOutgoing.push_back(std::string());
        iHangup = true;
    }

private:
    std::unique_ptr<PlatformListener> iListener;
    std::thread iThread;
    std::atomic<bool> iStop{false};
    std::atomic<int> iAccepted{0};
    std::atomic<int> iEnded{0};
    std::mutex iMutex;
    std::string iReceived;
    std::deque<std::string> iOutgoing;
    bool iHangup = false;

    void Run() {
        std::unique_ptr<PlatformSocket> client;
        while (!iStop) {
            if (!client) {
                client.reset(iListener ? iListener->Accept(5) : nullptr);
                if (client) {
                    std::lock_guard<std::mutex> lock(iMutex);
                    iOutgoing.clear();
                    iHangup = false;
                    ++iAccepted;
                }
                continue;
            }
            if (client->WaitReadable(2)) {
                char buf[4096];
                int n = client->Read(buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(iMutex);
                    iReceived.append(buf, n);
                } else if (n == 0 || n == -1) {
                    client.reset();
                    ++iEnded;
                    continue;
                }
            }
            std::string piece;
            bool have = false;
            {
                std::lock_guard<std::mutex> lock(iMutex);
                if (!iOutgoing.empty()) {
                    piece = iOutgoing.front();
                    iOutgoing.pop_front();
                    have = true;
                }
            }
            if (!have) continue;
            if (piece.empty()) { // the hang-up marker
                client->Shutdown();
                client.reset();
                continue;
            }
            for (size_t sent = 0; sent < piece.size();) {
                int put = client->Write(piece.data() + sent, static_cast<int>(piece.size() - sent));
                if (put < 0) break;
                sent += static_cast<size_t>(put);
                if (put == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};
