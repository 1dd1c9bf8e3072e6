// The zqx executable run as a child process, headless, over fixture
// folders.
#include "ShellFakes.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "PlatformImageWriter.h"

extern char** environ;

namespace {

struct Result {
    int status = -1; // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// Starts zqx with args; waits up to 120 s (then kills it). onStarted runs
// with the child's pid while it runs.
Result RunZqx(const TempDir& dir, std::vector<std::string> args,
              void (*onStarted)(pid_t, const TempDir&) = nullptr) {
    args.insert(args.begin(), ZQX_EXE);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, ZQX_EXE, &files, nullptr, argv.data(), environ) != 0) return r;
    posix_spawn_file_actions_destroy(&files);
    if (onStarted) onStarted(pid, dir);
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited > 120000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = TempDir::Read(out);
    r.err = TempDir::Read(err);
    return r;
}

const uint8_t kRed[3] = {255, 0, 0}, kGreen[3] = {0, 255, 0}, kBlue[3] = {0, 0, 255},
              kWhite[3] = {255, 255, 255};

// A splash of four blocks in colours that pass RGB565 unchanged.
void WriteSplash(const std::string& path, int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    ASSERT_EQ(PlatformImageWriter::WritePng(path, w, h, rgba, nullptr), 0);
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

bool ReadPng(const std::string& path, Picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pic.w = int(image.width);
    pic.h = int(image.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr) != 0;
}

bool Near(const uint8_t* got, const uint8_t* want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 2) return false;
    return true;
}

class ZQXRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        WriteSplash(dir / "bundle/Brevalt.png", 320, 480);
    }
    std::vector<std::string> Base() {
        return {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none"};
    }
    std::vector<std::string> With(std::vector<std::string> more) {
        std::vector<std::string> args = Base();
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    TempDir dir;
};

} // namespace

TEST_F(ZQXRunTest, FirstStartCopiesAndSecondDoesNot) {
    Result first = RunZqx(dir, With({"--frames", "2"}));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/7.ver"));
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/cache/00/entry.dat"), "from the bundle");
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/shop_example_com"), "bundle cookie");
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/sub/nested"), "nested cookie");
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/temp"));

    dir.Write("home/Documents/save/cookies/shop_example_com", "edited");
    dir.Write("home/Documents/cache/00/entry.dat", "kept");
    Result second = RunZqx(dir, With({"--frames", "2"}));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/shop_example_com"), "edited");
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/cache/00/entry.dat"), "kept");
}

// The splash is drawn once when the surface is made; the first UI frame
// paints over it: the root page's loading screen is black.
TEST_F(ZQXRunTest, DumpedFramesShowTheLoadingScreenOverTheSplash) {
    Result r = RunZqx(dir, With({"--frames", "5", "--every", "2", "--dump-frames", dir / "frames"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 frame(s) written to " + dir / "frames"), std::string::npos) << r.out;
    for (const char* name : {"frame-00001.png", "frame-00003.png", "frame-00005.png"})
        EXPECT_TRUE(PlatformFileExists(dir / ("frames/" + std::string(name)))) << name;
    EXPECT_FALSE(PlatformFileExists(dir / "frames/frame-00002.png"));
    EXPECT_FALSE(PlatformFileExists(dir / "frames/frame-00006.png"));

    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00003.png", pic));
    ASSERT_EQ(pic.w, 320);
    ASSERT_EQ(pic.h, 480);
    const uint8_t kBlack[3] = {0, 0, 0};
    for (const auto& p : {std::make_pair(80, 120), std::make_pair(240, 120), std::make_pair(80, 360),
                          std::make_pair(240, 360)})
        EXPECT_TRUE(Near(pic.At(p.first, p.second), kBlack)) << p.first << "," << p.second;
}

TEST_F(ZQXRunTest, MissingSplashStillRuns) {
    std::remove((dir / "bundle/Brevalt.png").c_str());
    Result r = RunZqx(dir, With({"--frames", "2", "--size", "64x96", "--dump-frames", dir / "frames"}));
    ASSERT_EQ(r.status, 0) << r.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00001.png", pic));
    EXPECT_EQ(pic.w, 64);
    EXPECT_EQ(pic.h, 96);
}

TEST_F(ZQXRunTest, ScriptedQuitEndsTheRun) {
    dir.Write("input.txt", "1 down 10 20\n2 move 12 22\n3 up 12 22\n4 keydown 37\n5 quit\n");
    Result r = RunZqx(dir, With({"--input", dir / "input.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    dir.Write("bad.txt", "1 down 10\nnot a line\n2 up 1 1\n");
    Result bad = RunZqx(dir, With({"--input", dir / "bad.txt"}));
    EXPECT_EQ(bad.status, 0) << bad.err; // bad lines are logged, good ones run, the script's end ends it
    EXPECT_NE(bad.err.find("line 1"), std::string::npos) << bad.err;
}

TEST_F(ZQXRunTest, StoreFileAndTiltReadingsRun) {
    dir.Write("store.txt", "org.zqx.test.gold purchased R\norg.zqx.test.gem given\n");
    dir.Write("input.txt", "1 tilt 0 0 -1\n2 tilt 0.5 0 -0.8\n3 quit\n");
    Result r = RunZqx(dir, With({"--store", dir / "store.txt", "--input", dir / "input.txt", "--tilt-keys"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("store.txt:2: unknown outcome \"given\""), std::string::npos) << r.err;
}

TEST_F(ZQXRunTest, InterruptEndsTheRunCleanly) {
    Result r = RunZqx(dir, With({"--dump-frames", dir / "frames"}), [](pid_t pid, const TempDir& d) {
        for (int i = 0; i < 6000 && !PlatformFileExists(d / "frames/frame-00001.png"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGINT);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ZQXRunTest, BadCommandLinesFailWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--nope"}, 2, "unknown option '--nope'"},
        {{"--frames", "x"}, 2, "--frames wants"},
        {{"--headless", "--bundle", dir / "missing", "--home", dir / "home"}, 1, "bundle folder not found"},
        {With({"--input", dir / "missing.txt"}), 2, "cannot read the input file"},
        {With({"--answers", dir / "missing.txt"}), 2, "cannot read the answer file"},
        {With({"--store", dir / "missing.txt"}), 2, "cannot read the store file"},
    };
    for (const Case& c : cases) {
        Result r = RunZqx(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    Result help = RunZqx(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--headless", "--bundle DIR", "--home DIR", "--entry URL", "--size WxH", "--dump-frames DIR",
          "--every K", "--frames N", "--input FILE", "--answers FILE", "--audio sdl|wav:FILE|none", "--help",
          "--store FILE", "--tilt-keys"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

namespace {

// The sample bundle of the source tree: its entry page is a log-in screen
// (after the loading screen) whose button switches to a welcome page, whose
// button goes back.
TEST_F(ZQXRunTest, SampleBundleShowsItsEntryPageAndTheTapSwitches) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    dir.Write("input.txt", "15 down 160 394\n16 up 160 394\n31 down 160 324\n32 up 160 324\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none", "--frames",
                            "51", "--every", "5", "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint8_t kBlack[3] = {0, 0, 0}, kGrey[3] = {0xc0, 0xc0, 0xc0};
    const uint8_t kPage[3] = {0x1b, 0x2a, 0x41}, kPanel[3] = {0x24, 0x36, 0x4f}, kButton[3] = {0x2f, 0x80, 0xed};
    const uint8_t kField[3] = {0xf2, 0xf4, 0xf7};
    const uint8_t kOrange[3] = {240, 140, 40}, kWelcome[3] = {0x1e, 0x6b, 0x3a}, kBack[3] = {0xe0, 0xe0, 0xe0};
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00001.png", pic));
    EXPECT_TRUE(Near(pic.At(5, 5), kBlack));
    bool grey = false; // "Loading..." in the middle of the screen
    for (int y = 220; y < 260 && !grey; ++y)
        for (int x = 100; x < 220 && !grey; ++x)
            grey = Near(pic.At(x, y), kGrey);
    EXPECT_TRUE(grey);
    for (const char* name : {"frames/frame-00011.png", "frames/frame-00051.png"}) {
        ASSERT_TRUE(ReadPng(dir / name, pic)) << name;
        EXPECT_TRUE(Near(pic.At(5, 5), kPage)) << name;
        EXPECT_TRUE(Near(pic.At(5, 470), kPage)) << name;
        EXPECT_TRUE(Near(pic.At(290, 214), kPanel)) << name;
        EXPECT_TRUE(Near(pic.At(24, 290), kField)) << name;   // the user input's field
        EXPECT_TRUE(Near(pic.At(64, 414), kButton)) << name;
        EXPECT_TRUE(Near(pic.At(160, 144), kOrange)) << name; // the logo picture
    }
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00026.png", pic));
    EXPECT_TRUE(Near(pic.At(5, 5), kWelcome));
    EXPECT_TRUE(Near(pic.At(64, 344), kBack));
}

} // namespace

namespace {

// Pixels of pic inside [x0, x1) x [y0, y1) that are not near colour c.
int Unlike(const Picture& pic, int x0, int y0, int x1, int y1, const uint8_t* c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += !Near(pic.At(x, y), c);
    return n;
}

// The sample's log-in page: a tap on the user field opens its edit, typed
// text (an input line) shows in the field and reaches the page's script,
// and Enter ends the edit so later text goes nowhere.
TEST_F(ZQXRunTest, SampleBundleTakesTypedTextInTheTappedField) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    dir.Write("input.txt", "15 down 160 300\n16 up 160 300\n18 text alice\n20 key enter\n22 text ignored\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none", "--frames",
                            "24", "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint8_t kField[3] = {0xf2, 0xf4, 0xf7};
    Picture before, after;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00017.png", before));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00019.png", after));
    // The user input: x 28 to 292, y 292 to 312.
    EXPECT_EQ(Unlike(before, 28, 292, 292, 312, kField), 0);
    EXPECT_GT(Unlike(after, 28, 292, 292, 312, kField), 40) << "the typed name is drawn";
    EXPECT_EQ(Unlike(after, 200, 292, 292, 312, kField), 0) << "five letters stay at the field's left";
    EXPECT_NE(r.err.find("user: alice"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("user: aliceignored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("typed text with nothing to type into: ignored"), std::string::npos) << r.err;
}

// The page's input box is drawn over the frame; text lines type into it and
// a tap on its first button answers it.
TEST_F(ZQXRunTest, TheInputBoxIsDrawnTypedIntoAndAnsweredByATap) {
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\nDialogs.asyncInputLine('start', 'OK', 'No', function (code, text) {"
              " DBOut('box ' + code + ' ' + text); });\n</script>\n<body>\n{ body: { background: 0x000000 } }\n</body>\n</html>\n");
    dir.Write("input.txt", "4 text more\n7 down 240 143\n8 up 240 143\n");
    Result r = RunZqx(dir, With({"--frames", "10", "--dump-frames", dir / "frames", "--input", dir / "input.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const uint8_t kBoxField[3] = {0xff, 0xff, 0xff}, kButton[3] = {0xdc, 0xdc, 0xdc};
    Picture shown, typed, gone;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00003.png", shown));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00005.png", typed));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00010.png", gone));
    // The row at y 128 to 158: the field on the left two thirds, then the
    // two buttons.
    EXPECT_TRUE(Near(shown.At(150, 131), kBoxField));
    EXPECT_TRUE(Near(shown.At(215, 131), kButton));
    EXPECT_TRUE(Near(shown.At(300, 131), kButton));
    EXPECT_GT(Unlike(typed, 4, 130, 200, 156, kBoxField), Unlike(shown, 4, 130, 200, 156, kBoxField))
        << "the typed text is drawn after the initial text";
    EXPECT_FALSE(Near(gone.At(150, 131), kBoxField)) << "answered: the box is gone";
    EXPECT_NE(r.err.find("box 1 startmore"), std::string::npos) << r.err;
}

// Keys move the focus of a page that takes keys: the arrows and Tab go to
// the neighbour, Enter presses the focused item; scripts' key handlers see
// the navigation codes and the keys' own codes.
TEST_F(ZQXRunTest, KeysMoveThePageFocusAndSelectPressesTheFocusedItem) {
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\n\n"
              "function item(id, y) {\n"
              "  return { type: 'div', id: id, x: 10, y: y, w: 100, h: 40, select: true,\n"
              "           onFocus: function (on) { if (on) DBOut('focus ' + id); },\n"
              "           onClick: function () { DBOut('click ' + id); return true; } };\n"
              "}\n"
              "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
              "  if (phase == 0 && pass == 0) DBOut('key ' + key);\n"
              "});\n"
              "</script>\n<body>\n{ body: { page_mode: 'hover', items: [ item('a', 10), item('b', 70), item('c', 130) ] } }\n</body>\n</html>\n");
    dir.Write("input.txt", "3 key down\n4 key down\n5 key tab\n6 key select\n7 key up\n8 keydown back\n9 keyup back\n");
    Result r = RunZqx(dir, With({"--frames", "10", "--input", dir / "input.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* key : {"key -2", "key 40", "key 9", "key -5", "key 13", "key -1", "key 38", "key -6", "key 27"})
        EXPECT_NE(r.err.find(key), std::string::npos) << key << "\n" << r.err;
    // In order: down to a, down to b, Tab to c, Enter presses c, up to b.
    size_t at = 0;
    for (const char* step : {"focus a", "focus b", "focus c", "click c", "focus b"}) {
        at = r.err.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << r.err;
    }
}

} // namespace
