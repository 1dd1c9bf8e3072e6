#pragma once
// Hostile servers and peers for the tests: HTTP answers that never end,
// announce more than any bound or inflate to gigabytes (scripts for
// ScriptedServer), a TCP peer that floods every connection without ever
// reading, and the memory limit of the hostile runs (which time their
// frames with FrameCosts). Each client's kit of hostile runs is built from
// these.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../network/ScriptedServer.h"
#include "FrameCosts.h"
#include "PlatformSocket.h"
#include "PlatformTime.h"

namespace HostileAnswers {

// A 200 answer's head with the given header lines (each ending "\r\n").
inline std::string Head(const std::string& lines) {
    return "HTTP/1.1 200 OK\r\n" + lines + "\r\n";
}

// An answer without a length whose body is piece over and over, for ever.
inline ScriptedServer::Script Endless(const std::string& lines, const std::string& piece) {
    return {ScriptedServer::Send(Head(lines)), ScriptedServer::Flood(piece)};
}

// An answer announcing length (its text as sent), then bytes for ever.
inline ScriptedServer::Script Announcing(const std::string& length, const std::string& lines = "") {
    return {ScriptedServer::Send(Head("Content-Length: " + length + "\r\n" + lines)),
            ScriptedServer::Flood(std::string(4096, 'x'))};
}

// A gzip member of head, then inflated bytes of fill over and over (cut
// at the end), then tail: a bomb, some thousand times smaller than what it
// inflates to.
inline std::string GzipOf(int64_t inflated, const std::string& fill = std::string(1, '\0'),
                          const std::string& head = "", const std::string& tail = "") {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    const auto put = [&](const std::string& bytes, size_t n, int flush) {
        unsigned char buf[1 << 16];
        z.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    std::string block;
    while (block.size() < (size_t(1) << 20))
        block += fill;
    put(head, head.size(), Z_NO_FLUSH);
    for (int64_t left = inflated; left > 0;) {
        const size_t take = left < static_cast<int64_t>(block.size()) ? static_cast<size_t>(left) : block.size();
        put(block, take, Z_NO_FLUSH);
        left -= static_cast<int64_t>(take);
    }
    put(tail, tail.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

// A gzip-coded answer of the given type that inflates to inflated bytes
// (zeros, or fill over and over).
inline ScriptedServer::Script GzipBomb(int64_t inflated, const std::string& contentType,
                                       const std::string& fill = std::string(1, '\0')) {
    const std::string body = GzipOf(inflated, fill);
    return {ScriptedServer::Send(Head("Content-Type: " + contentType + "\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n") +
                                 body)};
}

} // namespace HostileAnswers

// A TCP peer on 127.0.0.1 (an ephemeral port) that writes its piece over
// and over to every connection it accepts and never reads a byte; with an
// empty piece it only holds the connection, reading nothing. Once, it
// writes the piece one time and then holds the connection; Closing, it
// closes every connection the moment it accepts it.
class FloodingPeer {
public:
    enum Manner { kFlood, kOnce, kClosing };
    explicit FloodingPeer(const std::string& piece, Manner manner = kFlood)
        : iPiece(piece), iManner(manner), iListener(PlatformListener::Open(0)) {
        iAccepter = std::thread([this] { Accept(); });
    }
    ~FloodingPeer() {
        iStop = true;
        iAccepter.join();
        for (std::thread& t : iFlooders)
            t.join();
    }
    int Port() const { return iListener ? iListener->Port() : 0; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
    int Accepted() const { return iAccepted.load(); }
    // Connections the other side ended while this peer still wrote.
    int Ended() const { return iEnded.load(); }

private:
    std::string iPiece;
    Manner iManner;
    std::unique_ptr<PlatformListener> iListener;
    std::thread iAccepter;
    std::vector<std::thread> iFlooders;
    std::atomic<bool> iStop{false};
    std::atomic<int> iAccepted{0};
    std::atomic<int> iEnded{0};

    void Accept() {
        while (!iStop) {
            PlatformSocket* s = iListener ? iListener->Accept(5) : nullptr;
            if (!s) continue;
            ++iAccepted;
            if (iManner == kClosing) {
                delete s;
                continue;
            }
            iFlooders.emplace_back([this, s] { Flood(std::unique_ptr<PlatformSocket>(s)); });
        }
    }
    void Flood(std::unique_ptr<PlatformSocket> s) {
        // The peer stands for machines elsewhere: its threads take the
        // processor only when the engine leaves it, so the frame gaps
        // measured are the engine's own.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        for (size_t sent = 0; !iStop && !iPiece.empty() && (iManner == kFlood || sent < iPiece.size());) {
            const size_t at = sent % iPiece.size();
            const int put = s->Write(iPiece.data() + at, static_cast<int>(iPiece.size() - at));
            if (put < 0) {
                ++iEnded;
                return;
            }
            sent += static_cast<size_t>(put);
            if (put == 0) PlatformTime::SleepMillis(1);
        }
        while (!iStop)
            PlatformTime::SleepMillis(5);
    }
};

namespace HostileRuns {

// The hostile runs' script memory limit: some 100 MiB of a plain run's
// 170 at the peak are the engine's own; the sanitizer's quarantine and
// shadow hold several times that.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunMemoryMiB = 1024;
#else
constexpr int kRunMemoryMiB = 256;
#endif

} // namespace HostileRuns
