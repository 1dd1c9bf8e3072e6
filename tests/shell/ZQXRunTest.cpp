// The zqx executable run as a child process, headless, over fixture
// folders.
#include "../socialnet/FakeRestServer.h"
#include "FramePng.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "../audio/AudioFixtures.h"
#include "../network/DWRServer.h"
#include "../network/ScriptedServer.h"
#include "PlatformImageWriter.h"
#include "ScopedEnv.h"

namespace {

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
        // The default entry page dod://res/Trelk/ui_login.zml, in the
        // bundle's resource folder.
        WritePage("ui_login.zml", "<html><body>{ body: { w: '100%', h: '100%', background: 0 } }</body></html>\n");
    }
    void WritePage(const std::string& name, const std::string& text) {
        MakeDirs(dir / "bundle/res/res/Trelk");
        dir.Write("bundle/res/res/Trelk/" + name, text);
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

// A page may read another host's cookies: the jar config.xml filled is
// read, and a host with no jar stays without one (a jar was made for every
// host asked and saved as a file when the application ended).
TEST_F(ZQXRunTest, ReadingOrClearingAnotherHostsCookiesMakesNoJar) {
    WritePage("ui_login.zml",
              "<html><body>{ body: {} }</body>\n<script>\n"
              "for (var i = 0; i < 50; ++i) UIBody.getCookie('h' + i + '.example', 'a');\n"
              "for (var i = 0; i < 50; ++i) System.clearCookies('h' + i + '.example');\n"
              "DBOut('cookies ', UIBody.getCookie('example.com', 'b'), ' ', UIBody.getCookie('h1.example', 'a'));\n"
              "System.clearCookies('example.com');\n"
              "DBOut('cleared ', UIBody.getCookie('example.com', 'b'));\n"
              "exitApp();\n</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cookies two null"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cleared null"), std::string::npos) << r.err;
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/save/cookies/example_com"));
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(PlatformFileExists(dir / ("home/Documents/save/cookies/h" + std::to_string(i) + "_example")))
            << i;
}

// The splash is drawn once when the surface is made and dumped as frame 0;
// --every K writes frames K, 2K, ...; the entry page paints over the splash
// (its background is black).
TEST_F(ZQXRunTest, DumpedFramesAreTheSplashThenEveryKthFrame) {
    Result r = RunZqx(dir, With({"--frames", "5", "--every", "2", "--dump-frames", dir / "frames"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 frame(s) written to " + dir / "frames"), std::string::npos) << r.out;
    for (const char* name : {"frame-00000.png", "frame-00002.png", "frame-00004.png"})
        EXPECT_TRUE(PlatformFileExists(dir / ("frames/" + std::string(name)))) << name;
    for (const char* name : {"frame-00001.png", "frame-00003.png", "frame-00005.png", "frame-00006.png"})
        EXPECT_FALSE(PlatformFileExists(dir / ("frames/" + std::string(name)))) << name;

    const std::pair<int, int> quarters[] = {{80, 120}, {240, 120}, {80, 360}, {240, 360}};
    const uint8_t* splash[] = {kRed, kGreen, kBlue, kWhite};
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00000.png", pic));
    ASSERT_EQ(pic.w, 320);
    ASSERT_EQ(pic.h, 480);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(pic.At(quarters[i].first, quarters[i].second), splash[i])) << i;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00004.png", pic));
    const uint8_t kBlack[3] = {0, 0, 0};
    for (const auto& p : quarters)
        EXPECT_TRUE(Near(pic.At(p.first, p.second), kBlack)) << p.first << "," << p.second;
}

TEST_F(ZQXRunTest, MissingSplashStillRuns) {
    std::remove((dir / "bundle/Brevalt.png").c_str());
    Result r = RunZqx(dir, With({"--frames", "2", "--size", "64x96", "--dump-frames", dir / "frames"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(PlatformFileExists(dir / "frames/frame-00000.png")); // no splash to show
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00001.png", pic));
    EXPECT_EQ(pic.w, 64);
    EXPECT_EQ(pic.h, 96);
}

// System.fadeImage works on the pictures the resource library makes of
// picture files (texture images): the faded picture dims frame by frame in
// every division that shows it, while another picture stays as it was.
TEST_F(ZQXRunTest, FadeImageDimsTheLibrarysTexturePicture) {
    MakeDirs(dir / "bundle/res/res/Trelk"); // "dod://res/..." while no "dktpath" is set
    for (const auto& [name, colour] : {std::make_pair("red.png", kRed), std::make_pair("blue.png", kBlue)}) {
        std::vector<uint8_t> rgba(16 * 16 * 4, 255);
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::copy(colour, colour + 3, &rgba[i]);
        ASSERT_EQ(PlatformImageWriter::WritePng(dir / ("bundle/res/res/Trelk/" + std::string(name)), 16, 16, rgba,
                                                nullptr),
                  0);
    }
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "\n<body>{ body: { background: 0, items: ["
              " { type: 'div', x: 0, y: 0, w: 16, h: 16, image: 'red.png',"
              "   onImageLoad: function() { System.fadeImage(this.getImageURL(), 1, 3600000); } },"
              " { type: 'div', x: 20, y: 0, w: 16, h: 16, image: 'red.png' },"
              " { type: 'div', x: 40, y: 0, w: 16, h: 16, image: 'blue.png' } ] } }</body>\n");
    Result r = RunZqx(dir, With({"--frames", "40", "--dump-frames", dir / "frames"}));
    ASSERT_EQ(r.status, 0) << r.err;
    int brightest = 0;
    Picture pic;
    for (int f = 1; f <= 40; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%05d.png", f);
        ASSERT_TRUE(ReadPng(dir / name, pic)) << name;
        brightest = std::max(brightest, int(pic.At(8, 8)[0]));
    }
    EXPECT_GT(brightest, 100) << "the picture was shown before it faded";
    const uint8_t kBlack[3] = {0, 0, 0};
    EXPECT_TRUE(Near(pic.At(8, 8), kBlack));
    EXPECT_TRUE(Near(pic.At(28, 8), kBlack)) << "the second division shows the same picture";
    EXPECT_TRUE(Near(pic.At(48, 8), kBlue));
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

// A paused application draws no frame: the lines after a pause come without
// waiting for frames that are not drawn (the resume waited for ever), and
// the lines after them keep their spacing (the quit comes ten frames after
// the resume).
TEST_F(ZQXRunTest, ScriptedResumeEndsAScriptedPause) {
    dir.Write("input.txt", "3 pause\n100 resume\n110 quit\n");
    Result r = RunZqx(dir, With({"--input", dir / "input.txt", "--dump-frames", dir / "frames"}), nullptr, 30000);
    ASSERT_FALSE(r.killed) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(PlatformFileExists(dir / "frames/frame-00012.png"));
    EXPECT_FALSE(PlatformFileExists(dir / "frames/frame-00013.png"));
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
    // The status tells a supervisor the run was stopped, not finished; the
    // frames drawn so far are still written.
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_NE(r.err.find("zqx: stopped by signal 2"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("frame(s) written to"), std::string::npos) << r.out;
}

// A page script that never returns: SIGTERM still ends the run in order.
TEST_F(ZQXRunTest, TerminateEndsARunStuckInAScript) {
    MakeDirs(dir / "bundle/res/res/Trelk");
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>DBOut('looping');\nwhile (true) {}\n</script>\n<body>{}</body></html>\n");
    Result r = RunZqx(dir, Base(), [](pid_t pid, const TempDir& d) {
        for (int i = 0; i < 6000 && TempDir::Read(d / "stderr.txt").find("looping") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
}

// With a short script time limit the looping page is stopped with an error
// line and the engine goes on drawing frames.
TEST_F(ZQXRunTest, ScriptTimeLimitStopsALoopingPage) {
    dir.Write("bundle/config.xml",
              "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" ScriptTimeLimit=\"0.2\"/></ZQX>\n");
    MakeDirs(dir / "bundle/res/res/Trelk");
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>var n = 0;\nwhile (true) { ++n; }\n</script>\n<body>{}</body></html>\n");
    Result r = RunZqx(dir, With({"--frames", "3"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("script ran longer than 0.2 s"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ui_login.zml line"), std::string::npos) << r.err;
}

// With no session bus to be found, the window's start asks the D-Bus
// library for one, which forked dbus-launch from a process already running
// threads (a child that could hang before it execs, and a bus daemon left
// behind). Now the session is marked as having none: no launcher runs.
// The launcher here is a script on the PATH, where the library looks once
// its own install path has none.
TEST_F(ZQXRunTest, NoSessionBusIsLaunchedForTheWindow) {
    MakeDirs(dir / "bin");
    MakeDirs(dir / "runtime");
    dir.Write("bin/dbus-launch", "#!/bin/sh\ntouch '" + dir / "launched" + "'\nexit 1\n");
    ASSERT_EQ(chmod((dir / "bin/dbus-launch").c_str(), 0755), 0);
    const char* searched = std::getenv("PATH");
    Result r;
    {
        ScopedEnv path("PATH", dir / "bin" + ":" + (searched ? searched : "/usr/bin:/bin"));
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "runtime");
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnv display("DISPLAY", std::string(":9999")); // the library launches a bus only for an X display
        r = RunZqx(dir, With({"--frames", "1"}));
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no D-Bus session bus"), std::string::npos) << r.err;
    if (access("/usr/bin/dbus-launch", X_OK) == 0) GTEST_SKIP() << "the library would run the installed launcher first";
    EXPECT_NE(access((dir / "launched").c_str(), F_OK), 0) << "a D-Bus launcher ran";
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
          "--store FILE", "--tilt-keys", "--realtime", "frames K, 2K, 3K", "--social-server URL"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

namespace {

// A page of the fixture bundle, reached as dod://res/t/NAME.
std::string WriteTestPage(const TempDir& dir, const std::string& name, const std::string& text) {
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/" + name, text);
    return "dod://res/t/" + name;
}

// Error lines name the page's file and the line from its top, show the
// offending source line, and an error of every frame is written once with
// its count at the end.
TEST_F(ZQXRunTest, PageScriptErrorsNameTheirLines) {
    const std::string url = WriteTestPage(dir, "errors.zml",
                                          "<html>\n"
                                          "<script>\n"
                                          "var first = 1;\n"
                                          "missingInPre();\n"
                                          "</script>\n"
                                          "<script>\n"
                                          "setTimeout(0, 'not a function');\n"
                                          "setInterval(0, function () {\n"
                                          "  null.tick;\n"
                                          "});\n"
                                          "</script>\n"
                                          "<body>\n"
                                          "{\n"
                                          "  body: { w: 10 }\n"
                                          "}\n"
                                          "</body>\n"
                                          "</html>\n");
    Result r = RunZqx(dir, With({"--frames", "20", "--entry", url}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pre = "Javascript error: ReferenceError: missingInPre is not defined in Pre of " + url;
    EXPECT_NE(r.err.find(pre + " line 4: missingInPre();"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("in Pre of " + url + " line 7: setTimeout(0, 'not a function');"), std::string::npos)
        << r.err;
    const std::string tick = "Javascript error: TypeError: null has no properties in Pre of " + url + " line 9:   null.tick;";
    size_t n = 0;
    for (size_t at = r.err.find(tick); at != std::string::npos; at = r.err.find(tick, at + 1))
        ++n;
    EXPECT_EQ(n, 2u) << r.err; // the error and, at the end, its count
    EXPECT_NE(r.err.find(" more times: " + tick), std::string::npos) << r.err;
}

// Errors in an included file name that file and its own line; the page's
// lines after the include keep their own numbers. Table: where the error
// is, and the line that must be logged.
TEST_F(ZQXRunTest, ErrorsInIncludedFilesNameTheIncludedFile) {
    dir.Write("bundle/res/res/t/lib.js", "var one = 1;\n"
                                         "function broken() {\n"
                                         "    return missingInLib;\n"
                                         "}\n");
    dir.Write("bundle/res/res/t/bad.js", "var two = 2;\nvar three = ;\n");
    const struct {
        const char* include;
        const char* after; // page lines after the include
        std::string logged;
    } cases[] = {
        {"lib.js", "broken();\n", "ReferenceError: missingInLib is not defined in dod://res/t/lib.js line 3:     return missingInLib;"},
        {"lib.js", "\nmissingInPage;\n", "ReferenceError: missingInPage is not defined in Pre of dod://res/t/inc.zml line 7: missingInPage;"},
        {"bad.js", "", "SyntaxError: expected expression, got ';' in dod://res/t/bad.js line 2: var three = ;"},
    };
    for (const auto& c : cases) {
        const std::string url = WriteTestPage(dir, "inc.zml",
                                              "<html>\n"
                                              "<script>\n"
                                              "var first = 1;\n"
                                              "<include check=\"1\">\"" +
                                                  std::string(c.include) +
                                                  "\"</include>\n"
                                                  "var second = 2;\n" +
                                                  c.after + "</script>\n<body>{}</body>\n</html>\n");
        Result r = RunZqx(dir, With({"--frames", "3", "--entry", url}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Javascript error: " + c.logged), std::string::npos)
            << c.include << " " << c.after << "\n" << r.err;
    }
}

// An error in the page body is named by its line from the top of the file;
// the entry page then counts as failed and the run ends with status 3.
TEST_F(ZQXRunTest, BodyErrorsNameTheirLineAndEndTheRun) {
    const std::string url = WriteTestPage(dir, "body-error.zml",
                                          "<html>\n"
                                          "<script>\n"
                                          "var first = 1;\n"
                                          "</script>\n"
                                          "<body>\n"
                                          "{\n"
                                          "  body: { w: missingInBody }\n"
                                          "}\n"
                                          "</body>\n"
                                          "</html>\n");
    Result r = RunZqx(dir, With({"--frames", "20", "--entry", url}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("missingInBody is not defined in Body of " + url + " line 7:   body: { w: missingInBody }"),
              std::string::npos)
        << r.err;
    // The alert's line names the dialog once.
    EXPECT_NE(r.err.find("dialog 1 (\"Sorry, load data error game will closed.\") closed without an answer: no "
                         "answer left; cancelled\n"),
              std::string::npos)
        << r.err;
}

// "ZQXAudioItem" exists on every page: it loads a sound through the resource
// library and plays it through "audio" into the chosen output.
TEST_F(ZQXRunTest, PagesLoadAndPlaySoundItems) {
    const std::string url = WriteTestPage(
        dir, "sound.zml",
        "<html>\n<script>\n"
        "audio.startDevice();\n"
        "var item = new ZQXAudioItem();\n"
        "DBOut('before load: ', audio.playItem(item));\n"
        "item.onLoad = function () {\n"
        "    var ch = audio.playItem(item, 256);\n"
        "    var ex = audio.playItemEx(item, {volume: 128});\n"
        "    DBOut('loaded: ', this === item, ' ', ch >= 0, ' ', typeof ex, ' ', ex.channel >= 0, ' ', ex.id >= 0);\n"
        "};\n"
        "item.onLoadError = function () { DBOut('load failed'); };\n"
        "item.load(__Page.getPath() + 'beep.wav');\n"
        "var bad = new ZQXAudioItem();\n"
        "bad.onLoadError = function () { DBOut('missing sound reported'); };\n"
        "bad.load(__Page.getPath() + 'missing.wav');\n"
        "</script>\n"
        "<body>{}</body>\n");
    dir.Write("bundle/res/res/t/beep.wav", wav::Canonical(1, 8000, std::vector<int16_t>(2000, 9000)));
    const std::string out = dir / "out.wav";
    std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                     "wav:" + out, "--frames", "40", "--entry", url};
    Result r = RunZqx(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("before load: -1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("loaded: true true object true true"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing sound reported"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("load failed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Javascript "), std::string::npos) << r.err;
    // The beep reached the output: 16-bit samples well above silence.
    const std::string bytes = TempDir::Read(out);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_GT(wav::LoudSamples(bytes), 100);
    // The file follows the engine's stepped clock, not the wall clock: 40
    // frames are two thirds of a second of sound (in whole blocks), and the
    // same run writes the same bytes however busy the machine is.
    const long samples = long(bytes.size() - 44) / 2;
    EXPECT_LE(samples, 8000 * 40 / 60);
    EXPECT_GT(samples, 8000 * 40 / 60 - 1024);
    args[6] = "wav:" + dir / "again.wav";
    Result again = RunZqx(dir, args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(TempDir::Read(dir / "again.wav") == bytes) << "two runs of the same page wrote different sound";
}

// dwr.engine.setPage(page) in zqx: the batches carry the session of the
// page's cookie jar on the request line and in the body.
TEST_F(ZQXRunTest, RemoteCallsCarryThePagesSession) {
    DWRServer server;
    server.SetAnswer([](const HttpExchange&) {
        return DWRServer::Answer(200, "//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'saved');");
    });
    const std::string url = WriteTestPage(dir, "dwr.zml",
                                      "<html>\n<script>\n"
                                      "UIBody.setSession('S3SS-42');\n"
                                      "dwr.engine.setPath('" +
                                          server.Base() +
                                          "/dwr');\n"
                                          "dwr.engine.setPage(UIBody);\n"
                                          "dwr.engine._execute('', 'Game', 'save', 5, function (d) {\n"
                                          "    DBOut('reply: ', d); exitApp();\n"
                                          "});\n"
                                          "</script>\n"
                                          "<body>{}</body>\n");
    // The page ends the run on the reply; the frames only end a hung run.
    Result r = RunZqx(dir, With({"--frames", "3600", "--entry", url}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(server.Count(), 1u) << r.err;
    const HttpExchange got = server.Requests()[0];
    EXPECT_EQ(got.target, "/dwr/call/plaincall/Game.save.dwr;jsessionid=S3SS-42;mid=S3SS-42");
    EXPECT_NE(got.body.find("\r\nhttpSessionId=S3SS-42\r\n"), std::string::npos) << got.body;
    EXPECT_NE(r.err.find("reply: saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("S3SS-42"), std::string::npos) << r.err; // never in the log
}

// Text past U+FFFF reads right in zqx: an installed page's script holding
// an emoji (and a sequence cut off before its closing quote) compiles, and
// an emoji typed into the input box reaches the page whole, the letter
// after it kept.
TEST_F(ZQXRunTest, EmojiAndCutSequencesReadRightInPagesAndTypedText) {
    WritePage("ui_login.zml", "<html>\n<script>\n"
                              "var s = \"\xF0\x9F\x98\x80\", cut = \"a\xE2\x82\";\n"
                              "DBOut('page ' + escape(s) + ' ' + escape(cut));\n"
                              "Dialogs.asyncInputLine('', 'OK', 'No', function (code, text) {"
                              " DBOut('typed ' + escape(text)); });\n"
                              "</script>\n<body>\n{ body: { background: 0x000000 } }\n</body>\n</html>\n");
    dir.Write("input.txt", "4 text a\xF0\x9F\x98\x80" "b\n7 down 240 143\n8 up 240 143\n");
    Result r = RunZqx(dir, With({"--frames", "10", "--input", dir / "input.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Javascript "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("page %uD83D%uDE00 a%uFFFD"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("typed a%uD83D%uDE00b"), std::string::npos) << r.err;
}

// Remote-call replies in zqx: an emoji, a sequence cut off before a quote
// and a 0 byte in a short reply reach the callback; a reply that does not
// compile reaches the call's exception handler, or the error handler for a
// call without one.
TEST_F(ZQXRunTest, RemoteCallRepliesKeepTheirTextAndFailuresReachTheHandlers) {
    DWRServer server;
    server.SetAnswer([](const HttpExchange& got) {
        const size_t at = got.body.find("batchId=");
        const std::string batch = got.body.substr(at + 8, got.body.find('\r', at) - at - 8);
        if (got.target.find("Game.text.dwr") != std::string::npos)
            return DWRServer::Answer(200, "//#DWR\r\ndwr.engine._remoteHandleCallback(" + batch +
                                              ", 0, '\xF0\x9F\x98\x80' + 'a\xE2\x82' + 'x" +
                                              std::string(1, '\0') + "y');");
        return DWRServer::Answer(200, "//#DWR\r\nthis is not script");
    });
    // Half a second after all three handlers were heard, the page ends the
    // run (an error handler called twice would have been by then).
    WritePage("ui_login.zml", "<html>\n<script>\n"
                              "var heard = {};\n"
                              "function hear(what) { heard[what] = true;\n"
                              "  if (Object.keys(heard).length == 3) setFrameout(30, exitApp); }\n"
                              "dwr.engine.setPath('" + server.Base() + "/dwr');\n"
                              "dwr.engine.setErrorHandler(function (t, d) { DBOut('error handler: ' + t + ' ' + d);"
                              " hear('error'); });\n"
                              "dwr.engine._execute('', 'Game', 'text', {callback: function (d) {"
                              " DBOut('reply: ' + escape(d)); hear('reply'); }});\n"
                              "dwr.engine._execute('', 'Game', 'broken', {callback: function (d) {},"
                              " exceptionHandler: function (t, d) { DBOut('exception: ' + t + ' ' + d);"
                              " hear('exception'); }});\n"
                              "dwr.engine._execute('', 'Game', 'lost', function (d) {});\n"
                              "</script>\n<body>\n{ body: { background: 0x000000 } }\n</body>\n</html>\n");
    Result r = RunZqx(dir, With({"--frames", "3600"}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(server.Count(), 3u) << r.err;
    EXPECT_NE(r.err.find("reply: %uD83D%uDE00a%uFFFDx%00y"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exception: Network error. Wrong operation detected!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error handler: Network error. Wrong operation detected!"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error handler: Network error. Wrong operation detected!"),
              r.err.rfind("error handler: ")) << "the error handler heard the call with a handler too\n" << r.err;
}

} // namespace

namespace {

// The sample bundle of the source tree: its entry page is a log-in screen
// (after the loading screen) whose button switches to a welcome page, whose
// button goes back.
TEST_F(ZQXRunTest, SampleBundleShowsItsEntryPageAndTheTapSwitches) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    const uint8_t kBlack[3] = {0, 0, 0}, kGrey[3] = {0xc0, 0xc0, 0xc0};
    Result first = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--frames", "1",
                                "--dump-frames", dir / "first"});
    ASSERT_EQ(first.status, 0) << first.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "first/frame-00001.png", pic));
    EXPECT_TRUE(Near(pic.At(5, 5), kBlack));
    bool grey = false; // "Loading..." in the middle of the screen
    for (int y = 220; y < 260 && !grey; ++y)
        for (int x = 100; x < 220 && !grey; ++x)
            grey = Near(pic.At(x, y), kGrey);
    EXPECT_TRUE(grey);

    dir.Write("input.txt", "15 down 160 394\n16 up 160 394\n31 down 160 324\n32 up 160 324\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--frames", "51", "--every",
                            "5", "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint8_t kPage[3] = {0x1b, 0x2a, 0x41}, kPanel[3] = {0x24, 0x36, 0x4f}, kButton[3] = {0x2f, 0x80, 0xed};
    const uint8_t kField[3] = {0xf2, 0xf4, 0xf7};
    const uint8_t kOrange[3] = {240, 140, 40}, kWelcome[3] = {0x1e, 0x6b, 0x3a}, kBack[3] = {0xe0, 0xe0, 0xe0};
    for (const char* name : {"frames/frame-00010.png", "frames/frame-00050.png"}) {
        ASSERT_TRUE(ReadPng(dir / name, pic)) << name;
        EXPECT_TRUE(Near(pic.At(5, 5), kPage)) << name;
        EXPECT_TRUE(Near(pic.At(5, 470), kPage)) << name;
        EXPECT_TRUE(Near(pic.At(290, 214), kPanel)) << name;
        EXPECT_TRUE(Near(pic.At(24, 290), kField)) << name;   // the user input's field
        EXPECT_TRUE(Near(pic.At(64, 414), kButton)) << name;
        EXPECT_TRUE(Near(pic.At(160, 144), kOrange)) << name; // the logo picture
    }
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00025.png", pic));
    EXPECT_TRUE(Near(pic.At(5, 5), kWelcome));
    EXPECT_TRUE(Near(pic.At(64, 344), kBack));
    // The picture loads are trace lines, off unless ZQX_LOG asks for them.
    EXPECT_EQ(r.err.find("Image load"), std::string::npos);
}

// exitApp() ends zqx through the normal exit path, long before the frames
// run out; an entry page that cannot load shows the alert (logged headless)
// and ends it with status 3.
TEST_F(ZQXRunTest, ExitAppEndsTheRunAndAFailedEntryPageEndsItWithStatus3) {
    WritePage("quit.zml", "<html><body>{}</body><script>setTimeout(100, function () { exitApp(); });</script>");
    Result quit = RunZqx(dir, With({"--entry", "dod://res/Trelk/quit.zml", "--frames", "100000"}));
    EXPECT_EQ(quit.status, 0) << quit.err;

    WritePage("body.zml", "<html><body>{ body: { items: [ } }</body>");
    WritePage("pre.zml", "<html><script>var a = 1;<body>{}</body>");
    for (const char* entry : {"dod://res/Trelk/missing.zml", "dod://res/Trelk/body.zml", "dod://res/Trelk/pre.zml"}) {
        Result r = RunZqx(dir, With({"--entry", entry, "--frames", "100000"}));
        EXPECT_EQ(r.status, 3) << entry << "\n" << r.err;
        EXPECT_NE(r.err.find("Sorry, load data error game will closed."), std::string::npos) << entry << r.err;
        EXPECT_NE(r.err.find("root page failed to load (the entry page"), std::string::npos) << entry;
    }
}

// Headless, the engine clock moves by one frame period per frame and
// scripted keys reach the frame they name: a page driven by an interval
// timer, a time-driven tween and keys gives the same frames on every run.
TEST_F(ZQXRunTest, TimerDrivenPageGivesTheSameFramesOnEveryRun) {
    WritePage("timers.zml",
              "<html><body>{ body: { w: 320, h: 480, background: 0x000000, items: [\n"
              "  { type: 'div', id: 'box', x: 0, y: 0, w: 40, h: 40, background: 0xff0000 } ] } }</body>\n"
              "<script>var n = 0;\n"
              "setInterval(70, function () { n += 1; UIBody.setBackground((n * 0x234567) & 0xffffff);\n"
              "  startAni(UIBody.getElementById('box'), (n * 37) % 280, (n * 53) % 440, 90); });\n"
              "addEventHandler('key', UIBody, function (phase, key) {\n"
              "  if (phase == 0) UIBody.getElementById('box').setBackground(key * 0x030507); return true; });\n"
              "</script>");
    dir.Write("keys.txt", "3 keydown 65\n4 keyup 65\n9 keydown 66\n17 keydown 67\n");
    std::vector<std::string> hashes;
    for (const char* run : {"a", "b"}) {
        const std::string frames = dir / run;
        Result r = RunZqx(dir, With({"--entry", "dod://res/Trelk/timers.zml", "--frames", "40", "--dump-frames",
                                     frames, "--input", dir / "keys.txt"}));
        ASSERT_EQ(r.status, 0) << r.err;
        std::string all;
        for (int f = 1; f <= 40; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", f);
            Picture pic;
            ASSERT_TRUE(ReadPng(frames + name, pic)) << name;
            all.append(pic.rgba.begin(), pic.rgba.end());
        }
        hashes.push_back(std::to_string(std::hash<std::string>()(all)));
        EXPECT_NE(TempDir::Read(frames + "/frame-00010.png"), TempDir::Read(frames + "/frame-00040.png"));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// A key that went down before the game had it (in another program, or
// before the application) reaches nothing with its repeats and release:
// neither the page's key handlers nor its focused item. A key pressed in
// the game reaches the page whole.
TEST_F(ZQXRunTest, RepeatsAndReleasesOfAKeyPressedElsewhereReachNothing) {
    WritePage("keys.zml", "<html><body>{ body: { page_mode: 'page', w: 320, h: 480, items: [\n"
                          "  { type: 'div', id: 'b', w: 40, h: 40, select: true, onLoad: function () { "
                          "this.setFocused(true); },\n"
                          "    onClick: function () { DBOut('clicked'); return true; } } ] } }</body>\n"
                          "<script>\n"
                          "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
                          "  if (pass == 0) DBOut('key ' + phase + ' ' + key); return false; });\n"
                          "</script>");
    dir.Write("keys.txt", "3 keyrepeat enter\n4 keyrepeat enter\n5 keyup enter\n8 keydown 66\n9 keyup 66\n");
    Result r = RunZqx(
        dir, With({"--entry", "dod://res/Trelk/keys.zml", "--frames", "12", "--input", dir / "keys.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> heard;
    for (size_t at = r.err.find("ch6: "); at != std::string::npos; at = r.err.find("ch6: ", at + 1))
        heard.push_back(r.err.substr(at + 5, r.err.find('\n', at) - at - 5));
    EXPECT_EQ((std::vector<std::string>{"key 0 66", "key 1 66"}), heard) << r.err;
}

// A key that went down on the input box is the box's: Enter or Escape held
// there answers it once, and none of its repeats nor its release reaches
// the page after; a key pressed on the page after reaches it whole.
TEST_F(ZQXRunTest, AKeyHeldOnTheInputBoxReachesNothingOfThePageAfter) {
    WritePage("box.zml", "<html><body>{ body: { w: 320, h: 480 } }</body>\n"
                         "<script>\n"
                         "Dialogs.asyncInputLine('a', 'OK', 'No', function (code) { DBOut('box answered ' + code); });\n"
                         "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
                         "  if (pass == 0) DBOut('key ' + phase + ' ' + key); return false; });\n"
                         "</script>");
    for (const char* key : {"enter", "escape"}) {
        SCOPED_TRACE(key);
        const std::string k = key;
        dir.Write("keys.txt", "4 keydown " + k + "\n5 keyrepeat " + k + "\n6 keyrepeat " + k + "\n7 keyrepeat " +
                                  k + "\n8 keyup " + k + "\n10 keydown 66\n11 keyup 66\n");
        Result r = RunZqx(
            dir, With({"--entry", "dod://res/Trelk/box.zml", "--frames", "14", "--input", dir / "keys.txt"}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(k == "enter" ? "box answered 1" : "box answered 0"), std::string::npos) << r.err;
        std::vector<std::string> heard;
        for (size_t at = r.err.find("ch6: "); at != std::string::npos; at = r.err.find("ch6: ", at + 1))
            heard.push_back(r.err.substr(at + 5, r.err.find('\n', at) - at - 5));
        EXPECT_EQ((std::vector<std::string>{"box answered " + std::string(k == "enter" ? "1" : "0"), "key 0 66",
                                            "key 1 66"}),
                  heard)
            << r.err;
    }
}

// A key pressed while the next application's root page still loads (its
// file held back by the server until a dozen frames after the press) and
// let go once that page came reaches nothing of it: neither its key
// handlers nor its focused item (before, a press read in the frames
// between the switch and the page's scripts was held as the page's, and
// its release clicked the page's focused item). Should the page come later
// than the release (a machine slower than any seen), the release too meets
// a page still loading and the run passes without telling anything.
TEST_F(ZQXRunTest, AKeyPressedWhileTheNextPageLoadsReachesNothingOfIt) {
    static ScriptedServer* sServer;
    ScriptedServer server;
    sServer = &server;
    const std::string next =
        "<html>\n<script>\nDBOut('next loaded');\nsetTimeout(3000, function () { exitApp(); });\n"
        "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
        "  if (pass == 0) DBOut('next key ' + phase + ' ' + key); return false; });\n"
        "</script>\n<body>{ body: { page_mode: 'page', w: 320, h: 480, items: [\n"
        "  { type: 'div', id: 'b', w: 40, h: 40, select: true, onLoad: function () { this.setFocused(true); },\n"
        "    onClick: function () { DBOut('clicked next'); return true; } } ] } }</body>\n</html>\n";
    server.SetResponder([next](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Gate(1),
                                      ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                                           "Content-Length: " +
                                                           std::to_string(next.size()) +
                                                           "\r\nConnection: close\r\n\r\n" + next)};
    });
    WritePage("ui_login.zml", "<html><script>\nsetTimeout(50, function () { switchApp('" +
                                  server.URL("/next.zml") +
                                  "'); });\n</script><body>{ body: { w: '100%', h: '100%' } }</body></html>\n");
    dir.Write("keys.txt", "20 keydown enter\n150 keyup enter\n");
    Result r = RunZqx(dir,
                      With({"--frames", "3000", "--input", dir / "keys.txt", "--dump-frames", dir / "frames",
                            "--every", "16"}),
                      [](pid_t, const TempDir& d) {
                          // Frame 32 drawn: the key's frames are past.
                          for (int i = 0; i < 12000 && access((d / "frames/frame-00032.png").c_str(), F_OK) != 0; ++i)
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          sServer->OpenGate(1);
                      });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("next loaded"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("next key"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("clicked next"), std::string::npos) << r.err;
}

// Items of a type no item class has are left out and named in the log once.
TEST_F(ZQXRunTest, UnknownItemTypeIsLoggedOnce) {
    WritePage("odd.zml", "<html><body>{ body: { items: [ { type: 'blob' }, { type: 'blob' }, { type: 'div' } ] } }</body>");
    Result r = RunZqx(dir, With({"--entry", "dod://res/Trelk/odd.zml", "--frames", "10"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = "Unknown UIItem type \"blob\"";
    const size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
}

} // namespace

// A page of the bundle makes a signed REST call through "SocialNet" to the
// server --social-server names (https, its CA trusted through
// SSL_CERT_FILE); the callback's answer shows in the script error line.
TEST_F(ZQXRunTest, SocialNetPageMakesASignedCallToTheConfiguredServer) {
    FakeRestServer server;
    server.Answer("<users_getInfo_response list=\"true\"><user><uid>42</uid><name>Ann</name></user>"
                  "</users_getInfo_response>");
    WritePage("social.zml",
              "<html><body>{}</body><script>SocialNet.initWithSecret('K1', 'SECRET');\n"
              // Error lines show their source line: the secret's line is not it.
              "SocialNet.request({method: 'socialnet.users.getInfo', params: {uids: '42', n: 5}},"
              " function (ok, list) { exitApp(); throw new Error('answer ' + ok + ' ' + list[0].uid + ' ' +"
              " list[0].name); });</script>");
    setenv("SSL_CERT_FILE", server.iCerts.caFile.c_str(), 1);
    Result r = RunZqx(dir, With({"--entry", "dod://res/Trelk/social.zml", "--frames", "100000", "--social-server",
                                 server.URL()}));
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("answer 1 42 Ann"), std::string::npos) << r.err;
    ASSERT_EQ(server.iServer.Requests(), 1);
    auto fields = server.Fields(0);
    EXPECT_EQ(fields.count("n"), 0u);
    EXPECT_TRUE(FakeRestServer::SignatureHolds(fields, "SECRET"));
    EXPECT_EQ(r.err.find("SECRET"), std::string::npos);
    EXPECT_EQ(r.err.find(fields["sig"]), std::string::npos);

    Result bad = RunZqx(dir, With({"--social-server", "http://api.example.com/rest"}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--social-server wants an https URL"), std::string::npos) << bad.err;
}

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
    // The user input: x 28 to 292, y 292 to 312; the open edit's caret
    // stands at x 28 while it is empty.
    EXPECT_EQ(Unlike(before, 30, 292, 292, 312, kField), 0);
    const uint8_t kInk[3] = {0x1b, 0x2a, 0x41};
    EXPECT_EQ(Unlike(before, 28, 292, 29, 304, kInk), 0) << "the caret";
    EXPECT_GT(Unlike(after, 28, 292, 292, 312, kField), 40) << "the typed name is drawn";
    EXPECT_EQ(Unlike(after, 200, 292, 292, 312, kField), 0) << "five letters stay at the field's left";
    EXPECT_NE(r.err.find("user: alice"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("user: aliceignored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("typed text with nothing to type into: ignored"), std::string::npos) << r.err;
}

// The sample's button labels stand in the middle of their buttons: a
// label's ink is as far from its button's left edge as from its right.
TEST_F(ZQXRunTest, SampleButtonLabelsAreCentredOnTheirButtons) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    dir.Write("input.txt", "15 down 160 394\n16 up 160 394\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none", "--frames",
                            "40", "--every", "10", "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture login, home;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00010.png", login));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00040.png", home));
    const uint8_t kBlue[3] = {0x2f, 0x80, 0xed}, kGrey[3] = {0xe0, 0xe0, 0xe0};
    const struct {
        const char* label;
        const Picture* pic;
        int x0, y0, x1, y1; // the button
        const uint8_t* face;
    } buttons[] = {{"Log in", &login, 60, 370, 260, 418, kBlue},
                   {"Play", &home, 60, 220, 260, 268, kBlue},
                   {"Back", &home, 60, 300, 260, 348, kGrey}};
    for (const auto& b : buttons) {
        int first = -1, last = -1;
        // Inside the button's edges (the focus frame glows round them).
        for (int x = b.x0 + 4; x < b.x1 - 4; ++x)
            if (Unlike(*b.pic, x, b.y0 + 4, x + 1, b.y1 - 4, b.face) > 0) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << b.label << " is drawn";
        EXPECT_LE(std::abs((first - b.x0) - (b.x1 - 1 - last)), 2)
            << b.label << ": ink from " << first << " to " << last << " on a button from " << b.x0 << " to "
            << b.x1;
    }
}

// On the sample's log-in page a press outside the fields ends the edit:
// what is typed after it goes nowhere; a press on a field opens its edit
// again.
TEST_F(ZQXRunTest, SampleLogInEndsTheEditOnAPressOutsideTheFields) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    dir.Write("input.txt", "15 down 160 300\n16 up 160 300\n18 text al\n20 down 160 200\n21 up 160 200\n"
                           "24 text ice\n26 down 160 300\n27 up 160 300\n29 text x\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none", "--frames",
                            "32", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("user: al\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("user: alice"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("typed text with nothing to type into: ice"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("user: alx\n"), std::string::npos) << r.err;
}

// Text typed before the tapped field's edit or Enter's has opened (in the
// frame of the tap, as a person types on at once) goes into it once it
// opens; text long after a tap on nothing goes nowhere.
TEST_F(ZQXRunTest, TextTypedAheadOfTheEditGoesIntoIt) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    const struct {
        const char* how;
        const char* input;
    } cases[] = {
        {"a tap", "15 down 160 300\n16 up 160 300\n16 text al\n17 text ice\n20 key enter\n"
                  "21 down 5 5\n22 up 5 5\n30 text late\n"},
        {"Enter on the focused field", "15 key down\n16 key enter\n16 text al\n17 text ice\n20 key enter\n"
                                       "21 down 5 5\n22 up 5 5\n30 text late\n"},
    };
    for (const auto& c : cases) {
        dir.Write("input.txt", c.input);
        Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none",
                                "--frames", "32", "--input", dir / "input.txt"});
        ASSERT_EQ(r.status, 0) << c.how << "\n" << r.err;
        EXPECT_NE(r.err.find("user: alice\n"), std::string::npos) << c.how << "\n" << r.err;
        EXPECT_EQ(r.err.find("nothing to type into: al"), std::string::npos) << c.how << "\n" << r.err;
        EXPECT_NE(r.err.find("typed text with nothing to type into: late"), std::string::npos) << c.how << "\n"
                                                                                              << r.err;
    }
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
    // No answer line: the box stays for the input's typing and tap, and the
    // log says so.
    EXPECT_NE(r.err.find("input box left open: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cancelled"), std::string::npos) << r.err;
}

namespace {

// The columns of the input box's field (x 0 to 213, y 128 to 158) that
// hold its caret: ink through the text line, longer than any letter's.
std::vector<int> BoxCaret(const Picture& pic) {
    const uint8_t kBoxInk[3] = {0x20, 0x20, 0x20};
    std::vector<int> xs;
    for (int x = 0; x < 213; ++x) {
        int run = 0, longest = 0;
        for (int y = 128; y < 158; ++y) {
            run = Near(pic.At(x, y), kBoxInk) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 16) xs.push_back(x);
    }
    return xs;
}

// Whether pictures a and b are alike in the columns left of x1 but those of
// `except`.
bool SameBut(const Picture& a, const Picture& b, const std::vector<int>& except, int x1 = 1 << 30) {
    if (a.w != b.w || a.h != b.h) return false;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < std::min(a.w, x1); ++x)
            if (std::memcmp(a.At(x, y), b.At(x, y), 4) != 0 &&
                std::find(except.begin(), except.end(), x) == except.end())
                return false;
    return true;
}

} // namespace

// In a text longer than the input box's field the caret moves, not the
// text: Left walks it back over the letters where they stand; Home brings
// the text's start into view with the caret before it, where it stood in
// the empty field.
TEST_F(ZQXRunTest, InTheInputBoxsLongTextTheCaretMovesAndTheTextAroundItShows) {
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\nDialogs.asyncInputLine('', 'OK', 'No', function () {});\n</script>\n"
              "<body>\n{ body: { background: 0x000000 } }\n</body>\n</html>\n");
    dir.Write("input.txt", "4 text Harbour\n6 text  Quay by the Old Harbour Bridge at Kingsbridge 1234567890\n"
                           "8 key left\n9 key left\n10 key left\n12 key home\n");
    Result r = RunZqx(dir, With({"--frames", "13", "--dump-frames", dir / "frames", "--input", dir / "input.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    Picture empty, start, end, back, home;
    const std::pair<const char*, Picture*> frames[] = {{"frame-00003.png", &empty}, {"frame-00005.png", &start},
                                                       {"frame-00007.png", &end},   {"frame-00011.png", &back},
                                                       {"frame-00013.png", &home}};
    for (const auto& f : frames)
        ASSERT_TRUE(ReadPng(dir / ("frames/" + std::string(f.first)), *f.second)) << f.first;
    const std::vector<int> first = BoxCaret(empty), afterStart = BoxCaret(start), atEnd = BoxCaret(end),
                           stepped = BoxCaret(back);
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, afterStart.size());
    ASSERT_EQ(1u, atEnd.size());
    ASSERT_GT(atEnd[0], 180) << "the caret at the field's right";
    ASSERT_EQ(1u, stepped.size());
    EXPECT_LT(stepped[0], atEnd[0] - 20) << "three letters back";
    EXPECT_TRUE(SameBut(end, back, {atEnd[0], stepped[0]})) << "the text stands still";
    EXPECT_EQ(first, BoxCaret(home)) << "the caret at the field's start";
    EXPECT_TRUE(SameBut(start, home, {first[0]}, afterStart[0])) << "the text's start shows";
    EXPECT_GT(Unlike(home, first[0] + 1, 130, afterStart[0], 156, kWhite), 40) << "the first word is drawn";
}

// The input box's caret blinks on the engine's clock: shown for half a
// second (30 frames) from the last typing, hidden for the next half, shown
// again; two runs draw the same frames.
TEST_F(ZQXRunTest, TheInputBoxCaretBlinksAlikeOnEveryRun) {
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\nDialogs.asyncInputLine('ab', 'OK', 'No', function () {});\n</script>\n"
              "<body>\n{ body: { background: 0x000000 } }\n</body>\n</html>\n");
    dir.Write("input.txt", "4 text cd\n");
    Picture runs[2][3];
    for (int run = 0; run < 2; ++run) {
        const std::string frames = dir / ("frames" + std::to_string(run));
        Result r = RunZqx(dir, With({"--frames", "80", "--dump-frames", frames, "--every", "10", "--input",
                                     dir / "input.txt"}));
        ASSERT_EQ(r.status, 0) << r.err;
        const char* names[3] = {"/frame-00020.png", "/frame-00050.png", "/frame-00080.png"};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ReadPng(frames + names[i], runs[run][i])) << names[i];
    }
    // The columns of the box's field (x 0 to 213, y 128 to 158) that differ.
    auto differ = [](const Picture& a, const Picture& b) {
        std::vector<int> xs;
        for (int x = 0; x < 213; ++x)
            for (int y = 128; y < 158; ++y)
                if (std::memcmp(a.At(x, y), b.At(x, y), 4) != 0) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    const Picture* shown = runs[0];
    EXPECT_EQ(1u, differ(shown[0], shown[1]).size()) << "the caret's column, hidden 46 frames after the typing";
    EXPECT_TRUE(differ(shown[0], shown[2]).empty()) << "shown again 76 frames after it";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runs[0][i].rgba, runs[1][i].rgba) << "frame " << i * 30 + 20 << " of the second run";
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

namespace {

// A page's "3dlayer" item in the real engine: the shell's UI environment
// makes it with its camera and particle system, configures it from the
// page, steps it every frame and fires its own timers.
TEST_F(ZQXRunTest, PagesHostA3DLayer) {
    const std::string url = WriteTestPage(
        dir, "layer.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 240, h: 160, frame_update: 2, top_layer: true,\n"
        "    hud_size: [480, 320, 1], camera: {}, renderlist: 50 } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "DBOut('layer ', typeof w.getCamera(), ' ', w.getUPF(), ' ', typeof w.getParticleSys(), ' ',\n"
        "      w.screen2Hud([10, 20, 0], 1), ' ', w.getW());\n"
        "w.setFrameout(3, function () { DBOut('layer timer ', w.isPaused()); exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "200", "--entry", url}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("layer object 2 object 2 240"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("layer timer 0"), std::string::npos) << r.err;
}

// The scene-graph classes in the real engine: a page builds a matrix, places
// the layer's camera with it, lights the scene, reads the node flags, makes
// and releases a node, and adds particle and spark types.
TEST_F(ZQXRunTest, PagesDriveTheSceneGraphFromScript) {
    const std::string url = WriteTestPage(
        dir, "scene.zml",
        "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
        "  { type: '3dlayer', id: 'world', w: 240, h: 160, camera: {} } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world'), cam = w.getCamera(), m = new ZQX3DMatrix(), r = [9, 9, 9];\n"
        "m.rotZL(1.5707963); m.transL([0, 0, 5]); m.getRow(3, r);\n"
        "cam.placeAtAndViewAt(r.map(function (c) { return c / 65536; }), [0, 0, 0], [0, 1, 0]);\n"
        "var p = [9, 9, 9]; cam.getPos(p); w.getLight(0).setDircetion([0, -1, 0]);\n"
        "DBOut('scene ', p.join(','), ' ', cam.getPrjMode(), ' ', ZQX3DNode.UPDATE, ' ', typeof ZQX3DNode.hold,\n"
        "      ' ', typeof w.getLight(0).setPostion);\n"
        "var n = ZQX3DNode.createByCSS({}); n.release();\n"
        "DBOut('effects ', w.getParticleSys().addType({name: 'smoke'}), ' ', w.getSparks().addType({name: 'hit'}),\n"
        "      ' ', typeof n.appendChild, ' ', ZQX3DNode.create(5));\n"
        "exitApp();\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scene 0,0,5 0 65536 function function"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("effects 0 0 function null"), std::string::npos) << r.err;
}

// Nodes a page still holds when its application ends (made and never
// released, held twice, detached from their father) are freed then, their
// "onFree" handlers run: no script is left that could release them, and the
// next application must not inherit them.
TEST_F(ZQXRunTest, NodesAPageStillHoldsAreFreedWhenItsApplicationEnds) {
    const std::string url = WriteTestPage(
        dir, "held.zml",
        "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
        "  { type: '3dlayer', id: 'world', w: 240, h: 160, camera: {} } ] } }</body>\n"
        "<script>\n"
        "function watched(name, n) { n.onFree = function () { DBOut('freed ' + name); }; return n; }\n"
        "var made = watched('made', ZQX3DNode.createByCSS({}));\n"
        "var held = watched('held', ZQX3DNode.createByCSS({})); held.hold(); held.hold(); held.release();\n"
        "var father = watched('father', ZQX3DNode.createByCSS({}));\n"
        "var child = watched('child', ZQX3DNode.createByCSS({}));\n"
        "father.appendChild(child, new ZQX3DMatrix()); child.release(); father.detachChild(child);\n"
        "var gone = watched('released', ZQX3DNode.createByCSS({})); gone.release();\n"
        "DBOut('nodes made'); exitApp();\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "50", "--entry", url}));
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t made = r.err.find("nodes made");
    ASSERT_NE(made, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("freed released"), std::string::npos) << r.err;
    EXPECT_LT(r.err.find("freed released"), made) << r.err;
    for (const char* name : {"made", "held", "father", "child"})
        EXPECT_NE(r.err.find(std::string("freed ") + name, made), std::string::npos) << name << "\n" << r.err;
}

// Animated sprites in the real engine: a page adds a sprite type whose atlas
// loads by URL, makes a node from a "sprite" description, works the
// sprite's tree and frames from script, and the frame shows its cell.
TEST_F(ZQXRunTest, PagesShowAnimatedSprites) {
    MakeDirs(dir / "bundle/res/res/t");
    WriteSplash(dir / "bundle/res/res/t/atlas.png", 8, 8); // cells red, green, blue, white
    const std::string url = WriteTestPage(
        dir, "sprite.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 64, h: 64, camera: {} } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world'), sys = w.getAniSpSys();\n"
        "w.getCamera().setPerspective(1.5707963, 1, 10);\n"
        "w.getCamera().placeAtAndViewAt([0, 0, 4], [0, 0, 0], [0, 1, 0]);\n"
        "var t = sys.addType({name: 'coin', tex: 'dod://res/t/atlas.png', strip: 2, w: 0.5, h: 0.5,\n"
        "                     frames: [[0, 1, 2, 3], [3, -4]]});\n"
        "var n = ZQX3DNode.createByCSS({flags: ZQX3DNode.RENDERABLE | ZQX3DNode.UPDATE,\n"
        "                               sprite: {type: 'coin', w: 2, h: 2, items: [{name: 'spark', id: 4}]}});\n"
        "w.addNode(n);\n"
        "var sp = n.getMesh(0);\n"
        "DBOut('sprite ', t, ' ', sys.getType('coin'), ' ', sp.setAction(1, 0), ' ', sp.getFrameId(), ' ',\n"
        "      sp.findById(4).getFather() === sp, ' ', sp.appendChild(n), ' ', sp.setFrame(2));\n"
        "w.setFrameout(40, function () { DBOut('sprite frame ', sp.getFrame()); exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--every", "20", "--dump-frames", dir / "frames", "--entry", url}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("sprite 0 0 1 3 true -1 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sprite frame 2"), std::string::npos) << r.err;
    // Action 1 from frame 2 is outside its list: cell 3 (white) stays, in
    // the middle 16 x 16 pixels of the layer.
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00020.png", pic));
    EXPECT_TRUE(Near(pic.At(32, 32), kWhite));
    EXPECT_TRUE(Near(pic.At(26, 38), kWhite));
    EXPECT_FALSE(Near(pic.At(20, 32), kWhite));
}

} // namespace

namespace {

// Pixels of the 3D page's layer (x 0 to 320, y 70 to 390) that match test.
template <typename Test> int CountInLayer(const Picture& pic, Test test) {
    int n = 0;
    for (int y = 70; y < 390; ++y)
        for (int x = 0; x < 320; ++x)
            n += test(pic.At(x, y)) ? 1 : 0;
    return n;
}

// The sample bundle's 3D page, reached from the welcome page: a level (a
// game world on the terrain under its sky) around the model; the model
// loaded by URL shows its coloured faces and turns from frame to frame, the
// sprite beside it shows one texture cell after another; a tap on the
// scene (or Enter with the scene focused) fires sparks at it, drawn as
// bright yellow-white dots (no face colour has both much red, much green
// and some blue); the back button under the layer is still drawn.
TEST_F(ZQXRunTest, SampleBundlesThreeDPageTurnsItsModelAndATapFiresSparks) {
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    dir.Write("input.txt", "15 down 160 394\n16 up 160 394\n27 down 160 244\n28 up 160 244\n"
                           "151 down 160 230\n152 up 160 230\n");
    // The model and its texture load beside the frames: they have well over
    // a hundred frames to arrive before the frames looked at.
    Result r = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none", "--frames",
                            "160", "--every", "10", "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint8_t kFaces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    auto face = [&](const uint8_t* p) {
        for (const uint8_t* c : kFaces)
            if (Near(p, c)) return true;
        return false;
    };
    auto spark = [](const uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] > 60; };
    Picture a, b, fired;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00140.png", a));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00150.png", b));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00160.png", fired));
    const uint8_t kPage[3] = {0x10, 0x18, 0x20}, kBack[3] = {0xe0, 0xe0, 0xe0};
    for (const Picture* pic : {&a, &b, &fired}) {
        EXPECT_TRUE(Near(pic->At(5, 5), kPage));
        EXPECT_TRUE(Near(pic->At(64, 414), kBack)) << "items after the layer are drawn";
        EXPECT_GT(CountInLayer(*pic, face), 4000) << "the model's faces";
    }
    int moved = 0;
    for (int y = 70; y < 390; ++y)
        for (int x = 0; x < 320; ++x)
            moved += Near(a.At(x, y), b.At(x, y)) ? 0 : 1;
    EXPECT_GT(moved, 500) << "the model turns";
    // The sprite before the model (the camera behind the player's unit at
    // its start) shows a texture cell, the next one at least every eight
    // frames.
    EXPECT_TRUE(face(a.At(98, 250)) && face(b.At(98, 250))) << "the animated sprite";
    EXPECT_FALSE(Near(a.At(98, 250), b.At(98, 250))) << "the animated sprite changes its cell";
    EXPECT_EQ(CountInLayer(b, spark), 0);
    EXPECT_GT(CountInLayer(fired, spark), 300);
    // The level around the model: the sky box (blue over red and green)
    // above, the terrain's grass (green over red and blue) below.
    auto sky = [](const uint8_t* p) { return p[2] > 90 && p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    auto grass = [](const uint8_t* p) { return p[1] > 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30; };
    EXPECT_GT(CountInLayer(a, sky), 3000) << "the sky";
    EXPECT_GT(CountInLayer(a, grass), 20000) << "the terrain";
    EXPECT_NE(r.err.find("level started: 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("model loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("turret aimed"), std::string::npos) << r.err; // the level's turret found a target
    EXPECT_NE(r.err.find("sparks fired"), std::string::npos) << r.err;
    // The level's render list holds the sparks' blended draws from the start.
    EXPECT_EQ(r.err.find("blended draws"), std::string::npos) << r.err;

    // With keys: Enter on the menu, which comes with "Play" focused; in the
    // level the arrows and Enter are the game's while the match runs: Down
    // backs the player up, and the page's focus never moves to the scene,
    // so Enter fires no sparks.
    dir.Write("keys.txt", "4 key select\n80 key down\n81 key select\n");
    Result keys = RunZqx(dir, {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none",
                               "--entry", "dod://res/Trelk/ui_home.zml", "--frames", "90", "--dump-frames",
                               dir / "keyed", "--input", dir / "keys.txt"});
    ASSERT_EQ(keys.status, 0) << keys.err;
    EXPECT_NE(keys.err.find("level started: 0"), std::string::npos) << keys.err;
    EXPECT_NE(keys.err.find("player walked "), std::string::npos) << keys.err;
    EXPECT_EQ(keys.err.find("sparks fired"), std::string::npos) << keys.err;
}

// The HUD in the real engine: a page's 3D layer adds a shape with a child,
// fades the child out and removes it in its "onFadeDone"; the frame shows
// the box where the description put it.
TEST_F(ZQXRunTest, PagesAddHudItemsToA3DLayer) {
    const std::string url = WriteTestPage(
        dir, "hud.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "var box = w.addHudItem({ type: 'Shape', id: 'box', pos: [40, 60, 0], w: 100, h: 50, face_g: 255,\n"
        "  face_a: 255, note: 'kept', items: [{ type: 'shape', id: 'kid', fade: 1, fade_alpha: 0,\n"
        "  onFadeDone: function (d) { DBOut('faded ', d, ' ', this.getFather().removeChild(this)); } }] });\n"
        "DBOut('hud ', box.getId(), ' ', box.note, ' ', w.getHudItem('kid').getFather() === box, ' ',\n"
        "      w.addHudItem({ type: 'gauge' }));\n"
        "box.firstChild().fadeOut(3, 0);\n"
        "w.setFrameout(10, function () { DBOut('children ', box.firstChild()); exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "5", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("hud box kept true null"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("faded 0 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("children null"), std::string::npos) << r.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00005.png", pic));
    EXPECT_TRUE(Near(pic.At(90, 85), kGreen));
    const uint8_t kBlack[3] = {0, 0, 0};
    EXPECT_TRUE(Near(pic.At(20, 20), kBlack));
}

// HUD shapes of modes 2 and 3 in the real engine: a rounded box leaves its
// corners dark, and a point list draws its two strips 6 pixels wide with
// no line across the break between them.
TEST_F(ZQXRunTest, PagesDrawRoundedBoxesAndWidePointLines) {
    const std::string url = WriteTestPage(
        dir, "shapes.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "w.addHudItem({ type: 'shape', mode: 'rounded', pos: [40, 60, 0], w: 100, h: 60, seg: 16, face_g: 255,\n"
        "  face_a: 255 });\n"
        "var p = w.addHudItem({ type: 'shape', mode: 'points', border_r: 255, border_a: 255 });\n"
        "p.setLineW(6);\n"
        "p.addPoint([40, 200, 0]); p.addPoint([140, 200, 0]); p.addBreak();\n"
        "p.addPoint([40, 260, 0]); p.addPoint([140, 260, 0]);\n"
        "DBOut('shapes ', p.getMode(), ' ', p.getPointNum(), ' ', p.getLineW());\n"
        "w.setFrameout(10, function () { exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "5", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("shapes 3 5 6"), std::string::npos) << r.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00005.png", pic));
    const uint8_t kBlack[3] = {0, 0, 0};
    EXPECT_TRUE(Near(pic.At(90, 90), kGreen));
    EXPECT_TRUE(Near(pic.At(41, 61), kBlack)); // the corner, rounded off (radius 15)
    EXPECT_TRUE(Near(pic.At(90, 202), kRed));  // 2 pixels off the line's middle
    EXPECT_TRUE(Near(pic.At(90, 258), kRed));
    EXPECT_TRUE(Near(pic.At(90, 230), kBlack)); // the break
}

// Rich HUD text in the real engine: a page sets two coloured segments, the
// second on a line of its own; the frame shows red ink above blue ink, and
// a segment list the reader refuses leaves the text as it was.
TEST_F(ZQXRunTest, PagesShowRichHudText) {
    const std::string url = WriteTestPage(
        dir, "rich.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "var t = w.addHudItem({ type: 'text', pos: [40, 40, 0], font_size: 18, text: 'plain' });\n"
        "var r = t.setTextEx([{ text: 'HHHH', color_g: 0, color_b: 0 },\n"
        "                     { text: '\\nHHHH', color_r: 0, color_g: 0 }]);\n"
        "DBOut('rich ', r, ' ', t.isJSONText(), ' ', t.getText(), ' ', t.setTextEx(7), ' ', t.getTextH() > 30);\n"
        "w.setFrameout(10, function () { exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "5", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("rich 0 1 [{text:\"HHHH\"},{text:\"\\\\nHHHH\"}] -1 true"), std::string::npos) << r.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00005.png", pic));
    int redBottom = -1, blueTop = 1 << 30, red = 0, blue = 0;
    for (int y = 30; y < 120; ++y)
        for (int x = 30; x < 160; ++x) {
            const uint8_t* p = pic.At(x, y);
            if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++red, redBottom = std::max(redBottom, y);
            if (p[2] > 150 && p[0] < 80 && p[1] < 80) ++blue, blueTop = std::min(blueTop, y);
        }
    EXPECT_GT(red, 30);
    EXPECT_GT(blue, 30);
    EXPECT_GT(blueTop, redBottom) << "the second segment's line feed puts it below the first";
}

// A mini-map and a nine-patch panel in the real engine: a page anchors a
// mark to a scene node it makes, moves the node, and the frames show the
// mark following it; the panel's corners keep their quadrants.
TEST_F(ZQXRunTest, PagesShowMiniMapsAndNinePatchPanels) {
    MakeDirs(dir / "bundle/res/res/t");
    WriteSplash(dir / "bundle/res/res/t/quads.png", 8, 8); // red, green / blue, white
    const std::string url = WriteTestPage(
        dir, "map.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "function place(n, x, y) { var m = new ZQX3DMatrix(); m.setRow(3, [x, y, 0]); n.setOffsetTM(m, 1); }\n"
        "var centre = ZQX3DNode.createByCSS({}), unit = ZQX3DNode.createByCSS({});\n"
        "place(unit, 40, 0);\n"
        "var map = w.addHudItem({ type: 'map', pos: [20, 20, 0], w: 100, h: 100, zoom: 1, items: [\n"
        "  { type: 'shape', w: 100, h: 100, face_b: 255, face_a: 255 },\n"
        "  { type: 'map_mark', id: 'unit', tex: 'dod://res/t/quads.png', tex_w: 0.5, tex_h: 0.5, w: 10, h: 10 },\n"
        "  { type: 'map_mark', mode: 'v', tex: 'dod://res/t/quads.png', tex_w: 1, tex_h: 1, w: 10, h: 10 } ] });\n"
        "map.setAnchorNode(centre, [0, 0, 0]);\n"
        "map.getItemById('unit').setAnchorNode(unit, [0, 0, 0]);\n"
        "var panel = w.addHudItem({ type: 'div3x3', pos: [20, 200, 0], w: 120, h: 60, tex: 'dod://res/t/quads.png',\n"
        "  tex_w: 1, tex_h: 1, uv3x3: [0.25, 0.25, 0.25, 0.25], size3x3: [10, 10, 10, 10] });\n"
        "var s = []; panel.get3x3Size(s);\n"
        "DBOut('map ', typeof map.fadeIn, ' ', typeof map.getItemById('unit').setColor, ' ', s.join(), ' ',\n"
        "      panel.uv3x3.join());\n"
        "w.setFrameout(12, function () { place(unit, -30, 0); }, null);\n"
        "w.setFrameout(24, function () { exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "4", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("map function function 10,10,10,10 0.25,0.25,0.25,0.25"), std::string::npos) << r.err;
    const uint8_t kBlack[3] = {0, 0, 0};
    Picture before, after;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00004.png", before));
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00020.png", after));
    // The unit at (40, 0) is drawn at (20 + 50 + 40, 20 + 50); the mark in
    // mode "v" at the centre is not drawn.
    EXPECT_TRUE(Near(before.At(110, 70), kRed));
    EXPECT_TRUE(Near(before.At(67, 67), kBlue));
    EXPECT_TRUE(Near(before.At(30, 30), kBlue));
    EXPECT_TRUE(Near(after.At(40, 70), kRed));
    EXPECT_TRUE(Near(after.At(110, 70), kBlue));
    // The panel's corners.
    EXPECT_TRUE(Near(after.At(24, 204), kRed));
    EXPECT_TRUE(Near(after.At(136, 204), kGreen));
    EXPECT_TRUE(Near(after.At(24, 256), kBlue));
    EXPECT_TRUE(Near(after.At(136, 256), kWhite));
    EXPECT_TRUE(Near(after.At(10, 150), kBlack));
}

// An on-screen key in the real engine: a press and release through
// --input reach the page's key handler as a device key's down and up.
TEST_F(ZQXRunTest, OnScreenKeysReachThePagesKeyHandlers) {
    const std::string url = WriteTestPage(
        dir, "keys.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "var k = w.addHudItem({ type: 'key', pos: [40, 60, 0], w: 100, h: 50, key: 65, ui_event: 1 });\n"
        "addEventHandler('key', w, function (kind, code, phase) { if (phase == 0) DBOut('key ', kind, ' ', code); });\n"
        "DBOut('made ', typeof k.setStateStyle, ' ', k.getKey());\n"
        "w.setFrameout(12, function () { exitApp(); }, null);\n"
        "</script></html>\n");
    dir.Write("input.txt", "4 down 60 80\n6 up 60 80\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--input", dir / "input.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("made function 65"), std::string::npos) << r.err;
    const size_t down = r.err.find("key 0 65"), up = r.err.find("key 1 65");
    EXPECT_NE(down, std::string::npos) << r.err;
    EXPECT_NE(up, std::string::npos) << r.err;
    EXPECT_LT(down, up);
}

} // namespace

// HUD text and scores in the real engine: a page's layer reads out a text
// ("onReadDone" once), counts a digit score and a text score to their
// targets, and the frame shows the text's ink and the digit cells.
TEST_F(ZQXRunTest, PagesShowHudTextAndCountingScores) {
    std::vector<uint8_t> strip;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* c = x == 0 ? kRed : x == 7 ? kBlue : kGreen;
            strip.insert(strip.end(), {c[0], c[1], c[2], 255});
        }
    MakeDirs(dir / "bundle/res/res/t");
    ASSERT_EQ(PlatformImageWriter::WritePng(dir / "bundle/res/res/t/digits.png", 16, 2, strip, nullptr), 0);
    const std::string url = WriteTestPage(
        dir, "score.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "var t = w.addHudItem({ type: 'text', pos: [20, 20, 0], font_size: 16, text: 'Level 1',\n"
        "  onReadDone: function (d) { DBOut('read done ', d); } });\n"
        "t.startRead();\n"
        "var s = w.addHudItem({ type: 'score', pos: [20, 100, 0], tex: 'dod://res/t/digits.png', tex_w: 0.0625,\n"
        "  tex_h: 1, num_w: 20, num_h: 20, digit: 3, grow: 128 });\n"
        "var ts = w.addHudItem({ type: 'txt_score', pos: [20, 200, 0], font_size: 16, digit: 4, prefix: 'x',\n"
        "  grow: 128 });\n"
        "s.setScore(7); ts.setScore(40);\n"
        "DBOut('kinds ', typeof t.readOut, ' ', typeof s.addScore, ' ', typeof ts.setPreFix, ' ', s.getShowScore());\n"
        "w.setFrameout(30, function () { DBOut('scores ', s.getShowScore(), ' ', ts.getText()); exitApp(); }, null);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "5", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kinds function function function 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("scores 7 [{text:\"x0040\"}]"), std::string::npos) << r.err;
    const size_t done = r.err.find("read done 1");
    EXPECT_NE(done, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("read done", done + 1), std::string::npos) << "reported once";
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00025.png", pic));
    int ink = 0;
    for (int y = 18; y < 45; ++y)
        for (int x = 18; x < 120; ++x) ink += pic.At(x, y)[0] > 150 && pic.At(x, y)[1] > 150 ? 1 : 0;
    EXPECT_GT(ink, 30) << "the text's glyphs";
    // "007": cells 0, 0, 7.
    EXPECT_TRUE(Near(pic.At(30, 110), kRed));
    EXPECT_TRUE(Near(pic.At(50, 110), kRed));
    EXPECT_TRUE(Near(pic.At(70, 110), kBlue));
}

// Game-value displays and a clock in the real engine: a page's cool-down
// icon charges by itself with one "onValEvent" and then shows its whole
// picture, a bar and a value text answer their setters, and a clock
// counting down by frame calls "onTimeUp".
TEST_F(ZQXRunTest, PagesShowCoolDownsBarsValuesAndClocks) {
    MakeDirs(dir / "bundle/res/res/t");
    WriteSplash(dir / "bundle/res/res/t/atlas.png", 8, 8); // cells red, green, blue, white
    const std::string url = WriteTestPage(
        dir, "values.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480 } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world');\n"
        "var cd = w.addHudItem({ type: 'cdicon', mode: 'Radial', pos: [40, 60, 0], w: 100, h: 100,\n"
        "  tex: 'dod://res/t/atlas.png', tex_w: 1, tex_h: 1, val_full: 1, val_speed: 0.4,\n"
        "  onValEvent: function (a, b, c) { DBOut('charged ', a, b, c, ' ', this.isFull()); } });\n"
        "var bar = w.addHudItem({ type: 'bar', value_full: 10, value_init: 4 });\n"
        "var num = w.addHudItem({ type: 'NUM', int_minlen: 3 });\n"
        "num.setValue(-2.5);\n"
        "var clock = w.addHudItem({ type: 'time', byframe: 1, count_down: 1,\n"
        "  onTimeUp: function () { DBOut('time up ', this.getTime()); exitApp(); } });\n"
        "w.setTPF(50); clock.setTime(500); clock.setPause(0);\n"
        "DBOut('values ', cd.getMode(), ' ', bar.setValue(2.5), ' ', bar.getValue(), ' ', bar.getFullValue(),\n"
        "      ' ', num.getValue(), ' ', clock.isCountDown(), ' ', clock.MOVE_COLIDE);\n"
        "</script></html>\n");
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--every", "5", "--dump-frames", dir / "frames"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("values 2 0 2.5 10 -2.5 1 4"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("charged 000 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("charged", r.err.find("charged") + 1), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("time up 0"), std::string::npos) << r.err;
    Picture pic;
    ASSERT_TRUE(ReadPng(dir / "frames/frame-00005.png", pic));
    EXPECT_TRUE(Near(pic.At(60, 80), kRed)); // the charged icon's whole picture
    EXPECT_TRUE(Near(pic.At(120, 140), kWhite));
}

// A list box and a menu dock in the real engine: taps and a drag through
// --input reach the page's key handler as the list's press, cancel and
// click and the dock's tap, with the entries' indexes.
TEST_F(ZQXRunTest, ListBoxesAndMenuDocksReportTouchesAsKeys) {
    const std::string url = WriteTestPage(
        dir, "list.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true } ] } }</body>\n"
        "<script>\n"
        "var w = UIBody.getElementById('world'), lines = [];\n"
        "for (var i = 0; i < 10; ++i) lines.push({ type: 'shape', w: 100, h: 20, face_g: 25 * i, face_a: 255 });\n"
        "var B = w.addHudItem({ type: 'listbox', pos: [20, 40, 0], w: 100, h: 100, item_w: 100, item_h: 20,\n"
        "  key: 70, ui_event: 1, line_items: lines });\n"
        "var D = w.addHudItem({ type: 'menu_dock', pos: [20, 200, 0], w: 200, h: 60, item_w: 60, item_h: 60,\n"
        "  key: 71, ui_event: 1, menu_items: [{ id: 'go' }, { id: 'quit', enabled: 0 }] });\n"
        "addEventHandler('key', w, function (ph, code, p, i) { if (p == 0) DBOut('key ', ph, ' ', code, ' ', i); });\n"
        "DBOut('made ', typeof B.showItems, ' ', typeof D.isItemDimmed, ' ', D.indexOf('quit'));\n"
        "w.setFrameout(40, function () { exitApp(); }, null);\n"
        "</script></html>\n");
    dir.Write("input.txt",
              "4 down 70 70\n6 up 70 70\n"                                 // list entry 1
              "10 down 70 130\n12 move 70 100\n14 move 70 70\n16 up 70 70\n" // a drag from entry 4
              "20 down 140 230\n21 up 140 230\n");                         // dock entry 1 (dimmed)
    Result r = RunZqx(dir, With({"--frames", "100", "--entry", url, "--input", dir / "input.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("made function function 1"), std::string::npos) << r.err;
    const char* const kWant[] = {"key 0 70 1", "key 2 70 1", "key 0 70 4", "key 1 70 4", "key 2 70 4", "key 1 71 1"};
    size_t at = 0;
    for (const char* want : kWant) {
        const size_t found = r.err.find(want, at);
        EXPECT_NE(found, std::string::npos) << want << "\n" << r.err;
        if (found != std::string::npos) at = found;
    }
}
