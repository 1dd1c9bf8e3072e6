#pragma once
// A raw client of the test relay: writes frames and takes the bytes that
// come back, waiting up to a minute.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "PlatformSocket.h"

class RelayClient {
public:
    explicit RelayClient(int port) {
        PlatformAddresses addrs;
        addrs.AddNumeric("127.0.0.1");
        socket.reset(PlatformSocket::Open(addrs, 0, port));
        for (int i = 0; i < 20000 && socket && socket->CanAcceptBytes() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool Ready() const { return socket && socket->CanAcceptBytes() == 1; }
    void Put(const std::string& bytes) { socket->Write(bytes.data(), int(bytes.size())); }
    // The next n bytes (fewer only when the connection ends, or after a
    // minute).
    std::string Take(size_t n) {
        std::string got;
        char buf[1];
        for (int waits = 0; got.size() < n && waits < 12000;) {
            if (!socket->WaitReadable(5)) {
                ++waits;
                continue;
            }
            if (socket->Read(buf, 1) != 1) break;
            got += buf[0];
        }
        return got;
    }
    std::string Take(const std::string& like) { return Take(like.size()); }
    std::unique_ptr<PlatformSocket> socket;
};
