// What a web page makes in quantity is held to its memory limit after its
// script returns, in headless zqx runs: for every kind of object a page can
// make many of (through the shared makers: items, pictures, nodes, HUD
// items, units, sprites, sounds, channels, requests) a page makes them for
// its whole script time limit; afterwards the process's peak resident
// memory stays under the limit plus a quarter, the engine does not abort, and
// frames keep coming. Pictures were decoded past the limit in later frames
// (48 pictures of 8192 x 8192 held 5.4 GB against 1 GiB, and once in four
// runs the engine aborted), and were logged as damaged; the glyphs of HUD
// text items were queued for drawing past it, frame after frame.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "../network/ScriptedServer.h"
#include "FrameCosts.h"
#include "PlatformImageWriter.h"
#include "ScriptClassMakers.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace zqx_page_growth_run {

// What the engine holds before the page grows is far below it; the
// sanitizer's shadow memory and quarantine count as held too.
const int kLimitMiB = SweepLimits::slow > 1 ? 1536 : 512;
const int kSide = 8192; // a picture of 256 MiB decoded, 82 KB as a file
// A model of one mesh of 20 Mi vertices: 60 MiB as a file (under the body
// bound of 64 MiB), 240 MiB of vertices read, 60 KB sent gzipped.
const int kModelVertices = 20 << 20;

std::string Reply(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Frames dumped every kEvery frames of a run. Only a stall of seconds is
// looked for, as the engine thread's CPU time of its largest frame (which
// other processes' load does not move): the frame the page's script runs
// in takes up to its time limit and the frame's second of grace (3 s) by
// itself.
const int kFrames = 200, kEvery = 2;
// The most frames a run that ends itself once its work is done may draw.
const int kModelFramesCap = 3000;
const long kStallMs = 6000;

// The model file: one node of one mesh of n vertices in the byte form (3
// bytes each in the file, 12 when read), nothing else.
std::string ModelOf(int n) {
    std::string b;
    auto word = [&b](int32_t v) {
        for (int k = 0; k < 4; ++k)
            b += char((uint32_t(v) >> (8 * k)) & 0xFF);
    };
    word(3), word(1), word(1); // version, id, flags
    for (int k = 0; k < 9; ++k) { // the axes, 32767 the unit
        const int c = k % 4 == 0 ? 32767 : 0;
        b += char(c & 0xFF), b += char(c >> 8);
    }
    for (int k = 0; k < 3; ++k) // position
        word(0);
    word(0), word(0), word(0), word(1); // no animation, LOD distance, no material, a mesh
    word(0);                            // the byte form
    for (int k = 0; k < 6; ++k)         // box
        word(k < 3 ? 0 : 1 << 16);
    word(n);
    b.append(size_t(n) * 3, '\0');
    for (int k = 0; k < 4; ++k) // no coordinates, normals, colours, faces
        word(0);
    for (int k = 0; k < 6; ++k) // extra vector and words
        word(0);
    word(0); // no children
    return b;
}

std::string Gzipped(const std::string& plain) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// How many frames of a run were dumped.
int Dumped(const std::string& folder) {
    int dumped = 0;
    for (int frame = kEvery; frame <= kFrames; frame += kEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        struct stat st {};
        dumped += stat((folder + name).c_str(), &st) == 0;
    }
    return dumped;
}

class PageGrowthRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Zeros deflate a thousand to one: the file stays small.
        std::string error;
        const std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0);
        sPicture = new TempDir;
        ASSERT_EQ(0, PlatformImageWriter::WritePng(*sPicture / "big.png", kSide, kSide, pixels, &error))
            << error;
        sModel = new std::string(Gzipped(ModelOf(kModelVertices)));
    }
    static void TearDownTestSuite() {
        delete sPicture;
        sPicture = nullptr;
        delete sModel;
        sModel = nullptr;
    }
    void SetUp() override {
        png = TempDir::Read(*sPicture / "big.png");
        site.SetResponder([this](const std::string& request) {
            const size_t at = request.find(' ') + 1;
            const std::string path = request.substr(at, request.find(' ', at) - at);
            std::lock_guard<std::mutex> hold(lock);
            if (path == "/page.html")
                return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", page))};
            if (path.rfind("/big.png", 0) == 0)
                return ScriptedServer::Script{ScriptedServer::Send(Reply("image/png", png))};
            if (path.rfind("/model.j3d", 0) == 0)
                return ScriptedServer::Script{ScriptedServer::Send(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/j3d\r\nContent-Encoding: gzip\r\n"
                    "Content-Length: " +
                    std::to_string(sModel->size()) + "\r\nConnection: close\r\n\r\n" + *sModel)};
            return ScriptedServer::Script{ScriptedServer::Send(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")};
        });
        setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // A run of the page under a memory limit of limitMiB and a script time
    // limit of timeLimitS, its frames dumped: `frames` frames from the one
    // the page came from its server in, however long that took.
    Result Run(int limitMiB, const std::string& body, const std::string& script, int frames = kFrames,
               int timeLimitS = 2) {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(limitMiB) + "\" ScriptTimeLimit=\"" +
                               std::to_string(timeLimitS) + "\"");
        {
            std::lock_guard<std::mutex> hold(lock);
            page = "<html>\n<script>\n" + script + "</script>\n<body>" + body + "</body>\n</html>\n";
        }
        dir.Write("input.txt", "0 wait OnFileLoad: " + site.URL("/page.html") + "\n" +
                                   std::to_string(frames + 1) + " quit\n");
        return RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--input", dir / "input.txt", "--frames", "100000", "--frame-cost", "--dump-frames",
                       dir / "frames", "--every", std::to_string(kEvery), "--entry", site.URL("/page.html")},
                      nullptr, 90000 * SweepLimits::slow);
    }
    // The run ended of itself, held the limit plus a quarter, and drew
    // every frame, none held for seconds (stallMs: longer where the page's
    // script may run longer). The limit counts what the engine holds; the
    // process's resident peak also has what the heap keeps, freed, for
    // reuse (up to 64 MiB at an arena's top), which a busy machine's late
    // collections and frees leave larger. The faults were gigabytes.
    void ExpectHeld(const Result& r, int limitMiB, bool frames = true,
                    long stallMs = kStallMs * SweepLimits::slow) {
        const std::string end = r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
        EXPECT_FALSE(r.killed) << end;
        // A world that takes too long a frame to draw may be stopped as the
        // world's frame limit says; that ends the game, not the engine.
        const bool worldStopped =
            !frames && r.status == 3 && r.err.find("to update and draw one frame, past") != std::string::npos;
        if (!worldStopped) {
            EXPECT_EQ(0, r.status) << end;
        }
        EXPECT_EQ(std::string::npos, r.err.find("ZQX: out of memory"));
        EXPECT_LE(r.peakResidentKiB, long(limitMiB) * 1024 * 5 / 4) << end;
        if (!frames) return;
        EXPECT_EQ(kFrames / kEvery, Dumped(dir / "frames")) << end;
        const long cpuMs = FrameCosts::Largest(r.err).cpuMs;
        EXPECT_GE(cpuMs, 0) << "the run logged no frame cost\n" << end;
        EXPECT_LT(cpuMs, FrameCosts::Stretched(stallMs, r)) << FrameCosts::Slowdowns(r) << end;
    }

    static TempDir* sPicture;
    static std::string* sModel;
    TempDir dir;
    ScriptedServer site;
    std::mutex lock;
    std::string page, png;
};

TempDir* PageGrowthRun::sPicture = nullptr;
std::string* PageGrowthRun::sModel = nullptr;

// 48 divisions naming an 8192 x 8192 picture each, from one line of the
// page: those that do not fit are not loaded "for want of memory" (one line
// each), never "damaged", and the page is stopped as a script past the
// limit is.
TEST_F(PageGrowthRun, PicturesAreRefusedForWantOfMemory) {
    std::string items;
    for (int i = 0; i < 48; ++i)
        items += std::string(i ? ", " : "") + "{type: 'div', w: 8, h: 8, image: 'big.png?" +
                 std::to_string(i) + "'}";
    // Room for one picture: it is decoded, the others refused.
    const int limitMiB = kLimitMiB * 2;
    Result r = Run(limitMiB, "{ body: { w: '100%', h: '100%', items: [" + items + "] } }",
                   "setInterval(100, function () { DBOut('the page runs on'); });\n");
    ExpectHeld(r, limitMiB);
    EXPECT_EQ(std::string::npos, r.err.find("damaged or cut short")) << r.err.substr(0, 4000);
    const auto refused = LogLinesWith(r.err, "is not loaded for want of memory: its 8192 x 8192 pixels");
    EXPECT_GE(refused.size(), 8u) << r.err.substr(0, 4000);
    EXPECT_LE(refused.size(), 48u);
    // The page's script is stopped, its handler not called again.
    EXPECT_GE(Occurrences(r.err, "Error: out of memory: "), 1u) << r.err.substr(0, 4000);
    EXPECT_EQ(1u, Occurrences(r.err, "page.html line 3) was stopped")) << r.err.substr(0, 4000);
}

// Eight nodes naming a model of 240 MiB of vertices (60 KB as sent): those
// that do not fit are not loaded "for want of memory" (one line each, from
// the model's reader or, when the answers held already fill the peers'
// share, from the request), and the page is stopped as a script past the
// limit is. Every model was read whole, 1.9 GB against the limit.
//
// The models are fetched and read by the engine's workers, which a busy
// machine slows far more than the frames (headless frames come at the
// frame rate whatever the workers do): the page ends the run once every
// node was answered.
// The answer (loaded or not) is a native (the node's clearNodeFlag,
// clearing a flag the page set), which a stop for memory cannot end: the stops fall on the
// page's timers, and of those watching for the answers one is left
// whatever the number of stops.
TEST_F(PageGrowthRun, ModelsAreRefusedForWantOfMemory) {
    const int limitMiB = kLimitMiB;
    Result r = Run(limitMiB, "{ body: { w: '100%', h: '100%', items: [] } }",
                   "var WAITING = 1 << 20, l = createItemByType('3dlayer'); UIBody.appendChild(l);"
                   " l.setW(320); l.setH(480);\n"
                   "var nodes = []; for (var i = 0; i < 8; ++i) { var n = ZQX3DNode.create('" +
                       site.URL("/model.j3d") +
                       "?' + i); n.setNodeFlag(WAITING); n.onLoad = n.onLoadError = n.clearNodeFlag;"
                       " l.addNode(n); nodes.push(n); }\n"
                       "setInterval(100, function () { DBOut('the page runs on'); });\n"
                       "for (var k = 0; k < 10; ++k) setInterval(100, (function () { var ticks = 0;"
                       " return function () {"
                       " if (!nodes.some(function (n) { return n.isNodeFlagSet(WAITING); }) && ++ticks > 40)"
                       " exitApp(); }; })());\n",
                   kModelFramesCap);
    ExpectHeld(r, limitMiB);
    // Under a sanitizer's larger limit some are read whole, and the next may
    // be refused at its file's scratch block instead.
    const size_t refused = LogLinesWith(r.err, "is not loaded for want of memory: a block of ").size() +
                           LogLinesWith(r.err, "cannot be loaded: the answer was refused").size();
    EXPECT_GE(refused, SweepLimits::slow > 1 ? 1u : 4u) << r.err.substr(0, 4000);
    EXPECT_LE(refused, 8u);
    EXPECT_EQ(std::string::npos, r.err.find("cannot be read")) << r.err.substr(0, 4000);
    EXPECT_GE(Occurrences(r.err, "Error: out of memory: "), 1u) << r.err.substr(0, 4000);
    EXPECT_GE(Occurrences(r.err, ") was stopped: it is not called again"), 1u) << r.err.substr(0, 4000);
}

// Texts and documents a page has the engine build, each of many MiB, in an
// endless loop: the block that does not fit is refused with one line
// naming what and its size ("not built" / "not read for want of memory"),
// and the page is stopped as a script past the limit is; the engine goes
// on. Each block was had until the watchdog looked between calls, or ended
// the engine when the allocator refused it.
struct BuiltCase {
    const char* name;
    const char* script; // the loop, run from a timer
    const char* line;   // the refusal's line
};

const BuiltCase kBuiltCases[] = {
    // The reader's block for the document's one text node; half the limit
    // is held first, so that few of the slow reads fill the rest.
    {"Documents",
     "var D = '\\r<a>' + 'x'.repeat((32 << 20) - 16) + '</a>', kept = [];\n"
     "for (var i = 0; i < LIMIT / 64; ++i) kept.push(new Uint8Array(32 << 20).fill(1));\n"
     "for (;;) kept.push(parseXML(D));\n",
     "parseXML: a document of 33554424 characters is not read for want of memory: a block of "},
    // A text item's own copy of the text handed to it.
    {"ItemTexts",
     "var T = 'w'.repeat(16 << 20), c = place();\n"
     "for (;;) item(c, 'text').setText(T);\n",
     "A text of 16777216 characters is not built for want of memory: it does not fit the memory limit of "},
    // Data channels' messages, each packed up to 12 MiB (under what one
    // packet carries), half the limit held first: the message's block that
    // does not fit. Each doubled unseen until the watchdog looked between
    // calls (and past 2 GB a message ended the engine). The texts packed
    // are of 4 KiB, too small to be refused themselves: the copy of a text
    // of 4 MiB was refused first in one run of many, as what the process
    // held at that moment allowed, and the block then never grew.
    {"ChannelMessages",
     "var M = 'm'.repeat(4 << 10), kept = [];\n"
     "for (var i = 0; i < LIMIT / 64; ++i) kept.push(new Uint8Array(32 << 20).fill(1));\n"
     "for (;;) { var ch = System.createDataChannel(); kept.push(ch); for (var k = 0; k < 3072; ++k) "
     "ch.packStr(M); }\n",
     "is not packed for want of memory: a block of "},
};

class PageBuilds : public PageGrowthRun, public ::testing::WithParamInterface<BuiltCase> {};

// The loop must fill memory before the time limit stops it: the memory
// limit ends it in a second or two of the engine thread's CPU on a quiet
// machine, and a busy one's shared caches and memory stretched that past
// 2 s, and in CI past 8 s. So the time limit is far past what the loop
// needs (a sanitizer's slower copies and its limit three times as large
// get three times as much): it only ends a loop the memory limit missed.
// The frame the loop runs in may take that long.
const int kBuildsTimeLimitS = SweepLimits::slow > 1 ? 90 : 30;

TEST_P(PageBuilds, WhatDoesNotFitIsRefusedAndThePageStopped) {
    const BuiltCase& c = GetParam();
    Result r = Run(kLimitMiB, "{ body: { w: '100%', h: '100%', items: [] } }",
                   std::string(kClassMakers) + "function placed(c) {}\n" +
                       "var LIMIT = " + std::to_string(kLimitMiB) + ";\n" + "setTimeout(0, function () {\n" +
                       c.script + "});\n" +
                       "setInterval(100, function () { DBOut('the page runs on'); });\n",
                   kFrames, kBuildsTimeLimitS);
    ExpectHeld(r, kLimitMiB, true, kBuildsTimeLimitS * 1000L + kStallMs * SweepLimits::slow);
    EXPECT_EQ(1u, LogLinesWith(r.err, c.line).size()) << r.err.substr(0, 4000);
    EXPECT_EQ(std::string::npos, r.err.find("ZQX: out of memory")) << r.err.substr(0, 4000);
    EXPECT_GE(Occurrences(r.err, "Error: out of memory: "), 1u) << r.err.substr(0, 4000);
    EXPECT_GE(Occurrences(r.err, "the page runs on"), 1u) << r.err.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PageBuilds, ::testing::ValuesIn(kBuiltCases),
                         [](const ::testing::TestParamInfo<BuiltCase>& info) { return info.param.name; });

// Files of a local page read whole: the resource library's copy of a data
// resource the page locks (a file larger than the limit), and the page file
// itself when it cannot stay within the page's bound of characters. Each is
// refused before a byte is read, with one line, and the engine stays up;
// the locked resource's refusal stops the page as a script past the limit
// is. The copy was had whole past the limit (or ended the engine when the
// allocator refused it), the page file read whole before its bound was
// looked at.
class LocalFilesRun : public ::testing::Test {
protected:
    Result Run(const std::string& entry, long bigBytes) {
        WriteFixtureBundle(dir, "7", true, "ScriptMemoryLimit=\"" + std::to_string(kLimitMiB) + "\"");
        MakeDirs(dir / "bundle/res/res/t");
        // Sparse: the disk holds none of it, and reading it costs nothing
        // until a block is had for it.
        const std::string big = dir / "bundle/res/res/t/big.dat";
        dir.Write("bundle/res/res/t/big.dat", "");
        EXPECT_EQ(0, truncate(big.c_str(), off_t(bigBytes)));
        dir.Write("bundle/res/res/t/page.zml",
                  "<html>\n<script>\n"
                  "System.lockRes('dod://res/t/big.dat');\n"
                  "setInterval(100, function () { DBOut('the page runs on'); });\n"
                  "</script>\n<body>{ body: { w: '100%', h: '100%', items: [] } }</body>\n</html>\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "60", "--entry", entry},
                      nullptr, 90000 * SweepLimits::slow);
    }
    TempDir dir;
};

TEST_F(LocalFilesRun, AResourcePastTheLimitIsRefusedAndThePageStopped) {
    const long bytes = long(kLimitMiB + 64) << 20;
    Result r = Run("dod://res/t/page.zml", bytes);
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(0, r.status) << r.err.substr(0, 4000);
    EXPECT_LE(r.peakResidentKiB, long(kLimitMiB) * 1024 * 5 / 4); // as ExpectHeld
    EXPECT_EQ(1u, LogLinesWith(r.err, "Resource dod://res/t/big.dat is not loaded for want of memory: its " +
                                          std::to_string(bytes >> 10) + " KiB do not fit the memory limit of " +
                                          std::to_string(kLimitMiB) + " MiB")
                      .size())
        << r.err.substr(0, 4000);
    EXPECT_EQ(std::string::npos, r.err.find("ZQX: out of memory"));
    EXPECT_GE(Occurrences(r.err, "Error: out of memory: "), 1u) << r.err.substr(0, 4000);
    EXPECT_EQ(1u, Occurrences(r.err, "page.zml line 4) was stopped")) << r.err.substr(0, 4000);
}

// A page file of 48 MiB and one byte cannot decode to 16 Mi characters or
// fewer: it is not read, and the load fails with the page error's line.
TEST_F(LocalFilesRun, APageFilePastThePageBoundIsNotRead) {
    const long bytes = (48L << 20) + 1;
    Result r = Run("dod://res/t/big.dat", bytes);
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(3, r.status) << r.err.substr(0, 4000); // the application ends without its root page
    EXPECT_EQ(1u, LogLinesWith(r.err, "Page dod://res/t/big.dat failed to load: Error when parse post-scripts! (the "
                                      "page would pass 16777216 characters: its file holds " +
                                          std::to_string(bytes) + " bytes)")
                      .size())
        << r.err.substr(0, 4000);
}

// Each kind a page makes in quantity, made by its shared maker in an endless
// loop that the time limit (or the memory limit) stops.
struct GrowthCase {
    const char* name;
    const char* maker; // a MAKERS entry's class name
    const char* then;  // what the page does to each made object
    // Frames are checked; when not, the run draws only a few (see HudTexts).
    bool frames = true;
};

const GrowthCase kCases[] = {
    {"Items", "ZQXJSUIDiv", ""},
    {"TextItems", "ZQXJSUIText", "o.setText(T);"},
    {"Nodes", "ZQX3DNode", ""},
    {"HudItems", "ZQXHudShape", ""},
    // Memory only: thousands of texts of 16,000 characters take seconds a
    // frame to draw (the world's frame limit, not the memory budget, stops
    // such a world, and a slow build may reach it), so the run draws a few
    // frames and their gaps are not checked. Their glyphs queued for
    // drawing took 1.5 GB against 512 MiB.
    {"HudTexts", "ZQXHudTextItem", "o.setText(T);", false},
    {"Units", "ZQXSGStaticUnit", ""},
    {"Sprites", "ZQXJSUISpriteDiv", ""},
    {"Sounds", "ZQXAudioItem", ""},
    // The channels a collection ended each searched and moved the engine's
    // list of updateables: 158,000 held the engine 8 s after the script.
    {"Channels", "ZQXDataChannel", ""},
    // The requests a collection ended each moved the list of live requests:
    // hundreds of thousands held the engine 45 s after the script.
    {"Requests", "XMLHttpRequest", ""},
};

class PageGrowth : public PageGrowthRun, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(PageGrowth, HoldsTheLimitAfterTheScript) {
    const GrowthCase& c = GetParam();
    Result r = Run(kLimitMiB, "{ body: { w: '100%', h: '100%', items: [] } }",
                   std::string(kClassMakers) +
                       "function placed(c) { c.l.setW(320); c.l.setH(480); }\n"
                       "var T = 'w '.repeat(8000), make = null, made = 0;\n"
                       "for (var i = 0; i < MAKERS.length; ++i) if (MAKERS[i][0] == '" +
                       c.maker +
                       "') make = MAKERS[i][1];\n"
                       "setTimeout(0, function () { var c = place(); for (;;) { var o = make(c); " +
                       c.then +
                       " ++made; } });\n"
                       "setTimeout(0, function () { DBOut('made ' + made); });\n",
                   c.frames ? kFrames : 8);
    ExpectHeld(r, kLimitMiB, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageGrowth, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

} // namespace zqx_page_growth_run
