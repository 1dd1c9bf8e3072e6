/*
 * Checks the WML converter in two ways: link and base handling by calling ZQXWMLPaser directly,
 * and whole pages by running parseWML in a script engine. The page tests first define script
 * globals such as U and W, then run table rows that use them and compare the result as literal
 * text. The later tests give parseWML a filter function, which decides about links while the item
 * tree is still being built, and so may also throw or collect garbage halfway.
 */
#include "ScriptEngineFixture.h"
#include "ZQXWMLPaser.h"

namespace {

class ScriptWML : public ScriptEngineFixture {
protected:
    // The page text is left empty because only the base matters here. GetFullURL rewrites its
    // argument in place, so the answer is read back from u.
    std::string Resolve(const char* base, const char* url) {
        JS::RootedValueVector none(cx);
        ZQXWMLPaser paser(cx, ZQXString(), ZQXString(base), none);
        ZQXString u(url);
        paser.GetFullURL(u);
        return ScriptTestContext::Utf8(u);
    }
};

TEST_F(ScriptWML, ResolvesLinksAgainstThePage) {
    const struct {
        const char* base;
        const char* url;
        const char* full;
    } cases[] = {
        {"http://h/dir/page.wml", "x.png", "http://h/dir/x.png"},
        {"http://h/dir/page.wml", "./x.png", "http://h/dir/x.png"},
        {"http://h/dir/page.wml", "../x.png", "http://h/x.png"},
        {"http://h/d/p.wml", "../../x.png", "http://h/x.png"},
        {"http://h/d/p.wml", "../../../a/x.png", "http://h/a/x.png"},
        {"http://h/d/p.wml", "http://o/y", "http://o/y"},
        {"http://h/d/p.wml", "https://a/b", "https://a/b"},
        {"http://h/d/p.wml", "ftp+x://a/b", "ftp+x://a/b"},
        {"http://h/d/p.wml", "/abs/y.png", "http://h/abs/y.png"},
        {"http://h:8080/d/p.wml", "/y", "http://h:8080/y"},
        {"http://h/d/p.wml", "././x", "http://h/d/./x"},
        {"http://h/d/p.wml", "q?u=http://o/x", "http://h/d/q?u=http://o/x"},
        {"http://h", "x.png", "http://h/x.png"},
        {"http://h/a/b/c.wml", "sub/../x", "http://h/a/b/sub/../x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.full, Resolve(c.base, c.url)) << c.base << " + " << c.url;
}

TEST_F(ScriptWML, BaseParts) {
    JS::RootedValueVector none(cx);
    ZQXWMLPaser a(cx, ZQXString(), ZQXString("http://host:81/dir/page.wml"), none);
    EXPECT_EQ("host:81", ScriptTestContext::Utf8(a.Host()));
    EXPECT_EQ("http://host:81/dir/", ScriptTestContext::Utf8(a.BaseDir()));
    // A base without a path gets its closing slash in both BaseDir and BaseURL; otherwise a
    // relative name would run straight into the host name.
    ZQXWMLPaser b(cx, ZQXString(), ZQXString("http://host"), none);
    EXPECT_EQ("http://host/", ScriptTestContext::Utf8(b.BaseDir()));
    EXPECT_EQ("http://host/", ScriptTestContext::Utf8(b.BaseURL()));
}

TEST_F(ScriptWML, CardsBecomeItems) {
    Run("var U = 'http://h/d/p.wml';"
        "function W(body) { return '<wml><card title=\"t\">' + body + '</card></wml>'; }");
    // The rows fix these rules: tag names match in lower case only, an unknown tag is dropped with
    // its text, and a page that yields no items, or has no base address, gives null rather than an
    // empty list. Of several cards the first is used. The third argument styles plain text and the
    // fourth link text, but a paragraph inside a link goes back to the third.
    const Case cases[] = {
        {"parseWML(W('<br/>'), U)",
         "{type: \"div\", line_end: 2, maxw: \"100%\", w: \"100%\", items: [{type: \"div\", line_end: 1}]}"},
        {"parseWML(W('<b>lost</b>'), U)", "null"},
        {"parseWML(W(''), U)", "null"},
        {"parseWML('<wml></wml>', U)", "null"},
        {"parseWML('<WML><card>x</card></WML>', U)", "null"},
        {"parseWML('<wml><CARD>x</CARD></wml>', U)", "null"},
        {"parseWML(W('x'))", "null"},
        {"parseWML()", "null"},
        {"parseWML(W('hi'), U, 'tc').items", "[{type: \"text\", css: \"tc\", line_end: 2, text: \"hi\"}]"},
        {"parseWML(W('hi'), U).items[0].css === null", "1"},
        {"parseWML(W('<p>a<img src=\"../i.png\"/><img/></p><P>no</P><BR/>'), U).items",
         "[{type: \"div\", line_end: 2, maxw: \"100%\", w: \"100%\", items: [{type: \"text\", line_end: 2, "
         "text: \"a\"}, "
         "{type: \"div\", line_end: 2, autow: 1, image: \"http://h/i.png\"}, {type: \"div\", line_end: 2, "
         "autow: 1}]}]"},
        {"parseWML(W('<a href=\"x.wml\">one<br/>two</a>'), U, 'tc', 'lc', 0, null, null, 'click').items",
         "[{type: \"text\", css: \"lc\", line_end: 2, text: \"one\", hrefURL: \"http://h/d/x.wml\", onClick: "
         "\"click\", select: 1}, "
         "{type: \"div\", line_end: 1, hrefURL: \"http://h/d/x.wml\", onClick: \"click\", select: 1}, "
         "{type: \"text\", css: \"lc\", line_end: 2, text: \"two\", hrefURL: \"http://h/d/x.wml\", onClick: "
         "\"click\", select: 1}]"},
        {"parseWML(W('<a>plain</a>'), U, 'tc', 'lc').items",
         "[{type: \"text\", css: \"lc\", line_end: 2, text: \"plain\"}]"},
        {"parseWML(W('<a href=\"x\"><p>in</p></a>'), U, 'tc', 'lc').items[0].items[0].css", "\"tc\""},
        {"parseWML(W('<!--p--><p>x</p>'), U).items.length", "1"},
        {"parseWML(W('x'), U, {k: 1}, [2], 'unused').items[0].css.k", "1"},
        {"var oc = function() {}; parseWML(W('<a href=\"x\">t</a>'), U, 0, 0, 0, 0, 0, oc).items[0].onClick "
         "=== oc",
         "1"},
        {"parseWML('<wml><card>first</card><card>second</card></wml>', U).items[0].text", "\"first\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, Run(c.script)) << c.script << "\n" << log.Joined();
}

TEST_F(ScriptWML, LinkFilter) {
    Run("var U = 'http://h/d/p.wml';"
        "var W = '<wml><card><a href=\"keep\">k</a><a href=\"drop\">d</a><a>nohref</a></card></wml>';"
        "var seen = []; var ctx = {tag: 'ctx'};");
    // The filter is the seventh argument and the sixth becomes its "this"; with null there, "this"
    // is the global object. It is given the resolved address and is not asked about a link without
    // href, so "nohref" survives even when both others are refused. The row reading seen depends
    // on the row before it having run.
    const Case cases[] = {
        // Only a strict true keeps a link.
        {"parseWML(W, U, 0, 0, 0, ctx, function(u) { seen.push(this.tag + ':' + u); return "
         "u.endsWith('keep'); })"
         ".items.map(function(i) { return i.text; }).join()",
         "\"k,nohref\""},
        {"seen.join()", "\"ctx:http://h/d/keep,ctx:http://h/d/drop\""},
        {"parseWML(W, U, 0, 0, 0, ctx, function(u) { return 1; }).items.length", "1"},
        {"parseWML(W, U, 0, 0, 0, ctx, function(u) { throw new Error('filter broke'); }).items.length", "1"},
        {"parseWML(W, U, 0, 0, 0, null, function(u) { return this === globalThis; }).items.length", "3"},
        {"parseWML(W, U, 0, 0, 0, null, 'not a function').items.length", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, Run(c.script)) << c.script;
    // The filter broke on both links of the same call: one line (repeats are counted).
    EXPECT_EQ(1u, log.Count("filter broke"));
    // An exception left pending on cx would make later engine calls look as if they had failed.
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

// Preparing for a full collection selects all zones, and a shrinking one compacts the heap, so
// objects may change address and a raw pointer kept across the filter call goes stale.
bool ForceGC(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    return true;
}

// Every object built so far must survive a moving collection run by the
// filter in the middle of the conversion.
TEST_F(ScriptWML, ItemsSurviveCollectionsInTheFilter) {
    JS::RootedObject global(cx, engine->GetJSGlobalObj());
    ASSERT_TRUE(JS_DefineFunction(cx, global, "forceGC", ForceGC, 0, 0));
    std::string body;
    // Each round adds one paragraph and one link, so 200 rounds give 400 items: the last paragraph
    // is at n - 2 and the last link at n - 1. The filter runs once per link, which means 200
    // collections during one conversion.
    for (int i = 0; i < 200; ++i)
        body += "<p>t" + std::to_string(i) + "<img src=\"i" + std::to_string(i) + ".png\"/></p><a href=\"l" +
                std::to_string(i) + "\">link" + std::to_string(i) + "</a>";
    Run("var junk; var W = '<wml><card>" + body + "</card></wml>';");
    EXPECT_EQ("\"t199,http://h/i199.png,link199,http://h/l199\"",
              Run("var r = parseWML(W, 'http://h/p', 0, 0, 0, null, function(u) {"
                  " junk = []; for (var i = 0; i < 200; i++) junk.push({i: i}); forceGC(); return true; });"
                  "var n = r.items.length;"
                  "[r.items[n - 2].items[0].text, r.items[n - 2].items[1].image, r.items[n - 1].text,"
                  " r.items[n - 1].hrefURL].join()"));
    EXPECT_EQ("400", Run("r.items.length"));
}

} // namespace
