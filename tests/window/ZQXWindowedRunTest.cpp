// The zqx executable in a real window on a private X server, bare and
// under a window manager, used as a person uses it: the mouse stands in for
// the finger, the keyboard types, dialogs come up in windows of their own,
// and what the screen shows is read back from the X server.
#include "ZQXWindowedFixture.h"

#include "../adnet/FakeAdServer.h"
#include "../socialnet/WebFixtures.h"
#include "PlatformImageWriter.h"

#include <chrono>
#include <filesystem>
#include <thread>

INSTANTIATE_TEST_SUITE_P(, ZQXWindowed, ::testing::Bool(), WindowManagerName);

// The sample bundle in a 320x480 window: the log-in page is drawn, a click
// on its button shows the welcome page, whose button comes back; closing
// the window ends zqx with status 0 and leaves nothing running.
TEST_P(ZQXWindowed, SampleLogInPageClicksThroughAndClosingEndsTheRun) {
    Start({});
    EXPECT_EQ(window.w, 320);
    EXPECT_EQ(window.h, 480);
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); }))
        << Says(5, 5) << ", " << Says(64, 414) << ", " << Says(160, 144) << "\n" << Log();
    // Mesa's software renderer on a local server: frames go through shared
    // memory, not the X socket.
    EXPECT_NE(Log().find("window frames are shown through X shared memory"), std::string::npos) << Log();
    ASSERT_TRUE(desk->Click(window, 160, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << "\n"
                                                                                         << Log();
    ASSERT_TRUE(desk->Click(window, 160, 324)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The sample's 3D page in the window, reached by clicks: the textured model
// shows in the 3D layer, with the back button drawn under it; a click on the
// scene fires sparks (bright yellow-white dots; no face of the model has
// much red, much green and some blue at once).
TEST_P(ZQXWindowed, SampleThreeDPageShowsItsModelAndAClickFiresSparks) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    ASSERT_TRUE(desk->Click(window, 160, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << "\n"
                                                                                         << Log();
    ASSERT_TRUE(desk->Click(window, 160, 244)) << desk->LastError();
    const uint32_t kScenePage = 0x101820;
    // The layer's rectangle: x 0 to 320, y 70 to 390.
    auto count = [](const XScreenShot& s, const std::function<bool(uint32_t)>& test) {
        int n = 0;
        for (int y = 70; y < 390; ++y)
            for (int x = 0; x < 320; ++x)
                n += test(s.At(x, y)) ? 1 : 0;
        return n;
    };
    auto face = [](uint32_t c) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        // Pure colours but neither black nor white (the faces before their
        // texture has loaded).
        const int full = (r > 240) + (g > 240) + (b > 240), none = (r < 16) + (g < 16) + (b < 16);
        return full + none == 3 && full > 0 && none > 0;
    };
    auto spark = [](uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) > 150 && (c & 0xFF) > 60; };
    // The level's sky and terrain come in after the model: until their
    // textures arrive they are drawn white, which looks like sparks. Wait
    // for the whole scene, then for a screen without spark pixels.
    auto sky = [](uint32_t c) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        return b > 90 && b > r + 40 && b > g + 20;
    };
    ASSERT_TRUE(WaitScreen(window, [&](const XScreenShot& s) {
        return s.Near(5, 5, kScenePage) && s.Near(64, 414, kBackButton) && count(s, face) > 4000 &&
               count(s, sky) > 3000 && count(s, spark) == 0;
    })) << Says(5, 5) << ", " << Says(64, 414) << "\n" << Log();
    ASSERT_TRUE(desk->Click(window, 160, 230)) << desk->LastError();
    EXPECT_TRUE(WaitScreen(window, [&](const XScreenShot& s) { return count(s, spark) > 300; })) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The sample game with the mouse alone: log in, Play, then the level's
// on-screen keys drive the player (a press and release of the up key walks
// it, the ring key fires), the pause key opens the pause menu, and its
// "Quit to menu" goes back to the menu.
TEST_P(ZQXWindowed, SampleGamePlaysWithTheMouseOnItsOnScreenKeys) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Log();
    ASSERT_TRUE(desk->Click(window, 160, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Log();
    ASSERT_TRUE(desk->Click(window, 160, 244)) << desk->LastError();
    ASSERT_TRUE(WaitLog("level started: 0")) << Log();
    // The keys sit along the layer's bottom (y 342 to 386): up at x 52.
    ASSERT_TRUE(desk->Press(window, 74, 364)) << desk->LastError();
    ASSERT_TRUE(desk->Release()) << desk->LastError();
    EXPECT_TRUE(WaitLog("player walked ")) << Log();
    ASSERT_TRUE(desk->Click(window, 292, 364)) << desk->LastError();
    EXPECT_TRUE(WaitLog("player locked ")) << Log();
    // The pause key above the ring key; the menu's panel shows (dark blue
    // over the scene's middle).
    ASSERT_TRUE(desk->Click(window, 292, 318)) << desk->LastError();
    ASSERT_TRUE(WaitLog("ch6: paused")) << Log();
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(60, 290, 0x19233f, 24); }))
        << Says(60, 290);
    ASSERT_TRUE(desk->Click(window, 160, 230)) << desk->LastError();
    EXPECT_TRUE(WaitLog("quit to menu, score ")) << Log();
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5);
    desk->Close(window);
    ExpectEndsWith(0);
}

// A click on the user field opens its edit; typed text shows in the field
// and reaches the page, Backspace takes a letter back, Enter ends the edit
// so later typing leaves the field alone.
TEST_P(ZQXWindowed, TypedTextShowsInTheClickedUserField) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    // The user input: x 28 to 292, y 292 to 312.
    EXPECT_EQ(shot.Unlike(28, 292, 292, 312, kField), 0);
    ASSERT_TRUE(desk->Click(window, 160, 300)) << desk->LastError();
    ASSERT_TRUE(TypeFirst("a", "user: a\n")) << Log();
    ASSERT_TRUE(desk->Type("licz")) << desk->LastError();
    ASSERT_TRUE(desk->Keys("BackSpace")) << desk->LastError();
    ASSERT_TRUE(desk->Type("e")) << desk->LastError();
    ASSERT_TRUE(WaitLog("user: alice\n")) << Log();
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Unlike(28, 292, 292, 312, kField) > 40; }))
        << "the typed name is drawn";
    EXPECT_EQ(shot.Unlike(200, 292, 292, 312, kField), 0) << "five letters stay at the field's left";
    ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    ASSERT_TRUE(desk->Type("x")) << desk->LastError();
    // The log-in button's page shows after the key: the key had its turn.
    ASSERT_TRUE(desk->Click(window, 160, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5);
    EXPECT_EQ(Log().find("user: alicex"), std::string::npos) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// While the user field is edited a caret shows where the typing goes: after
// the typed letters, at the start after Home, one letter on after Right,
// at the end again after End; left alone it blinks (gone and back within a
// couple of seconds), and it goes when Enter ends the edit.
TEST_P(ZQXWindowed, TheEditedUserFieldShowsItsCaretWhereTheKeysPutIt) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    EXPECT_TRUE(CaretColumns(shot).empty());
    ASSERT_TRUE(desk->Click(window, 160, 300)) << desk->LastError();
    ASSERT_TRUE(TypeFirst("a", "user: a\n")) << Log();
    ASSERT_TRUE(desk->Type("ce")) << desk->LastError();
    ASSERT_TRUE(WaitLog("user: ace\n")) << Log();
    // The frames after the last letter have been drawn.
    Linger(500);
    std::vector<int> end;
    ASSERT_TRUE(WaitScreen(window, [&](const XScreenShot& s) {
        end = CaretColumns(s);
        return end.size() == 1 && end[0] > 40;
    })) << "a caret after the letters: " << end.size() << " column(s)";
    auto caretAt = [&](const std::function<bool(int)>& where) {
        std::vector<int> xs;
        const bool seen = WaitScreen(window, [&](const XScreenShot& s) {
            xs = CaretColumns(s);
            return xs.size() == 1 && where(xs[0]);
        });
        return seen ? xs[0] : -1;
    };
    ASSERT_TRUE(desk->Keys("Home")) << desk->LastError();
    EXPECT_EQ(28, caretAt([](int x) { return x < 32; })) << "before the first letter";
    ASSERT_TRUE(desk->Keys("Right")) << desk->LastError();
    const int second = caretAt([&](int x) { return x > 30 && x < end[0]; });
    EXPECT_GT(second, 30) << "after the first letter";
    ASSERT_TRUE(desk->Keys("End")) << desk->LastError();
    EXPECT_EQ(end[0], caretAt([&](int x) { return x == end[0]; }));
    bool gone = false, back = false;
    for (int look = 0; look < 40 && !back; ++look) {
        Linger(100);
        const std::vector<int> seen = CaretColumns(desk->Grab(window));
        EXPECT_TRUE(seen.empty() || seen == end) << "look " << look;
        gone = gone || seen.empty();
        back = gone && seen == end;
    }
    EXPECT_TRUE(gone && back) << "the caret blinks";
    ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return CaretColumns(s).empty(); }))
        << "the caret goes with the edit";
    desk->Close(window);
    ExpectEndsWith(0);
}

// A name of 40 letters typed into the user field stays on the field's one
// line: the caret stands after its end inside the field, and nothing of
// it is drawn below the line (the field's last rows stay clear).
TEST_P(ZQXWindowed, ALongNameStaysOnTheUserFieldsLine) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    ASSERT_TRUE(desk->Click(window, 160, 300)) << desk->LastError();
    ASSERT_TRUE(TypeFirst("W", "user: W\n")) << Log();
    const std::string rest = "ilhelmina Montgomery-Worthington-Walker"; // 40 letters with the "W"
    ASSERT_TRUE(desk->Type(rest)) << desk->LastError();
    ASSERT_TRUE(WaitLog("user: W" + rest + "\n")) << Log();
    std::vector<int> caret;
    EXPECT_TRUE(WaitScreen(window, [&](const XScreenShot& s) {
        caret = CaretColumns(s);
        return caret.size() == 1 && caret[0] > 200;
    })) << "a caret after the name's end on its line: " << caret.size() << " column(s)";
    // The input ends at y 312; its box at 316.
    int below = 0;
    for (int y = 312; y < 316; ++y)
        for (int x = 28; x < 292; ++x)
            below += shot.Near(x, y, kLoginPage, 60);
    EXPECT_EQ(below, 0) << "letters drawn below the field's line";
    desk->Close(window);
    ExpectEndsWith(0);
}

// A page's dialogs as a person meets them: the input box drawn over the
// game takes typing and Enter, and clicks on its buttons, whose labels are
// whole on the 320-pixel screen ("Cancel" too, in a button 54 pixels
// wide); a text dialog comes up in a window of its
// own, titled with its prompt, takes typing and Enter while the game waits;
// an alert is answered with a click on its button.
TEST_P(ZQXWindowed, PageDialogsTakeTypingEnterAndClicks) {
    const std::string page = dir.Write("dialogs.zml",
        "<html>\n<script>\n"
        "Dialogs.asyncInputLine('hi ', 'OK', 'Cancel', function (code, text) {\n"
        "    DBOut('box ' + code + ' ' + text);\n"
        "    Dialogs.asyncInputLine('', 'OK', 'No', function (code) { DBOut('second box ' + code); });\n"
        "});\n"
        "function ask() {\n"
        "    var name = Dialogs.getText('Your name?', '');\n"
        "    DBOut('name ' + name);\n"
        "    Dialogs.alert('Hello ' + name);\n"
        "    DBOut('alert done');\n"
        "    UIBody.setBackground(name == 'bob' ? 0x00a000 : 0xa00000);\n"
        "    return true;\n"
        "}\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x000080, items: [\n"
        "  { type: 'div', x: 60, y: 300, w: 200, h: 60, background: 0xffff00, onClick: ask } ] } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    // The box's row: its field on the left two thirds, then two buttons.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) {
        return s.Near(150, 131, 0xffffff) && s.Near(215, 131, 0xdcdcdc) && s.Near(5, 5, 0x000080);
    })) << Says(150, 131) << "\n" << Log();
    // The buttons: x 213 to 266 and 266 to 320, y 128 to 158. A label is
    // whole when no ink reaches the two columns inside either edge.
    const int edges[2][2] = {{213, 266}, {266, 320}};
    for (const auto& b : edges) {
        int inside = 0, edge = 0;
        for (int y = 129; y < 157; ++y)
            for (int x = b[0] + 1; x < b[1] - 1; ++x) {
                const bool ink = shot.Unlike(x, y, x + 1, y + 1, 0xdcdcdc) && !shot.Near(x, y, 0x808080, 8);
                inside += ink;
                if (x < b[0] + 3 || x >= b[1] - 3) edge += ink;
            }
        EXPECT_GT(inside, 20) << "the label of the button from " << b[0] << " is drawn";
        EXPECT_EQ(edge, 0) << "the label of the button from " << b[0] << " reaches its edge";
    }
    ASSERT_TRUE(desk->MoveTo(window, 150, 131)) << desk->LastError();
    ASSERT_TRUE(desk->Type("bob")) << desk->LastError();
    ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    ASSERT_TRUE(WaitLog("box 1 hi bob\n")) << Log();
    // The second box, empty, is answered with the mouse on its second button.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) {
        return s.Near(150, 131, 0xffffff) && s.Unlike(4, 130, 200, 156, 0xffffff) < 40;
    })) << Says(150, 131) << "\n" << Log();
    ASSERT_TRUE(desk->Click(window, 300, 143)) << desk->LastError();
    ASSERT_TRUE(WaitLog("second box ")) << Log();
    EXPECT_NE(Log().find("second box 0\n"), std::string::npos) << Log();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(150, 131, 0x000080); }))
        << "the answered boxes are gone: " << Says(150, 131);

    ASSERT_TRUE(desk->Click(window, 160, 330)) << desk->LastError();
    XWindowBox dialog;
    ASSERT_TRUE(WaitDialog(dialog)) << Log();
    EXPECT_EQ(desk->Windows("Your name?").size(), 1u) << "the prompt is the dialog's title";
    auto white = [](const XScreenShot& s) { return s.w * s.h - s.Unlike(0, 0, s.w, s.h, kDialogField); };
    ASSERT_TRUE(WaitScreen(dialog, [&](const XScreenShot& s) { return s.Near(3, 3, kDialogBackground) && white(s) > 2000; }))
        << "the dialog is drawn with its field: " << Says(3, 3);
    const int emptyField = white(shot);
    ASSERT_TRUE(desk->MoveTo(dialog, dialog.w / 2, dialog.h / 2)) << desk->LastError();
    ASSERT_TRUE(desk->Type("bob")) << desk->LastError();
    EXPECT_TRUE(WaitScreen(dialog, [&](const XScreenShot& s) { return white(s) < emptyField - 20; }))
        << "the typed name shows in the field";
    ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    ASSERT_TRUE(WaitLog("name bob\n")) << Log();
    ASSERT_TRUE(WaitDialogGone(dialog));

    XWindowBox alert;
    ASSERT_TRUE(WaitDialogDrawn(alert)) << Log();
    // Its one button sits at the bottom right corner, inside the margin.
    ASSERT_TRUE(desk->Click(alert, alert.w - 30, alert.h - 28)) << desk->LastError();
    ASSERT_TRUE(WaitLog("alert done\n")) << Log();
    EXPECT_TRUE(WaitDialogGone(alert));
    EXPECT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x00a000); })) << Says(5, 5);
    desk->Close(window);
    ExpectEndsWith(0);
}

namespace {

// The columns of a one-line field's text line (rows y0 to y1, columns x0 to
// x1 of a picture) that hold its caret: ink through the line, longer than
// any letter's.
std::vector<int> FieldCaret(const XScreenShot& s, int x0, int x1, int y0, int y1) {
    std::vector<int> xs;
    for (int x = x0; x < std::min(x1, s.w); ++x) {
        int run = 0, longest = 0;
        for (int y = y0; y < std::min(y1, s.h); ++y) {
            run = s.Near(x, y, 0x202020, 8) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 16) xs.push_back(x);
    }
    return xs;
}

// Whether a and b are alike in rows y0 to y1 of columns x0 to x1 but those
// of `except`.
bool SameBut(const XScreenShot& a, const XScreenShot& b, int x0, int x1, int y0, int y1,
             const std::vector<int>& except) {
    if (a.w != b.w || a.h != b.h) return false;
    for (int y = y0; y < std::min(y1, a.h); ++y)
        for (int x = x0; x < std::min(x1, a.w); ++x)
            if (a.At(x, y) != b.At(x, y) && std::find(except.begin(), except.end(), x) == except.end())
                return false;
    return true;
}

} // namespace

// In a text longer than a one-line field, the input box's over the game and
// a text dialog's in its window, the caret moves and the text stays: typed
// text ends at the field's right with the caret after it, Left walks the
// caret back over the letters where they stand and End forward again, Home
// shows the text's start again with the caret before it, and Enter answers
// with the whole text.
TEST_P(ZQXWindowed, InALongTextTheBoxsAndTheDialogsCaretMovesAndTheTextAroundItShows) {
    const std::string page = dir.Write("long.zml",
        "<html>\n<script>\n"
        "Dialogs.asyncInputLine('', 'OK', 'Cancel', function (code, text) {\n"
        "    DBOut('box ' + code + ' ' + text);\n"
        "    setTimeout(0, function () { DBOut('name ' + Dialogs.getText('Your name?', '')); });\n"
        "});\n"
        "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000080 } }\n</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    const std::string rest = " Quay by the Old Harbour Bridge at Kingsbridge 1234567890";
    // The field's text line: rows y0 to y1, columns x0 to x1 of `where`.
    auto caretMoves = [&](const XWindowBox& where, int x0, int x1, int y0, int y1) {
        auto caretWhere = [&](const std::function<bool(const XScreenShot&, int)>& ok) {
            int at = -1;
            const bool seen = WaitScreen(where, [&](const XScreenShot& s) {
                const std::vector<int> xs = FieldCaret(s, x0, x1, y0, y1);
                at = xs.size() == 1 ? xs[0] : -1;
                return at >= 0 && ok(s, at);
            });
            return seen ? at : -1;
        };
        const int empty = caretWhere([](const XScreenShot&, int) { return true; });
        ASSERT_GE(empty, 0) << "the empty field's caret";
        ASSERT_TRUE(desk->Type("Harbour")) << desk->LastError();
        const int afterStart = caretWhere([&](const XScreenShot&, int x) { return x > empty + 30; });
        ASSERT_GT(afterStart, empty + 30) << "the caret after the first word";
        const XScreenShot start = shot;
        ASSERT_TRUE(desk->Type(rest)) << desk->LastError();
        // Typed at the text's end, the caret stands at the field's last
        // column from the letter that first slides the text left, whatever
        // letters still wait in the queue on a loaded machine. Before that it
        // walks up to that column a letter at a time: a shot of those letters
        // is not the text's end, so the text's start must have slid away.
        const int end = caretWhere([&](const XScreenShot& s, int x) {
            return x > x1 - 40 && !SameBut(start, s, x0, afterStart, y0, y1, {empty});
        });
        ASSERT_GT(end, x1 - 40) << "the caret at the field's right";
        ASSERT_TRUE(desk->Keys("Left Left Left")) << desk->LastError();
        const int back = caretWhere([&](const XScreenShot&, int x) { return x < end - 20; });
        ASSERT_GT(back, empty) << "three letters back, from " << end;
        const XScreenShot walked = shot;
        // End takes the caret back over the same letters: the text around it
        // stood still both ways.
        ASSERT_TRUE(desk->Keys("End")) << desk->LastError();
        const int again = caretWhere([&](const XScreenShot&, int x) { return x > back + 20; });
        EXPECT_GT(again, x1 - 40) << "the caret back at the text's end";
        EXPECT_TRUE(SameBut(walked, shot, x0, x1, y0, y1, {back, again}))
            << "the text moved as the caret walked three letters back, from " << end << " to " << back;
        ASSERT_TRUE(desk->Keys("Home")) << desk->LastError();
        const int home = caretWhere([&](const XScreenShot& s, int x) {
            return x == empty && SameBut(start, s, x0, afterStart, y0, y1, {empty});
        });
        EXPECT_EQ(empty, home) << "the text's start with the caret before it";
        ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    };
    // The box's field: x 0 to 213, y 128 to 158 of the 320-pixel screen.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(150, 131, 0xffffff); }))
        << Says(150, 131) << "\n" << Log();
    ASSERT_TRUE(desk->MoveTo(window, 150, 131)) << desk->LastError();
    caretMoves(window, 0, 213, 128, 158);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitLog("box 1 Harbour" + rest + "\n")) << Log();

    XWindowBox dialog;
    ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
    ASSERT_TRUE(desk->MoveTo(dialog, dialog.w / 2, dialog.h / 2)) << desk->LastError();
    if (GetParam()) {
        ASSERT_TRUE(desk->Focus(dialog)) << desk->LastError();
    }
    caretMoves(dialog, 0, dialog.w, 0, dialog.h);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitLog("name Harbour" + rest + "\n")) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// A click that reaches zqx together with its window's focus counts, on the
// game's window as on a dialog's: a window manager's click-to-focus, or
// zqx reading its events late. (SDL on its own drops such a click.)
TEST_P(ZQXWindowed, AClickThatComesWithTheFocusCounts) {
    const std::string page = dir.Write("focus.zml",
        "<html>\n<script>\n"
        "function tapped() { DBOut('tapped'); Dialogs.alert('Hello'); DBOut('alert done'); return true; }\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x000080, items: [\n"
        "  { type: 'div', x: 60, y: 300, w: 200, h: 60, background: 0xffff00, onClick: tapped } ] } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(160, 330, 0xffff00); }))
        << Says(160, 330);
    // zqx is held while the focus leaves its windows and comes back and the
    // mouse clicks: it then reads all of it at once.
    auto clickWithFocus = [&](const XWindowBox& w, int x, int y) {
        if (!desk->MoveTo(w, x, y) || kill(pid, SIGSTOP) != 0) return false;
        const bool done = desk->Unfocus() && desk->Focus(w) && desk->Click(w, x, y);
        return kill(pid, SIGCONT) == 0 && done;
    };
    ASSERT_TRUE(clickWithFocus(window, 160, 330)) << desk->LastError();
    XWindowBox alert;
    ASSERT_TRUE(WaitDialogDrawn(alert)) << Log();
    EXPECT_EQ(Count("tapped\n"), 1u) << Log();
    ASSERT_TRUE(clickWithFocus(alert, alert.w - 30, alert.h - 28)) << desk->LastError();
    EXPECT_TRUE(WaitLog("alert done\n")) << Log();
    EXPECT_TRUE(WaitDialogGone(alert));
    desk->Close(window);
    ExpectEndsWith(0);
}

// The keyboard on a page that takes keys: the arrows and Tab move the focus
// to the neighbouring item, Enter presses the focused one; the page's key
// handler sees the navigation codes and the keys' own codes.
TEST_P(ZQXWindowed, ArrowKeysMoveThePageFocusAndEnterPressesTheItem) {
    const std::string page = dir.Write("keys.zml",
        "<html>\n<script>\n"
        "function item(id, y, colour) {\n"
        "  return { type: 'div', id: id, x: 10, y: y, w: 100, h: 40, select: true, background: 0x808080,\n"
        "           onFocus: function (on) { if (on) DBOut('focus ' + id); },\n"
        "           onClick: function () { DBOut('click ' + id); UIBody.setBackground(colour); return true; } };\n"
        "}\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (phase == 0 && pass == 0) DBOut('key ' + key);\n"
        "});\n"
        "</script>\n<body>\n"
        "{ body: { w: '100%', h: '100%', background: 0x000000, page_mode: 'hover', items: [\n"
        "  item('a', 10, 0xff0000), item('b', 70, 0x00ff00), item('c', 130, 0x0000ff) ] } }\n"
        "</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(20, 20, 0x808080); })) << Says(20, 20);
    // The keyboard goes to the window under the mouse.
    ASSERT_TRUE(desk->MoveTo(window, 200, 400)) << desk->LastError();
    ASSERT_TRUE(desk->Keys("Down Down Tab Return")) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(200, 400, 0x0000ff); }))
        << "c was pressed: " << Says(200, 400) << "\n" << Log();
    ASSERT_TRUE(desk->Keys("Up Escape")) << desk->LastError();
    ASSERT_TRUE(WaitLog("key 27")) << Log();
    const std::string log = Log();
    for (const char* key : {"key -2", "key 40", "key 9", "key -5", "key 13", "key -1", "key 38", "key -6"})
        EXPECT_NE(log.find(std::string(key) + "\n"), std::string::npos) << key << "\n" << log;
    // In order: down to a, down to b, Tab to c, Enter presses c, up to b.
    size_t at = 0;
    for (const char* step : {"focus a", "focus b", "focus c", "click c", "focus b"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
    }
    desk->Close(window);
    ExpectEndsWith(0);
}

// An alert stands centred over the game's window by what it shows (under a
// window manager its title bar above that), and, moved off the game's
// window while the page waits for it, leaves the game's picture whole
// there (the game window is shown again, not left with the alert's
// picture).
TEST_P(ZQXWindowed, AnAlertStandsCentredAndMovedAwayLeavesTheGameWhole) {
    const std::string page = dir.Write("alert.zml",
        "<html>\n<script>\n"
        "setTimeout(500, function () { Dialogs.alert('Centred'); DBOut('answered'); });\n"
        "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000080 } }\n</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    // The page shows before the alert comes up over it.
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x000080); })) << Says(5, 5);
    XWindowBox dialog;
    ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
    for (const XWindowBox& w : desk->Windows("ZQX"))
        if (w.id == window.id) window = w;
    EXPECT_NEAR(dialog.x + dialog.w / 2, window.x + window.w / 2, 2) << "dialog at " << dialog.x << "," << dialog.y;
    EXPECT_NEAR(dialog.y + dialog.h / 2, window.y + window.h / 2, 2) << "dialog at " << dialog.x << "," << dialog.y;
    // Where the alert stood, in the game window's own pixels.
    const int cx = dialog.x + dialog.w / 2 - window.x, cy = dialog.y + dialog.h / 2 - window.y;
    ASSERT_TRUE(desk->Move(dialog, 600, 700)) << desk->LastError();
    EXPECT_TRUE(WaitScreen(window, [&](const XScreenShot& s) { return s.Near(cx, cy, 0x000080); }))
        << Says(cx, cy) << "\n" << Log();
    EXPECT_EQ(Count("answered\n"), 0u) << "the page still waits\n" << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// Closing a dialog's window cancels it; closing the game window while a
// dialog waits ends zqx with status 0, leaving nothing running.
TEST_P(ZQXWindowed, ClosingWindowsCancelsTheDialogAndEndsTheWaitingRun) {
    const std::string page = dir.Write("close.zml",
        "<html>\n<script>\n"
        "setTimeout(0, function () {\n"
        "  DBOut('first ' + Dialogs.prompt('Sure?'));\n"
        "  DBOut('second ' + Dialogs.prompt('Really?'));\n"
        "});\n"
        "</script>\n<body>\n{ body: { w: '100%', h: '100%', background: 0x000000 } }\n</body>\n</html>\n");
    Start({"--entry", "file://" + page});
    XWindowBox dialog;
    ASSERT_TRUE(WaitDialogDrawn(dialog)) << Log();
    desk->Close(dialog);
    ASSERT_TRUE(WaitLog("first 0\n")) << Log();
    EXPECT_NE(Log().find("dialog 1 (\"Sure?\") closed without an answer"), std::string::npos) << Log();
    ASSERT_TRUE(WaitLog("dialog 2 (\"Really?\") shown")) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// A window made half as large again shows the page scaled to fill it, and
// clicks land where the scaled page shows its buttons.
TEST_P(ZQXWindowed, ResizedWindowScalesThePageAndTheClicks) {
    Start({});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5);
    ASSERT_TRUE(desk->Resize(window, 480, 720)) << desk->LastError();
    window.w = 480;
    window.h = 720;
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s, 1.5); }))
        << Says(7, 7) << ", " << Says(96, 621) << ", " << Says(240, 216) << ", " << Says(470, 710) << "\n" << Log();
    ASSERT_TRUE(desk->Click(window, 240, 591)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s, 1.5); })) << Says(7, 7);
    desk->Close(window);
    ExpectEndsWith(0);
}
// A page switched to landscape turns the window to 480x320; the page is
// drawn the right way up and clicks land on its items.
TEST_P(ZQXWindowed, LandscapePageTurnsTheWindowAndTheClicks) {
    const std::string land = dir.Write("land.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0x000000, items: [\n"
        "  { type: 'div', x: 20, y: 10, w: 100, h: 50, background: 0xff0000,\n"
        "    onClick: function () { DBOut('red hit'); return true; } },\n"
        "  { type: 'div', x: 300, y: 200, w: 100, h: 50, background: 0x00ff00,\n"
        "    onClick: function () { DBOut('green hit'); return true; } } ] } }</body></html>\n");
    const std::string page = dir.Write("start.zml", "<html><script>setTimeout(0, function () { switchApp('file://" +
                                                        land + "', null, 2); });</script><body>{}</body></html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitTurned()) << "the window did not turn: " << window.w << "x" << window.h;
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) {
        return s.Near(70, 35, 0xff0000) && s.Near(350, 225, 0x00ff00) && s.Near(200, 120, 0x000000) &&
               s.Near(470, 310, 0x000000);
    })) << Says(70, 35) << ", " << Says(350, 225);
    ASSERT_TRUE(desk->Click(window, 350, 225)) << desk->LastError();
    ASSERT_TRUE(WaitLog("green hit\n")) << Log();
    ASSERT_TRUE(desk->Click(window, 70, 35)) << desk->LastError();
    ASSERT_TRUE(WaitLog("red hit\n")) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The ad server's banner: a 320 x 48 picture of rgba, also every icon.
bool ServeBanner(FakeAdServer& server, TempDir& dir, const std::vector<uint8_t>& rgba) {
    if (PlatformImageWriter::WritePng(dir / "banner.png", 320, 48, rgba, nullptr) != 0) return false;
    const FakeAdServer::Answer picture{200, TempDir::Read(dir / "banner.png"), "", false};
    server.RouteIcons(picture);
    server.Route("/banner.png", picture);
    return true;
}

// A start page that switches to a black landscape page showing the banner at
// the bottom; the start page's path.
std::string BannerPageStart(TempDir& dir) {
    const std::string land = dir.Write("land.zml",
        "<html><script>AdSystem.init(); AdSystem.show(1);\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass == 0) DBOut('page key ' + phase + ' ' + key); });</script>"
        "<body>{ body: { w: '100%', h: '100%', background: 0x000000 } }</body></html>\n");
    return dir.Write("start.zml", "<html><script>setTimeout(0, function () { switchApp('file://" + land +
                                      "', null, 2); });</script><body>{}</body></html>\n");
}

// A landscape page that shows the ad banner: once the ad server's banner has
// loaded, the window shows its picture upright at the bottom of the screen
// (80, 272, 320 x 48) over the page.
TEST_P(ZQXWindowed, TheAdBannerShowsInTheWindowOverTheGame) {
    FakeAdServer server;
    std::vector<uint8_t> rgba(320 * 48 * 4, 255); // top-left red, top-right blue, bottom white
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = &rgba[size_t(y * 320 + x) * 4];
            p[0] = x < 160 ? 255 : 0, p[1] = 0, p[2] = x < 160 ? 0 : 255;
        }
    ASSERT_TRUE(ServeBanner(server, dir, rgba));
    server.Route("/ad_source.php", {200,
                                    "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" +
                                        server.URL("/banner.png") + "\",\"6\":\"url\",\"18\":\"search\"}",
                                    "", false});
    setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
    const std::string page = BannerPageStart(dir);
    Start({"--entry", "file://" + page, "--ad-server", server.Host()});
    unsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(WaitTurned()) << "the window did not turn: " << window.w << "x" << window.h;
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) {
        return s.Near(120, 280, 0xff0000) && s.Near(280, 280, 0x0000ff) && s.Near(120, 312, 0xffffff) &&
               s.Near(78, 300, 0x000000) && s.Near(402, 300, 0x000000) && s.Near(240, 268, 0x000000);
    })) << Says(120, 280) << ", " << Says(280, 280) << ", " << Says(120, 312) << ", " << Says(78, 300) << "\n"
        << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}
std::string Targets(const std::vector<std::string>& requests) {
    std::string out;
    for (const std::string& r : requests)
        out += FakeAdServer::Target(r) + " ";
    return out;
}

// A search ad shown over a black page: its banner, and every icon (the
// search bar's tile among them), a red picture as wide as the portrait
// screen. A click on the banner opens the ad's search screen in a window of
// its own (`panel`); the helper returns once its search bar has the keys
// (its blue caret shows) and the keyboard goes to it.
class ZQXWindowedSearch : public ZQXWindowed {
protected:
    void OpenSearchScreen(bool landscape) {
        StartSearchAd(landscape);
        if (HasFatalFailure()) return;
        ClickBanner();
    }
    // The page with the search ad, once its banner shows.
    void StartSearchAd(bool landscape) {
        std::vector<uint8_t> rgba(320 * 48 * 4, 255);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i + 1] = rgba[i + 2] = 0; // red
        ASSERT_TRUE(ServeBanner(server, dir, rgba));
        server.RouteSearchAd();
        server.Route("/click/search", {200, "{}", "", false});
        setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
        const std::string page =
            landscape ? BannerPageStart(dir)
                      : dir.Write("portrait.zml", "<html><script>AdSystem.init(); AdSystem.show(1);</script>"
                                                  "<body>{ body: { w: '100%', h: '100%', background: 0x000000 } }"
                                                  "</body></html>\n");
        Start({"--entry", "file://" + page, "--ad-server", server.Host()});
        unsetenv("SSL_CERT_FILE");
        turned = landscape;
        if (landscape) {
            ASSERT_TRUE(WaitTurned()) << "the window did not turn: " << window.w << "x" << window.h;
        }
        WaitBanner();
    }
    // The banner at the bottom of the screen, 48 of its 480 or 320 rows
    // (the page letterboxed in a window of another shape).
    std::pair<int, int> BannerAt() const {
        const double scale = std::min(window.w / double(turned ? 480 : 320), window.h / double(turned ? 320 : 480));
        return {window.w / 2, int(window.h / 2 + (turned ? 136 : 216) * scale)};
    }
    void WaitBanner() {
        const std::pair<int, int> at = BannerAt();
        ASSERT_TRUE(WaitScreen(window, [&](const XScreenShot& s) { return s.Near(at.first, at.second, 0xff0000); }))
            << Says(at.first, at.second) << "\n" << Log();
    }
    // A click on the banner: the search screen comes up, its search bar
    // takes the keys.
    void ClickBanner() {
        const std::pair<int, int> at = BannerAt();
        ASSERT_TRUE(desk->Click(window, at.first, at.second)) << desk->LastError();
        ASSERT_TRUE(WaitDialog(panel)) << Log();
        ASSERT_TRUE(WaitScreen(panel, [](const XScreenShot& s) { return !Caret(s).empty(); })) << Log();
        KeysTo(panel, panel.w / 2, panel.h / 2);
    }
    // Waits for the suggestion service to be asked about a query (the
    // request's `query` part).
    bool Suggested(const std::string& query) {
        return WaitUntil([&] {
            for (const std::string& r : server.RequestsTo("/suggest"))
                if (FakeAdServer::Target(r).find(query) != std::string::npos) return true;
            return false;
        });
    }
    // The columns that hold the search bar's blue caret (in the screen's
    // top 80 rows).
    static std::vector<int> Caret(const XScreenShot& s) {
        std::vector<int> xs;
        for (int x = 0; x < s.w; ++x)
            for (int y = 0; y < std::min(s.h, 80); ++y)
                if (s.Near(x, y, 0x3478f6, 8)) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    }
    // The caret's rows in column x: its top and one past its bottom.
    static std::pair<int, int> CaretRows(const XScreenShot& s, int x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < std::min(s.h, 80); ++y)
            if (s.Near(x, y, 0x3478f6, 8)) {
                if (top < 0) top = y;
                bottom = y + 1;
            }
        return {top, bottom};
    }
    // Letters of the query in columns x0 to x1 of the caret's rows: dark
    // pixels in the white field.
    static int Ink(const XScreenShot& s, int x0, int x1, std::pair<int, int> rows) {
        int n = 0;
        for (int x = std::max(0, x0); x < std::min(s.w, x1); ++x) {
            if (!s.Near(x, rows.first - 3, 0xffffff, 16)) continue;
            for (int y = rows.first; y < rows.second; ++y) {
                const uint32_t c = s.At(x, y);
                n += (c >> 16 & 0xFF) < 0x70 && (c >> 8 & 0xFF) < 0x70 && (c & 0xFF) < 0x70;
            }
        }
        return n;
    }
    // The white field's width along row y (above or below the letters).
    static int FieldWidth(const XScreenShot& s, int y) {
        int n = 0;
        for (int x = 0; x < s.w; ++x)
            n += s.Near(x, y, 0xffffff, 16);
        return n;
    }
    // On the search screen in landscape or portrait, types a query longer
    // than the field: the end of it shows with the caret after it; Home
    // shows its start with the caret before it, End its end again.
    void ExpectALongQueryFollowsTheCaret(bool landscape) {
        OpenSearchScreen(landscape);
        if (HasFatalFailure()) return;
        EXPECT_EQ(panel.w, landscape ? 480 : 320);
        ASSERT_TRUE(desk->Type("Red Shoes and Cafe by the Old Harbour")) << desk->LastError();
        ASSERT_TRUE(Suggested("&query=Red%20Shoes%20and%20Cafe%20by%20the%20Old%20Harbour"))
            << "no suggestion asked for the whole query: " << Targets(server.RequestsTo("/suggest")) << "\n"
            << Log();
        int end = -1, start = -1;
        auto caretWith = [&](const std::function<bool(const XScreenShot&, int, std::pair<int, int>)>& around) {
            int at = -1;
            WaitScreen(panel, [&](const XScreenShot& s) {
                const std::vector<int> xs = Caret(s);
                at = xs.empty() ? -1 : xs.front();
                return at >= 0 && around(s, at, CaretRows(s, at));
            });
            return at;
        };
        // Text before the caret, which stands at the right end of the field's
        // room (where the end of a text longer than the field puts it; the
        // white above the letters ends a few pixels on).
        auto textBefore = [](const XScreenShot& s, int x, std::pair<int, int> rows) {
            int right = x;
            while (right < s.w && s.Near(right, rows.first - 3, 0xffffff, 16))
                ++right;
            return Ink(s, x - 14, x, rows) > 10 && right - x <= 16;
        };
        auto textAfter = [](const XScreenShot& s, int x, std::pair<int, int> rows) {
            return Ink(s, x + 2, x + 16, rows) > 10 && Ink(s, x - 14, x, rows) == 0;
        };
        // A shot can still show a frame drawn before the last keys arrived
        // (a shorter query ends a few pixels further left): the end is where
        // the caret stands in two shots half a second apart.
        for (int last = -2, tries = 0; end != last && tries < 20; ++tries) {
            last = end;
            if (last >= 0) Linger(500);
            end = caretWith(textBefore);
            if (end < 0) break;
        }
        ASSERT_TRUE(textBefore(shot, end, CaretRows(shot, end)))
            << "the query's end before the caret at the field's end, at " << end;
        const std::pair<int, int> rows = CaretRows(shot, end);
        EXPECT_GE(FieldWidth(shot, rows.first - 3), 120) << "the field's width above the letters";
        ASSERT_TRUE(desk->Keys("Home")) << desk->LastError();
        start = caretWith(textAfter);
        EXPECT_TRUE(start >= 0 && start < end - 80 && textAfter(shot, start, CaretRows(shot, start)))
            << "Home: the query's start after the caret, at " << start << " (the end was at " << end << ")";
        ASSERT_TRUE(desk->Keys("End")) << desk->LastError();
        EXPECT_EQ(end, caretWith([&](const XScreenShot& s, int x, std::pair<int, int> r) {
                      return x == end && textBefore(s, x, r);
                  }));
        desk->Close(window);
        ExpectEndsWith(0);
    }

    FakeAdServer server;
    XWindowBox panel;
    bool turned = false;
};

INSTANTIATE_TEST_SUITE_P(, ZQXWindowedSearch, ::testing::Bool(), WindowManagerName);

// What a person types into the ad's search screen reaches its search bar as
// typed: capitals, spaces, "&" and an accent (each change asks the ad's
// suggestion service), and Enter sends the query with the click.
TEST_P(ZQXWindowedSearch, TypingReachesTheAdsSearchScreen) {
    ASSERT_TRUE(desk->AddKey("eacute")) << "a keyboard with an \"\xC3\xA9\" key";
    OpenSearchScreen(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk->Type("Red Shoes & Caf\xC3\xA9")) << desk->LastError();
    ASSERT_TRUE(Suggested("&query=Red%20Shoes%20%26%20Caf%C3%A9")) << "no suggestion asked for the whole query: " << Targets(server.RequestsTo("/suggest")) << "\n"
        << Log();
    ASSERT_TRUE(desk->Keys("Return")) << desk->LastError();
    ASSERT_TRUE(WaitUntil([&] { return !server.RequestsTo("/click/search").empty(); })) << Log();
    const std::string body = FakeAdServer::Body(server.RequestsTo("/click/search").front());
    EXPECT_TRUE(body.find("\"query\":\"Red Shoes & Caf\xC3\xA9\"") != std::string::npos ||
                body.find("\"query\":\"Red Shoes & Caf\\u00e9\"") != std::string::npos)
        << body;
    desk->Close(window);
    ExpectEndsWith(0);
}

// The search screen comes up over the game's window: over the window moved
// to the screen's corner, and, with the game full-screen, over the middle
// of the screen in front of it (its caret shows there). Once it is closed
// the keys reach the game again (F11), with no window manager too.
TEST_P(ZQXWindowedSearch, TheSearchScreenOpensOverTheMovedOrFullScreenGameWindow) {
    StartSearchAd(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk->Move(window, 30, 40)) << desk->LastError();
    ASSERT_TRUE(WaitUntil([&] {
        for (const XWindowBox& b : desk->Windows("ZQX"))
            if (b.id == window.id) window = b;
        return window.x < 100 && window.y < 120;
    })) << "the window stands at " << window.x << "," << window.y;
    ClickBanner();
    if (HasFatalFailure()) return;
    // Where the window stands now: a window manager may still have been
    // settling the move (its frame, then the window in it) when the first
    // place under 100,120 was read.
    for (const XWindowBox& b : desk->Windows("ZQX"))
        if (b.id == window.id) window = b;
    // Centred by what it shows: a window manager's title bar stands above.
    EXPECT_NEAR(panel.x + panel.w / 2, window.x + window.w / 2, 2) << "panel at " << panel.x << "," << panel.y;
    EXPECT_NEAR(panel.y + panel.h / 2, window.y + window.h / 2, 2) << "panel at " << panel.x << "," << panel.y;
    desk->Close(panel);
    ASSERT_TRUE(WaitDialogGone(panel)) << Log();

    KeysTo(window, 160, 20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk->Keys("F11")) << desk->LastError();
    ASSERT_TRUE(WaitUntil([&] {
        for (const XWindowBox& b : desk->Windows("ZQX"))
            if (b.id == window.id) window = b;
        return window.w == kScreenW && window.h == kScreenH;
    })) << window.w << "x" << window.h << "\n" << Log();
    WaitBanner();
    if (HasFatalFailure()) return;
    ClickBanner();
    if (HasFatalFailure()) return;
    EXPECT_NEAR(panel.x + panel.w / 2, kScreenW / 2, 40) << "panel at " << panel.x << "," << panel.y;
    EXPECT_NEAR(panel.y + panel.h / 2, kScreenH / 2, 40) << "panel at " << panel.x << "," << panel.y;
    desk->Close(window);
    ExpectEndsWith(0);
}

// Escape and Enter held on the search screen (longer than the keyboard's
// repeat delay) are the screen's whole presses: the game's page hears none
// of their repeats nor their releases after the screen has closed or
// taken the query. A key pressed on the game's window then reaches the page.
TEST_P(ZQXWindowedSearch, KeysHeldOnTheSearchScreenReachNothingOfThePage) {
    for (const char* key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        if (!panel.id) {
            OpenSearchScreen(true);
        } else {
            ClickBanner();
        }
        if (HasFatalFailure()) return;
        const size_t from = Log().size();
        ASSERT_TRUE(desk->KeyDown(key)) << desk->LastError();
        Linger(1500);
        ASSERT_TRUE(desk->KeyUp(key)) << desk->LastError();
        Linger(1000);
        EXPECT_EQ(Log().find("page key ", from), std::string::npos) << Log().substr(from);
        // The screen closed by its own Escape, or shut now.
        bool open = false;
        for (const XWindowBox& w : desk->Windows())
            open = open || w.id == panel.id;
        if (open) {
            ASSERT_TRUE(desk->MoveTo(panel, panel.w / 2, panel.h / 2)) << desk->LastError();
            desk->Close(panel);
        }
        ASSERT_TRUE(WaitDialogGone(panel)) << Log();
        KeysTo(window, 160, 20);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(desk->Keys("Left")) << desk->LastError();
        ASSERT_TRUE(WaitUntil([&] { return Log().find("page key 1 37\n", from) != std::string::npos; }))
            << Log().substr(from);
        const std::string log = Log().substr(from);
        for (const char* heard : {"page key 0 27", "page key 2 27", "page key 1 27", "page key 0 13", "page key 2 13",
                                  "page key 1 13"})
            EXPECT_EQ(log.find(heard), std::string::npos) << heard << "\n" << log;
    }
    desk->Close(window);
    ExpectEndsWith(0);
}

// A query longer than the search field, typed at 480 x 320 and at
// 320 x 480 with a tile as wide as the portrait screen: the field is there
// and keeps the caret and the text beside it in view as the caret moves.
TEST_P(ZQXWindowedSearch, ALongQueryShowsAroundTheCaretInLandscape) {
    ExpectALongQueryFollowsTheCaret(true);
}

TEST_P(ZQXWindowedSearch, ALongQueryShowsAroundTheCaretInPortrait) {
    ExpectALongQueryFollowsTheCaret(false);
}

// The mouse held down and moved is a finger dragged over the screen; dragged
// out of the window it stays at the screen's edge. A key held down repeats
// until it is let go.
TEST_P(ZQXWindowed, DragsAndHeldKeysReachThePage) {
    const std::string page = dir.Write("drag.zml",
        "<html><script>\n"
        "addEventHandler('mouse', UIBody, function (p, phase, x, y, e, pass) {\n"
        "  if (pass == 0) DBOut('mouse ' + phase + ' ' + x + ' ' + y); });\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass == 0) DBOut('key ' + phase + ' ' + key); });\n"
        "</script><body>{ body: { w: '100%', h: '100%', background: 0x000080 } }</body></html>\n");
    Start({"--entry", "file://" + page});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return s.Near(5, 5, 0x000080); })) << Says(5, 5);
    ASSERT_TRUE(desk->Press(window, 100, 100)) << desk->LastError();
    ASSERT_TRUE(WaitLog("mouse 0 100 100\n")) << Log();
    ASSERT_TRUE(desk->DragTo(window, 130, 140)) << desk->LastError();
    ASSERT_TRUE(WaitLog("mouse 1 130 140\n")) << Log();
    ASSERT_TRUE(desk->DragTo(window, 530, 140)) << desk->LastError();
    ASSERT_TRUE(desk->Release()) << desk->LastError();
    ASSERT_TRUE(WaitLog("mouse 2 319 140\n")) << Log();
    EXPECT_NE(Log().find("mouse 1 319 140\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find(" 530 "), std::string::npos) << "no touch off the screen\n" << Log();

    ASSERT_TRUE(desk->MoveTo(window, 100, 100)) << desk->LastError();
    ASSERT_TRUE(desk->KeyDown("Left")) << desk->LastError();
    ASSERT_TRUE(WaitLog("key 0 37\n")) << Log();
    ASSERT_TRUE(WaitLog("key 2 37\n")) << "the held key repeats\n" << Log();
    ASSERT_TRUE(desk->KeyUp("Left")) << desk->LastError();
    ASSERT_TRUE(WaitLog("key 1 37\n")) << Log();
    EXPECT_NE(Log().find("key 2 -3\n"), std::string::npos) << "repeats as a navigation key too\n" << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

// The social network's log-in dialog as a person meets it: SocialNet.login()
// brings the panel up in a window of its own, the social network's blue
// title bar over the page; a click on its close button ends it (login()
// answers 0), and so does Escape on the next one.
TEST_P(ZQXWindowed, SocialLoginDialogClosesWithAClickOrEscape) {
    FakeWebSite web;
    web.Set("/login.php", Html("Log in", ""));
    const std::string page = dir.Write("social.zml",
        "<html><script>setTimeout(0, function () {\n"
        "  SocialNet.initWithSecret('K1', 'SECRET');\n"
        "  DBOut('first ' + SocialNet.login());\n"
        "  DBOut('second ' + SocialNet.login());\n"
        "});</script><body>{ body: { w: '100%', h: '100%', background: 0x000000 } }</body></html>\n");
    Start({"--entry", "file://" + page, "--social-web", web.URL()});
    XWindowBox dialog;
    ASSERT_TRUE(WaitDialog(dialog)) << Log();
    EXPECT_EQ(dialog.w, 320);
    EXPECT_EQ(dialog.h, 480);
    const uint32_t kTitleBlue = 0x3b5999, kPage = 0xffffff;
    ASSERT_TRUE(WaitScreen(dialog, [&](const XScreenShot& s) {
        return s.Near(150, 30, kTitleBlue) && s.Near(150, 300, kPage) && s.Near(3, 3, 0x000000);
    })) << Says(150, 30) << ", " << Says(150, 300) << "\n" << Log();
    // The close button, right in the title bar, once the panel has settled.
    ASSERT_TRUE(WaitUntil([&] {
        desk->Click(dialog, 287, 32);
        return Log().find("first 0\n") != std::string::npos;
    })) << Log();
    EXPECT_NE(Log().find("dialog \"Log in\" cancelled"), std::string::npos) << Log();
    // The next panel may come up in the same window or in a new one: the
    // keys go to whichever shows.
    ASSERT_TRUE(WaitUntil([&] {
        for (const XWindowBox& w : desk->Windows())
            if (w.id != window.id && desk->MoveTo(w, 150, 300)) desk->Keys("Escape");
        return Log().find("second 0\n") != std::string::npos;
    })) << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}

namespace ZQXWindowedRunTestFile {

size_t FilesIn(const std::string& folder) {
    std::error_code error;
    size_t n = 0;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++n;
    return n;
}

} // namespace ZQXWindowedRunTestFile

// Minimising the window pauses the page: no frame is drawn while it is
// down. Restoring it resumes the page at once: frames come again and a
// click goes through. Only a window manager minimises a window.
TEST_P(ZQXWindowed, MinimisingPausesTheFramesAndRestoringResumesThem) {
    if (!GetParam()) GTEST_SKIP() << "without a window manager nothing minimises a window";
    using ZQXWindowedRunTestFile::FilesIn;
    const std::string frames = dir / "frames";
    Start({"--dump-frames", frames});
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5) << "\n"
                                                                                       << Log();
    ASSERT_TRUE(desk->Minimise(window)) << desk->LastError();
    // Paused once no frame came for a second and a half (each frame is
    // written): a busy machine may hold a running engine's frames half a
    // second, and the pause comes with the engine's next event.
    size_t paused = FilesIn(frames), before = 0;
    for (int i = 0; i < 20 && paused != before; ++i) {
        before = paused;
        Linger(1500);
        paused = FilesIn(frames);
    }
    ASSERT_EQ(paused, before) << "frames still came while the window was minimised\n" << Log();
    Linger(1000);
    EXPECT_EQ(FilesIn(frames), paused);
    ASSERT_TRUE(desk->Restore(window)) << desk->LastError();
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(frames) > paused + 10; })) << Log();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return LoginPage(s); })) << Says(5, 5);
    ASSERT_TRUE(desk->Click(window, 160, 394)) << desk->LastError();
    ASSERT_TRUE(WaitScreen(window, [](const XScreenShot& s) { return WelcomePage(s); })) << Says(5, 5) << "\n"
                                                                                         << Log();
    desk->Close(window);
    ExpectEndsWith(0);
}
