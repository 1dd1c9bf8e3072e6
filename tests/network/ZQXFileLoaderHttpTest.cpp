// The loader in a real engine, over the HTTP hub and its socket workers,
// against the scripted server on 127.0.0.1.
#include "FileLoaderRig.h"
#include "HttpTestEngine.h"
#include "ScriptedServer.h"
#include "ZQXLoaderFactory.h"

#include <fstream>

namespace zqx_file_loader_http_test {

// Both constants name the same instant, 1600000000 seconds after the start of 1970: once in
// milliseconds, as the cache file stores it, and once as the HTTP date the server sends. They must
// change together.
const int64_t kModified = 1600000000000;
const char* const kModifiedText = "Sun, 13 Sep 2020 12:26:40 GMT";

// The length is taken from the body, so the two cannot disagree. The extra text must be whole
// header lines, each ended by "\r\n", because the "\r\n" after it is the blank line that closes
// the headers.
std::string Answer200(const std::string& body, const std::string& extra) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" +
           body;
}

// The engine is given the address of the factory, and its requests that of the listener, so the
// destructor frees the engine before the members go. Tests declare the server first, which keeps
// it alive until the engine is gone.
class LoaderEngine {
public:
    TempDir iDir;
    ZQXLoaderFactory iFactory;
    HttpTestEngine* lpEngine;
    RecordingListener iListener;

    LoaderEngine() : lpEngine(new HttpTestEngine(&iFactory)) {
        ZQXString root(iDir.Path().c_str());
        lpEngine->InitEngine(root, root * ZQX_T("res"), root * ZQX_T("save"), root * ZQX_T("cache"),
                             root * ZQX_T("temp"), ZQXString());
    }
    ~LoaderEngine() { Free(); }
    // A test may call this early to shut down in the middle of its work; the null pointer then
    // makes the destructor's call do nothing. Loader() and Load() go through lpEngine and must not
    // be called afterwards.
    void Free() {
        if (!lpEngine) return;
        lpEngine->FreeEngine();
        delete lpEngine;
        lpEngine = nullptr;
    }

    // The cast is unchecked: it holds only while the factory builds a ZQXGenFileLoader.
    ZQXGenFileLoader* Loader() { return static_cast<ZQXGenFileLoader*>(lpEngine->GetFileLoader()); }
    ZQXFileLoaderStub* Load(const std::string& url, unsigned long flags = 0) {
        return Loader()->LoadFile(S(url), flags, 0, 0, &iListener);
    }
    // Frames until the listener has heard n answers (bounded).
    bool PumpUntil(size_t n) {
        // Answers are delivered by engine frames, and the pause gives the socket workers time
        // between them. The limit turns a lost answer into a failed test instead of a hang.
        for (int i = 0; i < 20000 && iListener.Count() < n; ++i) {
            lpEngine->Update();
            ZQXThread::After(1);
        }
        return iListener.Count() >= n;
    }
    std::string CachePath(const std::string& url) {
        ZQXString path;
        Loader()->URL2Path(S(url), path);
        return Utf8(path);
    }
};

TEST(ZQXFileLoaderHttp, EngineBuildsTheLoaderThroughItsFactory) {
    LoaderEngine e;
    ASSERT_NE(e.Loader(), nullptr);
    EXPECT_EQ(e.Loader()->lpHttpHub, e.lpEngine->GetHttpHub());
    EXPECT_EQ(Utf8(e.Loader()->sWidgetPath), e.iDir.Path() + "/res/uwp");
    // Nothing has been loaded yet, so this cache subfolder was made while the engine started.
    EXPECT_TRUE(std::filesystem::is_directory(e.iDir.Path() + "/cache/31"));
    // The save and temp folders take SaveFile targets; other folders do not.
    EXPECT_EQ(e.Loader()->iSaveGuard.Check(S(e.iDir.Path() + "/save/a")), 0);
    EXPECT_EQ(e.Loader()->iSaveGuard.Check(S(e.iDir.Path() + "/temp/a")), 0);
    EXPECT_EQ(e.Loader()->iSaveGuard.Check(S(e.iDir.Path() + "/other/a")), -1);
    EXPECT_EQ(e.Loader()->iSaveGuard.Check(S(e.iDir.Path() + "/res/a")), -1); // read-only
    EXPECT_EQ(e.Loader()->iSaveGuard.Check(S(e.iDir.Path() + "/res/uwp/a")), -1);
    e.iDir.Write("res/a.txt", "local");
    e.Load("res://a.txt");
    ASSERT_TRUE(e.PumpUntil(1));
    EXPECT_EQ(e.iListener.At(0).body, "local");
}

// The cache is held to its bound: past it, the least recently used files
// give way (the one just stored stays), with one line.
TEST(ZQXFileLoaderHttp, TheCacheIsHeldToItsBoundLeastRecentlyUsedFirst) {
    ScriptedServer server;
    server.SetResponder([](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Send(
            Answer200(std::string(3000, 'x'), "Content-Type: text/plain\r\nCache-control: max-age=600\r\n"))};
    });
    LoaderEngine e;
    // A stored file takes 40 bytes of header, 10 of "text/plain" and 3000 of body, 3050 in all.
    // Three files make 9150 and fit; a fourth would make 12200, so an older one has to go.
    e.Loader()->iCacheLimit = 10000;
    std::vector<std::string> urls;
    for (int i = 0; i < 8; ++i) {
        urls.push_back(server.URL("/f" + std::to_string(i) + ".txt"));
        e.Load(urls.back());
        // Waiting here keeps answer i paired with file i and has the files stored one after
        // another.
        ASSERT_TRUE(e.PumpUntil(static_cast<size_t>(i) + 1));
        ASSERT_TRUE(e.iListener.At(static_cast<size_t>(i)).loaded);
        ZQXThread::After(20); // the files' times tell their order
    }
    int64_t total = 0;
    // The files lie in subfolders, hence the recursive walk. Names that begin with "ZQX" are left
    // out of the sum.
    for (const auto& f : std::filesystem::recursive_directory_iterator(e.iDir.Path() + "/cache"))
        if (f.is_regular_file() && f.path().filename().string().rfind("ZQX", 0) != 0) total += f.file_size();
    EXPECT_LE(total, 10000);
    EXPECT_FALSE(std::filesystem::exists(e.CachePath(urls[0])));
    EXPECT_TRUE(std::filesystem::exists(e.CachePath(urls[7])));
    EXPECT_EQ(e.Loader()->kCacheLimit, int64_t{64} << 20);
}

TEST(ZQXFileLoaderHttp, DownloadsRevalidatesAndServesFromTheCache) {
    ScriptedServer server;
    ASSERT_GT(server.Port(), 0);
    server.Add(
        {ScriptedServer::Send(Answer200("hello", "Content-Type: text/plain\r\nCache-control: max-age=60\r\n"
                                                 "Last-Modified: " +
                                                     std::string(kModifiedText) + "\r\n"))});
    server.Add({ScriptedServer::Send("HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n")});
    LoaderEngine e;
    const std::string url = server.URL("/a.txt");

    e.Load(url);
    ASSERT_TRUE(e.PumpUntil(1));
    EXPECT_TRUE(e.iListener.At(0).loaded);
    EXPECT_EQ(e.iListener.At(0).body, "hello");
    EXPECT_EQ(e.iListener.At(0).type, "text/plain");
    // With no copy in the cache the request still carries a date, that of time zero, so the server
    // has to send the whole file.
    EXPECT_NE(server.Request(0).find("If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n"),
              std::string::npos);
    std::string file = TempDir::Read(e.CachePath(url));
    // The checks below read fixed offsets: the modified time at 0, the fetched time at 16, the
    // lifetime in seconds at 28, and from 40 on the type followed directly by the body.
    ASSERT_GE(file.size(), 40u);
    EXPECT_EQ(Int64At(file, 0), kModified);
    EXPECT_EQ(Int32At(file, 28), 60);
    EXPECT_EQ(file.substr(40), "text/plainhello");

    // A hit needs no connection.
    e.Load(url);
    ASSERT_TRUE(e.PumpUntil(2));
    EXPECT_EQ(e.iListener.At(1).body, "hello");
    EXPECT_EQ(server.Accepted(), 1);

    // Age the copy by rewriting its fetched time: it is revalidated, and 304
    // serves it again with a new fetched time.
    file.replace(16, 8, std::string(8, '\0'));
    { std::ofstream(e.CachePath(url), std::ios::binary) << file; }
    // The fetched time is now zero, so the lifetime of 60 seconds is long over and the loader has
    // to ask the server again.
    e.Load(url);
    ASSERT_TRUE(e.PumpUntil(3));
    EXPECT_TRUE(e.iListener.At(2).loaded);
    EXPECT_EQ(e.iListener.At(2).body, "hello");
    // The date now comes from the stored copy: the milliseconds at offset 0 turned back into the
    // server's own text.
    EXPECT_NE(server.Request(1).find(std::string("If-Modified-Since: ") + kModifiedText + "\r\n"),
              std::string::npos);
    EXPECT_GT(Int64At(TempDir::Read(e.CachePath(url)), 16), 0);
}

TEST(ZQXFileLoaderHttp, PostsAndBatches) {
    ScriptedServer server;
    ASSERT_GT(server.Port(), 0);
    LoaderEngine e;
    // The post.
    server.Add({ScriptedServer::Send(Answer200("posted", ""))});
    ZQXDataBuf body;
    body.PackData("k=v", 3);
    e.Loader()->LoadWithPost(S(server.URL("/post")), 0, &e.iListener, body);
    ASSERT_TRUE(e.PumpUntil(1));
    EXPECT_EQ(e.iListener.At(0).body, "posted");
    EXPECT_EQ(server.Request(0).rfind("POST /post HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(server.Request(0).substr(server.Request(0).size() - 3), "k=v");
    // A post is not revalidated against a cached copy, so it sends no date.
    EXPECT_EQ(server.Request(0).find("If-Modified-Since"), std::string::npos);

    // Three files in one batch: the answer packs one part each.
    ZQXDataBuf parts;
    for (const char* text : {"one", "two", "three"}) {
        parts.PackInt(200);
        parts.PackStr(S("text/plain"));
        parts.PackInt(60);
        parts.PackInt(static_cast<int>(std::strlen(text)));
        parts.PackData(text, static_cast<int>(std::strlen(text)));
    }
    server.Add({ScriptedServer::Send(Answer200(Bytes(parts), ""))});
    // The mask has to be in place before the loads: URLs under /files/ are then gathered into one
    // post to /batch.
    e.Loader()->AppendBatchMask(S(server.URL("/files/")), S(server.URL("/batch")));
    for (const char* name : {"a", "b", "c"})
        e.Load(server.URL(std::string("/files/") + name));
    // One answer from the post and three from the batch. The parts carry no names, so they are
    // matched to the requests by their order.
    ASSERT_TRUE(e.PumpUntil(4));
    EXPECT_EQ(e.iListener.At(1).body, "one");
    EXPECT_EQ(e.iListener.At(2).body, "two");
    EXPECT_EQ(e.iListener.At(3).body, "three");
    // One connection served the post and one the whole batch.
    EXPECT_EQ(server.Accepted(), 2);
    const std::string request = server.Request(1);
    EXPECT_EQ(request.rfind("POST /batch HTTP/1.1\r\n", 0), 0u);
    ZQXDataBuf sent;
    const std::string sentBody = request.substr(request.find("\r\n\r\n") + 4);
    sent.PackData(sentBody.data(), static_cast<int>(sentBody.size()));
    sent.Rewind();
    // The batch body starts with the number of files, followed by a URL and a date for each; the
    // first pair is read here.
    ASSERT_EQ(sent.ReadInt(), 3);
    ZQXString u, d;
    sent.ReadStr(u);
    sent.ReadStr(d);
    EXPECT_EQ(Utf8(u), server.URL("/files/a"));
    EXPECT_EQ(Utf8(d), "Thu, 01 Jan 1970 00:00:00 GMT");
    // A file that came in a batch is cached under its own URL, like a single download.
    EXPECT_TRUE(std::filesystem::exists(e.CachePath(server.URL("/files/c"))));
}

TEST(ZQXFileLoaderHttp, ShutdownWithADownloadRunningCallsNobody) {
    ScriptedServer server;
    ASSERT_GT(server.Port(), 0);
    // The two held requests are the plain download and the batch; neither gets an answer, so both
    // are still running at shutdown.
    server.Add({ScriptedServer::Hold()});
    server.Add({ScriptedServer::Hold()});
    LoaderEngine e;
    e.Loader()->AppendBatchMask(S(server.URL("/b/")), S(server.URL("/batch")));
    e.Load(server.URL("/slow"));
    e.Load(server.URL("/b/1"));
    e.Load(server.URL("/b/2"));
    // Three loads make two requests, because the two URLs under /b/ share one batch. Shutting down
    // before both have reached the server would not test running downloads.
    for (int i = 0; i < 20000 && server.Requests() < 2; ++i) {
        e.lpEngine->Update();
        ZQXThread::After(1);
    }
    ASSERT_EQ(server.Requests(), 2);
    e.Free();
    EXPECT_EQ(e.iListener.Count(), 0u);
}

} // namespace zqx_file_loader_http_test
