#pragma once
// A resource library the test drives by hand: loads finish or fail when the
// test says so, as the library's update would report them.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZQXApp.h"
#include "ZQXGenEngine.h"
#include "ZQXResLib.h"
#include "ZQXResStub.h"
#include "ZQXTextKit.h"

inline std::string Utf8Of(const ZQXString& s) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*s, s.Len())), '\0');
    if (!out.empty()) s.ToText8(&out[0], 0);
    return out;
}

class FakeStub : public ZQXResStub {
public:
    std::vector<std::pair<ZQXResListener*, unsigned long>> iWaiting;
    int iLocks = 0;
    int iCancels = 0;

    int Cancel(ZQXResListener* listener, unsigned long param) override {
        ++iCancels;
        for (size_t i = 0; i < iWaiting.size(); ++i)
            if (iWaiting[i] == std::make_pair(listener, param)) {
                iWaiting.erase(iWaiting.begin() + static_cast<long>(i));
                break;
            }
        return 0;
    }
    void Free() override {
        if (lpRes) lpRes->Release();
        lpRes = nullptr;
    }
    void Releasei() override { delete this; }
};

class FakeResLib : public ZQXResLib {
public:
    std::map<std::string, FakeStub*> iStubs; // one reference each
    std::vector<std::string> iAsked;         // URLs in LoadRes order
    std::vector<unsigned long> iFlags;

    ~FakeResLib() override {
        for (auto& s : iStubs)
            s.second->Release();
    }
    int Update() override { return 0; }
    int Clear() override { return 0; }
    ZQXResStub* FindRes(const ZQXString& name) override {
        auto it = iStubs.find(Utf8Of(name));
        return it == iStubs.end() ? nullptr : it->second;
    }
    ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long flags, unsigned long,
                        int, unsigned long param) override {
        const std::string url = Utf8Of(name);
        iAsked.push_back(url);
        iFlags.push_back(flags);
        FakeStub*& stub = iStubs[url];
        if (!stub) {
            stub = new FakeStub();
            stub->sName = name;
        }
        stub->iWaiting.emplace_back(listener, param);
        return stub;
    }
    int LockRes(ZQXResStub* s) override {
        if (s) static_cast<FakeStub*>(s)->iLocks++;
        return 0;
    }
    int UnlockRes(ZQXResStub* s) override {
        if (s) static_cast<FakeStub*>(s)->iLocks--;
        return 0;
    }

    FakeStub* Stub(const std::string& url) { return iStubs.count(url) ? iStubs[url] : nullptr; }

    // The load of url ends with obj (taken over; null for a failed decode),
    // and every listener still waiting hears of it.
    void Finish(const std::string& url, ZQXObject* obj) {
        FakeStub* stub = iStubs.at(url);
        stub->lpRes = obj;
        auto waiting = std::move(stub->iWaiting);
        stub->iWaiting.clear();
        for (auto& w : waiting)
            w.first->OnResLoad(stub, w.second);
    }
    void Fail(const std::string& url) {
        FakeStub* stub = iStubs.at(url);
        auto waiting = std::move(stub->iWaiting);
        stub->iWaiting.clear();
        for (auto& w : waiting)
            w.first->OnResError(stub, w.second);
    }
};

// An engine whose only service is the fake library.
class ResLibEngine : public ZQXGenEngine {
public:
    FakeResLib iLib;
    ZQXResLib* GetResLib() override { return &iLib; }
    ZQXApp* GetApp() override { return nullptr; }
};
