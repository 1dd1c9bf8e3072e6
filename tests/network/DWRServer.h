/*
 * One background thread takes a connection, reads and records its request and writes the reply
 * before it accepts the next, so exchanges never overlap. The test's thread and the server thread
 * share the answer function and the request list, both guarded by one mutex.
 */
#pragma once
// A scripted HTTP endpoint for the remote-call tests: a thread on
// 127.0.0.1 (an ephemeral port) that reads each request whole (head and a
// body of its Content-Length), records it and writes the answer the test's
// function gives (an empty answer closes the connection without one).
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformSocket.h"

struct HttpExchange {
    std::string method;
    std::string target;
    std::string head; // request line and header lines
    std::string body;
};

class DWRServer {
public:
    using Answerer = std::function<std::string(const HttpExchange&)>;

    DWRServer() : iListener(PlatformListener::Open(0)) {
        // Started in the body, once all members are built, because Run uses iStop and iMutex,
        // which are declared after iThread.
        iThread = std::thread([this] { Run(); });
    }
    ~DWRServer() {
        // Run loops until it sees this flag, so joining first would never return.
        iStop = true;
        iThread.join();
    }

    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(iListener ? iListener->Port() : 0);
    }
    void SetAnswer(Answerer answer) {
        std::lock_guard<std::mutex> lock(iMutex);
        iAnswer = std::move(answer);
    }
    std::vector<HttpExchange> Requests() {
        // Returns a copy, so the caller can walk it while the server thread appends.
        std::lock_guard<std::mutex> lock(iMutex);
        return iRequests;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(iMutex);
        return iRequests.size();
    }

    static std::string Answer(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

private:
    std::unique_ptr<PlatformListener> iListener;
    std::thread iThread;
    std::atomic<bool> iStop{false};
    std::mutex iMutex;
    Answerer iAnswer;
    std::vector<HttpExchange> iRequests;

    void Run() {
        while (!iStop) {
            std::unique_ptr<PlatformSocket> s(iListener ? iListener->Accept(5) : nullptr);
            if (s) Serve(*s);
        }
    }

    void Serve(PlatformSocket& s) {
        std::string data;
        size_t headEnd = std::string::npos, need = 0;
        // idle adds up all polls without data, not just consecutive ones.
        for (int idle = 0; idle < 2500 && !iStop;) {
            if (headEnd != std::string::npos && data.size() >= need) break;
            if (!s.WaitReadable(2)) {
                ++idle;
                continue;
            }
            char buf[4096];
            int n = s.Read(buf, sizeof buf);
            // 0 and -1 drop the connection unrecorded; other negative results are tried again.
            if (n == 0 || n == -1) return;
            if (n < 0) continue;
            data.append(buf, n);
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                // A missing header gives npos, which is not below headEnd, so the length is 0; the
                // same test ignores a match inside the body. 16 is the length of the searched
                // text. With headEnd 40 and a length of 5, need is 40 + 4 + 5 = 49.
                size_t at = data.find("Content-Length: ");
                size_t length = at < headEnd ? std::strtoul(data.c_str() + at + 16, nullptr, 10) : 0;
                need = headEnd + 4 + length;
            }
        }
        if (headEnd == std::string::npos) return;
        HttpExchange x;
        x.head = data.substr(0, headEnd);
        x.body = data.substr(headEnd + 4);
        // For "POST /dwr/x HTTP/1.1" sp1 is 4 and sp2 is 11, so the target is the 6 characters
        // from 5.
        size_t sp1 = x.head.find(' '), sp2 = x.head.find(' ', sp1 + 1);
        x.method = x.head.substr(0, sp1);
        x.target = x.head.substr(sp1 + 1, sp2 - sp1 - 1);
        Answerer answer;
        {
            // The request is recorded before the answer function runs, so that function finds it
            // in Requests(). The function is copied here and called after the lock is released, so
            // it may itself call Requests, Count or SetAnswer without deadlock.
            std::lock_guard<std::mutex> lock(iMutex);
            iRequests.push_back(x);
            answer = iAnswer;
        }
        std::string reply = answer ? answer(x) : std::string();
        for (size_t sent = 0; sent < reply.size();) {
            int put = s.Write(reply.data() + sent, static_cast<int>(reply.size() - sent));
            if (put < 0) break;
            sent += static_cast<size_t>(put);
            if (put == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        s.Shutdown();
    }
};
