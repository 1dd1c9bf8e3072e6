// The application in a window (SDL's offscreen driver standing in for a
// display) driven by SDL events from another thread, as a person's keys
// would arrive: the page's input box is typed into and confirmed with
// Enter, every kind of modal dialog is typed into and answered from its own
// window while the engine thread waits, and quitting while a dialog waits
// ends the run.
#include "ShellFakes.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "GameGLView.h"
#include "PlatformImageWriter.h"
#include "ZQXAppDelegate.h"
#include "ZQXLogCapture.h"

namespace {

// The run ends long before this; the deadline only keeps a broken run from
// hanging the suite.
const int kDeadlineMs = 60000;

class ZQXWindowTyping : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "1");
        for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
        }
        // A display is said to exist, and SDL draws off screen: the program
        // takes its windowed road.
        setenv("DISPLAY", ":zqx-test", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override {
        for (const auto& v : saved)
            v.second.empty() ? unsetenv(v.first.c_str()) : setenv(v.first.c_str(), v.second.c_str(), 1);
    }

    // Waits until the log has a line with part; false at the deadline.
    bool WaitLog(const std::string& part) {
        for (int waited = 0; waited < kDeadlineMs; waited += 5) {
            if (log.Has(part)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "never logged: " << part << "\n" << log.Joined();
        return false;
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        Push(e);
    }
    static void Press(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
    }
    static void Quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        Push(e);
    }

    TempDir dir;
    LogCapture log;
    std::vector<std::pair<std::string, std::string>> saved;
};

} // namespace

TEST_F(ZQXWindowTyping, TheInputBoxAndEveryDialogTakeKeysAndAQuitEndsAWaitingDialog) {
    const std::string picture = dir / "pick.png";
    ASSERT_EQ(PlatformImageWriter::WritePng(picture, 2, 2, std::vector<uint8_t>(16, 200), nullptr), 0);
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\n\n"
              "DBOut('page up');\n"
              "Dialogs.asyncInputLine('hi ', 'OK', 'No', function (code, text) {\n"
              "  DBOut('box ' + code + ' ' + text);\n"
              "  DBOut('text ' + Dialogs.getText('Your name?', 'x'));\n"
              "  DBOut('password ' + Dialogs.getPassword('Password?', 'u'));\n"
              "  DBOut('prompt ' + Dialogs.prompt('Sure?'));\n"
              "  Dialogs.alert('Saved.');\n"
              "  DBOut('alert done');\n"
              "  Dialogs.openFile('Pick', [], function (f) { DBOut('file ' + (f ? f.filesize > 0 : f)); });\n"
              "  DBOut('quit prompt ' + Dialogs.prompt('Quit now?'));\n"
              "});\n"
              "</script>\n<body>\n{}\n</body>\n</html>\n");
    ZQXShellOptions options;
    options.bundle = dir / "bundle";
    options.home = dir / "home";
    options.audio = "none";
    ZQXAppDelegate delegate;

    std::thread person([&] {
        if (!WaitLog("page up")) return Quit();
        GameGLView* box = delegate.viewController();
        for (int waited = 0; !box->Picture().shown && waited < kDeadlineMs; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Type("bob");
        Press(SDLK_BACKSPACE);
        Type("b!");
        Press(SDLK_RETURN);
        if (!WaitLog("dialog 1 (\"Your name?\") shown")) return Quit();
        Type("yz");
        Press(SDLK_RETURN);
        if (!WaitLog("dialog 2 (\"Password?\") shown")) return Quit();
        Type("pw");
        Press(SDLK_RETURN);
        if (!WaitLog("dialog 3 (\"Sure?\") shown")) return Quit();
        Press(SDLK_ESCAPE);
        if (!WaitLog("dialog 4 (\"Saved.\") shown")) return Quit();
        Press(SDLK_RETURN);
        if (!WaitLog("dialog 5 (\"Choose a picture\") shown")) return Quit();
        Type(picture.c_str());
        Press(SDLK_RETURN);
        if (!WaitLog("dialog 6 (\"Quit now?\") shown")) return Quit();
        Quit(); // the program ends while the engine thread waits in the dialog
    });
    const int status = delegate.Run(options);
    person.join();
    EXPECT_EQ(status, 0);
    const std::string all = log.Joined();
    for (const char* line : {"box 1 hi bob!", "text xyz", "password ******", "prompt 0", "alert done", "file true",
                             "dialog 3 (\"Sure?\") answered with button 0"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
}
