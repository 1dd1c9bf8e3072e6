// Download batches started from script over the engine's real file loader:
// local "res://" files and the scripted HTTP server on 127.0.0.1.
#include <sys/stat.h>

#include <fstream>

#include <js/Array.h>

#include "../network/ScriptedServer.h"
#include "UIFixture.h"
#include "ZQXDownloadItem.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXThread.h"
#include "ZQXJSConvert.h"

namespace {

// SetUp assigns this for each test, because the native functions below get no environment from
// script and need one to reach the download system.
ZQXGenUIEnv* gEnv = nullptr;

// Reads a script array element by element, keeping order and duplicates. A missing or non-object
// argument gives an empty list.
ZQXStrings TextList(JSContext* cx, JS::HandleValue v) {
    ZQXStrings out;
    if (!v.isObject()) return out;
    JS::RootedObject arr(cx, &v.toObject());
    uint32_t n = 0;
    JS::GetArrayLength(cx, arr, &n);
    JS::RootedValue e(cx);
    for (uint32_t i = 0; i < n; ++i) {
        JS_GetElement(cx, arr, i, &e);
        ZQXString s;
        zqxJSVAL2String(cx, e, s);
        out.AddItem(s);
    }
    return out;
}

// download(urls, paths, callback, thisObj): the batch's object or null, as
// the system object's "download" hands it on.
bool Download(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXStrings urls = TextList(cx, args.get(0));
    ZQXStrings paths = TextList(cx, args.get(1));
    // args.get() gives undefined for an argument that was not passed, while args[3] must exist, so
    // the isObject() test has to come first.
    JSObject* self = args.get(3).isObject() ? &args[3].toObject() : nullptr;
    // The callback travels as the raw bits of its script value and is not checked here for being a
    // function; ANonFunctionCallbackIsSkipped sends 5 along this same path. A long of 64 bits is
    // needed to hold the value whole.
    ZQXDownloadItem* item = gEnv->GetDownloadSystem()->NewDownload(
        urls, paths, static_cast<long>(args.get(2).get().asRawBits()), self);
    JSObject* obj = item ? item->GetJSObject() : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
    return true;
}

// lastDownload(): the newest running batch's object (for callbacks that run
// before "download" returned).
bool LastDownload(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenDownloadSystem& s = gEnv->iDownloads;
    JSObject* obj = s.iItems.Num() ? s.iItems[s.iItems.Num() - 1]->GetJSObject() : nullptr;
    if (obj) args.rval().setObject(*obj);
    return true;
}

// Builds a whole response with the matching Content-Length. The max-age of one hour lets a later
// request for the same URL be met from the cache, which
// CachedFilesReportDuringTheCallAndCanCancelThere depends on.
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: max-age=3600\r\nConnection: close\r\n\r\n" + body;
}

class UIDownload : public UIFixture {
protected:
    void SetUp() override {
        UIHarness::Options o;
        o.network = true;
        Begin(o);
        gEnv = h.env;
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "download", Download, 4, 0));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "lastDownload", LastDownload, 0, 0));
        // The greedy pattern cuts everything up to the last slash, so code 0 with a URL ending in
        // "/f/1.bin" is logged as "0 1.bin" and the expected texts do not depend on the server's
        // port.
        h.Eval("var log = []; var rates = []; function cb(code, url) {"
               " log.push(code + ' ' + url.replace(/^.*\\//, '')); }");
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            std::ofstream(h.ResPath() + "/" + name) << name;
    }
    int Logged() { return std::atoi(h.Eval("log.length").c_str()); }
    // Frames until the script log holds n reports (bounded).
    bool PumpUntil(int n) {
        // The limit turns a download that never reports into a failed assertion instead of an
        // endless loop. More than n reports also give true, so tests that need an exact count
        // compare the log as well.
        for (int i = 0; i < 20000 && Logged() < n; ++i) {
            h.Step();
            ZQXThread::After(1);
        }
        return Logged() >= n;
    }
    void SetUserService(const std::string& url) {
        ZQXString* v = new ZQXString(url.c_str());
        h.Engine()->SetProperty(ZQXString(ZQXDownloadItem::kUserServiceProperty), v);
        v->Release();
    }
    std::string SavePath() { return h.dir / "save"; }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

TEST_F(UIDownload, EachFileReportsOnceAndTheRateFollows) {
    // The callback can use d because these local files report in later frames, after the
    // assignment. A failed file counts as done too: missing.txt is the second of four and its
    // report reads 50%.
    h.Eval("var d = download(['res://a.txt', 'res://missing.txt', 'res://b.txt', 'res://c.txt'], [],"
           " function(code, url) { cb(code, url); rates.push(d.getRate()); });"
           "var first = d.getRate();");
    EXPECT_EQ("\"0%\"", h.Eval("first"));
    ASSERT_TRUE(PumpUntil(4));
    h.Step(3);
    EXPECT_EQ("[\"0 a.txt\", \"1 missing.txt\", \"0 b.txt\", \"0 c.txt\"]", h.Eval("log"));
    // The batch ends once its last report returned.
    EXPECT_EQ("[\"25%\", \"50%\", \"75%\", \"100%\"]", h.Eval("rates"));
    EXPECT_EQ("undefined", h.Eval("d.getRate()"));
    EXPECT_EQ(0, Env()->iDownloads.iItems.Num());
}

TEST_F(UIDownload, CancelFromInsideTheCallbackEndsTheBatchAfterTheReport) {
    // The second cancel() meets a batch that is already cancelled and must do no harm. The ten
    // frames further down give b.txt and c.txt a chance to report, yet the log has to stay at one.
    h.Eval("var d = download(['res://a.txt', 'res://b.txt', 'res://c.txt'], [],"
           " function(code, url) { cb(code, url); d.cancel(); d.cancel(); });");
    ASSERT_TRUE(PumpUntil(1));
    h.Step(10);
    EXPECT_EQ("1", h.Eval("log.length"));
    EXPECT_EQ("undefined", h.Eval("d.getRate()"));
    EXPECT_EQ(0, Env()->iDownloads.iItems.Num());
}

TEST_F(UIDownload, CancelAfterOneOfThreeStopsTheCallbacks) {
    ScriptedServer server;
    server.Add({ScriptedServer::Send(Answer("one"))});
    // This answer and the next wait at gate 1, so just one report can arrive before the gate opens
    // and the rate is 1 of 3, shown as 33%.
    server.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Answer("two"))});
    server.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Answer("three"))});
    h.Eval("var d = download(['" + server.URL("/1") + "', '" + server.URL("/2") + "', '" + server.URL("/3") +
           "'], [], cb);");
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ("\"33%\"", h.Eval("d.getRate()"));
    h.Eval("if (log.length == 1) d.cancel();");
    // Opened only after the cancel, so that both late answers belong to a batch that has ended;
    // the 50 frames give them time to show up in the log.
    server.OpenGate(1);
    for (int i = 0; i < 50; ++i) {
        h.Step();
        ZQXThread::After(2);
    }
    EXPECT_EQ("1", h.Eval("log.length"));
    EXPECT_EQ("undefined", h.Eval("d.getRate()"));
}

TEST_F(UIDownload, CachedFilesReportDuringTheCallAndCanCancelThere) {
    ScriptedServer server;
    server.Add({ScriptedServer::Send(Answer("one"))});
    server.Add({ScriptedServer::Send(Answer("one"))});
    const std::string u1 = server.URL("/f/1.bin"), u2 = server.URL("/f/2.bin");
    // Two URLs and one path: the path list is not used, both go to the cache.
    h.Eval("download(['" + u1 + "', '" + u2 + "'], ['x/one.bin'], cb);");
    ASSERT_TRUE(PumpUntil(2));
    EXPECT_FALSE(Exists(SavePath() + "/x/one.bin"));
    ZQXFileLoader* loader = h.Engine()->GetFileLoader();
    ASSERT_TRUE(loader->IsInCache(ZQXString(u1.c_str()), 0));
    ASSERT_TRUE(loader->IsInCache(ZQXString(u2.c_str()), 0));
    // Cached files report inside the download call, so the log is full without a frame being run.
    // The batch is over before the call returns, which is why script gets null. A URL listed twice
    // reports twice.
    h.Eval("log = []; var again = download(['" + u1 + "', '" + u2 + "', '" + u1 + "'], [], cb);");
    EXPECT_EQ("[\"0 1.bin\", \"0 2.bin\", \"0 1.bin\"]", h.Eval("log"));
    EXPECT_EQ("null", h.Eval("again"));
    // A callback cancelling its batch while "download" is still running.
    h.Eval("log = []; var third = download(['" + u1 + "', '" + u2 + "'], [],"
           " function(code, url) { cb(code, url); lastDownload().cancel(); });");
    EXPECT_EQ("[\"0 1.bin\"]", h.Eval("log"));
    EXPECT_EQ("null", h.Eval("third"));
    EXPECT_EQ(0, Env()->iDownloads.iItems.Num());
    // Three batches named seven files, but only the first two files were fetched from the server.
    EXPECT_EQ(2, server.Requests());
}

TEST_F(UIDownload, UserServiceFilesAreSavedOnlyInsideTheApplicationFolders) {
    ScriptedServer server;
    // Answered in the order the connections come: the same body for both.
    server.Add({ScriptedServer::Send(Answer("saved"))});
    server.Add({ScriptedServer::Send(Answer("saved"))});
    SetUserService(server.URL("/svc/"));
    const std::string mine = server.URL("/svc/a.bin");
    const std::string lookalike = "http://127.0.0.1:" + std::to_string(server.Port()) + "/other/b.bin";
    // What stands before the @ is user information, so the host is evil.invalid, a reserved name
    // that does not resolve, although the text begins like the service's own address.
    const std::string withUser = "http://127.0.0.1:" + std::to_string(server.Port()) + "@evil.invalid/svc/c.bin";
    h.Eval("download(['" + mine + "', '" + lookalike + "', '" + mine + "', '" + mine + "', '" + mine + "'],"
           " ['got/a.bin', 'got/b.bin', '../up.bin', '/etc/passwd-copy', 'http://x/y'], cb);");
    // The refused targets fail at once.
    EXPECT_EQ("[\"1 a.bin\", \"1 a.bin\", \"1 a.bin\"]", h.Eval("log"));
    ASSERT_TRUE(PumpUntil(5));
    // The three refused entries were logged during the call and keep their places; the two real
    // downloads may finish in either order, so only that part is sorted.
    EXPECT_EQ("[\"1 a.bin\", \"1 a.bin\", \"1 a.bin\", \"0 a.bin\", \"0 b.bin\"]",
              h.Eval("log.slice(0, 3).concat(log.slice(3).sort())"));
    std::ifstream saved(SavePath() + "/got/a.bin");
    std::string body;
    std::getline(saved, body);
    EXPECT_EQ("saved", body);
    EXPECT_FALSE(Exists(SavePath() + "/got/b.bin")); // not the user service: cached only
    EXPECT_FALSE(Exists(h.dir / "up.bin"));
    // User information in the address is never the user service.
    h.Eval("log = []; download(['" + withUser + "'], ['got/c.bin'], cb);");
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_FALSE(Exists(SavePath() + "/got/c.bin"));
}

TEST_F(UIDownload, FreeAppDropsRunningBatchesSilently) {
    ScriptedServer server;
    server.Add({ScriptedServer::Hold()});
    h.Eval("var d = download(['" + server.URL("/slow") + "'], [], cb);");
    EXPECT_EQ(1, Env()->iDownloads.iItems.Num());
    Env()->FreeApp();
    EXPECT_EQ(0, Env()->iDownloads.iItems.Num());
    for (int i = 0; i < 20; ++i)
        Env()->GetEngine()->Update();
}

TEST_F(UIDownload, ANonFunctionCallbackIsSkipped) {
    h.Eval("var d = download(['res://a.txt'], [], 5);");
    // No report reaches the log here, so the loop watches the batch list itself.
    for (int i = 0; i < 200 && Env()->iDownloads.iItems.Num(); ++i) {
        h.Step();
        ZQXThread::After(1);
    }
    EXPECT_EQ(0, Env()->iDownloads.iItems.Num());
    EXPECT_EQ("undefined", h.Eval("d.getRate()"));
}

} // namespace
