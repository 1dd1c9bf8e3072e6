// What a steady frame of the sample game costs, drawn by the shell in this
// process (headless, Mesa's software rasterizer), over frames 240 to 360
// (after the resource library's first collection, 200 frames after the
// page's loads, which shrinks its list):
// - GL draw calls: every glDrawArrays and glDrawElements, of the 2D canvas,
//   the 3D scene graph and the HUD alike. Each draw after a state change
//   costs a copy of the GL state on a software rasterizer: every page must
//   stay within what 60 frames a second allow.
// - heap allocations: every malloc, calloc and realloc (and so every
//   operator new), told apart by who makes them: the GL driver (anywhere in
//   the call chain), which allocates per draw on its own; the script engine
//   (its own code makes the block: compiled code and caches for a page
//   function's first runs); and the engine, which makes none. A sanitizer
//   build keeps its own allocator, and counts no allocation.
// Frames are counted where the shell ends one (a headless frame ends with
// its one glFlush).
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ZQXAppDelegate.h"
#include "ZQXShellOptions.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZQX_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQX_OWN_ALLOCATOR 1
#endif
#endif

#ifndef ZQX_OWN_ALLOCATOR
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}
#endif

namespace {

const long kFirstFrame = 240, kLastFrame = 360; // counted: [first, last)
std::atomic<long> gFrames{0};
std::atomic<long> gEngine{0};
std::atomic<long> gDriver{0};
std::atomic<long> gScript{0};
std::atomic<long> gDraws{0};
std::atomic<long> gFrameDraws{0}; // of the frame being drawn
std::atomic<long> gMostDraws{0};  // of any counted frame

// A run of the checked-in match counts the draws of every frame (and no
// allocation): gMatchDraws[i] holds frame i's.
std::atomic<bool> gEveryFrame{false};
std::vector<long> gMatchDraws;

bool Counting() {
    const long frame = gFrames.load(std::memory_order_relaxed);
    return !gEveryFrame && frame >= kFirstFrame && frame < kLastFrame;
}

bool CountingDraws() { return Counting() || gEveryFrame; }

#ifndef ZQX_OWN_ALLOCATOR
thread_local bool tInside = false; // in the counter: its own calls are not counted

bool InDriver(const char* file) {
    for (const char* part : {"libGLES", "gallium", "_dri", "libLLVM", "libglapi", "libEGL", "libGLdispatch"})
        if (std::strstr(file, part)) return true;
    return false;
}

// The C and C++ runtimes only pass a request on (operator new, strdup).
bool InRuntime(const char* file) {
    for (const char* part : {"libc.so", "libstdc++"})
        if (std::strstr(file, part)) return true;
    return false;
}

void Count() {
    if (tInside || !Counting()) return;
    tInside = true;
    void* stack[32];
    const int depth = backtrace(stack, 32);
    bool driver = false, script = false, maker = false;
    // stack[0] is this function, stack[1] the counting malloc.
    for (int i = 2; i < depth && !driver; ++i) {
        Dl_info info;
        if (!dladdr(stack[i], &info) || !info.dli_fname) {
            // Code the script engine compiled (in no library).
            if (!maker) maker = script = true;
            continue;
        }
        driver = InDriver(info.dli_fname);
        if (!maker && !InRuntime(info.dli_fname)) {
            maker = true;
            script = std::strstr(info.dli_fname, "libmozjs") != nullptr;
        }
    }
    ++(driver ? gDriver : script ? gScript : gEngine);
    tInside = false;
}
#endif

// backtrace loads its unwinder on first use, which allocates: done before
// anything is counted.
const int kWarm = [] {
    void* stack[4];
    return backtrace(stack, 4);
}();

} // namespace

#ifndef ZQX_OWN_ALLOCATOR
extern "C" void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}
#endif

extern "C" GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    typedef void (*Real)(GLenum, GLint, GLsizei);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (CountingDraws()) ++gDraws, ++gFrameDraws;
    if (real) real(mode, first, count);
}

extern "C" GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    typedef void (*Real)(GLenum, GLsizei, GLenum, const void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (CountingDraws()) ++gDraws, ++gFrameDraws;
    if (real) real(mode, count, type, indices);
}

extern "C" GL_API void GL_APIENTRY glFlush() {
    typedef void (*Real)();
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glFlush"));
    if (real) real();
    // A headless frame ends with its one flush.
    if (Counting() && gFrameDraws > gMostDraws) gMostDraws = gFrameDraws.load();
    if (gEveryFrame && gMatchDraws.size() < gMatchDraws.capacity()) gMatchDraws.push_back(gFrameDraws);
    gFrameDraws = 0;
    ++gFrames;
}

namespace {

struct Page {
    const char* name;
    const char* entry;  // in the sample bundle
    int draws;          // draw calls of any frame, at most
    double scriptMade;  // allocations of the script engine's own code a frame, at most
};

// Draws before text was drawn a glyph page at a time: log-in 49, menu 132,
// level 63; the level's 54 before the HUD drew a run of one texture and
// state at a time, 26 before an opaque fill of the whole clip (a page's
// background) became a clear, and 25 before the scene's unlit meshes of
// one texture that follow each other drew together (all of them with the
// present, which a headless frame no longer draws). Of its 17 at most:
// about 9 of the scene (sky, terrain, the units' cubes in one draw, a lit
// crate or two, the arena's lines, the model, the sparks of its particle
// system in one draw, the animated sprite), 5 of the HUD (its boxes, its textured quads
// twice, since marks on the mini-map's rim must follow its outline and the
// health bar's outline its face, its lines, its text; 4 when no mark sits
// on the rim, about two frames in three), 3 of the page (the button's fill
// and two runs of text). The script engine compiles a page
// function once it has run often enough, and so allocates now and then
// while a page has functions it has not compiled yet: 6 in these frames of
// the level, when a timer's function first runs (the level's script kept
// the world instead of looking it up by id every frame, each lookup
// copying the id out of the script engine, about one a frame).
const Page kPages[] = {
    {"LogIn", "dod://res/Trelk/ui_login.zml", 12, 0.05},
    {"Menu", "dod://res/Trelk/ui_home.zml", 12, 0.05},
    {"Level", "dod://res/Trelk/ui_3d.zml", 25, 0.25},
};

// What one run of a page counted; each page runs once for all its tests.
struct Counts {
    long frames = 0, engine = 0, script = 0, driver = 0, draws = 0, mostDraws = 0;
};

class FrameCost : public ::testing::TestWithParam<Page> {
protected:
    static const Counts& Run(const Page& page) {
        static std::map<std::string, Counts> done;
        auto found = done.find(page.name);
        if (found != done.end()) return found->second;
        TempDir dir;
        ZQXShellOptions options;
        options.bundle = ZQX_SAMPLE_BUNDLE_DIR;
        options.home = dir / "home";
        options.entry = page.entry;
        options.headless = true;
        options.audio = "none";
        options.frames = kLastFrame + 10;
        for (std::atomic<long>* counter : {&gFrames, &gEngine, &gScript, &gDriver, &gDraws, &gFrameDraws, &gMostDraws})
            *counter = 0;
        ZQXAppDelegate delegate;
        EXPECT_EQ(delegate.Run(options), 0);
        Counts c;
        c.frames = gFrames;
        c.engine = gEngine;
        c.script = gScript;
        c.driver = gDriver;
        c.draws = gDraws;
        c.mostDraws = gMostDraws;
        return done[page.name] = c;
    }
    void SetUp() override {
        ASSERT_GT(kWarm, 0);
        counts = &Run(GetParam());
        ASSERT_GE(counts->frames, kLastFrame) << "frames were not counted";
    }
    static double PerFrame(long count) { return double(count) / double(kLastFrame - kFirstFrame); }
    const Counts* counts = nullptr;
};

TEST_P(FrameCost, EveryFrameStaysWithinItsDrawCalls) {
    EXPECT_GT(PerFrame(counts->draws), 1.0) << "draw calls were not counted";
    EXPECT_LE(counts->mostDraws, GetParam().draws);
    RecordProperty("draws_per_frame", std::to_string(PerFrame(counts->draws)));
    RecordProperty("most_draws", std::to_string(counts->mostDraws));
}

TEST_P(FrameCost, ASteadyFrameMakesNoAllocationOfTheEngines) {
#ifdef ZQX_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    EXPECT_GT(counts->driver, 0) << "the driver's allocations were not told apart";
    EXPECT_EQ(counts->engine, 0);
    EXPECT_LE(PerFrame(counts->script), GetParam().scriptMade);
    RecordProperty("engine_allocations", std::to_string(counts->engine));
    RecordProperty("script_engine_allocations", std::to_string(counts->script));
    // The counter itself: a block the engine's own code asks for counts as
    // the engine's.
    gFrames = kFirstFrame;
    gEngine = 0;
    void* block = std::malloc(64);
    const long counted = gEngine;
    gFrames = 0;
    std::free(block);
    EXPECT_EQ(counted, 1) << "the engine's allocations were not counted";
#endif
}

INSTANTIATE_TEST_SUITE_P(SamplePages, FrameCost, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

// Every frame of the sample's checked-in match (the log-in page, the change
// to the menu, the menu, the level with its shots, its pause menu and its
// end) keeps to the level's 25 draws, as bench_draw_calls reports.
TEST(CheckedInMatch, EveryFrameDrawsAtMost25) {
    const long frames = 920; // the match's last line is frame 790
    TempDir dir;
    ZQXShellOptions options;
    options.bundle = ZQX_SAMPLE_BUNDLE_DIR;
    options.home = dir / "home";
    options.input = std::string(ZQX_SAMPLE_BUNDLE_DIR) + "/res/res/Trelk/match.input";
    options.headless = true;
    options.audio = "none";
    options.frames = frames;
    gMatchDraws.clear();
    gMatchDraws.reserve(size_t(frames) + 10);
    gFrameDraws = 0;
    gEveryFrame = true;
    ZQXAppDelegate delegate;
    EXPECT_EQ(delegate.Run(options), 0);
    gEveryFrame = false;
    ASSERT_GE(long(gMatchDraws.size()), frames) << "frames were not counted";
    std::string over; // frame: draws, of each frame past 25
    long most = 0;
    for (size_t i = 0; i < gMatchDraws.size(); ++i) {
        most = std::max(most, gMatchDraws[i]);
        if (gMatchDraws[i] > 25) over += " " + std::to_string(i) + ":" + std::to_string(gMatchDraws[i]);
    }
    EXPECT_GT(most, 1) << "draw calls were not counted";
    EXPECT_EQ(over, "") << "frames past 25 draws (frame:draws)";
    RecordProperty("most_draws", std::to_string(most));
}

} // namespace
