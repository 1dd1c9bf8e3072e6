// Dialog windows driven by SDL events, as a person's keys and mouse would
// send them, on SDL's offscreen driver: typing, editing keys, Enter and
// Escape, buttons pressed with the mouse, a masked password, closing.
#include "PlatformDialogsSdl.h"
#include "PlatformWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

class PlatformDialogWindow : public ::testing::Test {
protected:
    // The program's window, as dialogs have one behind them; it stays for
    // the suite, so the GL driver SDL loads stays mapped for leak checkers.
    static void SetUpTestSuite() {
        PlatformWindowConfig config;
        config.headless = true;
        program = PlatformWindow::Create(config, nullptr).release();
    }
    void SetUp() override { ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << SDL_GetError(); }
    void TearDown() override { dialogs.Drop(); }

    void Open(PlatformDialogRequest request) {
        answer.reset();
        dialogs.Open(request, [this](const PlatformDialogAnswer& a) { answer = a; });
        ASSERT_TRUE(dialogs.IsOpen());
    }
    // Pushes events into SDL's queue and runs them through the dialog the
    // way the program's main loop does.
    void Send(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events)
            SDL_PushEvent(&e);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            dialogs.TakeEvent(e);
    }
    SDL_Event Typed(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = dialogs.WindowId();
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        return e;
    }
    SDL_Event Key(SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = dialogs.WindowId();
        e.key.keysym.sym = sym;
        return e;
    }
    SDL_Event Click(Uint32 type, size_t button) {
        std::vector<int> box = dialogs.ButtonBox(button);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = dialogs.WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = box.at(0) + box.at(2) / 2;
        e.button.y = box.at(1) + box.at(3) / 2;
        return e;
    }
    // Dark pixels inside the dialog's window (in columns x0 to x1): what
    // text is drawn in ink.
    int InkPixels(int x0 = 0, int x1 = 1 << 30, int y0 = 0, int y1 = 1 << 30) {
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        if (!s) return -1;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
                Uint32 v = 0;
                SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                           size_t(s->format->BytesPerPixel));
                Uint8 r, g, b;
                SDL_GetRGB(v, s->format, &r, &g, &b);
                if (r < 0x60 && g < 0x60 && b < 0x60) ++n;
            }
        return n;
    }

    // The window's pixels, and the columns of them that hold the field's
    // caret: ink through the text line, longer than any letter's.
    std::vector<Uint32> Pixels() {
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        std::vector<Uint32> out;
        for (int y = 0; s && y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 v = 0;
                SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                           size_t(s->format->BytesPerPixel));
                out.push_back(v);
            }
        return out;
    }
    std::vector<int> CaretColumns() {
        std::vector<int> xs;
        for (int x = 0; x < 1 << 12; ++x) {
            const int run = InkRun(x);
            if (run < 0) break;
            if (run >= 16) xs.push_back(x);
        }
        return xs;
    }
    // The longest run of ink down column x; -1 past the window's width.
    int InkRun(int x) {
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        if (!s || x >= s->w) return -1;
        int longest = 0, run = 0;
        for (int y = 0; y < s->h; ++y) {
            run = InkPixels(x, x + 1, y, y + 1) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
    // Whether pictures a and b of the window are alike in the columns left
    // of x1 but those of `except`.
    bool SameBut(const std::vector<Uint32>& a, const std::vector<Uint32>& b, std::vector<int> except,
                 int x1 = 1 << 30) {
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        if (!s || a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const int x = int(i % size_t(s->w));
            if (a[i] != b[i] && x < x1 && std::find(except.begin(), except.end(), x) == except.end()) return false;
        }
        return true;
    }

    // The dialogs' clock, which the tests move.
    static int64_t Clock() { return now; }

    static PlatformWindow* program;
    static int64_t now;
    PlatformDialogsSdl dialogs{nullptr, nullptr, &Clock};
    std::optional<PlatformDialogAnswer> answer;
};

PlatformWindow* PlatformDialogWindow::program = nullptr;
int64_t PlatformDialogWindow::now = 1000000;

PlatformDialogRequest Request(PlatformDialogRequest::Kind kind, const std::string& name, bool password = false) {
    PlatformDialogRequest r;
    r.kind = kind;
    r.title = kind == PlatformDialogRequest::TextInput ? name : "Skerrow 3D";
    r.message = kind == PlatformDialogRequest::TextInput ? "" : name;
    r.buttons = {"Cancel", "OK"};
    r.defaultText = "ab";
    r.password = password;
    return r;
}

} // namespace

TEST_F(PlatformDialogWindow, TypingAndEditingKeysFillTheFieldAndEnterConfirms) {
    Open(Request(PlatformDialogRequest::TextInput, "Your name?"));
    const int before = InkPixels();
    Send({Typed("cd"), Key(SDLK_LEFT), Key(SDLK_BACKSPACE), Key(SDLK_HOME), Typed("\xC3\xA9"), Key(SDLK_END),
          Typed("!"), Key(SDLK_LEFT, SDL_KEYUP)});
    ASSERT_FALSE(answer) << "typing does not close the dialog";
    EXPECT_EQ(dialogs.FieldShown(), "\xC3\xA9" "abd!");
    EXPECT_EQ(dialogs.CursorChars(), 5u);
    EXPECT_GT(InkPixels(), before) << "what is typed is drawn";
    Send({Key(SDLK_RETURN)});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 1);
    EXPECT_EQ(answer->text, "\xC3\xA9" "abd!");
    EXPECT_FALSE(dialogs.IsOpen());
}

// The field's caret blinks on the dialogs' clock, half a second shown and
// half hidden, and shows again at once when a key moves it.
TEST_F(PlatformDialogWindow, TheFieldsCaretBlinksAndAKeyShowsIt) {
    Open(Request(PlatformDialogRequest::TextInput, "Your name?"));
    const std::vector<std::pair<int64_t, bool>> steps = {{100, true}, {450, false}, {400, false}, {100, true}};
    for (const auto& step : steps) {
        now += step.first;
        dialogs.Tick();
        EXPECT_EQ(dialogs.CaretDrawn(), step.second) << "after " << step.first << " ms more";
    }
    now += 500;
    dialogs.Tick();
    ASSERT_FALSE(dialogs.CaretDrawn());
    const int hidden = InkPixels();
    Send({Key(SDLK_LEFT)});
    EXPECT_TRUE(dialogs.CaretDrawn()) << "a key shows the caret at once";
    EXPECT_GT(InkPixels(), hidden) << "the caret is drawn";
}

// Text longer than the field scrolls inside it: nothing is drawn over the
// field's border or the margin beside it.
TEST_F(PlatformDialogWindow, TextPastTheFieldsWidthStaysInsideItsBorder) {
    Open(Request(PlatformDialogRequest::TextInput, "Your name?"));
    ASSERT_EQ(InkPixels(0, 14), 0);
    Send({Typed("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")});
    EXPECT_GT(InkPixels(14, 346), 200) << "the field's end shows";
    EXPECT_EQ(InkPixels(0, 14), 0) << "the margin and the border stay clear";
}

// In a text longer than the field the caret moves, not the text: Left
// walks it back over the letters where they stand; Home brings the text's
// start into view with the caret before it, where it stood in the empty
// field.
TEST_F(PlatformDialogWindow, InALongTextTheCaretMovesAndTheTextAroundItShows) {
    PlatformDialogRequest r = Request(PlatformDialogRequest::TextInput, "Your name?");
    r.defaultText = "";
    Open(r);
    const std::vector<int> empty = CaretColumns();
    ASSERT_EQ(1u, empty.size());
    Send({Typed("Harbour")});
    const std::vector<Uint32> start = Pixels();
    const std::vector<int> afterStart = CaretColumns();
    ASSERT_EQ(1u, afterStart.size());
    Send({Typed(" Quay by the Old Harbour"), Typed(" Bridge at Kingsbridge"), Typed(" 1234567890")});
    const std::vector<Uint32> end = Pixels();
    const std::vector<int> atEnd = CaretColumns();
    ASSERT_EQ(1u, atEnd.size());
    ASSERT_GT(atEnd[0], 300) << "the caret at the field's right";

    Send({Key(SDLK_LEFT), Key(SDLK_LEFT), Key(SDLK_LEFT)});
    const std::vector<int> back = CaretColumns();
    ASSERT_EQ(1u, back.size());
    EXPECT_LT(back[0], atEnd[0] - 20) << "three letters back";
    EXPECT_TRUE(SameBut(end, Pixels(), {atEnd[0], back[0]})) << "the text stands still";

    Send({Key(SDLK_HOME)});
    EXPECT_EQ(empty, CaretColumns()) << "the caret at the field's start";
    // The first word where it stood when it was typed.
    EXPECT_TRUE(SameBut(start, Pixels(), {empty[0]}, afterStart[0])) << "the text's start shows";
    EXPECT_GT(InkPixels(empty[0] + 1, afterStart[0]), 40);
}

// Buttons whose labels do not fit one row take more rows, and a label wider
// than the dialog is cut to it: every button lies inside the dialog's
// margins, none overlaps another, and no label's ink leaves its button.
TEST_F(PlatformDialogWindow, ButtonsAndTheirLabelsStayInsideTheDialog) {
    const std::vector<std::vector<std::string>> cases = {
        {"Cancel", "OK"},
        {"Remind me about this tomorrow", "Never ask me again about this", "Accept"},
        {"A label far too long for any dialog button that is ever shown on a screen at all", "OK"},
    };
    for (const std::vector<std::string>& labels : cases) {
        SCOPED_TRACE(labels.front());
        PlatformDialogRequest r = Request(PlatformDialogRequest::Alert, "Reminder");
        r.buttons = labels;
        Open(r);
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        ASSERT_NE(s, nullptr);
        std::vector<std::vector<int>> boxes;
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::vector<int> b = dialogs.ButtonBox(i);
            EXPECT_GE(b[0], 14) << i;
            EXPECT_LE(b[0] + b[2], s->w - 14) << i;
            EXPECT_LE(b[1] + b[3], s->h - 14) << i;
            for (const std::vector<int>& o : boxes)
                EXPECT_TRUE(b[0] >= o[0] + o[2] || o[0] >= b[0] + b[2] || b[1] >= o[1] + o[3] || o[1] >= b[1] + b[3])
                    << "button " << i << " overlaps another";
            boxes.push_back(b);
            // The label's ink keeps off the button's frame (2 pixels).
            const int x0 = b[0], x1 = b[0] + b[2];
            int edge = 0;
            for (int y = b[1]; y < b[1] + b[3]; ++y)
                for (int x : {x0, x0 + 1, x0 + 2, x1 - 3, x1 - 2, x1 - 1}) {
                    Uint32 v = 0;
                    SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                               size_t(s->format->BytesPerPixel));
                    Uint8 red, green, blue;
                    SDL_GetRGB(v, s->format, &red, &green, &blue);
                    edge += red < 0x60 && green < 0x60 && blue < 0x60;
                }
            EXPECT_EQ(0, edge) << "button " << i << "'s label reaches its edge";
        }
        Send({Key(SDLK_RETURN)});
        ASSERT_TRUE(answer);
        EXPECT_EQ(int(labels.size()) - 1, answer->button);
    }
}

TEST_F(PlatformDialogWindow, APasswordIsMaskedAndEscapeCancelsKeepingTheField) {
    Open(Request(PlatformDialogRequest::TextInput, "Password", true));
    Send({Typed("s3cr")});
    EXPECT_EQ(dialogs.FieldShown(), "******");
    Send({Key(SDLK_ESCAPE)});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 0);
    EXPECT_EQ(answer->text, "abs3cr");
}

TEST_F(PlatformDialogWindow, TheMousePressesAButtonOnlyWhenReleasedOnIt) {
    Open(Request(PlatformDialogRequest::Alert, "Really quit?"));
    SDL_Event away = Click(SDL_MOUSEBUTTONUP, 0);
    away.button.x = 1;
    away.button.y = 1;
    Send({Click(SDL_MOUSEBUTTONDOWN, 0), away});
    EXPECT_FALSE(answer) << "dragged off the button";
    Send({Click(SDL_MOUSEBUTTONDOWN, 0), Click(SDL_MOUSEBUTTONUP, 0)});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 0);
    Open(Request(PlatformDialogRequest::Alert, "Really quit?"));
    Send({Click(SDL_MOUSEBUTTONDOWN, 1), Click(SDL_MOUSEBUTTONUP, 1)});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 1);
}

// Show sleeps in SDL's wait until an event comes; a quit pushed from
// another thread (as the program's end would) cancels it and is put back.
TEST_F(PlatformDialogWindow, ShowWaitsForEventsAndAQuitFromAnotherThreadCancelsIt) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread quitter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const PlatformDialogAnswer shown = dialogs.Show(Request(PlatformDialogRequest::Alert, "Really quit?"));
    quitter.join();
    EXPECT_EQ(shown.button, -1);
    EXPECT_EQ(shown.note, "the program is quitting; cancelled");
    EXPECT_FALSE(dialogs.IsOpen());
    SDL_Event back{};
    EXPECT_EQ(1, SDL_PeepEvents(&back, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT)) << "the quit was not put back";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // SDL's own markers its wait left behind
}

TEST_F(PlatformDialogWindow, ClosingItsWindowClosesItWithoutAButton) {
    PlatformDialogRequest single = Request(PlatformDialogRequest::Alert, "Saved.");
    single.buttons = {"OK"};
    Open(single);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = dialogs.WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Events of other windows are not the dialog's, but their keys are.
    SDL_Event other = close;
    other.window.windowID = dialogs.WindowId() + 100;
    EXPECT_FALSE(dialogs.TakeEvent(other));
    Send({close});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, -1);
}

TEST_F(PlatformDialogWindow, ANewDialogCancelsTheOneStillOpenAndDropTellsNobody) {
    Open(Request(PlatformDialogRequest::Alert, "first"));
    dialogs.Open(Request(PlatformDialogRequest::Alert, "second"),
                 [this](const PlatformDialogAnswer& a) { answer = a; });
    ASSERT_TRUE(answer) << "the first one's answer";
    EXPECT_EQ(answer->button, -1);
    answer.reset();
    dialogs.Drop();
    EXPECT_FALSE(dialogs.IsOpen());
    EXPECT_FALSE(answer);
}

namespace {

// The ink columns in rows y0 to y1 between columns x0 and x1, as runs
// (first column, width) from the left.
std::vector<std::pair<int, int>> InkRuns(SDL_Surface* s, int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x < x1; ++x) {
        bool ink = false;
        for (int y = y0; y < y1 && !ink; ++y) {
            Uint32 v = 0;
            SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                       size_t(s->format->BytesPerPixel));
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            ink = r < 0xE0 || g < 0xE0 || b < 0xE0; // any trace of ink on the white field
        }
        if (!ink) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

} // namespace

// Text cut to fit ends in "..." after the last letters kept: a word longer
// than the message's line (an alert's long word) as a button's label cut
// between words, never after a space.
TEST_F(PlatformDialogWindow, CutTextsEndInTheMarkAfterALetter) {
    PlatformDialogRequest r = Request(PlatformDialogRequest::Alert, "");
    r.message = "Look: Pneumonoultramicroscopicsilicovolcanoconiosisandthensomemorelettersforgoodmeasure ok";
    r.buttons = {"Cancel it now and never ask again", "Cancel it", "Keep going with everything as it is now",
                 "OK"};
    Open(r);
    const std::vector<std::string>& lines = dialogs.LinesShown();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Look:");
    EXPECT_EQ(lines[1].rfind("Pneumono", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "...") << lines[1];
    EXPECT_LT(lines[1].size(), 60u) << lines[1];
    EXPECT_EQ(lines[2], "ok");
    for (size_t i = 0; i < r.buttons.size(); ++i) {
        const std::string label = dialogs.LabelShown(i);
        SCOPED_TRACE(label);
        EXPECT_EQ(label.find(" ..."), std::string::npos);
        if (label != r.buttons[i]) {
            EXPECT_EQ(label.substr(label.size() - 3), "...");
        }
    }
    // Labels whose cut falls at every place of the words before a long one,
    // the space after them included.
    for (int n = 8; n < 120; ++n) {
        r.buttons = {"Cancel " + std::string(size_t(n), 'i') + " Pneumonoultramicroscopicsilicovolcanoconiosis", "OK"};
        Open(r);
        const std::string label = dialogs.LabelShown(0);
        EXPECT_EQ(label.find(" ..."), std::string::npos) << label;
        EXPECT_EQ(label.substr(label.size() - 3), "...") << label;
    }
}

// A password longer than its field slides inside it as the caret walks; no
// star is drawn cut by the field's left edge (a sliver reads as a letter):
// at every step the first star shown is as wide as the others.
TEST_F(PlatformDialogWindow, ASlidingPasswordShowsNoSliverOfAStar) {
    PlatformDialogRequest r = Request(PlatformDialogRequest::TextInput, "Password", true);
    r.defaultText.clear();
    Open(r);
    Send({Typed(std::string(60, 'x').c_str())});
    const std::vector<int> f = dialogs.FieldBox();
    auto check = [&](const std::string& step) {
        now += 700; // the caret away, on its blink
        dialogs.Tick();
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(dialogs.WindowId()));
        ASSERT_NE(s, nullptr);
        const std::vector<std::pair<int, int>> runs = InkRuns(s, f[0] + 6, f[0] + f[2] - 6, f[1] + 3, f[1] + f[3] - 3);
        ASSERT_GT(runs.size(), 5u) << step;
        int widest = 0;
        for (const auto& run : runs)
            widest = std::max(widest, run.second);
        EXPECT_EQ(runs.front().second, widest) << step << ": the first star is cut to " << runs.front().second
                                               << " of " << widest << " columns";
    };
    check("typed");
    for (int i = 0; i < 60; ++i) {
        Send({Key(SDLK_LEFT)});
        check("left " + std::to_string(i + 1));
    }
    for (int i = 0; i < 60; ++i) {
        Send({Key(SDLK_RIGHT)});
        check("right " + std::to_string(i + 1));
    }
    for (int i = 0; i < 20; ++i) {
        Send({Key(SDLK_BACKSPACE)});
        check("backspace " + std::to_string(i + 1));
    }
}
