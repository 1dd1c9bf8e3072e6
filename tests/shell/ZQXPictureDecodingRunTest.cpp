// Pictures a page names are decoded off the engine thread, in headless zqx
// runs: a web page whose divisions name large pictures that fit its memory
// limit (8192 x 8192, 256 MiB decoded, each about 1.4 s to decode) shows
// them once decoded, while no frame takes more of the engine thread's CPU
// than the frame goal and the page's interval keeps firing. Each decoded
// on the engine thread held its frame for the whole decoding. A page that
// ends while its pictures are still decoding ends cleanly: what the worker
// finishes afterwards is dropped.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../network/ScriptedServer.h"
#include "FrameCosts.h"
#include "FramePng.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace zqx_picture_decoding_run {

const int kSide = 8192;   // 256 MiB decoded, about 300 KB as a file
const int kPictures = 2;  // each admitted at 12 bytes a pixel: 768 MiB
const int kLimitMiB = 2048;

std::string Reply(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class PictureDecodingRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One opaque red: the rows deflate to almost nothing.
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 0xFF;
            pixels[i + 3] = 0xFF;
        }
        std::string error;
        sPicture = new TempDir;
        ASSERT_EQ(0, PlatformImageWriter::WritePng(*sPicture / "big.png", kSide, kSide, pixels, &error))
            << error;
    }
    static void TearDownTestSuite() {
        delete sPicture;
        sPicture = nullptr;
    }
    void SetUp() override {
        png = TempDir::Read(*sPicture / "big.png");
        site.SetResponder([this](const std::string& request) {
            const size_t at = request.find(' ') + 1;
            const std::string path = request.substr(at, request.find(' ', at) - at);
            std::lock_guard<std::mutex> hold(lock);
            if (path == "/page.html")
                return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", page))};
            if (path == "/next.html")
                return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", next))};
            if (path.rfind("/big.png", 0) == 0)
                return ScriptedServer::Script{ScriptedServer::Send(Reply("image/png", png))};
            return ScriptedServer::Script{ScriptedServer::Send(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")};
        });
        setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // A run of the page whose body holds kPictures divisions of 64 x 64,
    // each naming the large picture (with `more` of its properties); every
    // `every`-th frame is dumped (the last one unless given).
    Result Run(const std::string& script, int frames, bool realtime = false, int every = 0,
               const std::string& more = "") {
        WriteFixtureBundle(dir, "7", true, "ScriptMemoryLimit=\"" + std::to_string(kLimitMiB) + "\"");
        std::string items;
        for (int i = 0; i < kPictures; ++i)
            items += std::string(i ? ", " : "") + "{type: 'div', w: 64, h: 64, image: 'big.png?" +
                     std::to_string(i) + "'" + more + "}";
        {
            std::lock_guard<std::mutex> hold(lock);
            page = "<html>\n<script>\n" + script + "</script>\n<body>{ body: { w: '100%', h: '100%', items: [" +
                   items + "] } }</body>\n</html>\n";
        }
        std::vector<std::string> args = {"--headless",    "--frame-cost",
                                         "--bundle",      dir / "bundle",
                                         "--home",        dir / "home",
                                         "--audio",       "none",
                                         "--frames",      std::to_string(frames),
                                         "--dump-frames", dir / "frames",
                                         "--every",       std::to_string(every ? every : frames),
                                         "--entry",       site.URL("/page.html")};
        if (realtime) args.push_back("--realtime");
        return RunZqx(dir, args, nullptr, 180000 * SweepLimits::slow);
    }

    static TempDir* sPicture;
    TempDir dir;
    ScriptedServer site;
    std::mutex lock;
    std::string page, next, png;
};

TempDir* PictureDecodingRun::sPicture = nullptr;

// On the wall clock (--realtime) frames come while the worker decodes, and
// the pictures show once it is done: the page ends the run two seconds
// after both have loaded (a loaded machine's worker takes that much longer
// to decode them, and the frames go on meanwhile). On the stepped clock
// each frame waits for the worker outside its CPU time, so every run shows
// the same frames.
class PicturesWhileFrames : public PictureDecodingRun, public ::testing::WithParamInterface<bool> {};

// The frames a wall-clock run may draw before its pictures show: ten
// minutes of them (more under the sanitizer) only catch a decoding that
// never ends. The sanitizer's worker took two minutes for the two beside a
// machine load of 40, and CI's machine ran three to four times slower.
const int kWallFramesCap = 600 * 60 * SweepLimits::slow;

TEST_P(PicturesWhileFrames, LargePicturesShowWhileFramesKeepTheirGoal) {
    // 15 s of frames on the stepped clock (more under the sanitizer): the
    // decodings take a few seconds of the worker's.
    const bool wall = GetParam();
    const int frames = wall ? kWallFramesCap : 900 * SweepLimits::slow;
    Result r =
        Run("var ticks = 0, loaded = 0;\n"
            "setInterval(1000, function () { ++ticks; DBOut('tick ' + ticks); });\n"
            "function pictureLoaded() {\n"
            "  if (++loaded == " +
                std::to_string(kPictures) +
                ") setTimeout(2000, function () { exitApp(); });\n"
                "}\n",
            frames, wall, wall ? 60 : frames, wall ? ", onImageLoad: function () { pictureLoaded(); }" : "");
    const std::string end = r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    ASSERT_EQ(0, r.status) << end;
    EXPECT_EQ(std::string::npos, r.err.find("cannot be decoded")) << end;
    EXPECT_EQ(std::string::npos, r.err.find("for want of memory")) << end;
    // Both pictures drawn at their divisions' size in the last frame dumped
    // (on the wall clock, a second or more after both had loaded).
    std::string name;
    const int last = LastDumped(dir / "frames", name);
    ASSERT_GT(last, 0) << end;
    if (!wall) {
        EXPECT_EQ(frames, last);
    }
    Picture shown;
    ASSERT_TRUE(ReadPng(name, shown)) << end;
    EXPECT_GE(RedPixels(shown), kPictures * 64 * 64 * 9 / 10) << end;
    // No frame held the engine thread for a decoding.
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    RecordProperty("mostFrameCpuMs", static_cast<int>(cost.cpuMs));
    ASSERT_GE(cost.cpuMs, 0) << end;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(FrameCosts::kBoundMs, r)) << FrameCosts::Slowdowns(r) << end;
    // The interval fired every second of the engine's clock: once for each
    // 60 frames but those before the page ran (a stalled frame on the wall
    // clock lengthens the run, so it never lowers the count).
    EXPECT_GE(Occurrences(r.err, "tick "), size_t(last / 60 * 9 / 10)) << end;
}

INSTANTIATE_TEST_SUITE_P(Clocks, PicturesWhileFrames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WallClock" : "SteppedClock";
                         });

// The page's application ends while both pictures are still decoding (its
// frame 10, a sixth of a second in; each decoding takes a second and
// more): by exitApp, the run ends normally; by switchApp, the next page
// runs on while the worker finishes the pictures nobody holds any more,
// and they are dropped untouched by the engine (the sanitizer's build
// watches the ended application's state).
struct EndingCase {
    const char* name;
    const char* how; // its end: a call, given the next page's URL
};

const EndingCase kEndings[] = {
    {"ExitApp", "exitApp();"},
    {"SwitchApp", "switchApp('%s');"},
};

class EndingWhileDecoding : public PictureDecodingRun, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingWhileDecoding, LeavesTheDecodingsBehind) {
    {
        std::lock_guard<std::mutex> hold(lock);
        next = "<html>\n<script>\nsetInterval(1000, function () { DBOut('next page runs'); });\n"
               "setTimeout(8000, function () { exitApp(); });\n</script>\n"
               "<body>{ body: { w: '100%', h: '100%', items: [] } }</body>\n</html>\n";
    }
    std::string how = GetParam().how;
    if (how.find("%s") != std::string::npos) how.replace(how.find("%s"), 2, site.URL("/next.html"));
    Result r = Run("setTimeout(160, function () { DBOut('leaving'); " + how + " });\n", 6000);
    const std::string end = r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_EQ(0, r.status) << end;
    EXPECT_FALSE(r.killed) << end;
    EXPECT_EQ(1u, Occurrences(r.err, "leaving")) << end;
    if (std::string(GetParam().name) == "SwitchApp") {
        EXPECT_GE(Occurrences(r.err, "next page runs"), 5u) << end;
    }
    EXPECT_EQ(std::string::npos, r.err.find("ERROR: AddressSanitizer")) << end;
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingWhileDecoding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

} // namespace zqx_picture_decoding_run
