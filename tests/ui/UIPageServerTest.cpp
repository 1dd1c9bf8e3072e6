// Pages over HTTP: the request lines the server sees, and downloads that
// are still outstanding when a load is superseded or the page goes.
#include "../network/ScriptedServer.h"
#include "UIPageFixture.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXMemBudget.h"

namespace {

std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
}

std::string FirstLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

class UIPageServer : public UIPageFixture {
protected:
    ScriptedServer server;
    std::string Host() { return "http://127.0.0.1:" + std::to_string(server.Port()); }
    ZQXDomain* Domain() { return h.Engine()->GetDomain(ZQXString(Host().c_str())); }
    void WaitForRequests(int n) {
        for (int i = 0; i < 10000 && server.Requests() < n; ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// The page URL carries the host's cookies (and, unless it names a ".zml",
// its session id); neither reaches the log.
TEST_F(UIPageServer, RequestLinesCarrySessionAndCookiesButTheLogDoesNot) {
    server.Add({ScriptedServer::Send(Reply("var first = 1;"))});
    server.Add({ScriptedServer::Send(Reply("var second = 2;"))});
    LogCapture log;
    h.LoadApp(Host() + "/app/p.zml?x=1");
    // The session lives in memory only, in the domain of the running application.
    ZQXDomain* d = Domain();
    d->SetCookie(ZQXString("tok"), ZQXString("c00kie"), ZQXDate(0), 0);
    d->sSession = ZQXString("s3ss10n");
    Root()->LoadPage(ZQXString((Host() + "/app/p.zml?x=1").c_str()), 0, 0, nullptr, 0);
    Settle();
    ASSERT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("GET /app/p.zml?x=1&tok=c00kie HTTP/1.1", FirstLine(server.Request(0)));
    Root()->LoadPage(ZQXString((Host() + "/app/page?q=1").c_str()), 0, 0, nullptr, 0);
    Settle();
    ASSERT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("GET /app/page;jsessionid=s3ss10n;mid=s3ss10n?q=1&tok=c00kie HTTP/1.1", FirstLine(server.Request(1)));
    EXPECT_EQ("2", h.Eval("second"));
    EXPECT_FALSE(log.Has("s3ss10n"));
    EXPECT_FALSE(log.Has("c00kie"));
    EXPECT_TRUE(log.Has("/app/page?q=1"));
}

// An application that came over the web cannot read local files through
// "file://"; a local one can.
TEST_F(UIPageServer, RemoteApplicationsCannotLoadLocalFiles) {
    Write("secret.txt", "<script>var secret = 'read';</script>");
    const std::string local = "file://" + h.dir / "res/secret.txt";
    const std::string page = "x<include check=\"1\">'" + local + "'</include><script>var after = 1;</script>";
    server.Add({ScriptedServer::Send(Reply(page))});
    LogCapture log;
    h.LoadApp(Host() + "/app/p.zml");
    Settle();
    EXPECT_EQ(ZQXUIPage::LOAD_FAILED, Root()->GetLoadState());
    EXPECT_EQ("\"undefined\"", h.Eval("typeof secret"));
    EXPECT_TRUE(log.Has("Local file refused to a remote application"));

    Write("app/main.zml", page);
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("\"read\"", h.Eval("secret"));
}

// "postURL" sends a string as UTF-8 and an array one byte per element; an
// empty body loads without a post.
TEST_F(UIPageServer, PostURLSendsTheBody) {
    for (int i = 0; i < 3; ++i)
        server.Add({ScriptedServer::Send(Reply("var posted = " + std::to_string(i) + ";"))});
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    h.Eval("var sub = createItemByType('page'); UIBody.appendChild(sub);"
           "sub.postURL('" + Host() + "/p1', 'a=\u00e9');");
    ZQXUIPage* sub = static_cast<ZQXUIPage*>(Root()->FirstChild());
    Settle(sub);
    h.Eval("sub.postURL('" + Host() + "/p2', [65, 66, 256 + 67]);");
    Settle(sub);
    h.Eval("sub.postURL('" + Host() + "/p3', '');");
    Settle(sub);
    ASSERT_EQ(3, server.Requests());
    const std::string first = server.Request(0), second = server.Request(1), third = server.Request(2);
    EXPECT_EQ("POST /p1 HTTP/1.1", FirstLine(first));
    EXPECT_EQ("a=\xc3\xa9", first.substr(first.size() - 4));
    EXPECT_EQ("POST /p2 HTTP/1.1", FirstLine(second));
    EXPECT_EQ("ABC", second.substr(second.size() - 3));
    EXPECT_EQ("GET /p3 HTTP/1.1", FirstLine(third));
    EXPECT_EQ("2", h.Eval("posted"));
}

// A byte array longer than an answer may be is refused before a byte is
// read (it once looped over 4e9 elements into a body of gigabytes): no
// request, one line naming the call; the page can post again.
TEST_F(UIPageServer, PostURLRefusesAHugeByteArray) {
    server.Add({ScriptedServer::Send(Reply("var posted = 1;"))});
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    LogCapture log;
    h.Eval("var sub = createItemByType('page'); UIBody.appendChild(sub);"
           "var big = [65]; big.length = 4000000000; sub.postURL('" + Host() + "/huge', big);");
    EXPECT_EQ(1u, log.Count("postURL: a body of 4000000000 bytes, more than 67108864: not posted")) << log.Joined();
    ZQXUIPage* sub = static_cast<ZQXUIPage*>(Root()->FirstChild());
    h.Eval("sub.postURL('" + Host() + "/small', [65]);");
    Settle(sub);
    ASSERT_EQ(1, server.Requests());
    EXPECT_EQ("POST /small HTTP/1.1", FirstLine(server.Request(0)));
}

// A body within the answer limit that the memory budget refuses is logged by
// the budget alone: no line calls it larger than an answer may be.
TEST_F(UIPageServer, PostURLRefusedByTheMemoryBudgetLogsOnlyTheBudgetsLine) {
    server.Add({ScriptedServer::Send(Reply("var posted = 1;"))});
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    h.Eval("var sub = createItemByType('page'); UIBody.appendChild(sub);");
    LogCapture log;
    const int64_t limit = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(1); // nothing more fits
    h.Eval("sub.postURL('" + Host() + "/refused', [65, 66]);");
    ZQXMemBudget::SetLimit(limit);
    EXPECT_EQ(1u, log.Count("postURL: 2 records of 1 bytes cannot be had within the memory limit")) << log.Joined();
    EXPECT_EQ(0u, log.Count("postURL: a body of")) << log.Joined();
    ZQXUIPage* sub = static_cast<ZQXUIPage*>(Root()->FirstChild());
    h.Eval("sub.postURL('" + Host() + "/small', [65]);");
    Settle(sub);
    ASSERT_EQ(1, server.Requests());
    EXPECT_EQ("POST /small HTTP/1.1", FirstLine(server.Request(0)));
}

// A page freed while several downloads are outstanding hears nothing more
// of them (the sanitizer build catches a late call).
TEST_F(UIPageServer, PageFreedWithDownloadsOutstandingGetsNoLateCallbacks) {
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    for (int i = 0; i < 3; ++i)
        server.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Reply("data"))});
    Write("app/sub.zml", "x<download check=\"1\">'" + Host() + "/d1'</download><download check=\"1\">'" + Host() +
                             "/d2'</download><download check=\"1\">'" + Host() + "/d3'</download><body>{}</body>");
    h.Eval("var got = 0; var sub = createItemByType('page'); UIBody.appendChild(sub);"
           "sub.onFileDownload = function() { ++got; }; sub.openURL('sub.zml');");
    WaitForRequests(3);
    ASSERT_EQ(3, server.Requests());
    EXPECT_EQ(ZQXUIPage::LOAD_DOWNLOAD, static_cast<ZQXUIPage*>(Root()->FirstChild())->GetLoadState());
    EXPECT_EQ("1", h.Eval("got")); // the page file
    h.Eval("UIBody.removeChild(sub); sub = null;");
    h.Step(2);
    server.OpenGate(1);
    for (int i = 0; i < 50; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_EQ("1", h.Eval("got"));
}

// A new load cancels every download of the one it replaces.
TEST_F(UIPageServer, NewLoadCancelsTheOldDownloads) {
    for (int i = 0; i < 2; ++i)
        server.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Reply("data"))});
    Write("app/a.zml", "x<download check=\"1\">'" + Host() + "/d1'</download><download check=\"1\">'" + Host() +
                           "/d2'</download><body>{}</body><script>var aDone = 1;</script>");
    Write("app/b.zml", "x<body>{ body: {} }</body><script>var bDone = 1;</script>");
    h.LoadApp("res://app/a.zml");
    WaitForRequests(2);
    ASSERT_EQ(2, server.Requests());
    Root()->LoadPage(ZQXString("res://app/b.zml"), 0, 0, nullptr, 0);
    Settle();
    server.OpenGate(1);
    for (int i = 0; i < 50; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("1", h.Eval("bDone"));
    EXPECT_EQ("\"undefined\"", h.Eval("typeof aDone"));
    EXPECT_EQ(0, Root()->iDownloads.Num());
}

} // namespace
