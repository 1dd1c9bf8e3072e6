/*
 * Runs the HTTP hub inside an engine whose frames the test drives by hand. HttpTestRig builds the
 * engine and counts frames; Recorder, passed to the hub as a listener, notes each callback with
 * the frame it came in. A test usually starts a request through Hub(), pumps until Ended() holds,
 * and then compares the recorded events, status and body.
 */
#pragma once
// A real engine with the network library's services over temporary
// folders, and frame pumping with bounded loops.
#include "TempDir.h"
#include "ZQXGenEngine.h"
#include "ZQXGenHttpHub.h"
#include "ZQXNetworkFactory.h"
#include "ZQXThread.h"

#include <functional>
#include <string>
#include <vector>

class HttpTestEngine : public ZQXGenEngine {
public:
    explicit HttpTestEngine(ZQXServiceFactory* factory) : ZQXGenEngine(factory) {}
    ZQXApp* GetApp() override { return nullptr; }
};

class HttpTestRig {
public:
    TempDir iDir;
    ZQXNetworkFactory iFactory;
    HttpTestEngine* lpEngine;
    // Goes up before the engine's update, so callbacks in the first frame are recorded with 1.
    int iFrame = 0;

    // properties: attributes for the engine's config.xml ("A=\"1\" B=\"2\"").
    explicit HttpTestRig(const std::string& properties = "") : lpEngine(new HttpTestEngine(&iFactory)) {
        // Written before InitEngine, so the file is in place when the engine starts. Empty
        // properties leave no config.xml at all.
        if (!properties.empty())
            iDir.Write("config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property " + properties + "/></ZQX>\n");
        ZQXString root(iDir.Path().c_str());
        lpEngine->InitEngine(root, root * ZQX_T("res"), root * ZQX_T("save"), root * ZQX_T("cache"),
                             root * ZQX_T("temp"), ZQXString());
    }
    ~HttpTestRig() { Free(); }

    void Free() {
        // A test may free the engine early; the destructor's second call then does nothing. Hub
        // and Frame use lpEngine unchecked and must not be called after this.
        if (!lpEngine) return;
        lpEngine->FreeEngine();
        delete lpEngine;
        lpEngine = nullptr;
    }

    ZQXGenHttpHub* Hub() { return static_cast<ZQXGenHttpHub*>(lpEngine->GetHttpHub()); }

    void Frame() {
        ++iFrame;
        lpEngine->Update();
    }
    // Runs frames until done() holds, at most maxFrames of them (about a
    // millisecond apart); whether it held.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            // Tested before the frame, so a condition that already holds runs none. The test after
            // the loop covers the last frame.
            if (done()) return true;
            Frame();
            ZQXThread::After(1);
        }
        return done();
    }
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            ZQXThread::After(1);
        }
    }
};

// A listener that records its callbacks with their frame numbers and keeps
// what the stub held at the end.
class Recorder : public ZQXHttpHubListener {
public:
    // Without a rig each event is recorded with frame 0.
    explicit Recorder(HttpTestRig* rig = nullptr) : lpRig(rig) {}
    HttpTestRig* lpRig;
    std::vector<std::string> events;
    // Runs parallel to events: frames[i] is the frame of events[i], as Note appends to both.
    std::vector<int> frames;
    // status and state keep these starting values until End runs.
    int status = -1;
    int state = 99;
    std::string body;
    std::function<void(ZQXHttpHubStub*)> onOpen, onDownload, onEnd;

    bool Ended() const {
        // Looks at the last event only, so it turns false again if the recorder is reused and a
        // new request opens.
        return !events.empty() && (events.back() == "done" || events.back() == "error" || events.back() == "cancel");
    }
    int Count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events)
            n += x == e;
        return n;
    }
    std::string Joined() const {
        std::string out;
        for (const auto& x : events)
            out += (out.empty() ? "" : ",") + x;
        return out;
    }

    int OnHttpOpen(ZQXHttpHubStub* stub) override {
        Note("open");
        if (onOpen) onOpen(stub);
        return 0;
    }
    int OnHttpDownload(ZQXHttpHubStub* stub) override {
        Note("download");
        if (onDownload) onDownload(stub);
        return 0;
    }
    int OnHttpDone(ZQXHttpHubStub* stub) override { return End("done", stub); }
    int OnHttpError(ZQXHttpHubStub* stub) override { return End("error", stub); }
    int OnHttpCancel(ZQXHttpHubStub* stub) override { return End("cancel", stub); }

private:
    void Note(const char* e) {
        events.push_back(e);
        frames.push_back(lpRig ? lpRig->iFrame : 0);
    }
    int End(const char* e, ZQXHttpHubStub* stub) {
        Note(e);
        // Copied now because the stub may not outlive the callback, and before onEnd, so that hook
        // finds the recorder complete. The cast below needs a stub made by the real hub.
        status = stub->GetStatusCode();
        state = static_cast<ZQXGenHttpHubStub*>(stub)->GetState();
        ZQXDataBuf buf;
        stub->ReadAllData(buf);
        body.assign(reinterpret_cast<const char*>(buf.lpBuf), buf.iBufSize);
        if (onEnd) onEnd(stub);
        return 0;
    }
};
