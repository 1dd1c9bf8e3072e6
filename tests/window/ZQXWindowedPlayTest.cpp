// The sample game and dialogs played as a person plays them, in a real
// window, bare and under a window manager: the keyboard alone logs in and
// plays from the menu, Escape and Enter pause and resume the level, Enter
// answers dialogs opened from a focused button, and the window is resized
// and made full-screen.
#include "ZQXWindowedFixture.h"

#include <filesystem>

namespace {

// The focus frame's glow (the sample's img/focus.png and focus2.png).
bool Glow(uint32_t c) {
    return (c >> 16 & 0xFF) > 220 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 180;
}

// The pause menu's frame round its choice.
bool Gold(uint32_t c) {
    return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 160 && (c & 0xFF) < 110;
}

class ZQXWindowedPlay : public ZQXWindowed {
protected:
    void Keys(const std::string& names) { ASSERT_TRUE(desk->Keys(names)) << desk->LastError(); }
    // What a key would have set off has its time.
    static void Settle() { Linger(1500); }
    // Like TypeFirst, for a field whose typing is not logged: the letter is
    // typed again until the field (x0 to x1, y0 to y1) shows something.
    bool TypeFirstShown(const std::string& letter, int x0, int y0, int x1, int y1) {
        const std::string lost = "typed text with nothing to type into: " + letter + "\n";
        if (!WaitUntil([&] { return TakesText() || Ended(); })) return false;
        for (int tries = 0; tries < 100; ++tries) {
            const size_t before = Count(lost);
            if (!desk->Type(letter)) return false;
            auto shown = [&] {
                shot = desk->Grab(window);
                return shot.w > 0 && shot.Unlike(x0, y0, x1, y1, kField) > 0;
            };
            WaitUntil([&] { return shown() || Count(lost) > before || Ended(); });
            if (shown()) return true;
        }
        return false;
    }
    static bool FramedAt(const XScreenShot& s, int x, int y) { return Glow(s.At(x, y)); }
    // The marks shown in the field whose text stands at y 330 to 350: runs
    // of columns holding anything but the field, the caret left out.
    static int MarksShown(const XScreenShot& s) {
        const std::vector<int> caret = CaretColumns(s, 330);
        int marks = 0;
        bool inMark = false;
        for (int x = 28; x < 292; ++x) {
            bool ink = false;
            if (std::find(caret.begin(), caret.end(), x) == caret.end())
                for (int y = 330; y < 350 && !ink; ++y)
                    ink = !s.Near(x, y, kField, 8);
            marks += ink && !inMark;
            inMark = ink;
        }
        return marks;
    }
    // Waits until zqx's window is w x h; it is then in `window`.
    bool Sized(int w, int h) {
        return WaitUntil([&] {
            for (const XWindowBox& b : desk->Windows("ZQX"))
                if (b.w == w && b.h == h) window = b;
            return window.w == w && window.h == h;
        });
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, ZQXWindowedPlay, ::testing::Bool(), WindowManagerName);

// Log in with the keyboard alone (the arrows reach the fields, Enter opens
// and ends their edits, the password shows as stars), the menu comes with
// "Play" focused (a glowing frame marks it) and Enter plays; in the level
// the arrows are the game's, Escape pauses, Enter resumes, and neither
// that Enter nor one during play presses the page's hidden "Back"; "Quit
// to menu" chosen with Down and Enter goes back to the menu, "Play" framed
// again.
TEST_P(ZQXWindowedPlay, TheSampleGamePlaysWithTheKeyboardAlone) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Log();
    KeysTo(window, 160, 20);
    Keys("Down");
    // The user field (x 28 to 292, y 292 to 312) is framed outside, clear
    // of its text.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return FramedAt(s, 23, 300); }))
        << Says(23, 300) << "\n"
        << Log();
    EXPECT_FALSE(FramedAt(shot, 27, 300)) << "the frame keeps off the field's text";
    Keys("Return");
    ASSERT_TRUE(TypeFirst("a", "user: a\n")) << Log();
    ASSERT_TRUE(desk->Type("lice")) << desk->LastError();
    ASSERT_TRUE(WaitLog("user: alice\n")) << Log();
    // Enter ends the edit; the edit closes on the engine's next frame, as
    // a person's next key comes later.
    Keys("Return");
    Settle();
    Keys("Down Return");
    // The password's letters never show: the field shows as many stars.
    // (The caret of the open edit stands at x 28 while it is empty.)
    const XScreenShot empty = desk->Grab(window);
    ASSERT_TRUE(TypeFirstShown("W", 30, 330, 292, 350)) << Log();
    ASSERT_TRUE(desk->Type("WWW")) << desk->LastError();
    // Four stars, once the engine drew the letters (a busy machine late).
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return MarksShown(s) == 4; }))
        << "the stars show: " << MarksShown(desk->Grab(window));
    const XScreenShot wide = desk->Grab(window);
    Keys("BackSpace BackSpace BackSpace BackSpace");
    ASSERT_TRUE(
        WaitScreen(window, [](const XScreenShot& s) { return s.Unlike(30, 330, 292, 350, kField) == 0; }));
    ASSERT_TRUE(desk->Type("iiii")) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return MarksShown(s) == 4; }))
        << "four stars show: " << MarksShown(desk->Grab(window));
    shot = desk->Grab(window);
    // The caret blinks: its column is left out.
    std::vector<int> caret = CaretColumns(shot, 330);
    for (int x : CaretColumns(wide, 330))
        caret.push_back(x);
    for (int y = 330; y < 350; ++y)
        for (int x = 28; x < 292; ++x)
            if (std::find(caret.begin(), caret.end(), x) == caret.end()) {
                ASSERT_EQ(shot.At(x, y), wide.At(x, y))
                    << "four narrow letters show as four wide ones do, at " << x << "," << y;
            }
    EXPECT_EQ(empty.Unlike(30, 330, 292, 350, kField), 0);
    EXPECT_EQ(Log().find("WWWW"), std::string::npos) << Log();
    Keys("Return");
    Settle();
    Keys("Down Return");
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << "\n"
                                                                                         << Log();

    // The menu comes with "Play" (x 60 to 260, y 220 to 268) focused,
    // framed: Enter plays at once.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return FramedAt(s, 58, 244); }))
        << Says(58, 244);
    EXPECT_FALSE(FramedAt(shot, 58, 324)) << "only the button reached is framed";
    Keys("Return");
    ASSERT_TRUE(WaitLog("level started: 0")) << Log();

    // The level: turning keys are the game's; Escape pauses; Enter chooses
    // "Resume"; Enter during play does nothing to the page.
    // The pause menu comes with "Resume" (y 182 to 214) in a gold frame,
    // which Down moves to "Quit to menu" (y 214 to 246) and Up back.
    Keys("Right Right Escape");
    ASSERT_TRUE(WaitLog("ch6: paused")) << Log();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return Gold(s.At(69, 198)); })) << Says(69, 198);
    EXPECT_FALSE(Gold(shot.At(69, 236))) << Says(69, 236);
    Keys("Down");
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return Gold(s.At(69, 236)) && !Gold(s.At(69, 198)); }))
        << Says(69, 236);
    Keys("Up");
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return Gold(s.At(69, 198)); })) << Says(69, 198);
    Keys("Return");
    ASSERT_TRUE(WaitLog("ch6: resumed")) << Log();
    Keys("Return");
    Settle();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x101820); }))
        << "still the level: " << Says(5, 5) << "\n"
        << Log();
    Keys("Escape Down Return");
    ASSERT_TRUE(WaitLog("quit to menu, score ")) << Log();
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s) && FramedAt(s, 58, 244); }))
        << Says(58, 244);
    EXPECT_FALSE(FramedAt(shot, 58, 324)) << "only Play is framed";
    desk->Close(window);
    ExpectEndsWith(0);
}

// Enter and Down held from the start of a match until the menu is back
// after it (a 10-second match, the bundle's shortest): Down's repeats do
// not move the menu's focus from "Play", and Enter's release neither
// starts another match nor presses anything; Enter pressed on the menu
// then plays.
TEST_P(ZQXWindowedPlay, KeysHeldAcrossTheEndOfAMatchDoNothingOnTheMenu) {
    std::filesystem::copy(ZQX_SAMPLE_BUNDLE_DIR, dir / "bundle", std::filesystem::copy_options::recursive);
    std::string config = TempDir::Read(dir / "bundle/config.xml");
    const size_t at = config.find("<Property ");
    ASSERT_NE(at, std::string::npos);
    config.insert(at + 10, "MatchSeconds=\"10\" ");
    dir.Write("bundle/config.xml", config);
    Start({"--bundle", dir / "bundle", "--entry", "dod://res/Trelk/ui_home.zml"});
    auto menuWithPlayFramed = [](const XScreenShot& s) {
        return WelcomePage(s) && FramedAt(s, 58, 244) && !FramedAt(s, 58, 324);
    };
    ASSERT_TRUE(WaitScreen(window, menuWithPlayFramed)) << Says(58, 244) << "\n" << Log();
    KeysTo(window, 160, 20);
    Keys("Return");
    ASSERT_TRUE(WaitLog("level started: 0")) << Log();
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    ASSERT_TRUE(desk->KeyDown("Down")) << desk->LastError();
    ASSERT_TRUE(WaitLog("game over: ")) << Log();
    // The menu is back, the keys still down (Down repeating).
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << "\n"
                                                                                        << Log();
    Settle();
    ASSERT_TRUE(desk->KeyUp("Down")) << desk->LastError();
    Settle();
    shot = desk->Grab(window);
    EXPECT_TRUE(menuWithPlayFramed(shot)) << "Play keeps the frame: " << Says(58, 244) << ", " << Says(58, 324);
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("level started: "), 1u) << Log();
    shot = desk->Grab(window);
    EXPECT_TRUE(menuWithPlayFramed(shot)) << "still the menu: " << Says(5, 5) << ", " << Says(58, 244);
    Keys("Return");
    EXPECT_TRUE(WaitUntil([&] { return Count("level started: ") == 2; })) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// A key that went down in another program's window reaches nothing of the
// game once the game's window has the keyboard back: Enter held over
// another program, its repeats then coming to the menu and its release
// there, neither moves the menu's focus nor plays. Enter pressed in the
// game then plays.
TEST_P(ZQXWindowedPlay, AKeyHeldInAnotherProgramReachesNothingOfTheGame) {
    Start({"--entry", "dod://res/Trelk/ui_home.zml"});
    auto menuWithPlayFramed = [](const XScreenShot& s) {
        return WelcomePage(s) && FramedAt(s, 58, 244) && !FramedAt(s, 58, 324);
    };
    ASSERT_TRUE(WaitScreen(window, menuWithPlayFramed)) << Says(58, 244) << "\n" << Log();
    const XWindowBox other = desk->OpenOtherWindow("another program", 780, 40, 200, 200);
    ASSERT_NE(other.id, 0u) << "the other program's window did not come up";
    // The other program takes the keyboard, as a click on it would.
    ASSERT_TRUE(desk->MoveTo(other, 100, 100)) << desk->LastError();
    ASSERT_TRUE(desk->Focus(other)) << desk->LastError();
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    Settle(); // past the keyboard's repeat delay, over the other window
    ASSERT_TRUE(desk->MoveTo(window, 160, 20)) << desk->LastError();
    ASSERT_TRUE(desk->Focus(window)) << desk->LastError();
    Settle(); // its repeats now come to the game's window
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("level started: "), 0u) << Log();
    shot = desk->Grab(window);
    EXPECT_TRUE(menuWithPlayFramed(shot)) << "the menu, Play framed: " << Says(5, 5) << ", " << Says(58, 244);
    Keys("Return");
    EXPECT_TRUE(WaitUntil([&] { return Count("level started: ") == 1; })) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// A key pressed while a page was still shown and the next one loading
// (here a second of it) reaches nothing of the next, though its event is
// read only once that page is there: the next page's focus stays and its
// button is not pressed. A key pressed on it then reaches it.
TEST_P(ZQXWindowedPlay, AKeyPressedJustBeforeThePageCameReachesNothingOfIt) {
    const std::string next = dir.Write(
        "next.zml",
        "<html>\n<script>\nvar until = Date.now() + 1000; while (Date.now() < until) {} // a slow load\n"
        "DBOut('next loaded');\n"
        "function hear(phase, key, pass) { if (pass == 0) DBOut('next key ' + phase + ' ' + key); }\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x006000, page_mode: 'hover', items: [\n"
        "  { type: 'div', id: 'top', x: 60, y: 40, w: 200, h: 60, background: 0x808080, select: true,\n"
        "    onLoad: function () { this.setFocused(true); addEventHandler('key', this, hear); },\n"
        "    onClick: function () { DBOut('clicked next'); return true; } },\n"
        "  { type: 'div', id: 'low', x: 60, y: 200, w: 200, h: 60, background: 0x808080, select: true } ] } "
        "}\n"
        "</body>\n</html>\n");
    const std::string page = dir.Write(
        "first.zml", "<html>\n<script>\nsetTimeout(1500, function () { DBOut('switching');\n"
                     "  switchApp('file://" +
                         next +
                         "'); });\n"
                         "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000080 } }\n"
                         "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    KeysTo(window, 300, 460);
    ASSERT_TRUE(WaitLog("switching\n")) << Log();
    Keys("Return");
    ASSERT_TRUE(WaitLog("next loaded\n")) << Log();
    EXPECT_EQ(Log().find("next key "), std::string::npos) << "a key pressed before the page came\n" << Log();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x006000); }))
        << Says(5, 5);
    Settle();
    EXPECT_EQ(Count("next key "), 0u) << Log();
    EXPECT_EQ(Count("clicked next"), 0u) << Log();
    Keys("Return");
    EXPECT_TRUE(WaitLog("clicked next\n")) << Log();
    EXPECT_EQ(Count("next key 0 13\n"), 1u) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// Each kind of dialog opened from a button the keys reached and answered
// with Enter: the Enter that answers it never presses the button again.
TEST_P(ZQXWindowedPlay, EnterThatAnswersADialogDoesNotPressTheFocusedButtonAgain) {
    const std::string page = dir.Write(
        "dialogs.zml",
        "<html>\n<script>\n"
        "var asked = {};\n"
        "function button(id, y, ask) {\n"
        "  return { type: 'div', id: id, x: 60, y: y, w: 200, h: 60, background: 0x808080, select: true,\n"
        "           onClick: function () { asked[id] = (asked[id] || 0) + 1; DBOut('asked ' + id + ' ' + "
        "asked[id]);\n"
        "                                  DBOut('answer ' + id + ' ' + ask()); return true; } };\n"
        "}\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x000080, page_mode: 'hover', items: [\n"
        "  button('text', 40, function () { return Dialogs.getText('Your name?', ''); }),\n"
        "  button('password', 140, function () { return Dialogs.getPassword('Password?'); }),\n"
        "  button('alert', 240, function () { Dialogs.alert('Hello'); return 'seen'; }) ] } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(100, 60, 0x808080); }))
        << Says(100, 60);
    struct Case {
        const char* id;
        const char* typed;
        const char* answer;
    };
    const Case cases[] = {{"text", "bob", "answer text bob\n"},
                          {"password", "hunter2", "answer password "},
                          {"alert", "", "answer alert seen\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KeysTo(window, 300, 460);
        Keys("Down Return");
        XWindowBox dialog;
        ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
        KeysTo(dialog, dialog.w / 2, dialog.h / 2);
        if (*c.typed) {
            ASSERT_TRUE(desk->Type(c.typed)) << desk->LastError();
        }
        Keys("Return");
        ASSERT_TRUE(WaitLog(c.answer)) << Log();
        ASSERT_TRUE(WaitDialogGone(dialog));
        Settle();
        EXPECT_EQ(Count(std::string("asked ") + c.id + " "), 1u) << Log();
        EXPECT_EQ(desk->Windows().size(), 1u) << "no dialog came up again";
    }
    desk->Close(window);
    ExpectEndsWith(0);
}

// Enter held (longer than the keyboard's repeat delay) belongs to the window
// it went down on. Held on an alert, it answers the alert once and then
// reaches nothing: the page's focused button, which opened the alert, is
// not pressed again, and the page hears none of its repeats nor its
// release. Held on a page whose key handler opens an alert on Enter's
// press, it opens one alert, which none of its repeats answers.
TEST_P(ZQXWindowedPlay, AHeldEnterStaysWithTheWindowItWentDownOn) {
    const std::string page = dir.Write(
        "held.zml",
        "<html>\n<script>\n"
        "var asked = 0, onPress = false;\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass != 0) return;\n"
        "  DBOut('page key ' + phase + ' ' + key);\n"
        "  if (onPress && phase == 0 && key == 13) { Dialogs.alert('On press'); DBOut('answered on press'); }\n"
        "  return onPress && (key == 13 || key == -5); // the page's button is pressed no more\n"
        "});\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x000080, page_mode: 'hover', items: [\n"
        "  { type: 'div', id: 'ask', x: 60, y: 40, w: 200, h: 60, background: 0x808080, select: true,\n"
        "    onLoad: function () { this.setFocused(true); },\n"
        "    onClick: function () { DBOut('asked ' + ++asked); Dialogs.alert('Hello'); DBOut('answered');\n"
        "                           onPress = true; return true; } } ] } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(100, 60, 0x808080); }))
        << Says(100, 60);
    KeysTo(window, 300, 460);
    Keys("Return");
    XWindowBox dialog;
    ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
    KeysTo(dialog, dialog.w / 2, dialog.h / 2);
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    ASSERT_TRUE(WaitLog("answered\n")) << Log();
    ASSERT_TRUE(WaitDialogGone(dialog));
    Settle();
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("asked "), 1u) << Log();
    // The page heard the press that opened the alert, and its release (which
    // waited for the alert's answer), nothing of the Enter held on the alert.
    EXPECT_EQ(Count("page key 0 13\n"), 1u) << Log();
    EXPECT_EQ(Count("page key 2 13\n"), 0u) << Log();
    EXPECT_LE(Count("page key 1 13\n"), 1u) << Log();
    EXPECT_EQ(desk->Windows().size(), 1u) << "no dialog came up again";

    // The page's own Enter, held: one alert, left waiting.
    KeysTo(window, 300, 460);
    const size_t from = Log().size();
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
    Settle();
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("dialog 3 "), 0u) << "one alert only\n" << Log();
    EXPECT_EQ(Log().find("answered on press", from), std::string::npos) << "no repeat answered it\n"
                                                                        << Log().substr(from);
    KeysTo(dialog, dialog.w / 2, dialog.h / 2);
    Keys("Return");
    ASSERT_TRUE(WaitLog("answered on press\n")) << Log();
    Settle();
    EXPECT_EQ(Count("dialog 3 "), 0u) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// Enter held on the page's input box (longer than the keyboard's repeat
// delay) answers it once; none of its repeats nor its release reaches the
// page, nor the second box the answer opens at once. Escape held on that
// one cancels it alike. A key pressed on the page then reaches it.
TEST_P(ZQXWindowedPlay, AKeyHeldOnTheInputBoxReachesNothingAfterIt) {
    const std::string page = dir.Write(
        "box.zml",
        "<html>\n<script>\n"
        "Dialogs.asyncInputLine('a', 'OK', 'No', function (code) {\n"
        "  DBOut('box answered ' + code);\n"
        "  Dialogs.asyncInputLine('b', 'OK', 'No', function (code) { DBOut('second answered ' + code); });\n"
        "});\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass == 0) DBOut('page key ' + phase + ' ' + key); return false; });\n"
        "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000080 } }\n</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    auto boxShown = [](const XScreenShot& s) { return s.Near(150, 131, 0xffffff) && s.Near(5, 5, 0x000080); };
    ASSERT_TRUE(WaitScreen(window, boxShown)) << Says(150, 131) << "\n" << Log();
    KeysTo(window, 300, 460);
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    ASSERT_TRUE(WaitLog("box answered 1\n")) << Log();
    Settle();
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    shot = desk->Grab(window);
    EXPECT_TRUE(boxShown(shot)) << "the second box still waits\n" << Log();
    EXPECT_EQ(Count("second answered"), 0u) << Log();
    ASSERT_TRUE(desk->KeyDown("Escape")) << desk->LastError();
    ASSERT_TRUE(WaitLog("second answered 0\n")) << Log();
    Settle();
    ASSERT_TRUE(desk->KeyUp("Escape")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("page key "), 0u) << Log();
    Keys("b");
    ASSERT_TRUE(WaitLog("page key 1 ")) << Log();
    EXPECT_EQ(Count("page key 0 "), 1u) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The match clock counts the match's own time: minimised for four seconds
// (the world stands still), the level's clock stands too.
TEST_P(ZQXWindowedPlay, TheMatchClockStandsWhileTheWindowIsMinimised) {
    if (!GetParam()) GTEST_SKIP() << "without a window manager nothing minimises a window";
    std::filesystem::copy(ZQX_SAMPLE_BUNDLE_DIR, dir / "bundle", std::filesystem::copy_options::recursive);
    std::string level = TempDir::Read(dir / "bundle/res/res/Trelk/ui_3d.zml");
    const size_t end = level.rfind("</script>");
    ASSERT_NE(end, std::string::npos);
    level.insert(end, "setInterval(250, function () { var c = player && hudItem('clock');\n"
                      "  if (c) DBOut('clock ' + c.getTime()); });\n");
    dir.Write("bundle/res/res/Trelk/ui_3d.zml", level);
    Start({"--bundle", dir / "bundle", "--entry", "dod://res/Trelk/ui_home.zml"});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << Log();
    KeysTo(window, 160, 20);
    Keys("Return");
    ASSERT_TRUE(WaitLog("level started: 0")) << Log();
    // The clock's readings logged from the log's offset `from` on.
    auto readings = [&](size_t from) {
        std::vector<long> shown;
        const std::string log = Log();
        for (size_t at = log.find("ch6: clock ", from); at != std::string::npos; at = log.find("ch6: clock ", at + 1))
            shown.push_back(std::atol(log.c_str() + at + 11));
        return shown;
    };
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<long> r = readings(0);
        return r.size() >= 4 && r.back() > 0 && r.back() < r[r.size() - 2]; // it runs
    })) << Log();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point minimised = Clock::now();
    ASSERT_TRUE(desk->Minimise(window)) << desk->LastError();
    Linger(1000); // the frames stop
    const std::vector<long> before = readings(0);
    const size_t from = Log().size();
    Linger(4000);
    ASSERT_TRUE(desk->Restore(window)) << desk->LastError();
    // Two seconds of readings after the restore: the last one's frame has
    // been drawn.
    ASSERT_TRUE(WaitUntil([&] { return readings(from).size() >= 8; })) << Log();
    const long passed = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - minimised).count());
    const long counted = before.back() - readings(from).back();
    // Five seconds of it minimised: the clock counted the rest only.
    EXPECT_LT(counted, passed - 2500) << "the clock ran on while the window was minimised\n" << Log().substr(from);
    desk->Close(window);
    ExpectEndsWith(0);
}

// Enter pressed on a page whose key handler loads another page into the
// root page (openURL), and held there: the new page hears nothing of it (its
// focused button is not pressed on the release); a press made on it does.
TEST_P(ZQXWindowedPlay, AKeyHeldAcrossOpenURLReachesNothingOfTheNewPage) {
    const std::string next = dir.Write(
        "next.zml",
        "<html>\n<script>\nfunction hear(phase, key, pass) { if (pass == 0) DBOut('next key ' + phase + ' ' + key); }\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x006000, page_mode: 'hover', items: [\n"
        "  { type: 'div', id: 'go', x: 60, y: 40, w: 200, h: 60, background: 0x808080, select: true,\n"
        "    onLoad: function () { this.setFocused(true); addEventHandler('key', this, hear); },\n"
        "    onClick: function () { DBOut('clicked next'); return true; } } ] } }\n"
        "</body>\n</html>\n");
    const std::string page = dir.Write(
        "first.zml",
        "<html>\n<script>\nvar opened = 0;\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass == 0 && phase == 0 && key == 13 && !opened++) UIBody.openURL('file://" + next + "');\n"
        "});\n"
        "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000080, page_mode: 'hover' } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x000080); })) << Says(5, 5);
    KeysTo(window, 300, 460);
    ASSERT_TRUE(desk->KeyDown("Return")) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x006000); })) << Says(5, 5);
    Settle();
    ASSERT_TRUE(desk->KeyUp("Return")) << desk->LastError();
    Settle();
    EXPECT_EQ(Count("clicked next"), 0u) << Log();
    EXPECT_EQ(Count("next key"), 0u) << Log();
    Keys("Return");
    ASSERT_TRUE(WaitLog("clicked next\n")) << Log();
    EXPECT_EQ(Count("next key 0 13\n"), 1u) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The window as a desktop treats it: made wider, the page keeps its shape
// in the middle with black beside it, and clicks land on what it shows;
// F11 fills the screen the same way and brings the window back; under a
// window manager its own full-screen command does too.
TEST_P(ZQXWindowedPlay, TheResizedOrFullScreenWindowLetterboxesThePageAndItsClicks) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5);
    ASSERT_TRUE(desk->Resize(window, 640, 480)) << desk->LastError();
    auto sized = [&](int w, int h) { return Sized(w, h); };
    ASSERT_TRUE(sized(640, 480)) << window.w << "x" << window.h;
    auto shifted = [](const XScreenShot& s, int dx, int dy, double scale,
                      bool (*page)(const XScreenShot&, double)) {
        XScreenShot inner;
        inner.w = int(320 * scale), inner.h = int(480 * scale);
        for (int y = 0; y < inner.h; ++y)
            for (int x = 0; x < inner.w; ++x)
                inner.rgb.push_back(s.At(x + dx, y + dy));
        return page(inner, scale);
    };
    ASSERT_TRUE(WaitScreen(window,
                           [&](const XScreenShot& s) {
                               return shifted(s, 160, 0, 1, LoginPage) && s.Near(80, 240, 0x000000) &&
                                      s.Near(560, 240, 0x000000);
                           }))
        << Says(165, 5) << ", " << Says(80, 240) << "\n"
        << Log();
    ASSERT_TRUE(desk->Click(window, 40, 394)) << "on the black: nothing" << desk->LastError();
    ASSERT_TRUE(desk->Click(window, 320, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [&](const XScreenShot& s) { return shifted(s, 160, 0, 1, WelcomePage); }))
        << Says(165, 5);

    // F11: the whole screen, the page twice as large in its middle.
    KeysTo(window, 320, 20);
    Keys("F11");
    ASSERT_TRUE(sized(kScreenW, kScreenH)) << window.w << "x" << window.h << "\n" << Log();
    ASSERT_TRUE(WaitScreen(window,
                           [&](const XScreenShot& s) {
                               return shifted(s, 170, 0, kScreenH / 480.0, WelcomePage) &&
                                      s.Near(80, 500, 0x000000);
                           }))
        << Says(175, 5) << ", " << Says(80, 500);
    // "Back" (y 300 to 348) at twice the size goes back to the log-in page.
    ASSERT_TRUE(desk->Click(window, 512, int(324 * kScreenH / 480.0))) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [&](const XScreenShot& s) {
        return shifted(s, 170, 0, kScreenH / 480.0, LoginPage);
    })) << Says(175, 5);
    KeysTo(window, 512, 20);
    Keys("F11");
    ASSERT_TRUE(sized(640, 480)) << window.w << "x" << window.h;
    if (GetParam()) {
        desk->AskFullScreen(window, true);
        ASSERT_TRUE(sized(kScreenW, kScreenH)) << window.w << "x" << window.h;
        EXPECT_TRUE(WaitScreen(window, [&](const XScreenShot& s) {
            return shifted(s, 170, 0, kScreenH / 480.0, LoginPage);
        })) << Says(175, 5);
    }
    desk->Close(window);
    ExpectEndsWith(0);
}

// F11 out of a maximised window gives it back maximised, at the size the
// window manager gave it, not at the size it had before it was maximised.
TEST_P(ZQXWindowedPlay, LeavingFullScreenGivesBackTheMaximisedWindow) {
    if (!GetParam()) GTEST_SKIP() << "without a window manager nothing maximises a window";
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5);
    desk->Maximise(window);
    XWindowBox maximised;
    ASSERT_TRUE(WaitUntil([&] {
        for (const XWindowBox& b : desk->Windows("ZQX"))
            if (b.w > 320 && b.h > 480 && desk->Maximised(b)) maximised = b;
        return maximised.id != 0;
    })) << "the window manager did not maximise the window";
    window = maximised;
    KeysTo(window, 100, 20);
    Keys("F11");
    ASSERT_TRUE(Sized(kScreenW, kScreenH)) << window.w << "x" << window.h << "\n" << Log();
    KeysTo(window, 100, 20);
    Keys("F11");
    // Waits for the maximised window; what it got instead is told below.
    WaitUntil([&] {
        for (const XWindowBox& b : desk->Windows("ZQX"))
            if (b.w == maximised.w && b.h == maximised.h && desk->Maximised(b)) return true;
        return false;
    });
    const std::vector<XWindowBox> now = desk->Windows("ZQX");
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.front().w, maximised.w);
    EXPECT_EQ(now.front().h, maximised.h);
    EXPECT_TRUE(desk->Maximised(now.front()));
    desk->Close(window);
    ExpectEndsWith(0);
}
