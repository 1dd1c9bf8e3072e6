// The web view over a loopback site, on the main thread's run loop (this
// test's thread).
#include "../socialnet/MainLoop.h"
#include "../socialnet/WebFixtures.h"

#include <gtest/gtest.h>

#include "UICookieStorage.h"
#include "UIWebView.h"
#include "ZQXHttpExchange.h"
#include "ZQXMainThread.h"

namespace {

struct Log : UIWebViewDelegate {
    std::vector<std::string> heard;
    std::string refuse; // a URL prefix the delegate refuses
    bool WebViewShouldStartLoad(UIWebView*, const UIURLRequest& r, int type) override {
        heard.push_back("ask " + std::to_string(type) + " " + r.url + " from " + r.mainDocumentURL);
        return refuse.empty() || r.url.rfind(refuse, 0) != 0;
    }
    void WebViewDidStartLoad(UIWebView*) override { heard.push_back("start"); }
    void WebViewDidFinishLoad(UIWebView* v) override { heard.push_back("finish " + v->URL()); }
    void WebViewDidFailLoad(UIWebView*, const UIWebError& e) override {
        heard.push_back("fail " + e.domain + " " + std::to_string(e.code));
    }
    bool Heard(const std::string& prefix) const {
        for (const std::string& h : heard)
            if (h.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

class UIWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXMainThread::Static()->BindCurrentThread();
        view = std::make_shared<UIWebView>(CGRectMake(0, 0, 300, 400));
        view->SetDelegate(&log);
    }
    void TearDown() override { view.reset(); }
    void Load(const std::string& path) {
        UIURLRequest r;
        r.url = web.URL(path);
        view->LoadRequest(r);
    }
    FakeWebSite web;
    Log log;
    std::shared_ptr<UIWebView> view;
};

} // namespace

// The page's document: title, elements by id (as globals too), body
// attributes; its script runs, and a navigation it makes asks the delegate
// (type other, from the page) once the script has ended.
TEST_F(UIWebViewTest, PageScriptsSeeTheDocumentAndNavigate) {
    web.Set("/a", "<html><head><title>A &amp; B</title></head><body class=\"x\"><input id=\"email\" value=\"v\">"
                  "<script>document.title = document.title + '!'; email.focus();"
                  " location.href = '/b?' + document.getElementById('email').value;</script></body></html>");
    web.Set("/b", Html("Second", ""));
    Load("/a");
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("finish " + web.URL("/b")); })) << log.heard.size();
    EXPECT_EQ(log.heard[0], "ask 5 " + web.URL("/a") + " from ");
    EXPECT_EQ(log.heard[1], "start");
    EXPECT_EQ(log.heard[2], "finish " + web.URL("/a"));
    EXPECT_EQ(log.heard[3], "ask 5 " + web.URL("/b?v") + " from " + web.URL("/a"));
    EXPECT_EQ(view->StringByEvaluatingJavaScript("document.title"), "Second");
    EXPECT_EQ(view->StringByEvaluatingJavaScript("document.body.setAttribute('orientation', 90);"
                                                 "document.body.getAttribute('orientation')"),
              "90");
    EXPECT_EQ(view->StringByEvaluatingJavaScript("nothing.here()"), "") << "a script error gives empty text";
}

// A result's text is the page's script too: a title whose toString never
// ends is stopped by the time limit (it held the main thread for ever).
TEST_F(UIWebViewTest, AResultWhoseTextNeverEndsIsStoppedLikeTheScript) {
    web.Set("/a", "<html><head><title>A</title></head><body>"
                  "<script>document.title = {toString: function () { for (;;); }};</script></body></html>");
    Load("/a");
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("finish"); }));
    EXPECT_EQ(view->StringByEvaluatingJavaScript("document.title"), "");
    EXPECT_EQ(view->StringByEvaluatingJavaScript("1 + 1"), "2");
}

// A redirect is a navigation of its own (type other, from the redirecting
// page); a refused one interrupts the load with WebKit's 102. Cookies set
// by an answer go back to the site.
TEST_F(UIWebViewTest, RedirectsAskTheDelegateAndRefusalInterruptsTheLoad) {
    web.Set("/r", "HTTP/1.1 302 Found\r\nLocation: /landing\r\nSet-Cookie: sid=42; Path=/\r\nContent-Length: 0\r\n\r\n");
    web.Set("/landing", Html("Landing", ""));
    Load("/r");
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("finish "); }));
    EXPECT_TRUE(log.Heard("ask 5 " + web.URL("/landing") + " from " + web.URL("/r")));
    EXPECT_NE(web.server.Request(1).find("Cookie: sid=42"), std::string::npos) << web.server.Request(1);
    EXPECT_EQ(UICookieStorage::Shared()->Cookie("127.0.0.1", "sid"), "42");

    web.Set("/out", "HTTP/1.1 302 Found\r\nLocation: myapp://done\r\nContent-Length: 0\r\n\r\n");
    log.refuse = "myapp:";
    log.heard.clear();
    Load("/out");
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("fail "); }));
    EXPECT_EQ(log.heard.back(), "fail WebKitErrorDomain 102");
    EXPECT_FALSE(view->IsLoading());
    UICookieStorage::Shared()->DeleteCookiesForURL(web.URL("/"));
    EXPECT_EQ(UICookieStorage::Shared()->Cookie("127.0.0.1", "sid"), "");
}

// A followed link asks with type "link clicked"; a server that is not
// there fails the load with the transport's code.
TEST_F(UIWebViewTest, LinksAndFailures) {
    web.Set("/a", Html("A", ""));
    Load("/a");
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("finish "); }));
    log.refuse = "http";
    view->ClickLink("/b");
    EXPECT_EQ(log.heard.back(), "ask 0 " + web.URL("/b") + " from " + web.URL("/a"));
    log.refuse.clear();
    log.heard.clear();
    UIURLRequest r;
    r.url = "http://127.0.0.1:1/nothing";
    view->LoadRequest(r);
    ASSERT_TRUE(PumpUntil([&] { return log.Heard("fail "); }));
    EXPECT_EQ(log.heard.back().rfind("fail NSURLErrorDomain -", 0), 0u) << log.heard.back();
}

// A page is kept to its bound: one of exactly 4 MiB loads, one a byte
// longer fails with the transport's code for an answer past its bound.
TEST_F(UIWebViewTest, APageIsKeptToItsBound) {
    const std::string head = "<html><head><title>Big</title></head><body>";
    const std::string tail = "</body></html>";
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        log.heard.clear();
        web.Set("/big", head + std::string(UIWebView::kMaxPageBytes - head.size() - tail.size() + extra, 'x') + tail);
        Load("/big");
        ASSERT_TRUE(PumpUntil([&] { return log.Heard("finish ") || log.Heard("fail "); }));
        EXPECT_EQ(log.heard.back(), extra ? "fail NSURLErrorDomain " +
                                                std::to_string(ZQXHttpExchange::kDataLengthExceedsMaximum)
                                          : "finish " + web.URL("/big"));
    }
}

TEST(UIWebPage, ParsesTitleElementsLinksAndInlineScripts) {
    UIWebPage page = UIWebPage::Parse(
        "<!-- <title>no</title> --><HTML><Title>\n Hello &lt;you&gt; </Title><body onload='x' data-a=1>"
        "<a href=\"/one\" id=first>1</a><script src=\"lib.js\"></script><script>var a = '<b>';</script>"
        "<div id=\"first\">dup</div><a href='/two'>2</a></body></HTML>");
    EXPECT_EQ(page.title, "Hello <you>");
    EXPECT_EQ(page.bodyAttributes.at("data-a"), "1");
    EXPECT_EQ(page.elements.size(), 1u);
    EXPECT_EQ(page.elements.at("first").tag, "a");
    EXPECT_EQ(page.links, (std::vector<std::string>{"/one", "/two"}));
    ASSERT_EQ(page.scripts.size(), 1u);
    EXPECT_EQ(page.scripts[0], "var a = '<b>';");
}

// A reference is at most ten characters to its ';'; a bare '&' stays.
TEST(UIWebPage, DecodesShortReferencesAndKeepsBareAmpersands) {
    const std::pair<const char*, const char*> decoded[] = {
        {"a &amp; b", "a & b"},           {"&&&lt;", "&&<"},          {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#00000065;", "A"},             {"&#000000065;", "&#000000065;"}, {"&amp", "&amp"},
        {"& then ; later", "& then ; later"}, {"&;", "&;"},
    };
    for (const auto& c : decoded)
        EXPECT_EQ(UIWebPage::DecodeEntities(c.first), c.second) << c.first;
}
