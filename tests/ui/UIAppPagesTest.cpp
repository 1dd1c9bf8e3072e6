// Applications made of ZML pages: the root page, "Screen" and "UIBody",
// switching with history and going back, and the loading screen.
#include "UIPageFixture.h"

namespace {

class UIAppPages : public UIPageFixture {
protected:
    void SetUp() override {
        UIPageFixture::SetUp();
        Write("a.zml", "x<script>var name = 'A';</script><body>{ body: {} }</body>");
        Write("b.zml", "x<script>var name = 'B';</script><body>{ body: {} }</body>");
        Write("c.zml", "x<script>var name = 'C';</script><body>{ body: {} }</body>");
    }
    std::string History() {
        std::string s;
        for (int i = 0; i < h.env->iHistory.Num(); ++i)
            s += (i ? "," : "") + Utf8(h.env->iHistory[i]).substr(6, 1);
        return s;
    }
};

TEST_F(UIAppPages, TheRootPageIsUIBodyAndScreenHasTheLoadSize) {
    Open("res://a.zml");
    EXPECT_EQ("true", h.Eval("UIBody instanceof Object && Object.getPrototypeOf(UIBody) === ZQXUIPage"));
    EXPECT_EQ("\"res://a.zml\"", h.Eval("UIBody.getURL()"));
    EXPECT_EQ("[320, 480]", h.Eval("[Screen.w, Screen.h]"));
    h.env->SetScreenSize(ZQXPoint(100, 200));
    h.Eval("Screen.w = 5;");
    EXPECT_EQ("[320, 480]", h.Eval("[Screen.w, Screen.h]"));
    // The page takes the screen size when its body is applied.
    EXPECT_EQ(320, Root()->iSize.w);
    EXPECT_EQ(5, Root()->iClassID.dwLow);
    EXPECT_EQ("\"page\"", h.Eval("var p = createItemByType('PAGE'); p ? 'page' : 'none'"));
}

TEST_F(UIAppPages, SwitchAndBackFollowTheHistory) {
    Open("res://a.zml");
    h.Eval("switchApp('res://b.zml');");
    EXPECT_EQ("\"A\"", h.Eval("name")); // performed by the next update
    Settle();
    Settle();
    EXPECT_EQ("\"B\"", h.Eval("name"));
    h.Eval("switchApp('res://c.zml', 0, 1);");
    Settle();
    Settle();
    EXPECT_EQ("\"C\"", h.Eval("name"));
    EXPECT_EQ("a,b,c", History());
    h.Eval("appBack();");
    Settle();
    Settle();
    EXPECT_EQ("\"B\"", h.Eval("name"));
    EXPECT_EQ("a,b", History());
    h.Eval("appBack();");
    Settle();
    Settle();
    EXPECT_EQ("\"A\"", h.Eval("name"));
    EXPECT_EQ("a", History());
    EXPECT_EQ(0, h.app.iExitRequested);
    h.Eval("appBack();");
    EXPECT_EQ(1, h.app.iExitRequested);
}

// A page script may switch while its page loads: the switch waits for the
// next update, and the new application starts clean.
TEST_F(UIAppPages, SwitchFromAPageScript) {
    Write("s.zml", "x<script>var fromS = 1; switchApp('res://b.zml');</script><body>{ body: {} }</body>");
    Open("res://s.zml");
    Settle();
    Settle();
    EXPECT_EQ("\"B\"", h.Eval("name"));
    EXPECT_EQ("\"undefined\"", h.Eval("typeof fromS"));
    EXPECT_EQ("s,b", History());
}

// Keys held across a switch reach nothing of the next application: a
// game's handler took Enter and Down, nobody took X; the menu that follows
// (its "Play" focused as it loads) hears none of their repeats nor their
// releases, so Enter's release presses nothing and Down's repeats leave
// the focus on "Play". A press made on the menu plays.
TEST_F(UIAppPages, KeysHeldAcrossASwitchReachNothingOfTheNextApplication) {
    Write("game.zml",
          "x<script>addEventHandler('key', UIBody, function (phase, key, pass) {"
          "  return pass == 0 && [13, -5, 40, -2].indexOf(key) >= 0; });</script><body>{ body: {} }</body>");
    Write("menu.zml",
          "x<script>var heard = [], played = 0;"
          "addEventHandler('key', UIBody, function (phase, key, pass) { heard.push(phase + ':' + key); });"
          "</script><body>{ body: { w: '100%', h: '100%', page_mode: 'hover', items: ["
          "  { type: 'div', id: 'play', x: 60, y: 220, w: 200, h: 48, select: true,"
          "    onLoad: function () { this.setFocused(true); }, onClick: function () { ++played; return true; } },"
          "  { type: 'div', id: 'back', x: 60, y: 300, w: 200, h: 48, select: true } ] } }</body>");
    Open("res://game.zml");
    const int kKeyDown = 4, kKeyRepeat = 5, kKeyUp = 6;
    for (int key : {-5, 13, -2, 40, 88})
        h.Key(kKeyDown, key);
    h.Step();
    h.Eval("switchApp('res://menu.zml');");
    Settle();
    Settle();
    ASSERT_EQ("1", h.Eval("UIBody.getElementById('play').getFocused()"));
    for (int key : {-2, 40, -2, 40})
        h.Key(kKeyRepeat, key);
    for (int key : {-5, 13, -2, 40, 88})
        h.Key(kKeyUp, key);
    h.Step(2);
    EXPECT_EQ("\"\"", h.Eval("heard.join(' ')"));
    EXPECT_EQ("0", h.Eval("played"));
    EXPECT_EQ("1", h.Eval("UIBody.getElementById('play').getFocused()")) << "Play keeps the focus";
    h.Key(kKeyDown, -5);
    h.Key(kKeyUp, -5);
    h.Step();
    EXPECT_EQ("\"0:-5 1:-5\"", h.Eval("heard.join(' ')"));
    EXPECT_EQ("1", h.Eval("played"));
}

// A hover page shown and hidden while a key is down leaves the key's
// release to the page it went down on (it heard none: the top page had
// changed twice); the hover page, there after the press, hears nothing.
TEST_F(UIAppPages, AKeysReleaseReachesItsPageAfterAHoverPageCameAndWent) {
    Write("menu.zml",
          "x<script>var played = 0;</script><body>{ body: { w: '100%', h: '100%', page_mode: 'hover', items: ["
          "  { type: 'div', id: 'play', x: 60, y: 220, w: 200, h: 48, select: true,"
          "    onLoad: function () { this.setFocused(true); }, onClick: function () { ++played; return true; } } ] } }"
          "</body>");
    Open("res://menu.zml");
    ASSERT_EQ("1", h.Eval("UIBody.getElementById('play').getFocused()"));
    const int kKeyDown = 4, kKeyUp = 6;
    h.Key(kKeyDown, -5);
    h.Step();
    h.Eval("var pop = createItemByType('page'); pop.applyCSS({page_mode: 'hover', w: 100, h: 100});"
           " UIBody.appendChild(pop);");
    h.Step();
    ASSERT_NE(h.env->GetTopPage(), h.env->GetRootPage());
    h.Eval("UIBody.removeChild(pop);");
    h.Step();
    ASSERT_EQ(h.env->GetTopPage(), h.env->GetRootPage());
    h.Key(kKeyUp, -5);
    h.Step();
    EXPECT_EQ("1", h.Eval("played"));
}

// A key whose press opened another page into the root page (openURL)
// reaches nothing of that page: Enter's repeats and release neither press
// its focused item nor reach its handlers, whether the old page's handler
// heard the press first or last, with a page on top ("hover") or none (the
// "ui" mode, keys to the handlers only). A press made on the new page does
// (the old page's handlers live on with the application, and open nothing
// twice).
TEST_F(UIAppPages, AKeyPressedBeforeOpenURLReachesNothingOfTheNewPage) {
    for (const std::string mode : {"hover", "ui"}) {
        Write("menu.zml",
              "x<script>var heard = [], played = 0;"
              "function hear(phase, key, pass) { if (pass == 0) heard.push(phase + ':' + key); }"
              "</script><body>{ body: { w: '100%', h: '100%', page_mode: '" + mode + "', items: ["
              "  { type: 'div', id: 'play', x: 60, y: 220, w: 200, h: 48, select: true,"
              "    onLoad: function () { this.setFocused(true); addEventHandler('key', this, hear); },"
              "    onClick: function () { ++played; return true; } } ] } }"
              "</body>");
        for (const char* opener :
             {"var opened = 0; addEventHandler('key', UIBody, function (phase, key, pass) {"
              "  if (phase == 0 && pass == 0 && key == -5 && !opened++) UIBody.openURL('res://menu.zml'); });",
              "var opened = 0; addEventHandler('key', UIBody, function (phase, key, pass) {"
              "  if (phase == 0 && pass == 1 && key == -5 && !opened++) UIBody.openURL('res://menu.zml'); });"}) {
            SCOPED_TRACE(mode + ": " + opener);
            Write("start.zml", std::string("x<script>") + opener +
                                   "</script><body>{ body: { w: '100%', h: '100%', page_mode: '" + mode +
                                   "', items: ["
                                   "  { type: 'div', id: 'go', x: 60, y: 220, w: 200, h: 48, select: true } ] } }"
                                   "</body>");
            Open("res://start.zml");
            const int kKeyDown = 4, kKeyRepeat = 5, kKeyUp = 6;
            h.Key(kKeyDown, -5);
            h.Step();
            Settle();
            Settle();
            ASSERT_EQ("1", h.Eval("UIBody.getElementById('play').getFocused()"));
            h.Key(kKeyRepeat, -5);
            h.Key(kKeyUp, -5);
            h.Step(2);
            EXPECT_EQ("\"\"", h.Eval("heard.join(' ')"));
            EXPECT_EQ("0", h.Eval("played"));
            h.Key(kKeyDown, -5);
            h.Key(kKeyUp, -5);
            h.Step();
            EXPECT_EQ("\"0:-5 1:-5\"", h.Eval("heard.join(' ')"));
            // Only a page on top presses its focused item.
            EXPECT_EQ(mode == "hover" ? "1" : "0", h.Eval("played"));
        }
    }
}

// Until its page has been processed to the end the root page fills the
// screen with black (the shell's text 7 goes on top; the headless shell
// has none).
TEST_F(UIAppPages, LoadingScreenUntilThePageIsDone) {
    h.LoadApp("res://a.zml");
    h.env->Draw(h.recorder);
    const std::vector<std::string> fills = h.recorder->Of("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ("FillRect 0 0 320 480", fills.front());
    EXPECT_EQ("SetDrawColor 4278190080", h.recorder->Of("SetDrawColor").front());
    Settle();
    h.recorder->calls.clear();
    h.env->Draw(h.recorder);
    EXPECT_TRUE(h.recorder->Of("FillRect").empty()); // the page has no background
}

} // namespace
