/*
 * Runs whole page loads from small .zml texts and checks the load state, the script globals left
 * behind, the log and the callbacks a page receives. A test first writes its texts, then opens the
 * root page, and reads results by evaluating script in the page's own context. Where a handler
 * must hear the load itself, the test calls h.LoadApp, installs the handler by script and only
 * then lets the load run with Settle or h.Step. Later tests load a second page below the root or
 * loose beside it, to tell apart who is told of a failure.
 */
#include <filesystem>

#include "UIPageFixture.h"

namespace {

class UIPageLoad : public UIPageFixture {};

// The three script blocks push into one array, so the joined text shows both their order and what
// each could see. "pre2 true" means __Page is the root body while scripts run; "post 77" means the
// body was built and the width of its css class applied before the last block ran.
TEST_F(UIPageLoad, ScriptsRunPreBodyPost) {
    Write("app/main.zml",
          "<html><script>var log = ['pre1'];</script>\n"
          "<script>log.push('pre2 ' + (__Page === UIBody));</script>\n"
          "<body>{ head: { css: { big: { w: 77 } } },\n"
          "  body: { items: [ { type: 'div', id: 'a', css: 'big' } ] } }</body>\n"
          "<script>log.push('post ' + UIBody.getElementById('a').getW());</script></html>");
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // Eval gives a string back in quotes but a number or undefined bare, hence the escaped quotes
    // here and not below.
    EXPECT_EQ("\"pre1|pre2 true|post 77\"", h.Eval("log.join('|')"));
    // The two names are there for the load only and must not stay visible to later scripts.
    EXPECT_EQ("undefined", h.Eval("__Page"));
    EXPECT_EQ("undefined", h.Eval("__pagecode"));
    EXPECT_EQ(1, Root()->iLoaded);
}

// A text may open with its first script block, or with its body.
TEST_F(UIPageLoad, TextMayOpenWithAScriptBlockOrTheBody) {
    Write("app/main.zml", "<script>var ran = 1;</script><script>ran = 2;</script><body>{}</body>");
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("2", h.Eval("ran"));
    Write("app/body.zml", "<body>{ body: { items: [ { type: 'div', id: 'a', w: 7 } ] } }</body><script>ran = 3;</script>");
    Open("res://app/body.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("3", h.Eval("ran"));
    EXPECT_EQ("7", h.Eval("UIBody.getElementById('a').getW()"));
}

// With no tag at all the text is taken as one script: 6 * 7 leaves 42 in a global, and no item is
// built.
TEST_F(UIPageLoad, TextWithoutBodyOrScriptRunsWhole) {
    Write("app/main.zml", "var whole = 6 * 7;");
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("42", h.Eval("whole"));
    EXPECT_EQ(nullptr, Root()->FirstChild());
}

// An included text takes the place of its section, so the scripts run in reading order: main, a,
// b, end. The content of a section is a script expression, as 'inc/' + 'b.inc' shows. The URL is
// resolved against the page and not the including file: from app/inc/a.inc it still means
// app/inc/b.inc, not app/inc/inc/b.inc. The empty URL is skipped without failing the load.
TEST_F(UIPageLoad, IncludesExpandRecursivelyAndEmptyOnesAreDropped) {
    Write("app/main.zml",
          "x<script>var log = ['main'];</script>"
          "<include check=\"1\">'inc/a.inc'</include><include check=\"1\">''</include>"
          "<script>log.push('end');</script>");
    Write("app/inc/a.inc", "<script>log.push('a');</script><include check=\"0\">'inc/' + 'b.inc'</include>");
    Write("app/inc/b.inc", "<script>log.push('b');</script>");
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("\"main|a|b|end\"", h.Eval("log.join('|')"));
}

// Two includes of itself side by side would fetch 2^16 files; the load
// stops at the total of includes, with one log line per dropped include.
TEST_F(UIPageLoad, IncludesSideBySideStopAtTheTotalPerLoad) {
    // Declaring n again with var keeps its value, so each copy of the script adds one and n counts
    // the copies that ran.
    Write("app/twice.zml",
          "x<include check=\"1\">'twice.zml'</include><include check=\"1\">'twice.zml'</include>"
          "<script>var n = (typeof n == 'number' ? n : 0) + 1;</script>");
    LogCapture log;
    Open("res://app/twice.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // One copy is the page's own and the rest come from includes; with the 256 named in the log
    // line, n is 257.
    EXPECT_EQ(std::to_string(ZQXUIPage::kMaxIncludes + 1), h.Eval("n"));
    EXPECT_TRUE(log.Has("include beyond 256 in one page load dropped"));
}

// A page that includes itself stops at the nesting limit, with a log line.
TEST_F(UIPageLoad, SelfIncludeStopsAtTheDepthLimit) {
    Write("app/self.zml",
          "x<include check=\"1\">'self.zml'</include><script>var n = (typeof n == 'number' ? n : 0) + 1;</script>");
    LogCapture log;
    Open("res://app/self.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // The page itself plus one copy per nesting level: with a limit of 16, n is 17.
    EXPECT_EQ(std::to_string(ZQXUIPage::kMaxIncludeDepth + 1), h.Eval("n"));
    EXPECT_TRUE(log.Has("include nested deeper than 16"));
}

TEST_F(UIPageLoad, DownloadsAreWaitedForAndFailuresCount) {
    Write("app/data/d1.txt", "one");
    Write("app/main.zml",
          "x<download check=\"1\">__Page.getPath() + 'data/d1.txt'</download>"
          "<download check=\"1\">'data/missing.txt'</download>"
          "<body>{ body: {} }</body>"
          "<script>var seenByPost = got.length;</script>");
    // The handler has to be in place before the first file reports, so the load is started here
    // and stepped only after the next line.
    h.LoadApp("res://app/main.zml");
    h.Eval("var got = []; UIBody.onFileDownload = function(u, ok) { got.push(u + ' ' + ok); };");
    Settle();
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // The list is sorted because the downloads may finish in either order. Both URLs come out
    // absolute, whether built from getPath() or given relative, and the missing file reports false
    // without failing the page.
    EXPECT_EQ("\"res://app/data/d1.txt true|res://app/data/missing.txt false|res://app/main.zml true\"",
              h.Eval("got.sort().join('|')"));
    // The page file reports once its text is scanned; the scripts wait for both downloads.
    EXPECT_EQ("true", h.Eval("seenByPost >= 2"));
}

// A download section without its closing text ends the download scan.
TEST_F(UIPageLoad, UnclosedDownloadEndsTheScan) {
    // Unlike an unclosed include, which fails the page, this costs only the download: the body and
    // the script after it still run.
    Write("app/main.zml", "x<download check=\"1\">'a.txt'<body>{ body: {} }</body><script>var done = 1;</script>");
    LogCapture log;
    Open("res://app/main.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("1", h.Eval("done"));
    EXPECT_TRUE(log.Has("download section without </download>"));
}

// Resource libraries are waited for; a failed one counts as done.
TEST_F(UIPageLoad, ResourceLibrariesAreWaitedForAndFailuresCount) {
    // The expected flags follow from the tags: reslib gives 4 for check="0" and 0 for check="1",
    // while res gives 4 for check="1".
    Write("app/main.zml",
          "x<reslib check=\"0\">'a.png'</reslib><reslib check=\"1\">'b.png'</reslib>"
          "<res check=\"1\">'c.png'</res><body>{ body: {} }</body>");
    h.LoadApp("res://app/main.zml");
    h.Eval("var got = []; UIBody.onFileDownload = function(u, ok) { got.push(u + ' ' + ok); };");
    // The requests appear some steps into the load. The bound of 20 ends the wait if they never
    // come, and the ASSERT then stops the test before it indexes the list.
    for (int i = 0; i < 20 && h.resLib->requests.size() < 2; ++i)
        h.Step();
    ASSERT_EQ(2u, h.resLib->requests.size());
    EXPECT_EQ("res://app/a.png", h.resLib->requests[0].url);
    EXPECT_EQ(4u, h.resLib->requests[0].flags);
    EXPECT_EQ(0u, h.resLib->requests[1].flags);
    // Three more steps with no answer must leave the load waiting in LOAD_RESLIB.
    h.Step(3);
    EXPECT_EQ(ZQXUIPage::LOAD_RESLIB, Root()->GetLoadState());
    h.resLib->Complete("res://app/a.png", nullptr);
    h.resLib->Fail("res://app/b.png");
    Settle();
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // The res picture is requested as the third, and nobody answers it here, yet the load is done:
    // only the reslib sections hold it up.
    ASSERT_EQ(3u, h.resLib->requests.size());
    EXPECT_EQ("res://app/c.png", h.resLib->requests[2].url);
    EXPECT_EQ(4u, h.resLib->requests[2].flags);
    // No sort is needed, since the test itself answers a.png before b.png.
    EXPECT_EQ("\"res://app/main.zml true|res://app/a.png true|res://app/b.png false\"", h.Eval("got.join('|')"));
}

struct ErrorCase {
    const char* text; // null: no file
    const char* message;
};

// A section whose closing tag is missing fails at the parse step, while a closed body holding 7 is
// found and fails at the execute step. In the reslib and res rows the closing tag comes before the
// ">" that would end the opening one. A missing page file is reported with the post-scripts
// message.
const ErrorCase kErrorCases[] = {
    {nullptr, "Error when parse post-scripts!"},
    {"<body>{}", "Error when parse body-scripts!"},
    {"x<body>{}", "Error when parse body-scripts!"},
    {"x<body >{}</body>", "Error when execute body-scripts!"},
    {"x<body>7</body>", "Error when execute body-scripts!"},
    {"x<script>var a = 1;", "Error when parse pre-scripts!"},
    {"x<body>{}</body><script>1", "Error when parse post-scripts!"},
    {"x<include check=\"1\">'a.zml'", "Error when parse include!"},
    {"x<reslib check=</reslib>>", "Error when parse res-lib!"},
    {"x<res check=</res>>", "Error when parse res!"},
};

// Errors of a sub-page reach the nearest ancestor's handler, with the page,
// its URL and the exact message.
TEST_F(UIPageLoad, ErrorsReachTheNearestHandler) {
    Write("app/main.zml", "x<body>{ body: { items: [ { type: 'div', id: 'box' } ] } }</body>");
    Open("res://app/main.zml");
    ASSERT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    // The handler compares with sub only when it is called, so sub may be declared after it.
    h.Eval("var errs = []; UIBody.onPageLoadError = function(p, u, m) { errs.push((p === sub) + ' ' + u + ' ' + m); };"
           "var sub = createItemByType('page'); UIBody.getElementById('box').appendChild(sub);");
    int i = 0;
    for (const ErrorCase& c : kErrorCases) {
        const std::string name = "app/bad" + std::to_string(i++) + ".zml";
        if (c.text) Write(name, c.text);
        h.Eval("errs = []; sub.openURL('" + name.substr(4) + "');");
        // The root's first child is the box, and the box's first child is the sub-page.
        ZQXUIPage* sub = static_cast<ZQXUIPage*>(h.env->GetRootPage()->FirstChild()->FirstChild());
        Settle(sub);
        EXPECT_EQ(ZQXUIPage::LOAD_FAILED, sub->GetLoadState()) << name;
        EXPECT_EQ("\"true res://" + name + " " + c.message + "\"", h.Eval("errs.join('|')")) << name;
    }
    EXPECT_EQ(0, h.app.iExitRequested);
}

// A failing page takes every file it loaded (itself and its includes) out
// of the download cache, whichever sub-folder holds it, and empties the
// temp folder but for its marker.
TEST_F(UIPageLoad, FailingPageClearsWhatItLoadedFromTheCacheAndTheTemp) {
    Write("app/inc.zml", "<script>var n = 1;</script>");
    // The include is fetched before the broken res section fails the page, so there are two files
    // to clear.
    Write("app/bad.zml", "x<include check=\"1\">'inc.zml'</include>x<res check=</res>>");
    const std::vector<std::string> cleared = {"cache/00/res___app_inc_zml", "cache/17/res___app_inc_zml",
                                              "cache/31/res___app_bad_zml", "temp/left.bin"};
    const std::vector<std::string> kept = {"cache/03/res___app_other_zml", "temp/temp.dat"};
    for (const std::string& f : cleared)
        h.dir.Write(f, "x");
    for (const std::string& f : kept)
        h.dir.Write(f, "x");
    Open("res://app/bad.zml");
    ASSERT_EQ(ZQXUIPage::LOAD_FAILED, Root()->GetLoadState());
    for (const std::string& f : cleared)
        EXPECT_FALSE(std::filesystem::exists(h.dir / f)) << f;
    for (const std::string& f : kept)
        EXPECT_TRUE(std::filesystem::exists(h.dir / f)) << f;
}

// The root has no ancestor to take the error, so the failure raises an alert and asks the
// application to exit, once.
TEST_F(UIPageLoad, FailingRootPageAlertsAndExits) {
    LogCapture log;
    Open("res://app/none.zml");
    EXPECT_EQ(ZQXUIPage::LOAD_FAILED, Root()->GetLoadState());
    EXPECT_EQ(1, h.app.iExitRequested);
    EXPECT_TRUE(log.Has("alert:"));
}

// A page made by script and not attached has no father either; its failure
// must not end the application.
TEST_F(UIPageLoad, FailingDetachedPageDoesNotExit) {
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    // The test holds this page itself and must release it at the end, as no parent will.
    ZQXUIPage* loose = ZQXUIPage::Create(h.env);
    loose->LoadPage(ZQXString("res://app/none.zml"), 0, 0, nullptr, 0);
    Settle(loose);
    EXPECT_EQ(ZQXUIPage::LOAD_FAILED, loose->GetLoadState());
    EXPECT_EQ(0, h.app.iExitRequested);
    loose->Release();
}

// With "onFileDownload" a failing page file is only told to the page.
TEST_F(UIPageLoad, FileDownloadHandlerTakesAFailingPageFile) {
    Write("app/main.zml", "x<body>{ body: {} }</body>");
    Open("res://app/main.zml");
    h.Eval("var got = []; var sub = createItemByType('page'); UIBody.appendChild(sub);"
           "sub.onFileDownload = function(u, ok) { got.push(u + ' ' + ok); };"
           "UIBody.onPageLoadError = function() { got.push('error'); }; sub.openURL('none.zml');");
    ZQXUIPage* sub = static_cast<ZQXUIPage*>(Root()->FirstChild());
    // A fixed number of steps replaces Settle, because this load reaches neither done nor failed:
    // it stays in LOAD_FILE.
    h.Step(10);
    EXPECT_EQ("\"res://app/none.zml false\"", h.Eval("got.join('|')"));
    EXPECT_EQ(ZQXUIPage::LOAD_FILE, sub->GetLoadState());
}

// A script that starts another load while a page loads wins: the old
// load's text is not finished.
TEST_F(UIPageLoad, LoadStartedByAPreScriptSupersedesTheRunningOne) {
    // The global log outlives the first load, so b.zml can push to it. Had the rest of a.zml run
    // as well, "a-post" would show up in the list.
    Write("app/a.zml", "x<script>var log = ['a']; __Page.openURL('b.zml');</script><body>{ body: {} }</body>"
                       "<script>log.push('a-post');</script>");
    Write("app/b.zml", "x<script>log.push('b');</script><body>{ body: {} }</body>");
    Open("res://app/a.zml");
    Settle();
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, Root()->GetLoadState());
    EXPECT_EQ("\"a|b\"", h.Eval("log.join('|')"));
    EXPECT_EQ("\"res://app/b.zml\"", h.Eval("UIBody.getURL()"));
}

} // namespace
