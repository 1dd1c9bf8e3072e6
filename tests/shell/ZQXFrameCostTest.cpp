// What a steady frame of the sample game costs, drawn by the shell in this
// process (headless, Mesa's software rasterizer), over frames 120 to 240:
// - GL draw calls: every glDrawArrays and glDrawElements, of the 2D canvas,
//   the 3D scene graph and the HUD alike. Each draw after a state change
//   costs a copy of the GL state on a software rasterizer: every page must
//   stay within what 60 frames a second allow.
// - the engine's own heap allocations: every malloc, calloc and realloc
//   (and so every operator new), less those made inside the GL driver,
//   which allocates per draw on its own; what is left is the engine's, on
//   any of its threads. A sanitizer build keeps its own allocator, and
//   counts no allocation.
// Frames are counted where the shell presents one (its one
// glCopyTexSubImage2D a frame).
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <atomic>
#include <cstring>
#include <string>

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

const long kFirstFrame = 120, kLastFrame = 240; // counted: [first, last)
std::atomic<long> gFrames{0};
std::atomic<long> gEngine{0};
std::atomic<long> gDriver{0};
std::atomic<long> gDraws{0};
std::atomic<long> gFrameDraws{0}; // of the frame being drawn
std::atomic<long> gMostDraws{0};  // of any counted frame

bool Counting() {
    const long frame = gFrames.load(std::memory_order_relaxed);
    return frame >= kFirstFrame && frame < kLastFrame;
}

#ifndef ZQX_OWN_ALLOCATOR
thread_local bool tInside = false; // in the counter: its own calls are not counted

bool InDriver(const char* file) {
    for (const char* part : {"libGLES", "gallium", "_dri", "libLLVM", "libglapi", "libEGL", "libGLdispatch"})
        if (std::strstr(file, part)) return true;
    return false;
}

void Count() {
    if (tInside || !Counting()) return;
    tInside = true;
    void* stack[32];
    const int depth = backtrace(stack, 32);
    bool driver = false;
    for (int i = 1; i < depth && !driver; ++i) {
        Dl_info info;
        if (dladdr(stack[i], &info) && info.dli_fname) driver = InDriver(info.dli_fname);
    }
    ++(driver ? gDriver : gEngine);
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
    if (Counting()) ++gDraws, ++gFrameDraws;
    if (real) real(mode, first, count);
}

extern "C" GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    typedef void (*Real)(GLenum, GLsizei, GLenum, const void*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (Counting()) ++gDraws, ++gFrameDraws;
    if (real) real(mode, count, type, indices);
}

extern "C" GL_API void GL_APIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                       GLint x, GLint y, GLsizei width, GLsizei height) {
    typedef void (*Real)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glCopyTexSubImage2D"));
    if (real) real(target, level, xoffset, yoffset, x, y, width, height);
    // The present ends the frame.
    if (Counting() && gFrameDraws > gMostDraws) gMostDraws = gFrameDraws.load();
    gFrameDraws = 0;
    ++gFrames;
}

namespace {

struct Page {
    const char* name;
    const char* entry; // in the sample bundle
    int draws;         // draw calls of any frame, at most
    double allocations; // engine allocations a frame, at most
};

// Draws before text was drawn a glyph page at a time: log-in 49, menu 132,
// level 63; the level's 54 before the HUD drew a run of one texture and
// state at a time, 26 before an opaque fill of the whole clip (a page's
// background) became a clear. Of its 25 at most: 16 of the scene (13 unit
// and scenery meshes, terrain, sky, an effect; the sparks of its particle
// system one draw together), 5 of the HUD (its boxes, its textured quads
// twice, since marks on the mini-map's rim must follow its outline and the
// health bar's outline its face, its lines, its text; 4 when no mark sits
// on the rim, about two frames in three), 3 of the page (the button's fill
// and two runs of text), the present. Allocations: what remains is asked
// for by the pages and made by the script engine: one in 120 frames on the
// log-in page, 22 in 120 on the level (about one a frame before its script
// kept the world instead of looking it up by id every frame, each lookup
// copying the id out of the script engine).
const Page kPages[] = {
    {"LogIn", "dod://res/Trelk/ui_login.zml", 12, 0.05},
    {"Menu", "dod://res/Trelk/ui_home.zml", 12, 0.05},
    {"Level", "dod://res/Trelk/ui_3d.zml", 25, 0.25},
};

class FrameCost : public ::testing::TestWithParam<Page> {
protected:
    void SetUp() override {
        ASSERT_GT(kWarm, 0);
        TempDir dir;
        ZQXShellOptions options;
        options.bundle = ZQX_SAMPLE_BUNDLE_DIR;
        options.home = dir / "home";
        options.entry = GetParam().entry;
        options.headless = true;
        options.audio = "none";
        options.frames = kLastFrame + 10;
        gFrames = 0;
        gEngine = 0;
        gDriver = 0;
        gDraws = 0;
        gFrameDraws = 0;
        gMostDraws = 0;
        ZQXAppDelegate delegate;
        ASSERT_EQ(delegate.Run(options), 0);
        ASSERT_GE(gFrames.load(), kLastFrame) << "frames were not counted";
    }
    static double PerFrame(long count) { return double(count) / double(kLastFrame - kFirstFrame); }
};

TEST_P(FrameCost, EveryFrameStaysWithinItsDrawCalls) {
    EXPECT_GT(PerFrame(gDraws), 1.0) << "draw calls were not counted";
    EXPECT_LE(gMostDraws.load(), GetParam().draws);
    RecordProperty("draws_per_frame", std::to_string(PerFrame(gDraws)));
    RecordProperty("most_draws", std::to_string(gMostDraws.load()));
}

TEST_P(FrameCost, ASteadyFrameAllocatesOnlyWhatItsScriptsAskFor) {
#ifdef ZQX_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#endif
    EXPECT_GT(gDriver.load(), 0) << "the driver's allocations were not told apart";
    EXPECT_LE(PerFrame(gEngine), GetParam().allocations);
    RecordProperty("engine_allocations_per_frame", std::to_string(PerFrame(gEngine)));
}

INSTANTIATE_TEST_SUITE_P(SamplePages, FrameCost, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

} // namespace
