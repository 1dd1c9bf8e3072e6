#pragma once
// Shared pieces of the data-channel tests: an engine that runs frames, an
// observer that records what it hears, and readers of queued frames.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "ZQXDataChannel.h"
#include "ZQXDebug.h"
#include "ZQXGenEngine.h"
#include "ZQXLogCapture.h"

// A running engine without an application object; its frames step the
// channels it holds as updateables.
class ChannelTestEngine : public ZQXGenEngine {
public:
    ChannelTestEngine() {
        for (const char* sub : {"res", "save", "cache", "temp"})
            mkdir((iDir / sub).c_str(), 0700);
        InitEngine(ZQXString(iDir.Path().c_str()), ZQXString((iDir / "res").c_str()),
                   ZQXString((iDir / "save").c_str()), ZQXString((iDir / "cache").c_str()),
                   ZQXString((iDir / "temp").c_str()), ZQXString());
    }
    ~ChannelTestEngine() override { FreeEngine(); }
    ZQXApp* GetApp() override { return nullptr; }
    int Updateables() const { return iUpdateList.Num(); }

    // Runs frames, 2 ms apart, until done() holds; false when it never did.
    bool PumpUntil(const std::function<bool()>& done, int frames = 10000) {
        for (int i = 0; i < frames; ++i) {
            Update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Runs n frames.
    void Pump(int n) {
        PumpUntil([] { return false; }, n);
    }

private:
    TempDir iDir;
};

// Records events and packets ("type:rest-of-bytes"); can consume packets
// and act inside a notification.
class RecordingObserver : public ZQXDataChannelObserver {
public:
    std::vector<int> iEvents;
    std::vector<int> iTypes;
    std::vector<std::string> iBodies; // the bytes after the type
    int iConsume = 0;
    std::function<void(int)> iOnEvent;
    std::function<void(ZQXDataBuf&)> iOnData;

    int Event(int code) override {
        iEvents.push_back(code);
        if (iOnEvent) iOnEvent(code);
        return 0;
    }
    int ReceiveData(ZQXDataBuf& packet) override {
        iTypes.push_back(packet.ReadInt());
        // Reads past the end move the cursor beyond the size.
        const int rest = packet.iBufSize - packet.iCursor;
        iBodies.emplace_back(rest > 0 ? reinterpret_cast<const char*>(packet.lpBuf) + packet.iCursor : "",
                             rest > 0 ? static_cast<size_t>(rest) : 0);
        if (iOnData) iOnData(packet);
        return iConsume;
    }
};

// The frames waiting in a channel's send queue, as bytes, taken out.
inline std::vector<std::string> TakeSendQueue(ZQXGenDataChannel& ch) {
    std::vector<std::string> frames;
    ch.iSendQueue.Lock();
    for (int i = 0; i < ch.iSendQueue.Num(); ++i) {
        ZQXDataBuf* f = static_cast<ZQXDataBuf*>(ch.iSendQueue[i]);
        frames.emplace_back(reinterpret_cast<const char*>(f->lpBuf), static_cast<size_t>(f->iBufSize));
    }
    ch.iSendQueue.RemoveAllItems(1);
    ch.iSendQueued.store(0);
    ch.iSendQueue.Unlock();
    return frames;
}

// Engine text as UTF-8.
inline std::string ChannelTestText(const ZQXString& s) {
    std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
    int n = s.ToText8(buf.data(), 0);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

// A heap packet holding the given frame body.
inline ZQXDataBuf* PacketOf(const std::string& body) {
    ZQXDataBuf* p = ZQXDataBuf::Create();
    p->PackData(body.data(), static_cast<int>(body.size()));
    return p;
}

