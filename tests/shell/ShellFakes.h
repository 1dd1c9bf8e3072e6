/*
 * Lets tests run the application object and its engine without a real interface, cookie store or
 * social client, and check what it asked of them. ShellTestFactory hands out fakes that write each
 * recorded call as a text line into one shared ShellLog, so the order of calls across services can
 * be compared. The fakes keep a reference to that log, which therefore has to outlive the factory
 * and everything it made. The free functions write the bundle folders an application starts from
 * and read file and thread state back.
 */
#pragma once
// Recording stand-ins for the services the application object drives, and
// fixture folders for its start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TempDir.h"
#include "ZQXAppiPhone.h"
#include "ZQXBundleInfo.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXGenScriptHost.h"
#include "ZQXShellText.h"
#include "ZQXSocialNet.h"
#include "ZQXStream.h"
#include "ZQXUIEnv.h"

// Every call the fakes saw, in order, as text.
struct ShellLog {
    std::vector<std::string> iCalls;
    void Add(const std::string& call) { iCalls.push_back(call); }
    // Counts whole-line matches only; a call with other arguments is a different line.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : iCalls)
            n += c == call;
        return n;
    }
    void Clear() { iCalls.clear(); }
};

// A UI environment that records its calls. Like the real one it restarts
// the script runtime on LoadApp and takes it down in FreeApp.
class RecordingUIEnv : public ZQXUIEnv {
public:
    // Registers itself with the engine while being built, so the engine already knows it when the
    // factory returns.
    RecordingUIEnv(ShellLog& log, ZQXEngine* engine) : iLog(log), lpEngine(engine) {
        iLog.Add("ui.new");
        engine->SetUIEnv(this);
    }
    ~RecordingUIEnv() override { iLog.Add("ui.delete"); }
    int LoadApp(const ZQXString& url, int, int, int orientation) override {
        iLog.Add("ui.load " + ZQXToUtf8(url) + " " + std::to_string(orientation));
        // The old runtime goes before the new one is made, so a context or script value taken
        // before LoadApp must not be used after it.
        lpEngine->FreeJSEngine();
        lpEngine->InitJSEngine(4194304);
        return 0;
    }
    int FreeApp() override {
        iLog.Add("ui.freeapp");
        lpEngine->FreeJSEngine();
        return 0;
    }
    int Update() override {
        iLog.Add("ui.update");
        return 0;
    }
    int Draw(ZQXCanvas*) override { return 0; }
    int OnMouseDown(int p, int x, int y, int f) override { return Pen("down", p, x, y, f); }
    int OnMouseMove(int p, int x, int y, int f) override { return Pen("move", p, x, y, f); }
    int OnMouseUp(int p, int x, int y, int f) override { return Pen("up", p, x, y, f); }
    int OnKeyDown(int k, int f) override { return Key("keydown", k, f); }
    int OnKeyRepeat(int k, int f) override { return Key("keyrepeat", k, f); }
    int OnKeyUp(int k, int f) override { return Key("keyup", k, f); }
    void SetScreenPos(const ZQXPoint& p) override { iLog.Add("ui.pos " + Pair(p)); }
    void SetScreenSize(const ZQXPoint& p) override { iLog.Add("ui.size " + Pair(p)); }
    // Stays 0 whatever SetScreenSize was given; a test reads the size from the "ui.size" line.
    int GetScreenWidth() override { return 0; }
    void SetMirror(int) override {}
    int GetMirror() override { return 0; }
    void SetDownloadAni(const ZQXString& path) override { iLog.Add("ui.ani " + ZQXToUtf8(path)); }
    // Asks the engine on each call, so after LoadApp has restarted the runtime it gives the
    // current context.
    JSContext* GetJSCX() override { return lpEngine->GetJSCX(); }
    ZQXString SnapShotItem(ZQXUIItem*) override { return ZQXString(); }
    void FadeImage(const ZQXString&, unsigned long, unsigned long) override {}
    int LoadCutomFont(int, const ZQXString&, int, unsigned long, unsigned long, int) override { return 0; }
    ZQXString* GetCutomFont(int) override { return nullptr; }
    ZQXDownloadSystem* GetDownloadSystem() override { return nullptr; }
    bool IsRootPage(JSObject*) override { return false; }

private:
    static std::string Pair(const ZQXPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Pen and key lines carry no "ui." prefix, unlike the other lines of this class;
    // PhoneFixture::Frame relies on that to keep input events only. Pointer 0 pressed at 200,290
    // with flag 1 reads "down 0 200,290 1".
    int Pen(const char* what, int p, int x, int y, int f) {
        iLog.Add(std::string(what) + " " + std::to_string(p) + " " + std::to_string(x) + "," +
                 std::to_string(y) + " " + std::to_string(f));
        return 0;
    }
    int Key(const char* what, int k, int f) {
        iLog.Add(std::string(what) + " " + std::to_string(k) + " " + std::to_string(f));
        return 0;
    }
    ShellLog& iLog;
    // Not owned; the engine has to live as long as this environment is used.
    ZQXEngine* lpEngine;
};

// A cookie jar kept as "name=value|expiry|noURI" lines.
class RecordingDomain : public ZQXDomain {
public:
    explicit RecordingDomain(ShellLog& log) : iLog(log) {}
    int SetCookie(const ZQXString& name, ZQXString value, const ZQXDate& expiry, int noURI) override {
        // Expiry and noURI reach the log only. The jar keeps the bare value, lets no cookie
        // expire, and a second set of the same name replaces the first.
        iLog.Add("cookie " + ZQXToUtf8(sName) + " " + ZQXToUtf8(name) + "=" + ZQXToUtf8(value) + "|" +
                 std::to_string(expiry.iTimer) + "|" + std::to_string(noURI));
        iCookies[ZQXToUtf8(name)] = ZQXToUtf8(value);
        return 0;
    }
    int GetCookie(const ZQXString& name, ZQXString& out) override {
        auto it = iCookies.find(ZQXToUtf8(name));
        // A missing cookie empties out and returns -1; a cookie stored with an empty value also
        // gives empty text but returns 0, so the return value decides.
        out = it == iCookies.end() ? ZQXString() : ZQXFromUtf8(it->second);
        return it == iCookies.end() ? -1 : 0;
    }
    int ClearCookies() override {
        iCookies.clear();
        return 0;
    }
    int SaveToStream(ZQXStream* s) override {
        iLog.Add("save " + ZQXToUtf8(sName));
        // The map is sorted by name, so the saved bytes do not depend on the order in which
        // cookies were set.
        for (auto& c : iCookies) {
            std::string line = c.first + "=" + c.second + "\n";
            s->Write(line.data(), 1, static_cast<int>(line.size()));
        }
        return 0;
    }
    // Reports success without reading, so cookies saved by one jar do not come back in another.
    int LoadFmStream(ZQXStream*) override { return 0; }
    void Free() override {}
    // Deletes the object, so a jar has to come from new, as CreateDomain makes it, and is gone
    // after this call. Free leaves it usable.
    void Releasei() override { delete this; }

private:
    ShellLog& iLog;
    std::map<std::string, std::string> iCookies;
};

// A social-network client that records its calls.
class RecordingSocialNet : public ZQXSocialNet {
public:
    explicit RecordingSocialNet(ShellLog& log) : iLog(log) {}
    // Defines nothing in the script runtime; pages get no social functions from this fake.
    void InitJSClass(JSContext*) override { iLog.Add("social.init"); }
    void Update() override { iLog.Add("social.update"); }

private:
    ShellLog& iLog;
};

// The shell's services with the recording UI environment, cookie jars and
// social client.
class ShellTestFactory : public ZQXScriptServiceFactory {
public:
    explicit ShellTestFactory(ShellLog& log) : iLog(log) {}
    // The caller receives a new object, or null when the flag is off.
    ZQXUIEnv* CreateUIEnv(ZQXEngine* e) override { return iWithUI ? new RecordingUIEnv(iLog, e) : nullptr; }
    ZQXDomain* CreateDomain() override { return new RecordingDomain(iLog); }
    ZQXSocialNet* CreateSocialNet() override { return iWithSocial ? new RecordingSocialNet(iLog) : nullptr; }
    // Both flags are read when the service is created, so set them before the engine or
    // application asks for it.
    bool iWithUI = true;
    bool iWithSocial = false;

private:
    ShellLog& iLog;
};

inline void MakeDirs(const std::string& path) {
    std::string at;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Makes each parent in turn: for "/tmp/a" the leading slash is skipped, then "/tmp" and at
        // the end "/tmp/a" are made. Results are ignored, since a folder that exists already is an
        // ordinary case.
        if (i == path.size() || (path[i] == '/' && i > 0)) mkdir(path.substr(0, i).c_str(), 0700);
    }
}

// A bundle: config.xml (mark, further engine properties as attributes,
// first cookies), Info.xml, cache/ and the bundle's cookie files.
inline void WriteFixtureBundle(const TempDir& dir, const std::string& mark, bool withCache = true,
                               const std::string& properties = "") {
    MakeDirs(dir / "bundle/res/Trelk");
    MakeDirs(dir / "bundle/save/cookies/sub");
    // Mark "7" gives <Property dktmark="7"/>; an empty mark leaves dktmark out and writes a
    // Channel attribute instead. The further properties are inserted as they are, so they must
    // already be well-formed XML attributes.
    std::string property = (mark.empty() ? "<Property Channel=\"test\"" : "<Property dktmark=\"" + mark + "\"") +
                           (properties.empty() ? "" : " " + properties) + "/>";
    dir.Write("bundle/config.xml",
              "<?xml version=\"1.0\"?>\n<ZQX>" + property +
                  "<Cookies><example.com a=\"1\" b=\"two\"/><!-- note --></Cookies></ZQX>\n");
    dir.Write("bundle/Info.xml", "<Info CFBundleIdentifier=\"org.zqx.test\" CFBundleVersion=\"9.1\"/>\n");
    dir.Write("bundle/res/Trelk/ui_login.zml", "<body>{}\n");
    // Without the cache the bundle has no cache folder at all, not an empty one.
    if (withCache) {
        MakeDirs(dir / "bundle/cache/00");
        dir.Write("bundle/cache/00/entry.dat", "from the bundle");
    }
    dir.Write("bundle/save/cookies/shop_example_com", "bundle cookie");
    dir.Write("bundle/save/cookies/sub/nested", "nested cookie");
}

// A fixture bundle with the sample's cube model, its picture, a height map
// and the HUD atlas in res/t/, for pages that build 3D scenes
// (dod://res/t/...).
inline void WriteFixture3DBundle(const TempDir& dir, const std::string& mark) {
    WriteFixtureBundle(dir, mark);
    MakeDirs(dir / "bundle/res/res/t");
    const std::string sample = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/3d/";
    const auto copy = [&](const std::string& from, const std::string& to) {
        std::ifstream in(sample + from, std::ios::binary);
        // A fatal assertion leaves only this lambda: the test is marked as failed, but the
        // remaining files are still copied.
        ASSERT_TRUE(in) << sample + from;
        std::ofstream(dir / ("bundle/res/res/t/" + to), std::ios::binary) << in.rdbuf();
    };
    for (const char* file : {"cube.j3d", "cube.png", "ground.map"}) copy(file, file);
    copy("hud.png", "atlas.png");
}

inline ZQXString Z(const std::string& s) {
    return ZQXFromUtf8(s);
}

inline bool PlatformFileExists(const std::string& path) {
    // Follows symbolic links and is also true for a folder; any failure of stat counts as absent.
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// How often the threads of a process (/proc/<pid>) or one thread
// (/proc/<pid>/task/<tid>) gave up the processor of their own accord (a
// sleep, a wait): their wake-ups, summed; -1 when unknown.
inline long VoluntarySwitches(const std::string& proc) {
    std::vector<std::string> tasks;
    std::error_code error;
    // With the error code a missing task folder yields no entries instead of an exception. That
    // happens for a single thread's path, which has no task folder below it and is then read
    // itself.
    for (const auto& entry : std::filesystem::directory_iterator(proc + "/task", error))
        tasks.push_back(entry.path().string());
    if (tasks.empty()) tasks.push_back(proc);
    long sum = -1;
    for (const std::string& task : tasks) {
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0)
                sum = std::max(sum, 0L) + std::stol(line.substr(24));
    }
    return sum;
}
