#include "UIPageFixture.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"

namespace {

class UIPageURL : public UIPageFixture {
protected:
    // A loose page that has (tried to) load url, so it has its domain.
    ZQXUIPage* PageAt(const std::string& url) {
        ZQXUIPage* page = ZQXUIPage::Create(h.env);
        page->LoadPage(ZQXString(url.c_str()), 0, 0, nullptr, 0);
        pages.push_back(page);
        return page;
    }
    void TearDown() override {
        for (ZQXUIPage* p : pages)
            p->Release();
    }
    std::vector<ZQXUIPage*> pages;
};

struct GenCase {
    const char* page;
    const char* url;
    const char* want;
};

const GenCase kGenCases[] = {
    {"dod://res/Trelk/ui_login.zml", "http://x/y.zml", "http://x/y.zml"},
    {"dod://res/Trelk/p.zml", "/a", "dod://res/a"},
    {"dod://res/Trelk/p.zml", "../img/a.png", "dod://res/img/a.png"},
    {"dod://res/Trelk/p.zml", "./b.zml", "dod://res/Trelk/b.zml"},
    {"dod://res/Trelk/p.zml", "a/./b.zml", "dod://res/Trelk/a/b.zml"},
    // The local schemes may climb over their "host" but keep "scheme://".
    {"dod://res/Trelk/p.zml", "../../x.zml", "dod://x.zml"},
    {"dod://res/Trelk/p.zml", "../../../../x.zml", "dod://x.zml"},
    // Web URLs never climb above their host.
    {"http://h.example/a/p.zml", "../x.zml", "http://h.example/x.zml"},
    {"http://h.example/a/p.zml", "../../../x.zml", "http://h.example/x.zml"},
    {"http://h.example/p.zml", "../x.zml", "http://h.example/x.zml"},
    {"http://h.example/a/b/p.zml", "../x.zml", "http://h.example/a/x.zml"},
    {"res://app\\sub\\p.zml", "q.zml", "res://app/sub/q.zml"},
    // A web page's relative URLs stay on its host (its cookies go with
    // them): a page without a path, a "/" in its query, a scheme in
    // capitals (as the HTTP client takes it).
    {"http://h.example", "img/a.png", "http://h.example/img/a.png"},
    {"http://h.example?x=1", "a.zml", "http://h.example/a.zml"},
    {"http://h.example#top", "../a.zml", "http://h.example/a.zml"},
    {"http://h.example/a/p.zml?next=/x/y.zml", "b.zml", "http://h.example/a/b.zml"},
    {"HTTP://h.example/a/p.zml", "../../x.zml", "HTTP://h.example/x.zml"},
    // A page at the root of a local scheme sits in that root: its "host"
    // is its own file, no folder.
    {"res://root.zml", "t/lib.js", "res://t/lib.js"},
    {"res://root.zml", "../../x.zml", "res://x.zml"},
    {"res://root.zml", "/img/a.png", "res://img/a.png"},
    {"dod://root.zml?next=/x/y", "b.zml", "dod://b.zml"},
    {"uwp://w.zml#top", "b.zml", "uwp://b.zml"},
};

TEST_F(UIPageURL, GenURLResolvesAgainstThePage) {
    for (const GenCase& c : kGenCases)
        EXPECT_EQ(c.want, Utf8(PageAt(c.page)->GenURL(ZQXString(c.url)))) << c.page << " + " << c.url;
}

TEST_F(UIPageURL, LocationParts) {
    ZQXUIPage* p = PageAt("http://h.example/a/p.zml?x=1&y=2#top");
    EXPECT_EQ("http://h.example", Utf8(p->sHost));
    EXPECT_EQ("http://h.example/a/", Utf8(p->sPath));
    EXPECT_EQ("/a/p.zml", Utf8(p->sPathName));
    EXPECT_EQ("?x=1&y=2", Utf8(p->sSearch));
    EXPECT_EQ("#top", Utf8(p->sHash));
    // The host ends where the HTTP client ends it.
    ZQXUIPage* bare = PageAt("http://h.example?x=/y");
    EXPECT_EQ("http://h.example", Utf8(bare->sHost));
    EXPECT_EQ("?x=/y", Utf8(bare->sSearch));
    EXPECT_EQ("", Utf8(bare->sPathName));
    ZQXUIPage* q = PageAt("dod://res/b.zml#h?s");
    EXPECT_EQ("?s", Utf8(q->sSearch));
    EXPECT_EQ("#h", Utf8(q->sHash));
    EXPECT_EQ("/b.zml", Utf8(q->sPathName));
    ZQXUIPage* root = PageAt("res://root.zml?x=/y");
    EXPECT_EQ("res://root.zml", Utf8(root->sHost));
    EXPECT_EQ("res://", Utf8(root->sPath));
    EXPECT_EQ("", Utf8(root->sPathName));
}

TEST_F(UIPageURL, CompleteURLAddsSessionAndCookiesOnRequest) {
    ZQXUIPage* p = PageAt("http://h.example/a/p.zml");
    ZQXDomain* d = p->GetDomain();
    ASSERT_NE(nullptr, d);
    d->sSession = ZQXString("S");
    EXPECT_EQ("a.zml;jsessionid=S;mid=S?x=1", Utf8(p->CompleteURL(ZQXString("a.zml?x=1"), 1, 0)));
    EXPECT_EQ("a.zml;v=1", Utf8(p->CompleteURL(ZQXString("a.zml;v=1"), 1, 0)));
    d->SetCookie(ZQXString("k"), ZQXString("v"), ZQXDate(0), 0);
    EXPECT_EQ("a;jsessionid=S;mid=S?x=1&k=v#f", Utf8(p->CompleteURL(ZQXString("a?x=1#f"), 1, 1)));
    EXPECT_EQ("a?k=v", Utf8(p->CompleteURL(ZQXString("a"), 0, 1)));
    EXPECT_EQ("res://a", Utf8(p->CompleteURL(ZQXString("res://a"), 0, 1)));
    d->sSession.Empty();
    EXPECT_EQ("b;jsessionid=;mid=", Utf8(p->CompleteURL(ZQXString("b"), 1, 0)));
}

TEST_F(UIPageURL, CookieFormsAndTheReservedHost) {
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    h.Eval("UIBody.setCookie('Security', 'a', 'b', 100); UIBody.setCookie('security', 'a', 'b', 0);"
           "UIBody.setCookie('mine', 'v1', -5); UIBody.setCookie('gone', 'v', 1.5);");
    EXPECT_EQ("null", h.Eval("UIBody.getCookie('Security', 'a')"));
    EXPECT_EQ("\"b\"", h.Eval("UIBody.getCookie('security', 'a')"));
    EXPECT_EQ("\"v1\"", h.Eval("UIBody.getCookie('mine')"));
    EXPECT_EQ("\"res://app\"", h.Eval("UIBody.getDomain()"));
    EXPECT_EQ("null", h.Eval("UIBody.getHost()"));
    EXPECT_EQ("\"res://app/\"", h.Eval("UIBody.getPath()"));
    EXPECT_EQ("\"/main.zml\"", h.Eval("UIBody.getPathName()"));
    h.Eval("UIBody.setSession('S1')");
    EXPECT_EQ("\"S1\"", h.Eval("UIBody.getSession()"));
    // Both completions are on by default; res:// never gets cookies.
    EXPECT_EQ("\"x;jsessionid=S1;mid=S1?mine=v1&gone=v\"", h.Eval("UIBody.completeURL('x')"));
    EXPECT_EQ("\"res://x;jsessionid=S1;mid=S1\"", h.Eval("UIBody.completeURL('res://x')"));
    EXPECT_EQ("\"x?mine=v1&gone=v\"", h.Eval("UIBody.completeURL('x', false)"));
    EXPECT_EQ("\"res://app/q.zml\"", h.Eval("UIBody.genURL('q.zml')"));
}

} // namespace
