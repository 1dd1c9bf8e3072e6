#pragma once
// An HTTP server in the test's own process on 127.0.0.1 or another address
// of this machine (an ephemeral port). Each accepted connection reads one whole request (head, then a
// body of its Content-Length), records its exact bytes and then plays the
// next script: pieces of bytes, pauses, gates the test opens, holding the
// connection open, or closing it early. A responder, when set, chooses the
// script of every connection that got none from its request's bytes (routes
// by path). In TLS mode (a PEM certificate
// and key) every connection first completes a TLS handshake as the server.
#include "PlatformSocket.h"
#include "PlatformTime.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
public:
    struct Step {
        enum Kind { kSend, kPause, kGate, kHold, kClose, kFlood } kind;
        std::string bytes;
        int value = 0;
    };
    static Step Send(const std::string& bytes) { return {Step::kSend, bytes, 0}; }
    static Step Pause(int ms) { return {Step::kPause, "", ms}; }
    static Step Gate(int n) { return {Step::kGate, "", n}; } // waits for OpenGate(n)
    static Step Hold() { return {Step::kHold, "", 0}; }      // until the peer or the server ends
    static Step Close() { return {Step::kClose, "", 0}; }
    // Sends bytes over and over until the peer ends or the server stops.
    static Step Flood(const std::string& bytes) { return {Step::kFlood, bytes, 0}; }
    typedef std::vector<Step> Script;

    ScriptedServer() : iListener(PlatformListener::Open(0)) {
        if (iListener) iAccepter = std::thread([this] { AcceptLoop(); });
    }
    // On another IPv4 address of this machine ("127.0.0.2", an interface's).
    explicit ScriptedServer(const std::string& address)
        : iListener(PlatformListener::OpenOn(address.c_str(), 0)), iAddress(address) {
        if (iListener) iAccepter = std::thread([this] { AcceptLoop(); });
    }
    ScriptedServer(const std::string& certFile, const std::string& keyFile)
        : iListener(PlatformListener::Open(0)), iCertFile(certFile), iKeyFile(keyFile) {
        if (iListener) iAccepter = std::thread([this] { AcceptLoop(); });
    }
    ~ScriptedServer() {
        iStop = 1;
        if (iAccepter.joinable()) iAccepter.join();
        for (auto& t : iWorkers)
            t.join();
    }

    int Port() const { return iListener ? iListener->Port() : 0; }
    std::string URL(const std::string& path) const {
        return (iCertFile.empty() ? "http://" : "https://") + iAddress + ":" + std::to_string(Port()) + path;
    }
    // Connections whose TLS handshake failed (the client refused the peer).
    int HandshakesFailed() const { return iHandshakesFailed.load(); }

    // The script for the next connection not yet given one, in accept order;
    // a connection without one is closed at once.
    void Add(const Script& script) {
        std::lock_guard<std::mutex> g(iMutex);
        iScripts.push_back(script);
    }
    // Chooses the script from the request for connections without a queued
    // one.
    void SetResponder(std::function<Script(const std::string& request)> responder) {
        std::lock_guard<std::mutex> g(iMutex);
        iResponder = std::move(responder);
    }
    void OpenGate(int n) {
        std::lock_guard<std::mutex> g(iMutex);
        iGates.push_back(n);
    }
    int Accepted() const { return iAccepted.load(); }
    int Closed() const { return iClosedByPeer.load(); }
    int Requests() {
        std::lock_guard<std::mutex> g(iMutex);
        return static_cast<int>(iRequests.size());
    }
    // The exact bytes of the i-th complete request, in the order they ended.
    std::string Request(int i) {
        std::lock_guard<std::mutex> g(iMutex);
        return i < static_cast<int>(iRequests.size()) ? iRequests[i] : std::string();
    }

private:
    std::unique_ptr<PlatformListener> iListener;
    std::thread iAccepter;
    std::vector<std::thread> iWorkers;
    std::mutex iMutex;
    std::vector<Script> iScripts;
    size_t iNextScript = 0;
    std::vector<int> iGates;
    std::vector<std::string> iRequests;
    std::function<Script(const std::string&)> iResponder;
    std::atomic<int> iStop{0};
    std::atomic<int> iAccepted{0};
    std::atomic<int> iClosedByPeer{0};
    std::string iAddress = "127.0.0.1";
    std::string iCertFile, iKeyFile;
    std::atomic<int> iHandshakesFailed{0};

    bool Handshake(PlatformSocket* s) {
        if (iCertFile.empty()) return true;
        if (s->StartServerTls(iCertFile.c_str(), iKeyFile.c_str()) != 0) return false;
        while (!iStop) {
            int rc = s->TlsHandshake();
            if (rc != 0) return rc > 0;
            s->WaitReadable(5);
        }
        return false;
    }

    void AcceptLoop() {
        while (!iStop) {
            PlatformSocket* s = iListener->Accept(20);
            if (!s) continue;
            Script script;
            {
                std::lock_guard<std::mutex> g(iMutex);
                if (iNextScript < iScripts.size()) script = iScripts[iNextScript++];
            }
            ++iAccepted;
            iWorkers.emplace_back([this, s, script] { Serve(std::unique_ptr<PlatformSocket>(s), script); });
        }
    }

    bool GateOpen(int n) {
        std::lock_guard<std::mutex> g(iMutex);
        for (int x : iGates)
            if (x == n) return true;
        return false;
    }

    // Reads one request; false when the peer or the server ended first.
    bool ReadRequest(PlatformSocket* s, std::string& got) {
        size_t need = std::string::npos;
        char buf[4096];
        while (!iStop) {
            if (need != std::string::npos && got.size() >= need) return true;
            if (!s->WaitReadable(10)) continue;
            int n = s->Read(buf, sizeof buf);
            if (n == -2) continue;
            if (n <= 0) return false;
            got.append(buf, n);
            size_t end = got.find("\r\n\r\n");
            if (need == std::string::npos && end != std::string::npos) {
                size_t cl = got.find("Content-Length: ");
                size_t length = cl != std::string::npos && cl < end ? std::strtoul(got.c_str() + cl + 16, nullptr, 10) : 0;
                need = end + 4 + length;
            }
        }
        return false;
    }

    bool SendAll(PlatformSocket* s, const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size() && !iStop) {
            int n = s->Write(bytes.data() + at, static_cast<int>(bytes.size() - at));
            if (n < 0) return false;
            if (n == 0) PlatformTime::SleepMillis(1);
            at += n;
        }
        return at == bytes.size();
    }

    // Waits until the peer closes (1) or the server stops (0).
    int WaitForPeerEnd(PlatformSocket* s) {
        char buf[256];
        while (!iStop) {
            if (!s->WaitReadable(10)) continue;
            int n = s->Read(buf, sizeof buf);
            if (n == 0 || n == -1) return 1;
        }
        return 0;
    }

    void Serve(std::unique_ptr<PlatformSocket> s, Script script) {
        std::string request;
        if (!Handshake(s.get())) {
            ++iHandshakesFailed;
            return;
        }
        if (!ReadRequest(s.get(), request)) {
            if (!iStop) ++iClosedByPeer;
            return;
        }
        std::function<Script(const std::string&)> responder;
        {
            std::lock_guard<std::mutex> g(iMutex);
            iRequests.push_back(request);
            responder = iResponder;
        }
        if (script.empty() && responder) script = responder(request);
        for (const Step& step : script) {
            switch (step.kind) {
            case Step::kSend:
                if (!SendAll(s.get(), step.bytes)) return;
                break;
            case Step::kPause:
                PlatformTime::SleepMillis(step.value);
                break;
            case Step::kGate:
                while (!iStop && !GateOpen(step.value))
                    PlatformTime::SleepMillis(2);
                break;
            case Step::kHold:
                if (WaitForPeerEnd(s.get())) ++iClosedByPeer;
                return;
            case Step::kClose:
                s->Shutdown();
                return;
            case Step::kFlood:
                while (!iStop && SendAll(s.get(), step.bytes)) {
                }
                if (!iStop) ++iClosedByPeer;
                return;
            }
        }
        s->Shutdown();
    }
};
