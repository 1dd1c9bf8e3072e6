/*
 * Takes a file loader through whole loads with no network. Load starts a request; when the loader
 * turns to the hub, ScriptedHub keeps a stub with the URL and the loader's listener, and nothing
 * more happens to it until the test calls Open, Answer or Fail. Those call the loader back at
 * once, and Update or UpdateUntil runs the frames in which outcomes can reach RecordingListener.
 * Other helpers build and read raw cache files, so a test can plant one before a load or inspect
 * it afterwards.
 */
#pragma once
// A file loader over a temporary folder tree (res, res/uwp, cache) and a
// scripted HTTP hub: the test sees every request the loader makes and
// answers it by hand, frame by frame.
#include "TempDir.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXTestText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "ZQXLogCapture.h"

inline ZQXString S(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Reserves three bytes per unit of Len() plus one, so a length of 3 gets 10 bytes, then cuts the
// string to the count ToText8 returns.
inline std::string Utf8(const ZQXString& s) {
    std::string out(static_cast<size_t>(s.Len()) * 3 + 1, '\0');
    out.resize(static_cast<size_t>(s.ToText8(out.data(), 0)));
    return out;
}

// Built from pointer and size, so zero bytes inside the data are kept.
inline std::string Bytes(const ZQXDataBuf& buf) {
    return std::string(reinterpret_cast<const char*>(buf.lpBuf), static_cast<size_t>(buf.iBufSize));
}

// A request stub of the scripted hub: records what the listener set and
// answers with what the test scripted.
class ScriptedStub : public ZQXHttpHubStub {
public:
    std::string sURL;
    // Null after Free or Cancel. The hub tests it before each callback, so an answer given after
    // that reaches nobody.
    ZQXHttpHubListener* lpListener = nullptr;
    int iValue = 0;
    int iLane = 0;
    std::string sMethod = "GET";
    std::vector<std::pair<std::string, std::string>> iHeaders;
    std::string sBody;
    int iStatus = 0;
    std::map<std::string, std::string> iAnswerHeaders; // names lower-case
    std::string sAnswer;
    int64_t iLastModified = 0; // 0: none, the stub reports now
    bool bEnded = false;
    bool bCancelled = false;

    // Only detaches the listener; the hub's own reference keeps the stub readable for the test.
    void Free() override { lpListener = nullptr; }
    void Releasei() override { delete this; }
    unsigned long GetFlag() override { return 0; }
    int GetPort() override { return 80; }
    ZQXString GetHost() override { return ZQXString(); }
    int SetProxy(const ZQXString&, int) override { return 0; }
    int SetRequestMethod(const ZQXString& m) override { return sMethod = Utf8(m), 0; }
    int AddRequestHeader(const ZQXString& n, const ZQXString& v) override {
        iHeaders.emplace_back(Utf8(n), Utf8(v));
        return 0;
    }
    int SetSendText(const ZQXString& t) override { return sBody = Utf8(t), 0; }
    int SetSendDataBuf(ZQXDataBuf& b) override { return sBody = Bytes(b), 0; }
    int SetSendStream(ZQXStream*) override { return 0; }
    int GetStatusCode() override { return iStatus; }
    ZQXString GetStatusText() override { return ZQXString(); }
    int GetLastModified(ZQXDate& date) override {
        date.Now();
        if (iLastModified) date.SetTimer(iLastModified);
        return 0;
    }
    ZQXString GetAllResponseHeader() override { return ZQXString(); }
    int GetResponseHeader(const ZQXString& name, ZQXString& value) override {
        // The asked name is lower-cased and the keys are not, so a key scripted as "ETag" would
        // never be found. A missing header empties value and returns -3.
        std::string key = Utf8(name.ToLowerCase());
        auto it = iAnswerHeaders.find(key);
        if (it == iAnswerHeaders.end()) {
            value.Empty();
            return -3;
        }
        value = S(it->second);
        return 0;
    }
    int GetContentLength() override { return static_cast<int>(sAnswer.size()); }
    // Hands over the whole scripted body on each call. ReadData and ReadAllAsText leave their
    // argument untouched, so this is the one way to the body.
    int ReadAllData(ZQXDataBuf& buf) override {
        buf.PackData(sAnswer.data(), static_cast<int>(sAnswer.size()));
        return 0;
    }
    int ReadData(ZQXDataBuf&) override { return 0; }
    int ReadAllAsText(ZQXString&) override { return 0; }
    int Cancel() override {
        // A request ends once: after an answer, a failure or an earlier cancel this returns -1 and
        // the listener hears nothing. bCancelled is set before the callback, so a nested Cancel
        // stops here too.
        if (bEnded || bCancelled) return -1;
        bCancelled = true;
        // The listener may drop its reference inside OnHttpCancel. This extra one keeps the stub
        // alive for the write to lpListener below, and Release comes last because it may delete
        // the stub.
        ++iRefCount;
        if (lpListener) lpListener->OnHttpCancel(this);
        lpListener = nullptr;
        Release();
        return 0;
    }

    std::string Header(const std::string& name) const {
        for (auto& h : iHeaders)
            if (h.first == name) return h.second;
        return "<none>";
    }
};

// Records every request; the test opens and answers them.
class ScriptedHub : public ZQXHttpHub {
public:
    std::vector<ScriptedStub*> iStubs; // one reference each
    bool bRefuse = false;              // a stand-in hub that makes no requests

    ~ScriptedHub() override {
        for (ScriptedStub* s : iStubs)
            s->Release();
    }
    int Cancel() override { return 0; }
    int Update() override { return 0; }
    int IsBusy() override { return 0; }
    ZQXHttpHubStub* Request(const ZQXString& url, ZQXHttpHubListener* listener, int value, unsigned long,
                            int lane, unsigned long) override {
        // A refused request returns null and leaves no stub in iStubs.
        if (bRefuse) return nullptr;
        ScriptedStub* s = new ScriptedStub();
        s->sURL = Utf8(url);
        s->lpListener = listener;
        s->iValue = value;
        s->iLane = lane;
        // No callback runs from here, so the loader has its stub in hand before it hears of any
        // progress.
        iStubs.push_back(s);
        return s;
    }

    ScriptedStub* Last() { return iStubs.empty() ? nullptr : iStubs.back(); }
    // The hub hands the request to a worker: OnHttpOpen.
    void Open(ScriptedStub* s) {
        if (s->lpListener) s->lpListener->OnHttpOpen(s);
    }
    // The whole answer is in.
    void Answer(ScriptedStub* s, int status, const std::string& body,
                std::map<std::string, std::string> headers = {}) {
        // Everything is filled in before OnHttpDone, because the listener may read status, headers
        // and body inside that call. An error status such as 404 still arrives as done; Fail is
        // the way to OnHttpError.
        s->iStatus = status;
        s->sAnswer = body;
        s->iAnswerHeaders = std::move(headers);
        s->bEnded = true;
        if (s->lpListener) s->lpListener->OnHttpDone(s);
    }
    void Fail(ScriptedStub* s) {
        s->bEnded = true;
        if (s->lpListener) s->lpListener->OnHttpError(s);
    }
};

// Records what a listener was told, with the item's URL and type text.
class RecordingListener : public ZQXFileListener {
public:
    // The URL and type are copied because the stub may be gone when the test looks. The pointer
    // serves as an identity, which Of compares without dereferencing it.
    struct Event {
        ZQXFileLoaderStub* stub;
        bool loaded;
        std::string body;
        std::string url;
        std::string type;
    };
    std::vector<Event> iEvents;
    std::function<void(ZQXFileLoaderStub*)> fnOnEvent; // runs inside the callback

    int OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) override {
        std::string body;
        char buf[4096];
        // Reads until 0 or a negative result, so a read error ends the body just as the end of the
        // stream does.
        for (int n; (n = stream->Read(buf, 1, sizeof buf)) > 0;)
            body.append(buf, static_cast<size_t>(n));
        Record(stub, true, body);
        return 0;
    }
    int OnFileError(ZQXFileLoaderStub* stub) override {
        Record(stub, false, std::string());
        return 0;
    }

    size_t Count() const { return iEvents.size(); }
    // Throws when there is no such event. The reference lasts only until the next event, since
    // iEvents may then move its storage.
    const Event& At(size_t i) const { return iEvents.at(i); }
    // The event of one stub, for requests whose answers may come in any order.
    const Event& Of(const ZQXFileLoaderStub* stub) const {
        for (const Event& e : iEvents)
            if (e.stub == stub) return e;
        throw std::out_of_range("no event for this stub");
    }

private:
    void Record(ZQXFileLoaderStub* stub, bool loaded, const std::string& body) {
        // The cast is unchecked: the listener must be given stubs of this type only.
        auto* item = static_cast<ZQXGenFileStubItem*>(stub);
        iEvents.push_back({stub, loaded, body, Utf8(item->sURL), Utf8(item->sType)});
        // Runs after the event is stored, so the hook already finds it in iEvents.
        if (fnOnEvent) fnOnEvent(stub);
    }
};

// The bytes of a cache file.
inline std::string CacheFileBytes(int64_t modified, int64_t lastUse, int64_t fetched, int32_t version,
                                  int32_t maxAge, const std::string& type, const std::string& body) {
    // Numbers are written low byte first. The three times lie at 0, 8 and 16, version at 24,
    // maxAge at 28, the body size at 32 and the type size at 36. The type text starts at 40 and
    // the body right after it, so the two sizes stand in the opposite order to their data.
    std::string out;
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(static_cast<uint64_t>(modified), 8);
    put(static_cast<uint64_t>(lastUse), 8);
    put(static_cast<uint64_t>(fetched), 8);
    put(static_cast<uint32_t>(version), 4);
    put(static_cast<uint32_t>(maxAge), 4);
    put(body.size(), 4);
    put(type.size(), 4);
    return out + type + body;
}

// Reads back a number stored low byte first, so offset 8 of a cache file gives lastUse. at()
// throws when the bytes run out.
inline int64_t Int64At(const std::string& bytes, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
    return static_cast<int64_t>(v);
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // Goes from the high byte down: 2C 01 00 00 gives 0, 0, 1 and then 1 * 256 + 44 = 300. The
    // unsigned cast keeps bytes from 80 up from spreading their sign into v.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
    return static_cast<int32_t>(v);
}

class LoaderRig {
public:
    // Must stay the first member: the paths below are built from it, and it is destroyed after the
    // loader and the hub.
    TempDir iDir;
    std::string sRes, sCache, sWidget;
    ScriptedHub iHub; // outlives the loader, like the engine's
    std::unique_ptr<ZQXGenFileLoader> lpLoader;
    RecordingListener iListener;

    explicit LoaderRig(const std::string& dodPath = std::string())
        : sRes(iDir / "res"), sCache(iDir / "cache"), sWidget(iDir / "res/uwp") {
        // Creates res on the way to res/uwp. The cache folder is not made here.
        std::filesystem::create_directories(sWidget);
        lpLoader = std::make_unique<ZQXGenFileLoader>(&iHub, S(sCache), S(sRes), S(dodPath), S(sWidget));
    }

    ZQXGenFileLoader* operator->() { return lpLoader.get(); }

    // Every load reports to iListener; the returned stub is the key for RecordingListener::Of.
    ZQXFileLoaderStub* Load(const std::string& url, unsigned long flags = 0, int version = 0) {
        return lpLoader->LoadFile(S(url), flags, version, 7, &iListener);
    }
    void Update(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            lpLoader->Update();
    }
    // Frames (about a millisecond apart) until the listener heard of n
    // requests, for answers that wait on work off the engine thread.
    void UpdateUntil(size_t n) {
        // n counts all events since the rig was made, so after two of them a third is awaited with
        // 3. It also returns when the frames run out, so the caller has to check the count.
        for (int i = 0; i < 20000 && iListener.Count() < n; ++i) {
            lpLoader->Update();
            if (iListener.Count() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string WriteRes(const std::string& rel, const std::string& bytes) {
        return iDir.Write("res/" + rel, bytes);
    }
    // The cache file of url under the loader's current application cache.
    std::string CachePath(const std::string& url) {
        ZQXString path;
        lpLoader->URL2Path(S(url), path);
        return Utf8(path);
    }
    std::string CacheFile(const std::string& url) { return TempDir::Read(CachePath(url)); }
    bool Cached(const std::string& url) { return std::filesystem::exists(CachePath(url)); }
    void PutCache(const std::string& url, const std::string& bytes) {
        std::string path = CachePath(url);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Write takes a path relative to the temporary folder, so the folder and its slash are cut
        // off: with a folder of /tmp/a, /tmp/a/cache/x becomes cache/x.
        iDir.Write(path.substr(iDir.Path().size() + 1), bytes);
    }
};
