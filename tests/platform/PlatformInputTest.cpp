#include "PlatformInput.h"
#include "PlatformKeys.h"
#include "PlatformWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace platform_input_test {

using T = PlatformEvent::Type;

SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The X server's own event, as SDL hands it on just before what it makes of
// it. SDL copies the message as it queues the event.
SDL_Event X(SDL_SysWMmsg& msg, const XEvent& x) {
    msg = SDL_SysWMmsg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event = x;
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    return e;
}

XEvent XKey(int type, unsigned code) {
    XEvent x{};
    x.type = type;
    x.xkey.keycode = code;
    return x;
}

// The keyboard as the server sends it after a focus or crossing event.
XEvent XKeymap(std::initializer_list<unsigned> down) {
    XEvent x{};
    x.type = KeymapNotify;
    for (unsigned code : down)
        x.xkeymap.key_vector[code / 8] |= char(1 << (code % 8));
    return x;
}

XEvent XFocus(int type) {
    XEvent x{};
    x.type = type;
    x.xfocus.mode = NotifyNormal;
    x.xfocus.detail = NotifyNonlinear;
    return x;
}

std::vector<PlatformEvent> Feed(PlatformInput& input, std::initializer_list<SDL_Event> events) {
    std::vector<PlatformEvent> out;
    for (const SDL_Event& e : events)
        input.Translate(e, out);
    return out;
}

void ExpectTilt(const PlatformEvent& e, double x, double y) {
    EXPECT_EQ(e.type, T::Tilt);
    EXPECT_DOUBLE_EQ(e.ax, x);
    EXPECT_DOUBLE_EQ(e.ay, y);
    EXPECT_DOUBLE_EQ(e.az, -std::sqrt(1 - x * x - y * y)) << "gravity keeps its length";
}

TEST(PlatformInput, LeftMouseButtonIsTouchZeroInDrawablePixels) {
    PlatformInput input;
    input.SetScale(160, 240, 320, 480); // a window shown at half size
    auto out = Feed(input, {Motion(1, 1), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
                            Motion(11, 21), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0),
                            Motion(12, 22), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0),
                            Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 13, 23), Motion(14, 24)});
    ASSERT_EQ(out.size(), 4u) << "moves count only while the button is held; other buttons are no touch";
    const struct {
        T type;
        int x, y;
    } want[] = {{T::PenDown, 20, 40}, {T::PenMove, 22, 42}, {T::PenMove, 24, 44}, {T::PenUp, 26, 46}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].type, want[i].type) << i;
        EXPECT_EQ(out[i].index, 0) << i;
        EXPECT_EQ(out[i].x, want[i].x) << i;
        EXPECT_EQ(out[i].y, want[i].y) << i;
    }
}

// The mouse dragged out of the window is a finger at the screen's edge.
TEST(PlatformInput, ADragOutOfTheWindowStaysOnTheScreensEdge) {
    PlatformInput input;
    input.SetScale(160, 240, 320, 480);
    auto out = Feed(input, {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 10), Motion(265, -40),
                            Motion(-3, 300), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 250)});
    ASSERT_EQ(out.size(), 4u);
    const int want[][2] = {{300, 20}, {319, 0}, {0, 479}, {319, 479}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, want[i][0]) << i;
        EXPECT_EQ(out[i].y, want[i][1]) << i;
    }
}

TEST(PlatformInput, AReleaseWithoutAPressIsNoTouch) {
    PlatformInput input;
    EXPECT_TRUE(Feed(input, {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1)}).empty());
    auto out = Feed(input, {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1),
                            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2)});
    EXPECT_EQ(out.size(), 1u) << "a second press while down is not a second touch";
}

TEST(PlatformInput, KeysBecomeEngineCodes) {
    const struct {
        SDL_Keycode sym;
        int code;
    } cases[] = {
        {SDLK_a, 65},        {SDLK_z, 90},      {SDLK_0, 48},        {SDLK_9, 57},      {SDLK_F1, 112},
        {SDLK_F12, 123},     {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
        {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},     {SDLK_PAGEUP, 33}, {SDLK_HOME, 36},     {SDLK_DELETE, 46}, {SDLK_INSERT, 45},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformKeys::FromSdl(c.sym), c.code) << SDL_GetKeyName(c.sym);
        PlatformInput input;
        auto out = Feed(input, {Key(SDL_KEYDOWN, c.sym), Key(SDL_KEYDOWN, c.sym, KMOD_NONE, true),
                                Key(SDL_KEYUP, c.sym)});
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0].type, T::KeyDown);
        EXPECT_EQ(out[1].type, T::KeyRepeat);
        EXPECT_EQ(out[2].type, T::KeyUp);
        for (const PlatformEvent& e : out)
            EXPECT_EQ(e.key, c.code);
    }
}

TEST(PlatformInput, KeysWithoutACodeAreDropped) {
    PlatformInput input;
    EXPECT_EQ(PlatformKeys::FromSdl(SDLK_CAPSLOCK), 0);
    EXPECT_TRUE(Feed(input, {Key(SDL_KEYDOWN, SDLK_CAPSLOCK), Key(SDL_KEYUP, SDLK_LSHIFT)}).empty());
}

TEST(PlatformInput, ShiftArrowsStayKeysUnlessTiltKeysAreOn) {
    PlatformInput input;
    auto out = Feed(input, {Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_LSHIFT), Key(SDL_KEYUP, SDLK_LEFT, KMOD_LSHIFT)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, T::KeyDown);
    EXPECT_EQ(out[0].key, PlatformKeys::Left);
    EXPECT_EQ(out[1].type, T::KeyUp);
}

TEST(PlatformInput, ShiftArrowsTiltAndReleasingComesBackToRest) {
    PlatformInput input;
    input.SetTiltKeys(true);
    auto out = Feed(input, {Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_LSHIFT),
                            Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_LSHIFT, true), // repeat: no new reading
                            Key(SDL_KEYDOWN, SDLK_UP, KMOD_RSHIFT),
                            Key(SDL_KEYUP, SDLK_LEFT), // Shift already let go: still the tilt's release
                            Key(SDL_KEYUP, SDLK_UP, KMOD_LSHIFT)});
    ASSERT_EQ(out.size(), 4u);
    ExpectTilt(out[0], -0.5, 0);
    ExpectTilt(out[1], -0.5, 0.5);
    ExpectTilt(out[2], 0, 0.5);
    ExpectTilt(out[3], 0, 0);
}

TEST(PlatformInput, PlainArrowsStayKeysWhileAnotherArrowTilts) {
    PlatformInput input;
    input.SetTiltKeys(true);
    auto out = Feed(input, {Key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_SHIFT), Key(SDL_KEYDOWN, SDLK_DOWN),
                            Key(SDL_KEYUP, SDLK_DOWN, KMOD_SHIFT), Key(SDL_KEYUP, SDLK_RIGHT)});
    ASSERT_EQ(out.size(), 4u);
    ExpectTilt(out[0], 0.5, 0);
    EXPECT_EQ(out[1].type, T::KeyDown);
    EXPECT_EQ(out[1].key, PlatformKeys::Down);
    EXPECT_EQ(out[2].type, T::KeyUp) << "pressed as a key, released as a key";
    ExpectTilt(out[3], 0, 0);
}

TEST(PlatformInput, MinimisePausesRestoreResumesAndClosingQuits) {
    PlatformInput input;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = Feed(input, {Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_MINIMIZED),
                            Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
                            Window(SDL_WINDOWEVENT_RESTORED), quit});
    ASSERT_EQ(out.size(), 3u) << "a restore without a minimise (un-maximising) is no resume";
    EXPECT_EQ(out[0].type, T::Pause);
    EXPECT_EQ(out[1].type, T::Resume);
    EXPECT_EQ(out[2].type, T::Quit);
}

TEST(PlatformInput, PumpTakesWhatSdlQueued) {
    PlatformWindowConfig config;
    config.headless = true;
    std::string error;
    auto window = PlatformWindow::Create(config, &error);
    ASSERT_TRUE(window) << error;
    PlatformInput input;
    std::vector<PlatformEvent> out;
    input.Pump(*window, 0, out); // whatever start-up queued
    out.clear();

    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40);
    SDL_Event key = Key(SDL_KEYDOWN, SDLK_SPACE);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    input.Pump(*window, 100, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, T::PenDown);
    EXPECT_EQ(out[0].x, 30);
    EXPECT_EQ(out[0].y, 40);
    EXPECT_EQ(out[1].key, PlatformKeys::Space);
}

// Arrows, Enter, Escape and Tab also carry the engine's navigation codes
// that pages move their focus by; other keys carry none.
TEST(PlatformInput, NavigationKeysCarryTheirNavigationCodes) {
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        int key, nav;
    } cases[] = {
        {SDLK_UP, KMOD_NONE, PlatformKeys::Up, PlatformKeys::NavUp},
        {SDLK_DOWN, KMOD_NONE, PlatformKeys::Down, PlatformKeys::NavDown},
        {SDLK_LEFT, KMOD_NONE, PlatformKeys::Left, PlatformKeys::NavLeft},
        {SDLK_RIGHT, KMOD_NONE, PlatformKeys::Right, PlatformKeys::NavRight},
        {SDLK_RETURN, KMOD_NONE, PlatformKeys::Enter, PlatformKeys::NavSelect},
        {SDLK_KP_ENTER, KMOD_NONE, PlatformKeys::Enter, PlatformKeys::NavSelect},
        {SDLK_ESCAPE, KMOD_NONE, PlatformKeys::Escape, PlatformKeys::NavBack},
        {SDLK_TAB, KMOD_NONE, PlatformKeys::Tab, PlatformKeys::NavDown},
        {SDLK_TAB, KMOD_LSHIFT, PlatformKeys::Tab, PlatformKeys::NavUp},
        {SDLK_a, KMOD_NONE, 'A', 0},
        {SDLK_BACKSPACE, KMOD_NONE, PlatformKeys::Backspace, 0},
    };
    EXPECT_EQ(PlatformKeys::NavUp, -1);
    EXPECT_EQ(PlatformKeys::NavSelect, -5);
    for (const auto& c : cases) {
        PlatformInput input;
        auto out = Feed(input, {Key(SDL_KEYDOWN, c.sym, c.mod), Key(SDL_KEYUP, c.sym, c.mod)});
        ASSERT_EQ(out.size(), 2u) << c.sym;
        for (const PlatformEvent& e : out) {
            EXPECT_EQ(e.key, c.key) << c.sym;
            EXPECT_EQ(e.nav, c.nav) << c.sym;
        }
    }
}

TEST(PlatformInput, TypedTextAndClosingTheWindow) {
    PlatformInput input;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "h\xC3\xA9", sizeof typed.text.text);
    SDL_Event empty{};
    empty.type = SDL_TEXTINPUT;
    auto out = Feed(input, {typed, empty, Window(SDL_WINDOWEVENT_CLOSE)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, T::Text);
    EXPECT_EQ(out[0].text, "h\xC3\xA9");
    EXPECT_EQ(out[1].type, T::Quit) << "a closed window ends the run even when another window stays";
}

class PlatformInputPump : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformWindowConfig config;
        config.headless = true;
        std::string error;
        window = PlatformWindow::Create(config, &error);
        ASSERT_TRUE(window) << error;
        std::vector<PlatformEvent> out;
        input.Pump(*window, 0, out); // whatever start-up queued
    }
    std::vector<PlatformEvent> Pump(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events)
            EXPECT_EQ(SDL_PushEvent(&e), 1);
        std::vector<PlatformEvent> out;
        input.Pump(*window, 100, out);
        return out;
    }

    std::unique_ptr<PlatformWindow> window;
    PlatformInput input;
};

TEST_F(PlatformInputPump, AFilterTakesEventsBeforeTheyAreTranslated) {
    int seen = 0;
    input.SetFilter([&seen](const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN && ++seen; });
    auto out = Pump({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4), Key(SDL_KEYDOWN, SDLK_SPACE)});
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::KeyDown);
}

// A key belongs to the window it went down on. Enter that answers a dialog
// is the dialog's whole press: once the dialog has gone its repeats (which
// SDL, having let the key go when the focus moved, may call new presses)
// and its release reach no window, neither the game nor a dialog opened
// after it. A key the game got keeps going to the game while a dialog is
// open, so nothing stays held; the dialog never sees it.
TEST_F(PlatformInputPump, KeysBelongToTheWindowTheyWentDownOn) {
    uint32_t dialog = 7; // the window that takes the keys, 0: the game's
    std::vector<std::pair<uint32_t, SDL_Keycode>> offered;
    input.SetKeyTaker([&] { return dialog; });
    input.SetFilter([&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) offered.push_back({dialog, e.key.keysym.sym});
        return dialog != 0;
    });
    auto out = Pump({Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, true)});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(offered.size(), 2u) << "the dialog hears its own key's press and repeat";
    dialog = 0; // Enter closed the dialog
    offered.clear();
    out = Pump({Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, true), Key(SDL_KEYUP, SDLK_RETURN)});
    EXPECT_TRUE(out.empty()) << "the dialog's press's repeat and release stay away from the game";
    EXPECT_TRUE(offered.empty());

    out = Pump({Key(SDL_KEYDOWN, SDLK_ESCAPE)});
    ASSERT_EQ(out.size(), 1u);
    dialog = 8; // the game's Escape opened a dialog
    out = Pump({Key(SDL_KEYUP, SDLK_ESCAPE)}); // SDL lets the key go as the focus moves
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::KeyUp);
    out = Pump({Key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, true), Key(SDL_KEYUP, SDLK_ESCAPE)});
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(offered.empty()) << "the new dialog hears nothing of a key pressed before it came";

    dialog = 0;
    out = Pump({Key(SDL_KEYDOWN, SDLK_LEFT)});
    ASSERT_EQ(out.size(), 1u);
    dialog = 9; // a dialog opens while Left is held
    out = Pump({Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, true), Key(SDL_KEYUP, SDLK_LEFT)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, T::KeyRepeat);
    EXPECT_EQ(out[1].type, T::KeyUp);
    EXPECT_EQ(out[1].key, PlatformKeys::Left);
    EXPECT_TRUE(offered.empty()) << "the dialog never sees the game's key";

    dialog = 0;
    out = Pump({Key(SDL_KEYUP, SDLK_SPACE), Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true)});
    EXPECT_TRUE(out.empty()) << "a release or repeat without its press (pressed elsewhere) is dropped";
    out = Pump({Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYUP, SDLK_RETURN)});
    ASSERT_EQ(out.size(), 2u) << "a later press of the same key is the game's";
}

// A key's X events still queued behind the focus coming back tell of the
// keyboard as it was then, whatever it is by the time they are read. Return
// held on the search screen, the screen closing while it is held: the
// server's repeats queued before the release (SDL, having let the key go
// with the focus, calls the first a new press) and the release reach
// nothing, though the key is up by the time the focus event is read. A key
// another program held when the keyboard came back is that program's; one
// let go elsewhere is pressed anew on the game.
TEST_F(PlatformInputPump, KeysTheServerQueuedBehindTheFocusKeepTheirOwner) {
    constexpr unsigned kReturn = 36, kA = 38, kLeft = 113;
    uint32_t panel = 7;
    int offered = 0;
    input.SetKeyTaker([&] { return panel; });
    input.SetFilter([&](const SDL_Event& e) { return (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && ++offered; });
    SDL_SysWMmsg m[8];
    auto out = Pump({X(m[0], XKey(KeyPress, kReturn)), Key(SDL_KEYDOWN, SDLK_RETURN), X(m[1], XKey(KeyPress, kReturn)),
                     Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, true)});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(offered, 2) << "the screen hears its key's press and repeat";
    panel = 0; // Return took the query and the screen closed
    out = Pump({X(m[0], XFocus(FocusOut)), Key(SDL_KEYUP, SDLK_RETURN), X(m[1], XFocus(FocusIn)),
                X(m[2], XKeymap({kReturn, kA})), X(m[3], XKey(KeyPress, kReturn)), Key(SDL_KEYDOWN, SDLK_RETURN),
                X(m[4], XKey(KeyPress, kA)), Key(SDL_KEYDOWN, SDLK_a), X(m[5], XKey(KeyPress, kReturn)),
                Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, true), X(m[6], XKey(KeyRelease, kReturn)),
                Key(SDL_KEYUP, SDLK_RETURN), X(m[7], XKey(KeyRelease, kA)), Key(SDL_KEYUP, SDLK_a)});
    for (const PlatformEvent& e : out)
        ADD_FAILURE() << "the page heard key " << e.key << " (" << int(e.type) << ")";

    out = Pump({X(m[0], XKey(KeyPress, kLeft)), Key(SDL_KEYDOWN, SDLK_LEFT), X(m[1], XFocus(FocusOut)),
                Key(SDL_KEYUP, SDLK_LEFT), X(m[2], XFocus(FocusIn)), X(m[3], XKeymap({})),
                X(m[4], XKey(KeyPress, kLeft)), Key(SDL_KEYDOWN, SDLK_LEFT), X(m[5], XKey(KeyPress, kReturn)),
                Key(SDL_KEYDOWN, SDLK_RETURN), X(m[6], XKey(KeyRelease, kReturn)), Key(SDL_KEYUP, SDLK_RETURN)});
    ASSERT_EQ(out.size(), 5u) << "Left, let go in another program, is pressed anew; a new Return is the page's";
    EXPECT_EQ(out[0].type, T::KeyDown);
    EXPECT_EQ(out[1].type, T::KeyUp);
    EXPECT_EQ(out[2].type, T::KeyDown);
    EXPECT_EQ(out[2].key, PlatformKeys::Left);
    EXPECT_EQ(out[3].type, T::KeyDown);
    EXPECT_EQ(out[4].type, T::KeyUp);
    EXPECT_EQ(out[4].key, PlatformKeys::Enter);
    EXPECT_EQ(offered, 2) << "the closed screen hears nothing more";
}

} // namespace platform_input_test
