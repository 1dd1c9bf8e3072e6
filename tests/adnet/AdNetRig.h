#pragma once
// What the ad request, answer and controller tests share: the profile
// pointed at a fake ad server with caches in a process-wide temporary
// folder, picture bytes for the server to answer with, a host delegate
// whose optional answers can be switched on, an ad delegate that records
// the reports, and the main thread's loop on a clock the test moves.
#include "AdNetAd.h"
#include "AdNetImageCache.h"
#include "AdNetLocalizer.h"
#include "AdNetProfile.h"
#include "AdNetURLDownload.h"
#include "FakeAdServer.h"
#include "PlatformImageWriter.h"
#include "TempDir.h"
#include "UIRunLoop.h"
#include "ZQXAdNet.h"
#include "ZQXDate.h"
#include "ZQXMainThread.h"

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <map>

namespace adnetrig {

// The caches and save folders of the whole test process (the image cache
// is made once per process).
inline const TempDir& Home() {
    static TempDir dir;
    return dir;
}

// Points the shared profile at server and empties the caches.
inline void UseServer(FakeAdServer& server) {
    AdNetProfile& p = AdNetProfile::Shared();
    p.cachesFolder = Home() / "caches";
    p.saveFolder = Home().Path();
    p.staticHost = server.Host();
    p.adServer = server.Host();
    p.deviceIdentifier = "device-under-test";
    p.systemVersion = "3.2";
    const std::string cache = AdNetImageCache::SharedCache().Folder();
    if (DIR* d = opendir(cache.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') std::remove((cache + "/" + e->d_name).c_str());
        closedir(d);
    }
    std::remove((p.cachesFolder + "/" + AdNetAd::kShortClickFile).c_str());
    std::remove((p.saveFolder + "/AdNet.defaults").c_str());
}

// A small PNG file's bytes.
inline std::string PngBytes(int w = 4, int h = 2) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    const std::string path = Home() / "picture.png";
    PlatformImageWriter::WritePng(path, w, h, rgba, nullptr);
    return TempDir::Read(path);
}

inline AdNetImage Picture() {
    return *AdNetImage::FromData(PngBytes());
}

// Routes the five browser icons (pictures unless broken is set).
inline void RouteIcons(FakeAdServer& server, bool broken = false) {
    server.RouteIcons({200, broken ? std::string("not a picture") : PngBytes(), "", false});
}

inline void CacheIcons() {
    for (const char* name : {"back", "back_disable", "forward", "forward_disable", "close"})
        AdNetImageCache::SharedCache().StoreImage(Picture(), name);
}

// The main thread's loop until done, at most about 20 s of cycles.
inline bool PumpUntil(const std::function<bool()>& done) {
    ZQXMainThread::Static()->BindCurrentThread();
    for (int i = 0; i < 4000 && !done(); ++i)
        UIRunLoop::Main()->RunOnce(5);
    UIRunLoop::Main()->RunOnce(0);
    return done();
}

// Lets the interface-text download the first ad started, and every other
// transfer thread, end before the test does: their answers go through the
// main thread's queue, which must still exist then, and a thread cut off
// at exit leaves its connection unfreed.
inline void Settle() {
    PumpUntil([] { return !AdNetLocalizer::SharedLocalizer().Downloading() && AdNetURLDownload::RunningTransfers() == 0; });
    ZQXMainThread::Static()->RunPending(0);
}

// A clock that stands still until the test moves it.
class Clock {
public:
    Clock() : iNow(ZQXDate::NowTime()) { ZQXDate::SetFixedTime(iNow); }
    ~Clock() { ZQXDate::RestoreClock(); }
    void Advance(int64_t ms) { ZQXDate::SetFixedTime(iNow += ms); }
    int64_t Now() const { return iNow; }

private:
    int64_t iNow;
};

// A host whose optional answers a test switches on.
class Host : public ZQXAdDelegate {
public:
    std::string publisher = "a15c7e20b94d3f8";
    bool validController = true;
    std::map<std::string, std::string> answers; // "search", "keywords", "gender", "pc", "ac", "test_action", "endpoint"
    std::optional<std::vector<std::string>> devices;
    std::optional<double> latitude, longitude;
    std::optional<int64_t> dob, stamp;
    std::atomic<int> received{0}, failed{0}, refreshed{0}, refreshFailed{0};

    ZQXString PublisherIdForAd(ZQXAdView*) override { return ZQXString(publisher.c_str()); }
    void* CurrentViewControllerForAd(ZQXAdView*) override { return validController ? this : nullptr; }
    void DidReceiveAd(ZQXAdView*) override { ++received; }
    void DidFailToReceiveAd(ZQXAdView*) override { ++failed; }
    void DidReceiveRefreshedAd(ZQXAdView*) override { ++refreshed; }
    void DidFailToReceiveRefreshedAd(ZQXAdView*) override { ++refreshFailed; }
    void WillPresentFullScreenModalFromAd(ZQXAdView*) override {}
    void DidPresentFullScreenModalFromAd(ZQXAdView*) override {}
    void WillDismissFullScreenModalFromAd(ZQXAdView*) override {}
    void DidDismissFullScreenModalFromAd(ZQXAdView*) override {}
    void ApplicationWillTerminateFromAd(ZQXAdView*) override {}

    std::optional<std::vector<std::string>> TestDevices() override { return devices; }
    std::optional<std::string> TestAdActionForAd(ZQXAdView*) override { return Answer("test_action"); }
    std::optional<std::string> SearchString() override { return Answer("search"); }
    std::optional<std::string> Keywords() override { return Answer("keywords"); }
    std::optional<std::string> Gender() override { return Answer("gender"); }
    std::optional<int64_t> DateOfBirth() override { return dob; }
    std::optional<std::string> PostalCode() override { return Answer("pc"); }
    std::optional<std::string> AreaCode() override { return Answer("ac"); }
    std::optional<double> LocationLatitude() override { return latitude; }
    std::optional<double> LocationLongitude() override { return longitude; }
    std::optional<int64_t> LocationTimestamp() override { return stamp; }
    std::optional<std::string> AdserverEndpoint() override { return Answer("endpoint"); }

private:
    std::optional<std::string> Answer(const std::string& key) {
        auto it = answers.find(key);
        if (it == answers.end()) return std::nullopt;
        return it->second;
    }
};

// The reports of one ad.
class Reports : public AdNetAdDelegate {
public:
    std::atomic<int> loaded{0}, failed{0}, clicked{0}, clickFailed{0};
    SNValue response;
    void AdDidLoad(AdNetAd*) override { ++loaded; }
    void AdDidFailToLoad(AdNetAd*) override { ++failed; }
    void ClickDidSucceed(AdNetAd*, const SNValue& r) override {
        response = r;
        ++clicked;
    }
    void ClickDidFail(AdNetAd*) override { ++clickFailed; }
    int Ends() const { return loaded + failed; }
};

// Asks for an ad of the format and size, reporting to wrapper and reports,
// and returns it once it loaded or failed.
inline std::shared_ptr<AdNetAd> RequestUntilEnd(int format, CGSize size, AdNetDelegateWrapper& wrapper,
                                                Reports& reports) {
    std::shared_ptr<AdNetAd> ad = AdNetAd::Create(format);
    ad->SetSize(size);
    ad->SetDelegate(&wrapper);
    ad->SetAdDelegate(&reports);
    const int ends = reports.Ends();
    ad->Request();
    PumpUntil([&] { return reports.Ends() > ends; });
    return ad;
}

} // namespace adnetrig
