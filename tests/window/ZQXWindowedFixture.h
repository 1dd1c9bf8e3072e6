#pragma once
// The harness of the windowed tests: the zqx executable in a real window on
// a private X server, bare or under a window manager (the test's
// parameter), used as a person uses it: the mouse stands in for the finger,
// the keyboard types, dialogs come up in windows of their own, and what the
// screen shows is read back from the X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "LoadGauge.h"
#include "TempDir.h"
#include "ThreadStacks.h"
#include "VirtualDisplay.h"
#include "XDesktop.h"

extern char** environ;

namespace {

// Every wait ends long before this on a working run; the deadline only
// keeps a broken one from hanging the suite. It stretches with the
// machine's load (up to kMostDeadlineStretch times): on a busy CI machine
// the sanitizer's zqx took seventeen times as long to start as on a quiet
// one.
const int kDeadlineMs = 60000;
const double kMostDeadlineStretch = 10.0;
const int kScreenW = 1024, kScreenH = 1024;

// The sample's log-in page and the welcome page behind its button.
const uint32_t kLoginPage = 0x1b2a41, kLoginButton = 0x2f80ed, kField = 0xf2f4f7, kLogo = 0xf08c28;
const uint32_t kWelcomePage = 0x1e6b3a, kBackButton = 0xe0e0e0;
// Dialog windows.
const uint32_t kDialogBackground = 0xf0f0f0, kDialogField = 0xffffff;

bool WaitUntil(const std::function<bool()>& done, int deadlineMs = kDeadlineMs,
               double mostStretch = kMostDeadlineStretch) {
    LoadGauge gauge;
    double stretch = 1.0;
    for (int waited = 0; waited < deadlineMs * stretch; waited += 10) {
        if (done()) return true;
        if (waited % 250 == 0) {
            gauge.Sample();
            stretch = std::min(mostStretch, gauge.WallSlowdown());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Leaves the time a person would leave for what they did to take effect:
// ms on a quiet machine, up to three times that on a loaded one, where the
// engine's frames come that much later (every test pays it, so less than a
// deadline's stretch: three times 1.5 s is still many frames).
void Linger(int ms) {
    WaitUntil([] { return false; }, ms, 3.0);
}

class ZQXWindowed : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        display.reset(new VirtualDisplay(dir / "xvfb.log", kScreenW, kScreenH, GetParam()));
        if (!display->Ready()) {
            // CI sets ZQX_WINDOW_TESTS=required: there the tier must run.
            const char* need = std::getenv("ZQX_WINDOW_TESTS");
            if (need && std::string(need) == "required") FAIL() << "no virtual X server: " << display->Why();
            GTEST_SKIP() << "no virtual X server for the windowed tests: " << display->Why();
        }
        desk.reset(new XDesktop(display->Name()));
        ASSERT_TRUE(desk->Connected()) << "cannot open display " << display->Name();
        // The mouse starts in the screen's corner, over no window.
        ASSERT_TRUE(desk->MoveTo(XWindowBox(), 0, 0))
            << "xdotool does not work (scripts/install-deps.sh installs it): " << desk->LastError();
    }
    void TearDown() override {
        // A failed test may leave zqx (pid > 0) or its group (pid < 0).
        if (pid != 0) kill(-std::abs(pid), SIGKILL);
        if (pid > 0) waitpid(pid, nullptr, 0);
        desk.reset();
        display.reset();
    }

    // Starts zqx on the display (on the sample bundle unless args name
    // another) in a process group of its own, and waits for its window.
    void Start(std::vector<std::string> args) {
        args.insert(args.begin(), {ZQX_EXE, "--home", dir / "home", "--audio", "none"});
        if (std::find(args.begin(), args.end(), "--bundle") == args.end())
            args.insert(args.end(), {"--bundle", ZQX_SAMPLE_BUNDLE_DIR});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The environment of the test, on this display and nothing else.
        std::vector<std::string> env = {"DISPLAY=" + display->Name()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) &&
                std::strncmp(*e, "SDL_VIDEODRIVER=", 16))
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        const int failed = posix_spawn(&pid, ZQX_EXE, &files, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(failed, 0) << "cannot start " << ZQX_EXE;
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<XWindowBox> shown = desk->Windows("ZQX");
            if (!shown.empty()) window = shown.front();
            return !shown.empty() || Ended();
        })) << "no window came up\n" << Log();
        ASSERT_NE(window.id, 0u) << "zqx ended before its window came up\n" << Log();
    }

    // True once zqx has ended (its status is then in `status`).
    bool Ended() {
        if (pid <= 0) return true;
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) != pid) return false;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        pid = -pid; // the group id, for what may be left of it
        return true;
    }
    // Waits for zqx to end: its exit status, and nothing of its process
    // group left running.
    void ExpectEndsWith(int want) {
        ASSERT_TRUE(WaitUntil([&] { return Ended(); })) << "zqx did not end; its threads:\n"
                                                        << Stacks() << "the end of its log:\n"
                                                        << LogEnd();
        EXPECT_EQ(status, want) << Log();
        EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH) << "something of zqx's process group still runs";
        pid = 0;
    }

    // The keyboard goes to w: under a window manager by focus, bare to the
    // window under the mouse (at x, y of it), once zqx has taken the
    // keyboard back from a window of its own that closed (a person is not
    // that quick; a test is).
    void KeysTo(const XWindowBox& w, int x, int y) {
        ASSERT_TRUE(desk->MoveTo(w, x, y)) << desk->LastError();
        if (GetParam()) {
            ASSERT_TRUE(desk->Focus(w)) << desk->LastError();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return desk->KeyboardTaken(); })) << "no window took the keyboard back\n"
                                                                        << Log();
        }
    }

    std::string Log() const { return TempDir::Read(dir / "stderr.txt"); }
    // The log's last lines: what a run that hangs did last.
    std::string LogEnd() const {
        const std::string log = Log();
        return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    // Where each of zqx's threads stands, for a run that does not end.
    std::string Stacks() const { return ThreadStacks(pid); }
    bool WaitLog(const std::string& part) {
        return WaitUntil([&] { return Log().find(part) != std::string::npos || Ended(); }) &&
               Log().find(part) != std::string::npos;
    }
    // Waits until the screen over the window passes `shows`; the last
    // screenshot stays in `shot`.
    bool WaitScreen(const XWindowBox& w, const std::function<bool(const XScreenShot&)>& shows) {
        return WaitUntil([&] {
            shot = desk->Grab(w);
            return shot.w > 0 && shows(shot);
        });
    }
    // Waits until zqx's window has turned to landscape (480 x 320); it is
    // then in `window`.
    bool WaitTurned() {
        return WaitUntil([&] {
            for (const XWindowBox& w : desk->Windows("ZQX"))
                if (w.w == 480 && w.h == 320) window = w;
            return window.w == 480;
        });
    }
    size_t Count(const std::string& part) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }
    // Whether zqx's window takes typed text now (an edit or a text box is
    // open): a key typed while it does not reaches the page as a key only.
    bool TakesText() const {
        const std::string log = Log();
        const size_t on = log.rfind("text input on\n"), off = log.rfind("text input off\n");
        return on != std::string::npos && (off == std::string::npos || on > off);
    }
    // Nothing on the screen shows that a field's edit has opened: once the
    // window takes text, the letter is typed, and typed again (like a person
    // whose first key went nowhere) until the log shows `took`.
    bool TypeFirst(const std::string& letter, const std::string& took) {
        const std::string lost = "typed text with nothing to type into: " + letter + "\n";
        if (!WaitUntil([&] { return TakesText() || Ended(); })) return false;
        for (int tries = 0; tries < 100; ++tries) {
            const size_t before = Count(lost);
            if (!desk->Type(letter)) return false;
            WaitUntil([&] { return Count(took) > 0 || Count(lost) > before || Ended(); });
            if (Count(took) > 0) return true;
        }
        return false;
    }
    // The other shown top-level window of zqx: a dialog, once it stands
    // still (a window manager frames and moves a new window, and the engine
    // places it again by its contents once the frame is known).
    bool WaitDialog(XWindowBox& dialog) {
        int still = 0;
        XWindowBox last;
        return WaitUntil([&] {
            for (const XWindowBox& w : desk->Windows())
                if (w.id != window.id) {
                    const bool same = w.id == last.id && w.x == last.x && w.y == last.y && w.w == last.w &&
                                      w.h == last.h;
                    still = same ? still + 1 : 0;
                    last = dialog = w;
                    return still >= 10;
                }
            still = 0;
            return false;
        });
    }
    // A dialog window, once its background is drawn.
    bool WaitDialogDrawn(XWindowBox& dialog) {
        return WaitDialog(dialog) &&
               WaitScreen(dialog, [](const XScreenShot& s) { return s.Near(3, 3, kDialogBackground); });
    }
    bool WaitDialogGone(const XWindowBox& dialog) {
        return WaitUntil([&] {
            for (const XWindowBox& w : desk->Windows())
                if (w.id == dialog.id) return false;
            return true;
        });
    }

    // The log-in page, drawn at `scale` times its size.
    static bool LoginPage(const XScreenShot& s, double scale = 1) {
        auto at = [&](int x, int y, uint32_t c) { return s.Near(int(x * scale), int(y * scale), c); };
        return at(5, 5, kLoginPage) && at(5, 470, kLoginPage) && at(24, 290, kField) && at(64, 414, kLoginButton) &&
               at(160, 144, kLogo);
    }
    static bool WelcomePage(const XScreenShot& s, double scale = 1) {
        return s.Near(int(5 * scale), int(5 * scale), kWelcomePage) &&
               s.Near(int(64 * scale), int(344 * scale), kBackButton);
    }
    std::string Says(int x, int y) const {
        const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        // No picture when the window never came up or has gone.
        if (x < 0 || y < 0 || x >= shot.w || y >= shot.h) return at + " is outside the last picture";
        return at + " shows " + XScreenShot::Hex(shot.At(x, y));
    }

    TempDir dir;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XDesktop> desk;
    pid_t pid = 0;
    int status = -1;
    XWindowBox window;
    XScreenShot shot;
};

// The columns of a log-in field (x 28 to 292, rows top to top + 20: the
// user field's from 292, the password's from 330) that hold the caret: a
// line in the text's colour through the whole text line, which no letter
// or star is.
inline std::vector<int> CaretColumns(const XScreenShot& s, int top = 292) {
    std::vector<int> xs;
    for (int x = 28; x < 292; ++x) {
        int ink = 0;
        for (int y = top; y < top + 20; ++y)
            ink += s.Near(x, y, kLoginPage, 8);
        if (ink >= 12) xs.push_back(x);
    }
    return xs;
}

// The test's parameter: whether a window manager runs.
inline std::string WindowManagerName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "UnderOpenbox" : "Bare";
}

} // namespace

